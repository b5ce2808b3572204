// A backend for tests: it makes no sound and records every load and every voice. A stream loads when its
// asset exists (or the test declared it with add_fake_asset) and was not declared missing; a voice plays
// until it is stopped or the test finishes it, so tests decide when a sound runs out.
#pragma once

#include "engine/core/audio_backend.hpp"

#include <set>
#include <string>
#include <vector>

namespace vordane {

class RecordingAudioBackend : public AudioBackend {
  public:
    struct Voice {
        VoiceId id = 0;
        std::string path;
        VoiceParams params; // gain follows later set_gain calls
        bool playing = true;
    };

    std::string name() const override { return "recording"; }
    std::shared_ptr<AudioStream> load_stream(const std::string& path) override;
    VoiceId play(const std::shared_ptr<AudioStream>& stream, const VoiceParams& params) override;
    void stop(VoiceId voice) override;
    bool is_playing(VoiceId voice) const override;
    void set_gain(VoiceId voice, double gain) override;

    // Test controls.
    void add_fake_asset(const std::string& path) { _fake.insert(path); }
    void mark_missing(const std::string& path) { _missing.insert(path); }
    void finish(VoiceId voice);
    void finish_all();

    // What happened, in order.
    const std::vector<std::string>& loads() const { return _loads; } // every load that reached the backend
    const std::vector<Voice>& voices() const { return _voices; }     // every voice started
    const Voice* voice(VoiceId id) const;
    int playing_count() const;

  private:
    Voice* find(VoiceId id);

    std::set<std::string> _fake;
    std::set<std::string> _missing;
    std::vector<std::string> _loads;
    std::vector<Voice> _voices;
};

} // namespace vordane
