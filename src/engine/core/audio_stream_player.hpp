// A node that plays one stream at a time through the audio server: on a named bus, at a level in dB and
// a pitch scale, looping when its stream loops. `finished` fires when a one-shot sound runs out (noticed
// in the frame's process step); stop() and a new play() do not fire it. Leaving the tree stops it.
#pragma once

#include "engine/core/audio_backend.hpp"
#include "engine/core/node.hpp"

#include <memory>
#include <string>

namespace vordane {

class AudioStreamPlayer : public Node {
  public:
    explicit AudioStreamPlayer(std::string name = "");
    ~AudioStreamPlayer() override;

    void set_stream(std::shared_ptr<AudioStream> stream);
    const std::shared_ptr<AudioStream>& get_stream() const { return _stream; }

    void set_bus(const std::string& bus);
    const std::string& get_bus() const { return _bus; }

    // Applies at once to a sounding voice.
    void set_volume_db(double db);
    double get_volume_db() const { return _volume_db; }

    // Takes effect at the next play(); kept within 0.01..4 (NaN becomes 1).
    void set_pitch_scale(double pitch);
    double get_pitch_scale() const { return _pitch_scale; }

    // Streamed players decode while playing (long music) instead of holding the decoded sound.
    void set_streamed(bool streamed) { _streamed = streamed; }
    bool is_streamed() const { return _streamed; }

    // Starts the stream from its beginning, cutting off what this player was playing. Without a stream:
    // nothing.
    void play();
    void stop();
    bool is_playing() const;

    // The voice in the backend (0 when silent); for tests and diagnostics.
    VoiceId get_voice() const { return _voice; }

    // Pushes the current level to the sounding voice (the server calls it after a bus change).
    void refresh_gain();
    // Forgets the voice without touching the backend (the server calls it before swapping backends).
    void drop_voice();

    Signal<> finished;

  protected:
    void _process(double delta) override;
    void _exit_tree() override;

  private:
    std::shared_ptr<AudioStream> _stream;
    std::string _bus = "Master";
    double _volume_db = 0.0;
    double _pitch_scale = 1.0;
    bool _streamed = false;
    VoiceId _voice = 0;
};

} // namespace vordane
