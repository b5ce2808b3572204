// The audio service against the recording backend: the effect pool, levels, saved volumes, music
// starts and fades on the manual clock, and the log lines it writes.
#include "foundation/audio_manager.hpp"

#include "engine/core/asset_path.hpp"
#include "engine/core/audio_server.hpp"
#include "engine/core/audio_stream_player.hpp"
#include "engine/core/config_file.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/random.hpp"
#include "engine/core/recording_audio_backend.hpp"
#include "engine/core/user_dir.hpp"
#include "foundation/log.hpp"
#include "support/hostile_input.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vordane {
namespace {

// Full paths, because the tests compare them as whole strings with what current_music() reports
// and with the backend's lists of loads and voices.
const std::string MENU = "assets/audio/music/menu_theme.mp3";
const std::string BATTLE = "assets/audio/music/battle_theme.mp3";
const std::string CLICK = "assets/audio/sfx/ui_click.ogg";

// Each test starts the service with start(), moves time by harness.advance() and then compares two
// views: what the service and its players report, and what the backend recorded. The audio server
// is a process-wide singleton and the settings live on disk, so SetUp clears both before a service
// exists.
class AudioManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reset comes before the install, so buses and levels left by an earlier test are
        // gone. Ownership of the backend passes to the server; the fixture keeps a plain pointer
        // for inspection and must not delete it.
        AudioServer::get().reset();
        backend = AudioServer::get().install_backend(std::make_unique<RecordingAudioBackend>());
        // The service reads this file when it starts, so one left behind would change the default
        // volumes that many tests rely on.
        UserDir::remove(AudioManager::SETTINGS_PATH);
    }
    // GoogleTest destroys the fixture's members after TearDown, so the server is reset while the
    // tree and its players still exist.
    void TearDown() override { AudioServer::get().reset(); }

    // The tree owns both services, so the returned pointer dies with harness.tree. The logger has
    // to be added first, or the line the manager writes during its own start would be missed.
    AudioManager* start(bool with_log = false) {
        if (with_log) {
            auto* log = harness.tree->add_service(std::make_unique<Log>());
            static_cast<Log*>(log)->min_level = Log::Level::DEBUG;
        }
        return static_cast<AudioManager*>(harness.tree->add_service(std::make_unique<AudioManager>()));
    }

    static bool any_contains(const std::vector<std::string>& lines, const std::string& text) {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    // Counts lines, not occurrences: a line that holds the text twice adds one.
    static int count_containing(const std::vector<std::string>& lines, const std::string& text) {
        int n = 0;
        for (const auto& l : lines)
            n += l.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

    // The level of an unfaded track at the default volume: 0.7 is about -3.1 dB.
    double music_db() const { return linear_to_db(AudioManager::DEFAULT_MUSIC_VOLUME); }

    OutputCapture out; // outlives the tree, so the logger's closing lines are captured too
    test::TreeHarness harness;
    RecordingAudioBackend* backend = nullptr;
};

TEST_F(AudioManagerTest, StartBuildsBusesAndPlayersAndLogs) {
    AudioServer& server = AudioServer::get();
    int sfx_before = server.add_bus(); // an existing "SFX" bus is reused, not duplicated
    server.set_bus_name(sfx_before, "SFX");

    AudioManager* audio = start(true);

    // The service has to keep processing while the tree is paused; the fade test that pauses the
    // tree depends on it.
    EXPECT_EQ(audio->get_process_mode(), Node::ProcessMode::ALWAYS);
    // Master at 0, the bus made above at 1 and the new "Music" at 2. A second "SFX" bus would make
    // four and move "Music" to 3.
    EXPECT_EQ(server.get_bus_count(), 3);
    EXPECT_EQ(server.get_bus_index("SFX"), 1);
    EXPECT_EQ(server.get_bus_index("Music"), 2);

    ASSERT_NE(audio->music_player(), nullptr);
    EXPECT_EQ(audio->music_player()->get_name(), "MusicPlayer");
    EXPECT_EQ(audio->music_player()->get_bus(), "Music");
    EXPECT_NEAR(audio->music_player()->get_volume_db(), music_db(), 1e-9);
    ASSERT_EQ(audio->sfx_players().size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(audio->sfx_players()[i]->get_name(), "SFXPlayer_" + std::to_string(i));
        EXPECT_EQ(audio->sfx_players()[i]->get_bus(), "SFX");
        EXPECT_EQ(audio->sfx_players()[i]->get_parent(), audio);
    }
    EXPECT_TRUE(any_contains(out.printed, "[AUDIO] AudioManager initialized | music_vol=0.7, sfx_vol=0.8"));
    // No settings file: nothing is written at start.
    EXPECT_FALSE(UserDir::exists(AudioManager::SETTINGS_PATH));
    EXPECT_EQ(AudioManager::instance(), audio);
}

TEST_F(AudioManagerTest, NinthEffectStealsPlayerZero) {
    AudioManager* audio = start();
    const auto& pool = audio->sfx_players();
    // The recorded voices play until the test finishes them, so each call finds the earlier
    // players busy and takes the next one.
    for (int i = 0; i < 8; ++i)
        audio->play_sfx(AudioManager::SFX_UI_CLICK);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(pool[i]->is_playing()) << i;
    // Saved before the ninth effect, since player zero has a new voice afterwards and the old id
    // could no longer be read from it.
    VoiceId first = pool[0]->get_voice();

    audio->play_sfx(AudioManager::SFX_UI_CONFIRM);
    EXPECT_FALSE(backend->is_playing(first)); // the first effect is cut off
    EXPECT_EQ(backend->voice(pool[0]->get_voice())->path, "assets/audio/sfx/ui_confirm.ogg");
    EXPECT_EQ(backend->playing_count(), 8);

    // A player that has finished is the first free one, in pool order.
    backend->finish(pool[5]->get_voice());
    // Player 5 finishes before player 3, so the choice of 3 shows that the search follows the
    // pool's order and not the order of finishing.
    backend->finish(pool[3]->get_voice());
    audio->play_sfx(AudioManager::SFX_UI_ERROR);
    EXPECT_EQ(backend->voice(pool[3]->get_voice())->path, "assets/audio/sfx/ui_error.ogg");
    EXPECT_FALSE(pool[5]->is_playing());
}

TEST_F(AudioManagerTest, EffectLevelAndPitch) {
    AudioManager* audio = start();
    AudioStreamPlayer* p0 = audio->sfx_players()[0];
    struct Case {
        double sfx_volume, scale, expected_db;
    };
    // The level comes from the product of volume and scale: 0.5 x 0.5 = 0.25, about -12 dB. The
    // product is not capped at 1, so 1.0 x 2.0 gives about +6 dB. Zero gives the -80 dB floor,
    // because the logarithm of zero would be minus infinity.
    for (Case c :
         {Case{0.8, 1.0, linear_to_db(0.8)}, Case{0.8, 0.0, -80.0}, Case{0.5, 0.5, linear_to_db(0.25)},
          Case{1.0, 2.0, linear_to_db(2.0)}, Case{0.0, 1.0, -80.0}}) {
        // Frees player zero, so that every case lands on p0; otherwise the second effect would go
        // to the next player and p0 would keep its old level.
        backend->finish_all();
        audio->set_sfx_volume(c.sfx_volume);
        audio->play_sfx(AudioManager::SFX_UI_CLICK, c.scale);
        EXPECT_NEAR(p0->get_volume_db(), c.expected_db, 1e-9) << c.sfx_volume << " x " << c.scale;
        EXPECT_TRUE(std::isfinite(p0->get_volume_db()));
    }

    Random& rng = Random::global();
    backend->finish_all();
    // The generator is shared by the whole process, so only the difference in its count means
    // anything here.
    uint64_t draws = rng.draw_count();
    audio->play_sfx(AudioManager::SFX_UI_CLICK);
    EXPECT_EQ(p0->get_pitch_scale(), 1.0);
    EXPECT_EQ(rng.draw_count(), draws); // no variation: no draw

    backend->finish_all();
    audio->play_sfx(AudioManager::SFX_UI_CLICK, 1.0, 0.1);
    // One draw for each varied effect. A variation of 0.1 allows a pitch from 0.9 to 1.1, and the
    // check further down shows that the same value reached the voice.
    EXPECT_EQ(rng.draw_count(), draws + 1);
    EXPECT_GE(p0->get_pitch_scale(), 0.9);
    EXPECT_LE(p0->get_pitch_scale(), 1.1);
    EXPECT_NEAR(backend->voice(p0->get_voice())->params.pitch, p0->get_pitch_scale(), 1e-12);
}

TEST_F(AudioManagerTest, VolumesClampApplyAndSave) {
    AudioManager* audio = start();
    struct Case {
        double in, stored;
    };
    // Volumes are held to 0..1, so 1.5 is stored as 1.0 and -0.2 as 0.0. The 0.25 case has to stay
    // last: the music level and the saved file are compared with it after the loop.
    for (Case c : {Case{1.5, 1.0}, Case{-0.2, 0.0}, Case{0.0, 0.0}, Case{0.25, 0.25}}) {
        audio->set_music_volume(c.in);
        audio->set_master_volume(c.in);
        audio->set_sfx_volume(c.in);
        EXPECT_EQ(audio->music_volume(), c.stored);
        EXPECT_EQ(audio->master_volume(), c.stored);
        EXPECT_EQ(audio->sfx_volume(), c.stored);
        EXPECT_NEAR(audio->music_player()->get_volume_db(), linear_to_db(c.stored), 1e-9);
        EXPECT_NEAR(AudioServer::get().get_bus_volume_db(0), linear_to_db(c.stored), 1e-9);
    }
    EXPECT_EQ(audio->music_player()->get_volume_db(), linear_to_db(0.25));
    audio->set_master_volume(0.0);
    EXPECT_EQ(AudioServer::get().get_bus_volume_db(0), -80.0); // not -inf
    // NaN compares false with everything, so a plain range check may let it through. The earlier
    // 0.0 has to survive in memory and in the file.
    audio->set_master_volume(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(audio->master_volume(), 0.0); // ignored

    ConfigFile saved;
    ASSERT_TRUE(saved.load(AudioManager::SETTINGS_PATH));
    // The loop sets master before sfx, yet the file lists sfx first: the keys have a fixed order,
    // whatever the order of the calls.
    EXPECT_EQ(saved.get_section_keys("audio"),
              (std::vector<std::string>{"music_volume", "sfx_volume", "master_volume"}));
    // The fallback of -1 lies outside the volume range, so a missing value cannot pass for a
    // stored 0.0.
    EXPECT_EQ(saved.get_value("audio", "master_volume").as_float(-1), 0.0);
    EXPECT_EQ(saved.get_value("audio", "music_volume").as_float(-1), 0.25);
}

TEST_F(AudioManagerTest, SettingsRoundTripAcrossRuns) {
    {
        AudioManager* audio = start();
        audio->set_music_volume(0.3);
        audio->set_sfx_volume(0.6);
        audio->set_master_volume(0.5);
    }
    // Destroys the first manager, so its pointer is confined to the block above. The harness then
    // needs a new tree before start() can add a service.
    harness.tree.reset(); // the first run ends before the second starts
    harness.tree = std::make_unique<SceneTree>();
    // Puts the master bus back to full level, so that the -6 dB or so found below can only come
    // from the saved 0.5 and not from the first run.
    AudioServer::get().set_bus_volume_db(0, 0.0);
    AudioManager* again = start();
    EXPECT_EQ(again->music_volume(), 0.3);
    EXPECT_EQ(again->sfx_volume(), 0.6);
    EXPECT_EQ(again->master_volume(), 0.5);
    EXPECT_NEAR(again->music_player()->get_volume_db(), linear_to_db(0.3), 1e-9);
    EXPECT_NEAR(AudioServer::get().get_bus_volume_db(0), linear_to_db(0.5), 1e-9);
}

TEST_F(AudioManagerTest, PartialOrOddSettingsTakeDefaultsAndAreRewritten) {
    // Three kinds of oddity at once: a number out of range, a value of the wrong type and a
    // missing key. Each is mended on its own, without discarding the others.
    ASSERT_TRUE(UserDir::write_atomic(AudioManager::SETTINGS_PATH,
                                      "[audio]\n\nmusic_volume=5.0\nsfx_volume=\"loud\"\n"));
    AudioManager* audio = start();
    EXPECT_EQ(audio->music_volume(), 1.0); // clamped
    EXPECT_EQ(audio->sfx_volume(), AudioManager::DEFAULT_SFX_VOLUME);
    EXPECT_EQ(audio->master_volume(), AudioManager::DEFAULT_MASTER_VOLUME);
    ConfigFile saved;
    // No setter was called, so it is the start itself that wrote the mended values back. With no
    // file at all, a start writes nothing.
    ASSERT_TRUE(saved.load(AudioManager::SETTINGS_PATH));
    EXPECT_EQ(saved.get_value("audio", "music_volume").as_float(-1), 1.0);
    EXPECT_EQ(saved.get_value("audio", "sfx_volume").as_float(-1), 0.8);
    EXPECT_EQ(saved.get_value("audio", "master_volume").as_float(-1), 1.0);
}

// A damaged file (garbage, or nesting deep enough to exhaust the stack of a recursive reader) leaves the
// defaults and is set aside with a warning, so the next save writes a sound file without destroying it.
TEST_F(AudioManagerTest, DamagedSettingsLeaveDefaultsAndAreSetAside) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"garbage", "[audio\nmusic_volume=0.1\n\x01\x02garbage"},
        {"deep", "[audio]\nmusic_volume=" + test::nested_json_arrays(100'000) + "\n"},
    };
    for (const auto& [what, damaged] : cases) {
        SCOPED_TRACE(what);
        harness.tree.reset();
        harness.tree = std::make_unique<SceneTree>();
        // Matches by prefix to remove the set-aside copies as well; one left from the first case
        // would make the count of kept files two in the second.
        for (const std::string& name : UserDir::list("user://"))
            if (name.rfind("audio_settings.cfg", 0) == 0) UserDir::remove(name);
        ASSERT_TRUE(UserDir::write_atomic(AudioManager::SETTINGS_PATH, damaged));
        // A level that no default gives: applying the default master volume of 1.0 would move the
        // bus to 0 dB, and the check below would notice.
        AudioServer::get().set_bus_volume_db(0, -6.0);

        AudioManager* audio = start(true);
        EXPECT_EQ(audio->music_volume(), AudioManager::DEFAULT_MUSIC_VOLUME);
        EXPECT_EQ(audio->sfx_volume(), AudioManager::DEFAULT_SFX_VOLUME);
        EXPECT_EQ(audio->master_volume(), AudioManager::DEFAULT_MASTER_VOLUME);
        EXPECT_EQ(AudioServer::get().get_bus_volume_db(0), -6.0);   // the master bus keeps its level
        EXPECT_FALSE(UserDir::exists(AudioManager::SETTINGS_PATH)); // nothing written at start
        EXPECT_EQ(count_containing(out.warnings, "Damaged settings file set aside"), 1);

        audio->set_sfx_volume(0.4); // the next change writes a sound file again
        ConfigFile saved;
        ASSERT_TRUE(saved.load(AudioManager::SETTINGS_PATH));
        EXPECT_EQ(saved.get_value("audio", "sfx_volume").as_float(-1), 0.4);
        std::vector<std::string> kept;
        for (const std::string& name : UserDir::list("user://"))
            if (name.rfind("audio_settings.cfg.corrupt-", 0) == 0) kept.push_back(name);
        ASSERT_EQ(kept.size(), 1u);
        // The damaged text is kept byte for byte, control characters included, so a user can still
        // recover something from it.
        EXPECT_EQ(UserDir::read_text(kept[0]).value_or(""), damaged);
        // The capture lasts through both cases, and each expects exactly one warning.
        out.warnings.clear();
    }
}

TEST_F(AudioManagerTest, UnwritableSettingsStillApplyForTheRun) {
    // A folder where the file should be: it can be neither read nor replaced.
    ASSERT_TRUE(UserDir::make_dirs(AudioManager::SETTINGS_PATH));
    AudioManager* audio = start();
    // Every save fails here, yet the values must reach the bus and the player, and the failure
    // must not show up as an engine error.
    audio->set_master_volume(0.5);
    audio->set_music_volume(0.2);
    EXPECT_EQ(audio->master_volume(), 0.5);
    EXPECT_NEAR(AudioServer::get().get_bus_volume_db(0), linear_to_db(0.5), 1e-9);
    EXPECT_NEAR(audio->music_player()->get_volume_db(), linear_to_db(0.2), 1e-9);
    EXPECT_TRUE(UserDir::is_directory(AudioManager::SETTINGS_PATH));
    EXPECT_TRUE(out.errors.empty());
    UserDir::remove(AudioManager::SETTINGS_PATH);
}

TEST_F(AudioManagerTest, TheSameTrackIsNotRestartedUntilStopped) {
    AudioManager* audio = start(true);
    audio->play_music(AudioManager::MUSIC_MENU, 0.0);
    EXPECT_EQ(audio->current_music(), MENU);
    // Each start opens a new voice and ended ones stay in the list, so its size counts the starts
    // so far.
    ASSERT_EQ(backend->voices().size(), 1u);
    EXPECT_TRUE(backend->voices()[0].params.loop);
    EXPECT_TRUE(backend->voices()[0].params.streamed);
    EXPECT_NEAR(audio->music_player()->get_volume_db(), music_db(), 1e-9);

    harness.advance(0.5);
    // A new 2-second fade would begin at -80 dB and be only a quarter done after the next half
    // second, so a full level there proves that the call did nothing.
    audio->play_music(AudioManager::MUSIC_MENU, 2.0); // neither restarted nor faded again
    harness.advance(0.5);
    EXPECT_EQ(backend->voices().size(), 1u);
    EXPECT_NEAR(audio->music_player()->get_volume_db(), music_db(), 1e-9);
    EXPECT_EQ(count_containing(out.printed, "[AUDIO] Playing music | file=menu_theme.mp3"), 1);

    audio->stop_music(0.0);
    EXPECT_EQ(audio->current_music(), "");
    EXPECT_FALSE(audio->music_player()->is_playing());
    audio->play_music(AudioManager::MUSIC_MENU, 0.0);
    EXPECT_EQ(backend->voices().size(), 2u);
    EXPECT_TRUE(audio->music_player()->is_playing());
    // Loaded once, served from the cache after.
    EXPECT_EQ(std::count(backend->loads().begin(), backend->loads().end(), MENU), 1);
}

TEST_F(AudioManagerTest, FadeInIsLinearInDecibelsAndRunsWhilePaused) {
    AudioManager* audio = start();
    // Paused before the music starts, so both the start and the whole fade have to work without
    // the tree being unpaused.
    harness.tree->set_pause(true);
    audio->play_music(AudioManager::MUSIC_BATTLE, 2.0);
    AudioStreamPlayer* music = audio->music_player();
    EXPECT_EQ(music->get_volume_db(), -80.0);
    // The floor counts as true silence: the plain formula would turn -80 dB into a gain of 0.0001,
    // not 0.
    EXPECT_EQ(backend->voices().back().params.gain, 0.0); // the fade starts silent
    harness.advance(1.0);
    // Half of the 2 seconds gives the midpoint between -80 and -3.1, about -41.5 dB. At 1.5
    // seconds three quarters of the way is about -22.3 dB.
    EXPECT_NEAR(music->get_volume_db(), (-80.0 + music_db()) / 2.0, 1e-6);
    harness.advance(0.5);
    EXPECT_NEAR(music->get_volume_db(), -80.0 + 0.75 * (music_db() + 80.0), 1e-6);
    harness.advance(0.5);
    EXPECT_NEAR(music->get_volume_db(), music_db(), 1e-9);
    // Time past the end must leave the level alone, with no overshoot.
    harness.advance(1.0);
    EXPECT_NEAR(music->get_volume_db(), music_db(), 1e-9);
    EXPECT_NEAR(backend->voices().back().params.gain, db_to_linear(music_db()), 1e-9);
}

TEST_F(AudioManagerTest, FadeOutStopsAndClearsWhenItEnds) {
    AudioManager* audio = start();
    audio->play_music(AudioManager::MUSIC_MENU, 0.0);
    audio->stop_music(1.0);
    harness.advance(0.5);
    EXPECT_NEAR(audio->music_player()->get_volume_db(), (music_db() - 80.0) / 2.0, 1e-6);
    EXPECT_TRUE(audio->music_player()->is_playing());
    // The track stays current during the fade; its name is cleared only when the fade ends and the
    // player stops.
    EXPECT_EQ(audio->current_music(), MENU);
    // Goes a sixtieth of a second past the end, so that rounding in the summed steps cannot leave
    // the fade just short of it.
    harness.advance(0.5 + 1.0 / 60.0);
    EXPECT_FALSE(audio->music_player()->is_playing());
    EXPECT_EQ(audio->current_music(), "");

    // Stopping what is not playing happens at once.
    audio->stop_music(1.0);
    EXPECT_EQ(audio->current_music(), "");
}

TEST_F(AudioManagerTest, FadeOutThatEndsSparesATrackStartedDuringIt) {
    AudioManager* audio = start();
    audio->play_music(AudioManager::MUSIC_MENU, 0.0);
    audio->stop_music(1.0);
    harness.advance(0.5);
    audio->play_music(AudioManager::MUSIC_BATTLE, 0.0);
    // Two seconds after the stop, well past the end of the 1-second fade, so a stop still pending
    // from it would have hit the new track by now.
    harness.advance(1.5);
    EXPECT_EQ(audio->current_music(), BATTLE);
    EXPECT_TRUE(audio->music_player()->is_playing());
    EXPECT_EQ(backend->voice(audio->music_player()->get_voice())->path, BATTLE);
    // The old fade no longer pulls the level down either.
    EXPECT_NEAR(audio->music_player()->get_volume_db(), music_db(), 1e-9);
}

TEST_F(AudioManagerTest, AskingForAFadingTrackBringsItBack) {
    AudioManager* audio = start();
    audio->play_music(AudioManager::MUSIC_MENU, 0.0);
    audio->stop_music(1.0);
    harness.advance(0.3);
    // Asking for the current track normally does nothing, but a fade-out in progress lifts that
    // rule. Otherwise the request would be ignored and the music would still fall silent.
    audio->play_music(AudioManager::MUSIC_MENU, 0.5);
    EXPECT_EQ(backend->voices().size(), 2u); // restarted, as after a stop
    // Covers the new half-second fade-in as well as the 0.7 seconds left of the old fade-out,
    // which must no longer stop the player.
    harness.advance(2.0);
    EXPECT_TRUE(audio->music_player()->is_playing());
    EXPECT_EQ(audio->current_music(), MENU);
    EXPECT_NEAR(audio->music_player()->get_volume_db(), music_db(), 1e-9);
}

TEST_F(AudioManagerTest, UnknownIdsWarnOnceAndPlayNothing) {
    AudioManager* audio = start(true);
    // The effect table has 22 entries but no id 5, so ids cannot be treated as a dense range
    // starting at zero.
    audio->play_sfx(5);
    audio->play_music(4);
    EXPECT_EQ(count_containing(out.warnings, "[AUDIO] SFX ID not found | sfx_id=5"), 1);
    EXPECT_EQ(count_containing(out.warnings, "[AUDIO] Music ID not found | music_id=4"), 1);
    EXPECT_TRUE(backend->voices().empty());
    // The id is checked before the backend is asked for anything.
    EXPECT_TRUE(backend->loads().empty());
}

TEST_F(AudioManagerTest, MissingAssetsAreSilentAndKeepTheCurrentTrack) {
    AudioManager* audio = start(true);
    audio->play_music(AudioManager::MUSIC_MENU, 0.0);
    // Taken after the menu track's own log line, so any later growth comes from the failed
    // requests.
    size_t printed = out.printed.size();
    backend->mark_missing(BATTLE);
    // The new sound has to load before the current track is touched; stopping first would leave
    // silence when the load fails.
    audio->play_music(AudioManager::MUSIC_BATTLE);
    audio->play_sfx_file("assets/audio/sfx/not_there.ogg");
    audio->play_music_file("assets/audio/music/not_there.mp3");
    EXPECT_EQ(audio->current_music(), MENU);
    EXPECT_TRUE(audio->music_player()->is_playing());
    EXPECT_EQ(backend->voices().size(), 1u);
    EXPECT_EQ(out.printed.size(), printed);
    EXPECT_TRUE(out.warnings.empty());
    EXPECT_TRUE(out.errors.empty());
    EXPECT_EQ(audio->sound_cache().count(BATTLE), 0u);
    audio->play_music(AudioManager::MUSIC_BATTLE); // a failed load is tried again, not remembered
    EXPECT_EQ(std::count(backend->loads().begin(), backend->loads().end(), BATTLE), 2);
}

TEST_F(AudioManagerTest, PlayMusicFileNeitherLoopsNorChecksTheTrack) {
    AudioManager* audio = start();
    // Unlike play_music, the same path twice opens two voices, though the file still becomes the
    // current track.
    audio->play_music_file(BATTLE, 0.0);
    audio->play_music_file(BATTLE, 0.0);
    ASSERT_EQ(backend->voices().size(), 2u);
    EXPECT_FALSE(backend->voices()[1].params.loop);
    EXPECT_EQ(audio->current_music(), BATTLE);
}

TEST_F(AudioManagerTest, PreloadFillsTheCacheOnce) {
    AudioManager* audio = start();
    audio->preload_common_sounds();
    // The second call finds all 7 sounds in the cache, so the number of loads stays at 7, and so
    // it does when the click is played.
    audio->preload_common_sounds();
    EXPECT_EQ(audio->sound_cache().size(), 7u);
    EXPECT_EQ(backend->loads().size(), 7u);
    audio->play_sfx(AudioManager::SFX_UI_CLICK);
    EXPECT_EQ(backend->loads().size(), 7u);
    EXPECT_TRUE(audio->sound_cache().count(CLICK));
}

// The files the service names are committed and hold WAV data whatever their extension, which the SDL
// backend recognises by content.
TEST(AudioAssets, EveryNamedFileExistsAndHoldsWaveData) {
    // A failed ASSERT returns only from this lambda, so the loops below go on to the next file and
    // one run reports every bad one.
    auto check = [](const std::string& path) {
        auto text = UserDir::read_text(AssetPath::resolve(path));
        ASSERT_TRUE(text.has_value()) << path;
        // Has to come before the substr calls, because substr throws when its start lies beyond
        // the end of the text.
        ASSERT_GT(text->size(), 44u) << path;
        EXPECT_EQ(text->substr(0, 4), "RIFF") << path;
        // Bytes 4 to 7 hold the chunk size, which varies by file, so the check skips them.
        EXPECT_EQ(text->substr(8, 4), "WAVE") << path;
    };
    for (const auto& [id, name] : AudioManager::music_files())
        check(AudioManager::MUSIC_PATH + name);
    for (const auto& [id, name] : AudioManager::sfx_files())
        check(AudioManager::SFX_PATH + name);
    // The loops above would pass on empty tables; the fixed counts rule that out and must be
    // updated when a sound is added or removed.
    EXPECT_EQ(AudioManager::sfx_files().size(), 22u);
    EXPECT_EQ(AudioManager::music_files().size(), 4u);
}

} // namespace
} // namespace vordane
