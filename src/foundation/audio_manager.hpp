// The global audio service "AudioManager": one looped music track at a time with fades, short effects
// on a pool of eight players, and the master, music and effect volumes, saved in "audio_settings.cfg"
// in the per-user folder on every change. It keeps running while the tree is paused, so the pause menu
// can still click and change the volume. Sound goes through the audio server's installed backend, so
// without a device (or in tests) it behaves the same, only silently.
#pragma once

#include "engine/core/audio_backend.hpp"
#include "engine/core/node.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vordane {

class AudioStreamPlayer;

class AudioManager : public Node {
  public:
    static constexpr const char* SERVICE_NAME = "AudioManager";
    static constexpr int SFX_POOL_SIZE = 8;

    static constexpr const char* AUDIO_PATH = "assets/audio/";
    static constexpr const char* MUSIC_PATH = "assets/audio/music/";
    static constexpr const char* SFX_PATH = "assets/audio/sfx/";
    static constexpr const char* SETTINGS_PATH = "user://audio_settings.cfg";
    static constexpr const char* SETTINGS_SECTION = "audio";

    static constexpr double DEFAULT_MUSIC_VOLUME = 0.7;
    static constexpr double DEFAULT_SFX_VOLUME = 0.8;
    static constexpr double DEFAULT_MASTER_VOLUME = 1.0;

    // Music ids.
    static constexpr int MUSIC_MENU = 0;
    static constexpr int MUSIC_BATTLE = 1;
    static constexpr int MUSIC_VICTORY = 2;
    static constexpr int MUSIC_DEFEAT = 3;

    // Effect ids, grouped by tens: interface, weapons, hits, movement, heat and turn.
    static constexpr int SFX_UI_CLICK = 0;
    static constexpr int SFX_UI_HOVER = 1;
    static constexpr int SFX_UI_CONFIRM = 2;
    static constexpr int SFX_UI_CANCEL = 3;
    static constexpr int SFX_UI_ERROR = 4;
    static constexpr int SFX_WEAPON_FIRE = 10;
    static constexpr int SFX_LASER_FIRE = 11;
    static constexpr int SFX_MISSILE_LAUNCH = 12;
    static constexpr int SFX_AUTOCANNON_FIRE = 13;
    static constexpr int SFX_PPC_FIRE = 14;
    static constexpr int SFX_HIT_ARMOR = 20;
    static constexpr int SFX_HIT_STRUCTURE = 21;
    static constexpr int SFX_EXPLOSION_SMALL = 22;
    static constexpr int SFX_EXPLOSION_LARGE = 23;
    static constexpr int SFX_MECH_DESTROYED = 24;
    static constexpr int SFX_MECH_STEP = 30;
    static constexpr int SFX_MECH_JUMP = 31;
    static constexpr int SFX_MECH_LAND = 32;
    static constexpr int SFX_HEAT_WARNING = 40;
    static constexpr int SFX_SHUTDOWN = 41;
    static constexpr int SFX_TURN_START = 42;
    static constexpr int SFX_PHASE_CHANGE = 43;

    // Id -> file name (under MUSIC_PATH / SFX_PATH).
    static const std::map<int, std::string>& music_files();
    static const std::map<int, std::string>& sfx_files();

    AudioManager();

    // The "AudioManager" service of the running scene tree; nullptr when there is none.
    static AudioManager* instance();

    void play_music(int music_id, double fade_in = 1.0);
    void play_music_file(const std::string& file_path, double fade_in = 1.0);
    void stop_music(double fade_out = 1.0);
    void play_sfx(int sfx_id, double volume_scale = 1.0, double pitch_variation = 0.0);
    void play_sfx_file(const std::string& file_path, double volume_scale = 1.0, double pitch_variation = 0.0);
    void preload_common_sounds();

    // Each write clamps to 0..1, applies and saves; NaN is ignored.
    double music_volume() const { return _music_volume; }
    double sfx_volume() const { return _sfx_volume; }
    double master_volume() const { return _master_volume; }
    void set_music_volume(double volume);
    void set_sfx_volume(double volume);
    void set_master_volume(double volume);

    AudioStreamPlayer* music_player() const { return _music_player; }
    const std::vector<AudioStreamPlayer*>& sfx_players() const { return _sfx_players; }
    const std::string& current_music() const { return _current_music; }
    const std::map<std::string, std::shared_ptr<AudioStream>>& sound_cache() const { return _sound_cache; }

  protected:
    void _ready() override;

  private:
    void load_settings();
    void save_settings() const;
    void apply_music_volume(double volume);
    void apply_sfx_volume(double volume);
    void apply_master_volume(double volume);
    std::shared_ptr<AudioStream> load_stream(const std::string& path);
    void start_music(const std::string& path, const std::shared_ptr<AudioStream>& stream, double fade_in);
    static int ensure_bus(const std::string& name);

    double _music_volume = DEFAULT_MUSIC_VOLUME;
    double _sfx_volume = DEFAULT_SFX_VOLUME;
    double _master_volume = DEFAULT_MASTER_VOLUME;
    AudioStreamPlayer* _music_player = nullptr;
    std::string _current_music;
    std::vector<AudioStreamPlayer*> _sfx_players;
    std::map<std::string, std::shared_ptr<AudioStream>> _sound_cache;
    // Each track start gets a new number; a fade acts only while the track it was made for still plays,
    // so a fade-out that ends after another track started neither silences nor stops the new one.
    uint64_t _music_serial = 0;
    uint64_t _fading_out_serial = 0;
};

} // namespace vordane
