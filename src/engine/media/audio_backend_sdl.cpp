#include "engine/media/audio_backend_sdl.hpp"

#include "engine/core/asset_path.hpp"
#include "engine/core/audio_server.hpp"
#include "engine/core/engine_output.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vordane {

namespace {

constexpr int INITIAL_CHANNELS = 32;
constexpr int MAX_CHANNELS = 128;
bool g_open = false; // the mixer is process-wide

int to_mixer_volume(double gain) {
    if (!(gain > 0.0)) return 0;
    return static_cast<int>(std::lround(std::min(gain, 1.0) * MIX_MAX_VOLUME));
}

// A look at the first bytes: a file that is no audio at all (an empty or truncated download, a text
// file) is refused at load time, like a missing one. The format is told by content, not by the name.
bool looks_like_audio(const std::string& file) {
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (!rw) return false;
    unsigned char head[12] = {};
    size_t got = SDL_RWread(rw, head, 1, sizeof head);
    SDL_RWclose(rw);
    if (got < 4) return false;
    auto is = [&](const char* magic, size_t at = 0) {
        size_t n = std::strlen(magic);
        return got >= at + n && std::memcmp(head + at, magic, n) == 0;
    };
    if (is("RIFF") && is("WAVE", 8)) return true;
    if (is("OggS") || is("fLaC") || is("ID3") || is("FORM")) return true;
    return head[0] == 0xFF && (head[1] & 0xE0) == 0xE0; // an MPEG audio frame
}

} // namespace

// The decoded forms of one file, made on first use: the whole sound for channels, a decoder for music.
struct AudioBackendSdl::StreamData {
    std::string file;
    Mix_Chunk* chunk = nullptr;
    Mix_Music* music = nullptr;
    bool chunk_failed = false;
    bool music_failed = false;

    ~StreamData() { release(); }
    void release() {
        if (chunk) Mix_FreeChunk(chunk); // halts any channel still playing it
        if (music) Mix_FreeMusic(music);
        chunk = nullptr;
        music = nullptr;
    }
    Mix_Chunk* get_chunk() {
        if (!chunk && !chunk_failed) {
            chunk = Mix_LoadWAV_RW(SDL_RWFromFile(file.c_str(), "rb"), 1);
            chunk_failed = chunk == nullptr;
        }
        return chunk;
    }
    Mix_Music* get_music() {
        if (!music && !music_failed) {
            // From an RWops the mixer detects the format by content; by file name it trusts the extension.
            music = Mix_LoadMUS_RW(SDL_RWFromFile(file.c_str(), "rb"), 1);
            music_failed = music == nullptr;
        }
        return music;
    }
};

// A sounding voice. A pitched sample plays from its own resampled copy, freed with the voice.
struct AudioBackendSdl::Voice {
    bool music = false;
    int channel = -1;
    std::shared_ptr<AudioStream> stream;
    Mix_Chunk* pitched = nullptr;
    std::vector<Uint8> pitched_samples;
};

std::unique_ptr<AudioBackendSdl> AudioBackendSdl::open(std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<AudioBackendSdl> {
        if (error) *error = why;
        return nullptr;
    };
    if (g_open) return fail("the audio device is already open");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(SDL_GetError());
    // Ogg and MP3 decoders are optional: WAV data needs none.
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, AUDIO_S16SYS, 2, 1024) != 0) {
        std::string why = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(why);
    }
    g_open = true;
    std::unique_ptr<AudioBackendSdl> backend(new AudioBackendSdl());
    const char* driver = SDL_GetCurrentAudioDriver();
    backend->_driver = driver ? driver : "";
    Uint16 format = 0;
    Mix_QuerySpec(&backend->_frequency, &format, &backend->_output_channels);
    backend->_s16 = format == AUDIO_S16SYS;
    backend->_channel_owner.assign(static_cast<size_t>(Mix_AllocateChannels(INITIAL_CHANNELS)), 0);
    return backend;
}

AudioBackendSdl::~AudioBackendSdl() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    _voices.clear();
    // Streams cached elsewhere may outlive the device: free their decoded data while the mixer is up.
    for (auto& weak : _loaded)
        if (auto data = weak.lock()) data->release();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = false;
}

std::shared_ptr<AudioStream> AudioBackendSdl::load_stream(const std::string& path) {
    if (!AssetPath::exists(path)) return nullptr;
    auto stream = std::make_shared<AudioStream>(path);
    if (!data_for(stream)) return nullptr;
    return stream;
}

AudioBackendSdl::StreamData* AudioBackendSdl::data_for(const std::shared_ptr<AudioStream>& stream) {
    if (!stream) return nullptr;
    if (stream->backend_owner == this && stream->backend_data)
        return static_cast<StreamData*>(stream->backend_data.get());
    auto data = std::make_shared<StreamData>();
    data->file = AssetPath::resolve(stream->get_path());
    // Decoding waits for the first play, which knows whether the file is wanted whole or streamed.
    if (!looks_like_audio(data->file)) return nullptr;
    std::erase_if(_loaded, [](const std::weak_ptr<StreamData>& w) { return w.expired(); });
    _loaded.push_back(data);
    stream->backend_data = data;
    stream->backend_owner = this;
    return data.get();
}

int AudioBackendSdl::free_channel() {
    for (size_t ch = 0; ch < _channel_owner.size(); ++ch)
        if (!Mix_Playing(static_cast<int>(ch))) return static_cast<int>(ch);
    int count = static_cast<int>(_channel_owner.size());
    if (count >= MAX_CHANNELS) return -1;
    int grown = Mix_AllocateChannels(std::min(MAX_CHANNELS, count * 2));
    _channel_owner.resize(static_cast<size_t>(grown), 0);
    return grown > count ? count : -1;
}

VoiceId AudioBackendSdl::play(const std::shared_ptr<AudioStream>& stream, const VoiceParams& params) {
    reap();
    StreamData* data = data_for(stream);
    if (!data) return 0;
    auto voice = std::make_unique<Voice>();
    voice->stream = stream;
    const int volume = to_mixer_volume(params.gain);

    if (params.streamed) {
        Mix_Music* music = data->get_music();
        if (!music) return 0;
        if (_music_voice) release(_music_voice); // one music stream at a time
        Mix_VolumeMusic(volume); // before starting, so the first samples are at the right level
        if (Mix_PlayMusic(music, params.loop ? -1 : 1) != 0) return 0;
        voice->music = true;
        VoiceId id = _next++;
        _music_voice = id;
        _voices[id] = std::move(voice);
        return id;
    }

    Mix_Chunk* chunk = data->get_chunk();
    if (!chunk) return 0;
    if (std::abs(params.pitch - 1.0) > 0.005 && _s16 && _output_channels > 0) {
        // The mixer has no pitch control: play a copy resampled by linear interpolation.
        const size_t channels = static_cast<size_t>(_output_channels);
        const size_t frames = chunk->alen / (2 * channels);
        const size_t out_frames = static_cast<size_t>(static_cast<double>(frames) / params.pitch);
        if (frames > 1 && out_frames > 0) {
            const auto* in = reinterpret_cast<const Sint16*>(chunk->abuf);
            voice->pitched_samples.resize(out_frames * channels * 2);
            auto* out = reinterpret_cast<Sint16*>(voice->pitched_samples.data());
            for (size_t f = 0; f < out_frames; ++f) {
                double pos = static_cast<double>(f) * params.pitch;
                size_t i = std::min(static_cast<size_t>(pos), frames - 2);
                double t = std::min(1.0, pos - static_cast<double>(i));
                for (size_t c = 0; c < channels; ++c) {
                    double a = in[i * channels + c];
                    double b = in[(i + 1) * channels + c];
                    out[f * channels + c] = static_cast<Sint16>(std::lround(a + (b - a) * t));
                }
            }
            voice->pitched = Mix_QuickLoad_RAW(voice->pitched_samples.data(),
                                               static_cast<Uint32>(voice->pitched_samples.size()));
            if (voice->pitched) chunk = voice->pitched;
        }
    }
    int channel = free_channel();
    if (channel < 0) return 0;
    Mix_Volume(channel, volume);
    if (Mix_PlayChannel(channel, chunk, params.loop ? -1 : 0) < 0) return 0;
    voice->channel = channel;
    VoiceId id = _next++;
    _channel_owner[static_cast<size_t>(channel)] = id;
    _voices[id] = std::move(voice);
    return id;
}

bool AudioBackendSdl::is_playing(VoiceId id) const {
    auto it = _voices.find(id);
    if (it == _voices.end()) return false;
    const Voice& v = *it->second;
    if (v.music) return id == _music_voice && Mix_PlayingMusic();
    return _channel_owner[static_cast<size_t>(v.channel)] == id && Mix_Playing(v.channel);
}

void AudioBackendSdl::release(VoiceId id) {
    auto it = _voices.find(id);
    if (it == _voices.end()) return;
    Voice& v = *it->second;
    if (v.music) {
        if (id == _music_voice) {
            Mix_HaltMusic();
            _music_voice = 0;
        }
    } else if (_channel_owner[static_cast<size_t>(v.channel)] == id) {
        Mix_HaltChannel(v.channel);
        _channel_owner[static_cast<size_t>(v.channel)] = 0;
    }
    if (v.pitched) Mix_FreeChunk(v.pitched); // the samples it points at go with the voice
    _voices.erase(it);
}

void AudioBackendSdl::stop(VoiceId id) {
    release(id);
}

void AudioBackendSdl::reap() {
    std::vector<VoiceId> done;
    for (const auto& [id, v] : _voices)
        if (!is_playing(id)) done.push_back(id);
    for (VoiceId id : done)
        release(id);
}

void AudioBackendSdl::set_gain(VoiceId id, double gain) {
    if (!is_playing(id)) return;
    const Voice& v = *_voices.at(id);
    if (v.music)
        Mix_VolumeMusic(to_mixer_volume(gain));
    else
        Mix_Volume(v.channel, to_mixer_volume(gain));
}

int AudioBackendSdl::mixer_volume(VoiceId id) const {
    if (!is_playing(id)) return -1;
    const Voice& v = *_voices.at(id);
    return v.music ? Mix_VolumeMusic(-1) : Mix_Volume(v.channel, -1);
}

AudioOpenResult install_sdl_audio_backend() {
    AudioOpenResult result;
    auto backend = AudioBackendSdl::open(&result.error);
    if (!backend) {
        EngineOutput::print("Audio: no output device (" + result.error + "); running without sound");
        AudioServer::get().set_backend(nullptr);
        return result;
    }
    result.ok = true;
    result.driver = backend->driver();
    AudioServer::get().set_backend(std::move(backend));
    return result;
}

} // namespace vordane
