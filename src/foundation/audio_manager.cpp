/*
 * Turns music and effect ids into file paths, loads the streams through one cache and plays them
 * on child players. _ready has to run first, since it creates those players: before it, music
 * requests return early and effect requests only fill the cache. Music goes through start_music,
 * which numbers each start so that older fades can tell they are out of date. Volume changes pass
 * through the apply methods, which clamp and store, and the public setters then also save.
 */
#include "foundation/audio_manager.hpp"

#include "engine/core/audio_server.hpp"
#include "engine/core/audio_stream_player.hpp"
#include "engine/core/config_file.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/core/user_dir.hpp"
#include "foundation/log.hpp"

#include <algorithm>
#include <cmath>

namespace vordane {

// The map is built on the first call and lives until the program ends, so references and iterators
// into it stay valid.
const std::map<int, std::string>& AudioManager::music_files() {
    static const std::map<int, std::string> files = {
        {MUSIC_MENU, "menu_theme.mp3"},
        {MUSIC_BATTLE, "battle_theme.mp3"},
        {MUSIC_VICTORY, "victory_theme.mp3"},
        {MUSIC_DEFEAT, "defeat_theme.mp3"},
    };
    return files;
}

// An id without an entry here makes play_sfx log a warning and return, but makes
// preload_common_sounds throw if it is in that list.
const std::map<int, std::string>& AudioManager::sfx_files() {
    static const std::map<int, std::string> files = {
        {SFX_UI_CLICK, "ui_click.ogg"},
        {SFX_UI_HOVER, "ui_hover.ogg"},
        {SFX_UI_CONFIRM, "ui_confirm.ogg"},
        {SFX_UI_CANCEL, "ui_cancel.ogg"},
        {SFX_UI_ERROR, "ui_error.ogg"},
        {SFX_WEAPON_FIRE, "weapon_fire.ogg"},
        {SFX_LASER_FIRE, "laser.ogg"},
        {SFX_MISSILE_LAUNCH, "missile_launch.ogg"},
        {SFX_AUTOCANNON_FIRE, "autocannon.ogg"},
        {SFX_PPC_FIRE, "ppc.ogg"},
        {SFX_HIT_ARMOR, "hit_armor.ogg"},
        {SFX_HIT_STRUCTURE, "hit_structure.ogg"},
        {SFX_EXPLOSION_SMALL, "explosion_small.ogg"},
        {SFX_EXPLOSION_LARGE, "explosion_large.ogg"},
        {SFX_MECH_DESTROYED, "mech_destroyed.ogg"},
        {SFX_MECH_STEP, "mech_step.ogg"},
        {SFX_MECH_JUMP, "mech_jump.ogg"},
        {SFX_MECH_LAND, "mech_land.ogg"},
        {SFX_HEAT_WARNING, "heat_warning.ogg"},
        {SFX_SHUTDOWN, "shutdown.ogg"},
        {SFX_TURN_START, "turn_start.ogg"},
        {SFX_PHASE_CHANGE, "phase_change.ogg"},
    };
    return files;
}

// The node's name is the same constant that instance() looks the service up by.
AudioManager::AudioManager() : Node(SERVICE_NAME) {}

AudioManager* AudioManager::instance() {
    SceneTree* tree = SceneTree::current();
    return tree ? tree->get_service_as<AudioManager>(SERVICE_NAME) : nullptr;
}

// Returns the existing bus when there is one, so repeated calls don't add a second bus of the same
// name.
int AudioManager::ensure_bus(const std::string& name) {
    AudioServer& server = AudioServer::get();
    int index = server.get_bus_index(name);
    if (index >= 0) return index;
    index = server.add_bus(-1);
    server.set_bus_name(index, name);
    return index;
}

void AudioManager::_ready() {
    set_process_mode(ProcessMode::ALWAYS);
    // Runs before the music player exists, so the loaded music volume is only stored at this
    // point; the player receives it when it is set up below.
    load_settings();

    ensure_bus("Music");
    auto music = std::make_unique<AudioStreamPlayer>("MusicPlayer");
    music->set_bus("Music");
    music->set_streamed(true);
    music->set_volume_db(linear_to_db(_music_volume));
    // Ownership moves to the node tree; the member is only a plain pointer to the child.
    _music_player = add_child_as(std::move(music));

    ensure_bus("SFX");
    for (int i = 0; i < SFX_POOL_SIZE; ++i) {
        auto player = std::make_unique<AudioStreamPlayer>("SFXPlayer_" + std::to_string(i));
        player->set_bus("SFX");
        _sfx_players.push_back(add_child_as(std::move(player)));
    }

    log_info("Audio", "AudioManager initialized",
             Dict{{"music_vol", _music_volume}, {"sfx_vol", _sfx_volume}});
}

// ---- volumes and settings ----

namespace {
// NaN needs its own test because std::clamp would hand it back unchanged. On false the output
// keeps its former value; infinities clamp to 0 or 1.
bool clamp_volume(double in, double& out) {
    if (std::isnan(in)) return false;
    out = std::clamp(in, 0.0, 1.0);
    return true;
}
} // namespace

void AudioManager::apply_music_volume(double volume) {
    if (!clamp_volume(volume, _music_volume)) return;
    if (_music_player) _music_player->set_volume_db(linear_to_db(_music_volume));
}

void AudioManager::apply_sfx_volume(double volume) {
    // Effects already sounding keep the level they started with.
    clamp_volume(volume, _sfx_volume);
}

// The master level is set on bus 0 and not on a player, so it can be applied before any player is
// created.
void AudioManager::apply_master_volume(double volume) {
    if (!clamp_volume(volume, _master_volume)) return;
    AudioServer::get().set_bus_volume_db(0, linear_to_db(_master_volume));
}

// The NaN test is repeated here, though the apply method has one, so that an ignored value doesn't
// cause a write to disk.
void AudioManager::set_music_volume(double volume) {
    if (std::isnan(volume)) return;
    apply_music_volume(volume);
    save_settings();
}

void AudioManager::set_sfx_volume(double volume) {
    if (std::isnan(volume)) return;
    apply_sfx_volume(volume);
    save_settings();
}

void AudioManager::set_master_volume(double volume) {
    if (std::isnan(volume)) return;
    apply_master_volume(volume);
    save_settings();
}

void AudioManager::load_settings() {
    ConfigFile config;
    // A missing or damaged file leaves the defaults (and the master bus) as they are, and writes nothing.
    // A damaged one is set aside first, so the next save cannot overwrite what the player may still want.
    std::string error;
    if (!config.load(SETTINGS_PATH, &error)) {
        // Tells a damaged file from one that is absent: a first run with no file returns without a
        // warning.
        if (UserDir::exists(SETTINGS_PATH) && !UserDir::is_directory(SETTINGS_PATH)) {
            std::optional<std::string> aside = UserDir::set_aside(SETTINGS_PATH);
            // If the file could not be moved, the logged path is the resolved original location.
            log_warning("Audio",
                        aside ? "Damaged settings file set aside" : "Damaged settings file kept in place",
                        Dict{{"path", aside.value_or(UserDir::resolve(SETTINGS_PATH))}, {"error", error}});
        }
        return;
    }
    // A key that is missing or holds something other than a number takes its default.
    auto read = [&](const char* key, double fallback) {
        Value v = config.get_value(SETTINGS_SECTION, key);
        return v.is_number() ? v.as_float() : fallback;
    };
    apply_music_volume(read("music_volume", DEFAULT_MUSIC_VOLUME));
    apply_sfx_volume(read("sfx_volume", DEFAULT_SFX_VOLUME));
    apply_master_volume(read("master_volume", DEFAULT_MASTER_VOLUME));
    // Writes the values back as they were applied: a stored 1.7 becomes 1.0, and a missing key
    // appears with its default.
    save_settings();
}

// The file is built from a fresh ConfigFile holding just these three keys, not merged with what is
// on disk.
void AudioManager::save_settings() const {
    ConfigFile config;
    config.set_value(SETTINGS_SECTION, "music_volume", _music_volume);
    config.set_value(SETTINGS_SECTION, "sfx_volume", _sfx_volume);
    config.set_value(SETTINGS_SECTION, "master_volume", _master_volume);
    // An unwritable folder only costs persistence; the volumes still apply for this run.
    config.save(SETTINGS_PATH);
}

// ---- streams ----

std::shared_ptr<AudioStream> AudioManager::load_stream(const std::string& path) {
    // A failed load is not cached, so the next request for that path tries again. Cached streams
    // stay referenced by the map, which has no removal here.
    if (auto it = _sound_cache.find(path); it != _sound_cache.end()) return it->second;
    std::shared_ptr<AudioStream> stream = AudioServer::get().load_stream(path);
    if (stream) _sound_cache[path] = stream;
    return stream;
}

// ---- music ----

void AudioManager::play_music(int music_id, double fade_in) {
    auto it = music_files().find(music_id);
    if (it == music_files().end()) {
        log_warning("Audio", "Music ID not found", Dict{{"music_id", music_id}});
        return;
    }
    const std::string path = std::string(MUSIC_PATH) + it->second;
    if (!_music_player) return;
    // A track that is fading out after stop_music counts as stopped, so asking for it again brings it back.
    bool fading_out = _fading_out_serial != 0 && _fading_out_serial == _music_serial;
    // Asking for the track that is already playing leaves it running instead of restarting it from
    // the beginning.
    if (path == _current_music && _music_player->is_playing() && !fading_out) return;

    std::shared_ptr<AudioStream> stream = load_stream(path);
    // Loading comes before start_music, so a file that fails to load leaves the present track and
    // its number alone.
    if (!stream) return;
    stream->set_loop(true);
    start_music(path, stream, fade_in);
    log_debug("Audio", "Playing music", Dict{{"file", it->second}});
}

// Unlike play_music, this restarts the track even when the same path is already playing.
void AudioManager::play_music_file(const std::string& file_path, double fade_in) {
    if (!_music_player) return;
    std::shared_ptr<AudioStream> stream = load_stream(file_path);
    if (!stream) return;
    start_music(file_path, stream, fade_in);
}

void AudioManager::start_music(const std::string& path, const std::shared_ptr<AudioStream>& stream,
                               double fade_in) {
    // Taking a new number first disables every fade made for an earlier track. If track 1 is
    // fading out and is requested again, it restarts as number 2, and the old fade, which still
    // holds 1, no longer changes the volume or stops the player.
    const uint64_t serial = ++_music_serial;
    _current_music = path;
    _music_player->set_stream(stream);
    const double target_db = linear_to_db(_music_volume);
    // The level is set before play(), so a faded start is not heard at full volume first. A NaN
    // fade time compares false and counts as no fade, here and in the test below.
    _music_player->set_volume_db(fade_in > 0.0 ? SILENT_DB : target_db);
    _music_player->play();
    if (!(fade_in > 0.0) || !is_inside_tree()) return;

    // Linear in decibels; the target is the music level of this moment.
    AudioStreamPlayer* player = _music_player;
    auto tween = create_tween();
    // Lets the fade advance while the tree is paused.
    tween->set_process_always(true);
    tween->tween_property<double>([player]() { return player->get_volume_db(); },
                                  [this, player, serial](const double& db) {
                                      if (serial == _music_serial) player->set_volume_db(db);
                                  },
                                  target_db, fade_in);
}

// With a fade, the player keeps sounding and the current path stays set until the callback at the
// end; without one, both are stopped and cleared at once.
void AudioManager::stop_music(double fade_out) {
    if (!_music_player) {
        _current_music.clear();
        return;
    }
    if (fade_out > 0.0 && _music_player->is_playing() && is_inside_tree()) {
        const uint64_t serial = _music_serial;
        // Marks this track as on its way out, which play_music reads to decide whether the same
        // path must be started again. Track numbers begin at 1, so 0 means that no fade-out has
        // been requested.
        _fading_out_serial = serial;
        AudioStreamPlayer* player = _music_player;
        auto tween = create_tween();
        tween->set_process_always(true);
        tween->tween_property<double>([player]() { return player->get_volume_db(); },
                                      [this, player, serial](const double& db) {
                                          if (serial == _music_serial) player->set_volume_db(db);
                                      },
                                      SILENT_DB, fade_out);
        // Only the track this fade was made for is stopped; one started meanwhile plays on.
        tween->tween_callback([this, player, serial]() {
            if (serial != _music_serial) return;
            player->stop();
            _current_music.clear();
        });
        return;
    }
    _music_player->stop();
    _current_music.clear();
}

// ---- effects ----

void AudioManager::play_sfx(int sfx_id, double volume_scale, double pitch_variation) {
    auto it = sfx_files().find(sfx_id);
    if (it == sfx_files().end()) {
        log_warning("Audio", "SFX ID not found", Dict{{"sfx_id", sfx_id}});
        return;
    }
    play_sfx_file(std::string(SFX_PATH) + it->second, volume_scale, pitch_variation);
}

// The stream is loaded before the pool is checked, so a call made before _ready still caches the
// sound.
void AudioManager::play_sfx_file(const std::string& file_path, double volume_scale, double pitch_variation) {
    std::shared_ptr<AudioStream> stream = load_stream(file_path);
    if (!stream || _sfx_players.empty()) return;

    AudioStreamPlayer* player = _sfx_players.front(); // all busy: the oldest slot is cut off
    // Takes the first idle player in pool order; the fallback chosen above stands only when none
    // is idle.
    for (AudioStreamPlayer* p : _sfx_players) {
        if (!p->is_playing()) {
            player = p;
            break;
        }
    }
    // The two factors multiply as linear levels before the conversion to decibels: a volume of 0.8
    // with a scale of 0.5 plays at 0.4.
    player->set_volume_db(linear_to_db(_sfx_volume * volume_scale));
    double pitch = 1.0;
    // A variation of 0.1 gives a pitch between 0.9 and 1.1. Zero or a negative value leaves it at
    // 1.0 and draws no random number.
    if (pitch_variation > 0.0) pitch += Random::global().randf_range(-pitch_variation, pitch_variation);
    player->set_pitch_scale(pitch);
    player->set_stream(stream);
    player->play();
}

// Fills the cache so that the first use of these effects finds its stream loaded; the returned
// pointers can be dropped because the cache holds its own.
void AudioManager::preload_common_sounds() {
    log_debug("Audio", "Preloading common sounds...");
    for (int id : {SFX_UI_CLICK, SFX_UI_HOVER, SFX_UI_CONFIRM, SFX_UI_CANCEL, SFX_WEAPON_FIRE, SFX_HIT_ARMOR,
                   SFX_EXPLOSION_SMALL})
        load_stream(std::string(SFX_PATH) + sfx_files().at(id));
}

} // namespace vordane
