/*
 * Keeps at most one backend voice per player, with 0 in `_voice` meaning none. play() computes the
 * gain and hands over the settings, refresh_gain() later updates the gain alone, and _process()
 * notices when the backend has finished. The constructor and destructor register and unregister
 * the player, since the server holds plain pointers.
 */
#include "engine/core/audio_stream_player.hpp"

#include "engine/core/audio_server.hpp"

#include <algorithm>
#include <cmath>

namespace vordane {

AudioStreamPlayer::AudioStreamPlayer(std::string name) : Node(std::move(name)) {
    AudioServer::get().register_player(this);
}

AudioStreamPlayer::~AudioStreamPlayer() {
    // A base destructor could not reach this class's _exit_tree(), so the voice is stopped here.
    stop();
    AudioServer::get().unregister_player(this);
}

void AudioStreamPlayer::set_stream(std::shared_ptr<AudioStream> stream) {
    // A player never sounds a stream it no longer holds.
    stop();
    _stream = std::move(stream);
}

void AudioStreamPlayer::set_bus(const std::string& bus) {
    _bus = bus;
    refresh_gain();
}

void AudioStreamPlayer::set_volume_db(double db) {
    _volume_db = std::isnan(db) ? SILENT_DB : db;
    refresh_gain();
}

void AudioStreamPlayer::set_pitch_scale(double pitch) {
    // NaN is caught first because std::clamp would let it through.
    _pitch_scale = std::isnan(pitch) ? 1.0 : std::clamp(pitch, 0.01, 4.0);
}

void AudioStreamPlayer::play() {
    stop();
    if (!_stream) return;
    AudioServer& server = AudioServer::get();
    VoiceParams params;
    params.gain = server.voice_gain(_bus, _volume_db);
    params.pitch = _pitch_scale;
    params.loop = _stream->get_loop();
    params.streamed = _streamed;
    // If the backend returns 0, the player stays silent and `finished` is not emitted.
    _voice = server.backend().play(_stream, params);
}

void AudioStreamPlayer::stop() {
    if (_voice == 0) return;
    AudioServer::get().backend().stop(_voice);
    _voice = 0;
}

bool AudioStreamPlayer::is_playing() const {
    return _voice != 0 && AudioServer::get().backend().is_playing(_voice);
}

void AudioStreamPlayer::refresh_gain() {
    if (_voice == 0) return;
    AudioServer& server = AudioServer::get();
    server.backend().set_gain(_voice, server.voice_gain(_bus, _volume_db));
}

void AudioStreamPlayer::drop_voice() {
    _voice = 0;
}

void AudioStreamPlayer::_process(double) {
    if (_voice != 0 && !AudioServer::get().backend().is_playing(_voice)) {
        // Cleared before the signal so that a handler can call play() and keep the new voice.
        _voice = 0;
        finished.emit();
    }
}

void AudioStreamPlayer::_exit_tree() {
    stop();
}

} // namespace vordane
