// The seam between the audio server and whatever makes sound. A backend loads streams by asset path and
// plays them as voices; the server and its players never see the device. The program installs the SDL
// backend when an audio device opens; otherwise the null backend keeps the game running muted, and tests
// install a recording double.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace vordane {

// A loaded sound: its asset path, whether it loops, and the decoded data of the backend that loaded it.
class AudioStream {
  public:
    explicit AudioStream(std::string path) : _path(std::move(path)) {}

    const std::string& get_path() const { return _path; }
    void set_loop(bool loop) { _loop = loop; }
    bool get_loop() const { return _loop; }

    // Decoded data of the backend named by `backend_owner`; another backend (one installed later) loads
    // its own from the path instead of reading this.
    std::shared_ptr<void> backend_data;
    const void* backend_owner = nullptr;

  private:
    std::string _path;
    bool _loop = false;
};

using VoiceId = uint64_t; // 0: no voice

struct VoiceParams {
    double gain = 1.0;  // linear; 0 is silent, above 1 amplifies
    double pitch = 1.0; // playback rate
    bool loop = false;
    bool streamed = false; // decode while playing (music) instead of holding the whole sound in memory
};

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;

    virtual std::string name() const = 0;
    // False for a backend that makes no sound (no device).
    virtual bool is_audible() const { return true; }

    // nullptr when the asset is missing or cannot be decoded; never fails loudly.
    virtual std::shared_ptr<AudioStream> load_stream(const std::string& path) = 0;
    // 0 when the voice could not start.
    virtual VoiceId play(const std::shared_ptr<AudioStream>& stream, const VoiceParams& params) = 0;
    virtual void stop(VoiceId voice) = 0;
    virtual bool is_playing(VoiceId voice) const = 0;
    virtual void set_gain(VoiceId voice, double gain) = 0;
};

// No device: streams load when their asset exists (so callers behave as with sound), a looping voice
// "plays" until stopped and a one-shot voice is over at once.
class NullAudioBackend : public AudioBackend {
  public:
    std::string name() const override { return "null"; }
    bool is_audible() const override { return false; }
    std::shared_ptr<AudioStream> load_stream(const std::string& path) override;
    VoiceId play(const std::shared_ptr<AudioStream>& stream, const VoiceParams& params) override;
    void stop(VoiceId voice) override;
    bool is_playing(VoiceId voice) const override;
    void set_gain(VoiceId, double) override {}

  private:
    VoiceId _next = 1;
    std::set<VoiceId> _looping; // until stopped; players stop their voice before starting another
};

} // namespace vordane
