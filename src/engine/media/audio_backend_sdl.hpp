// The audio backend on SDL2_mixer. Streamed players (music) use the mixer's single music stream, the
// others its sample channels; a voice's gain is the linear level the audio server computed from the
// player's and the buses' decibels. Files are recognised by their content, not their extension.
// Only one instance can be open at a time (the mixer is process-wide). When no device opens, the
// program runs on the null backend instead: muted, not broken.
#pragma once

#include "engine/core/audio_backend.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vordane {

struct AudioOpenResult {
    bool ok = false;
    std::string driver; // the SDL audio driver in use ("pulseaudio", "alsa", "dummy", ...)
    std::string error;  // why no device opened
};

class AudioBackendSdl : public AudioBackend {
  public:
    // Opens the audio device; nullptr (and `error`) when it cannot.
    static std::unique_ptr<AudioBackendSdl> open(std::string* error = nullptr);
    ~AudioBackendSdl() override;
    AudioBackendSdl(const AudioBackendSdl&) = delete;
    AudioBackendSdl& operator=(const AudioBackendSdl&) = delete;

    std::string name() const override { return "sdl"; }
    std::shared_ptr<AudioStream> load_stream(const std::string& path) override;
    VoiceId play(const std::shared_ptr<AudioStream>& stream, const VoiceParams& params) override;
    void stop(VoiceId voice) override;
    bool is_playing(VoiceId voice) const override;
    void set_gain(VoiceId voice, double gain) override;

    const std::string& driver() const { return _driver; }
    int frequency() const { return _frequency; }
    int output_channels() const { return _output_channels; }
    int mixing_channels() const { return static_cast<int>(_channel_owner.size()); }
    // The mixer's volume (0..128) of a sounding voice; -1 when it is not sounding.
    int mixer_volume(VoiceId voice) const;

    struct StreamData;

  private:
    AudioBackendSdl() = default;
    struct Voice;
    StreamData* data_for(const std::shared_ptr<AudioStream>& stream);
    int free_channel();
    void reap();
    void release(VoiceId id);

    std::string _driver;
    int _frequency = 0;
    int _output_channels = 0;
    bool _s16 = false;
    VoiceId _next = 1;
    VoiceId _music_voice = 0;
    std::map<VoiceId, std::unique_ptr<Voice>> _voices;
    std::vector<VoiceId> _channel_owner; // per mixer channel, the voice last started on it
    std::vector<std::weak_ptr<StreamData>> _loaded;
};

// Installs the SDL backend on the audio server, or the null backend when no device opens (the reason is
// printed once and returned for the caller's log).
AudioOpenResult install_sdl_audio_backend();

} // namespace vordane
