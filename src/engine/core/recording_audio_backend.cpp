/*
 * Stands in for a sound device by keeping a log of loads and voices. A voice's id is its place in
 * the log plus one, and entries are not removed, so an id stays valid after its voice has ended; 0
 * means no voice.
 */
#include "engine/core/recording_audio_backend.hpp"

#include "engine/core/asset_path.hpp"

namespace vordane {

std::shared_ptr<AudioStream> RecordingAudioBackend::load_stream(const std::string& path) {
    _loads.push_back(path);
    // The path is logged before this check, so failed loads appear too. A path marked missing
    // fails even if it is also fake or exists on disk.
    if (_missing.count(path) || (!_fake.count(path) && !AssetPath::exists(path))) return nullptr;
    return std::make_shared<AudioStream>(path);
}

VoiceId RecordingAudioBackend::play(const std::shared_ptr<AudioStream>& stream, const VoiceParams& params) {
    if (!stream) return 0;
    Voice v;
    v.id = _voices.size() + 1;
    v.path = stream->get_path();
    v.params = params;
    _voices.push_back(v);
    return v.id;
}

RecordingAudioBackend::Voice* RecordingAudioBackend::find(VoiceId id) {
    if (id == 0 || id > _voices.size()) return nullptr;
    // The pointer goes into the vector, so the next play() may invalidate it.
    return &_voices[id - 1];
}

const RecordingAudioBackend::Voice* RecordingAudioBackend::voice(VoiceId id) const {
    if (id == 0 || id > _voices.size()) return nullptr;
    return &_voices[id - 1];
}

void RecordingAudioBackend::stop(VoiceId voice) {
    if (Voice* v = find(voice)) v->playing = false;
}

bool RecordingAudioBackend::is_playing(VoiceId voice) const {
    const Voice* v = this->voice(voice);
    return v && v->playing;
}

void RecordingAudioBackend::set_gain(VoiceId voice, double gain) {
    if (Voice* v = find(voice)) v->params.gain = gain;
}

void RecordingAudioBackend::finish(VoiceId voice) {
    stop(voice);
}

void RecordingAudioBackend::finish_all() {
    for (Voice& v : _voices)
        v.playing = false;
}

int RecordingAudioBackend::playing_count() const {
    int n = 0;
    for (const Voice& v : _voices)
        n += v.playing ? 1 : 0;
    return n;
}

} // namespace vordane
