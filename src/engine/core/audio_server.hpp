// The audio server: named buses with a level in decibels and a mute switch (bus 0 is "Master", which
// every other bus feeds), the installed backend, and the players that sound through them. One per
// process, like the device it fronts; tests reset it between cases.
#pragma once

#include "engine/core/audio_backend.hpp"

#include <memory>
#include <string>
#include <vector>

namespace vordane {

class AudioStreamPlayer;

// The level treated as silence: the floor of every conversion and the start of every fade.
constexpr double SILENT_DB = -80.0;

// 20 * log10(v); a volume of 0 or less (or NaN) gives SILENT_DB instead of -inf.
double linear_to_db(double linear);
// 10^(db / 20); SILENT_DB and below (or NaN) give exactly 0, so silence is silent.
double db_to_linear(double db);

class AudioServer {
  public:
    static AudioServer& get();

    // Buses. Indices out of range read as 0 dB / unmuted and are ignored on write.
    int get_bus_count() const { return static_cast<int>(_buses.size()); }
    // Appends a bus ("New Bus", then "New Bus 2"...) at `at_position` (-1: the end); returns its index.
    int add_bus(int at_position = -1);
    void set_bus_name(int index, const std::string& name);
    std::string get_bus_name(int index) const;
    // -1 when no bus has this name.
    int get_bus_index(const std::string& name) const;
    void set_bus_volume_db(int index, double db);
    double get_bus_volume_db(int index) const;
    void set_bus_mute(int index, bool mute);
    bool is_bus_mute(int index) const;

    // The linear gain of a player at `volume_db` on `bus` (an unknown bus sounds through Master).
    double voice_gain(const std::string& bus, double volume_db) const;

    // Installs a backend (nullptr: the null backend). Players sounding on the old one are stopped first.
    // Returns the installed backend, so a test keeps a typed pointer to its double.
    template <class B> B* install_backend(std::unique_ptr<B> backend) {
        B* raw = backend.get();
        set_backend(std::move(backend));
        return raw;
    }
    void set_backend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *_backend; }

    // Loads through the backend; nullptr when the asset is missing or unreadable.
    std::shared_ptr<AudioStream> load_stream(const std::string& path) { return _backend->load_stream(path); }

    // Back to one "Master" bus at 0 dB and the null backend (tests, shutdown).
    void reset();

    // Players announce themselves so level changes reach the voices already sounding.
    void register_player(AudioStreamPlayer* player);
    void unregister_player(AudioStreamPlayer* player);

  private:
    AudioServer();
    struct Bus {
        std::string name;
        double volume_db = 0.0;
        bool mute = false;
    };
    bool valid(int index) const { return index >= 0 && index < get_bus_count(); }
    void refresh_players();

    std::vector<Bus> _buses;
    std::unique_ptr<AudioBackend> _backend;
    std::vector<AudioStreamPlayer*> _players;
};

} // namespace vordane
