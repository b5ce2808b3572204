/*
 * Turns bus levels and mutes into one linear gain per player and owns the backend that sounds the
 * voices. Changing a bus's name, level or mute ends in refresh_players(), which calls each
 * registered player back; the player asks voice_gain() for its new gain and passes it to the
 * backend. The constructor goes through reset(), so bus 0 and a backend exist before the first
 * caller arrives.
 */
#include "engine/core/audio_server.hpp"

#include "engine/core/asset_path.hpp"
#include "engine/core/audio_stream_player.hpp"

#include <algorithm>
#include <cmath>

namespace vordane {

double linear_to_db(double linear) {
    if (!(linear > 0.0)) return SILENT_DB; // also NaN
    // Infinity becomes +80 dB, the level at which db_to_linear() caps, so it converts back to a
    // gain of 10000.
    if (std::isinf(linear)) return -SILENT_DB;
    return 20.0 * std::log10(linear);
}

double db_to_linear(double db) {
    if (!(db > SILENT_DB)) return 0.0; // also NaN
    // A level far above 0 dB is a mistake, not a request to deafen: cap the gain at +80 dB.
    return std::pow(10.0, std::min(db, -SILENT_DB) / 20.0);
}

// ---- NullAudioBackend ----

std::shared_ptr<AudioStream> NullAudioBackend::load_stream(const std::string& path) {
    if (!AssetPath::exists(path)) return nullptr;
    return std::make_shared<AudioStream>(path);
}

VoiceId NullAudioBackend::play(const std::shared_ptr<AudioStream>& stream, const VoiceParams& params) {
    if (!stream) return 0;
    VoiceId id = _next++;
    // Only looping voices are remembered, so a one-shot counts as finished at once and its player
    // emits `finished` at its next process step.
    if (params.loop) _looping.insert(id);
    return id;
}

void NullAudioBackend::stop(VoiceId voice) {
    _looping.erase(voice);
}

bool NullAudioBackend::is_playing(VoiceId voice) const {
    return _looping.count(voice) > 0;
}

// ---- AudioServer ----

AudioServer& AudioServer::get() {
    static AudioServer server;
    return server;
}

AudioServer::AudioServer() {
    reset();
}

int AudioServer::add_bus(int at_position) {
    std::string name = "New Bus";
    for (int n = 2; get_bus_index(name) >= 0; ++n)
        name = "New Bus " + std::to_string(n);
    int count = get_bus_count();
    // The master bus stays first.
    int at = (at_position < 1 || at_position > count) ? count : at_position;
    // Later buses move up one index. No refresh is needed: the name was free, and a player already
    // asking for it sounded through Master, which a new bus at 0 dB leaves unchanged.
    _buses.insert(_buses.begin() + at, Bus{name});
    return at;
}

void AudioServer::set_bus_name(int index, const std::string& name) {
    if (valid(index)) _buses[static_cast<size_t>(index)].name = name;
    refresh_players(); // players address buses by name
}

std::string AudioServer::get_bus_name(int index) const {
    return valid(index) ? _buses[static_cast<size_t>(index)].name : std::string();
}

int AudioServer::get_bus_index(const std::string& name) const {
    for (size_t i = 0; i < _buses.size(); ++i)
        if (_buses[i].name == name) return static_cast<int>(i);
    return -1;
}

void AudioServer::set_bus_volume_db(int index, double db) {
    if (!valid(index)) return;
    _buses[static_cast<size_t>(index)].volume_db = std::isnan(db) ? SILENT_DB : db;
    refresh_players();
}

double AudioServer::get_bus_volume_db(int index) const {
    return valid(index) ? _buses[static_cast<size_t>(index)].volume_db : 0.0;
}

void AudioServer::set_bus_mute(int index, bool mute) {
    if (!valid(index)) return;
    _buses[static_cast<size_t>(index)].mute = mute;
    refresh_players();
}

bool AudioServer::is_bus_mute(int index) const {
    return valid(index) && _buses[static_cast<size_t>(index)].mute;
}

// Adds decibels where gains would multiply: a player at -6 dB on a bus at -4 dB under a Master at
// -10 dB gives -20 dB, a gain of 0.1. An unknown name yields index -1, raised to 0, and the Master
// level is then counted only once.
double AudioServer::voice_gain(const std::string& bus, double volume_db) const {
    int index = std::max(0, get_bus_index(bus));
    if (is_bus_mute(0) || is_bus_mute(index)) return 0.0;
    double db = volume_db + get_bus_volume_db(index);
    if (index != 0) db += get_bus_volume_db(0);
    return db_to_linear(db);
}

void AudioServer::set_backend(std::unique_ptr<AudioBackend> backend) {
    for (AudioStreamPlayer* p : _players) {
        // A voice id belongs to the backend that issued it, so it is stopped there and forgotten
        // before the swap. `_backend` is still null when the constructor arrives here.
        if (_backend && p->get_voice() != 0) _backend->stop(p->get_voice());
        p->drop_voice();
    }
    _backend = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
}

void AudioServer::reset() {
    _buses.clear();
    _buses.push_back(Bus{"Master"});
    set_backend(nullptr);
}

void AudioServer::register_player(AudioStreamPlayer* player) {
    if (std::find(_players.begin(), _players.end(), player) == _players.end()) _players.push_back(player);
}

void AudioServer::unregister_player(AudioStreamPlayer* player) {
    std::erase(_players, player);
}

void AudioServer::refresh_players() {
    for (AudioStreamPlayer* p : _players)
        p->refresh_gain();
}

} // namespace vordane
