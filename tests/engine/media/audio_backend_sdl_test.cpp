// The SDL2_mixer backend on the dummy driver (real time, no sound card): every committed sound loads and
// plays, levels reach the mixer, music and samples take their own paths, and a device that does not open
// leaves the game on the null backend.
#include "engine/media/audio_backend_sdl.hpp"

#include "engine/core/audio_server.hpp"
#include "engine/core/audio_stream_player.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/recording_audio_backend.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace vordane {
namespace {

// Each fixture test opens a real SDL mixer and installs it in the AudioServer singleton, which
// owns the backend while the test keeps a plain pointer to it. Some tests drive that backend
// directly with streams and VoiceParams. Others go through AudioStreamPlayer and the server's
// buses, then read the resulting level back from the mixer. The server is shared by the whole
// process and a second mixer cannot open beside the first, so each test starts and ends with a
// server reset. Asset paths are relative, so the working directory must contain assets/.
const char* const MUSIC[] = {"menu_theme.mp3", "battle_theme.mp3", "victory_theme.mp3", "defeat_theme.mp3"};
const char* const SFX[] = {"ui_click.ogg",        "ui_hover.ogg",
                           "ui_confirm.ogg",      "ui_cancel.ogg",
                           "ui_error.ogg",        "weapon_fire.ogg",
                           "laser.ogg",           "missile_launch.ogg",
                           "autocannon.ogg",      "ppc.ogg",
                           "hit_armor.ogg",       "hit_structure.ogg",
                           "explosion_small.ogg", "explosion_large.ogg",
                           "mech_destroyed.ogg",  "mech_step.ogg",
                           "mech_jump.ogg",       "mech_land.ogg",
                           "heat_warning.ogg",    "shutdown.ogg",
                           "turn_start.ogg",      "phase_change.ogg"};

// Sets an environment variable for one scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : _name(name) {
        // The old value is copied because setenv may invalidate the pointer getenv returned. _old
        // stays empty only when the variable was unset, so an empty but set value is restored as
        // such.
        if (const char* old = std::getenv(name)) _old = old;
        setenv(name, value, 1);
    }
    // Scopes nest: inner objects are destroyed first, so each one puts back what it found.
    ~ScopedEnv() {
        if (_old)
            setenv(_name.c_str(), _old->c_str(), 1);
        else
            unsetenv(_name.c_str());
    }

  private:
    std::string _name;
    std::optional<std::string> _old;
};

class AudioBackendSdlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AudioServer::get().reset();
        std::string error;
        auto opened = AudioBackendSdl::open(&error);
        // A fatal failure in SetUp makes gtest skip the test body, so tests can use sdl without a
        // null check.
        ASSERT_NE(opened, nullptr) << error;
        // Ownership moves to the server. The returned pointer stays usable only until the server
        // is reset or given another backend.
        sdl = AudioServer::get().install_backend(std::move(opened));
    }
    void TearDown() override { AudioServer::get().reset(); }

    std::shared_ptr<AudioStream> load(const std::string& path) { return sdl->load_stream(path); }

    // As a member it is constructed before SetUp opens the device and destroyed after TearDown, so
    // the dummy driver is in force for the mixer's whole life.
    ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
    AudioBackendSdl* sdl = nullptr;
};

TEST_F(AudioBackendSdlTest, OpensOnTheDummyDriver) {
    EXPECT_EQ(sdl->driver(), "dummy");
    EXPECT_GT(sdl->frequency(), 0);
    EXPECT_EQ(sdl->output_channels(), 2);
    std::string error;
    // The fixture's backend is still open here, so a second open must fail with a message rather
    // than share or replace it.
    EXPECT_EQ(AudioBackendSdl::open(&error), nullptr); // the mixer is process-wide
    EXPECT_FALSE(error.empty());
}

TEST_F(AudioBackendSdlTest, EveryCommittedSoundLoadsAndPlaysInItsMode) {
    for (const char* name : MUSIC) {
        auto stream = load(std::string("assets/audio/music/") + name);
        ASSERT_NE(stream, nullptr) << name;
        VoiceParams params;
        // Streamed voices take the music path; the effects below leave the flag unset and play as
        // samples.
        params.streamed = true;
        params.loop = true;
        VoiceId v = sdl->play(stream, params);
        EXPECT_TRUE(sdl->is_playing(v)) << name;
        sdl->stop(v);
        EXPECT_FALSE(sdl->is_playing(v)) << name;
    }
    for (const char* name : SFX) {
        auto stream = load(std::string("assets/audio/sfx/") + name);
        ASSERT_NE(stream, nullptr) << name;
        VoiceParams params;
        params.loop = true; // so it is still sounding when asked
        VoiceId v = sdl->play(stream, params);
        EXPECT_TRUE(sdl->is_playing(v)) << name;
        sdl->stop(v);
    }
}

TEST_F(AudioBackendSdlTest, MissingOrNonAudioFilesLoadAsNothing) {
    EXPECT_EQ(load("assets/audio/sfx/not_there.ogg"), nullptr);
    EXPECT_EQ(load("tools/generate_audio.py"), nullptr); // exists, but is no sound
    // Voice id 0 means that no voice was started.
    EXPECT_EQ(sdl->play(nullptr, VoiceParams{}), 0u);
}

TEST_F(AudioBackendSdlTest, OneMusicStreamAtATimeBesideManySamples) {
    auto menu = load("assets/audio/music/menu_theme.mp3");
    auto battle = load("assets/audio/music/battle_theme.mp3");
    auto click = load("assets/audio/sfx/ui_click.ogg");
    VoiceParams music;
    music.streamed = true;
    music.loop = true;
    VoiceParams sample;
    // Looping keeps every sample sounding until the checks, so no channel comes free by itself.
    sample.loop = true;

    VoiceId a = sdl->play(menu, music);
    std::vector<VoiceId> samples;
    for (int i = 0; i < 40; ++i)
        samples.push_back(sdl->play(click, sample)); // past the first 32 channels
    VoiceId b = sdl->play(battle, music);
    // Starting the second streamed voice ends the first, while the samples started between them
    // keep playing.
    EXPECT_FALSE(sdl->is_playing(a));
    EXPECT_TRUE(sdl->is_playing(b));
    for (VoiceId s : samples)
        EXPECT_TRUE(sdl->is_playing(s));
    // The 40 looping samples all need a channel at once, so the mixer must have grown to at least
    // that many.
    EXPECT_GE(sdl->mixing_channels(), 40);

    sdl->stop(samples[3]);
    EXPECT_FALSE(sdl->is_playing(samples[3]));
    // Ids name voices, not channels. If an id were only a channel number, samples[3] would seem to
    // play again here, and stopping it would silence the new voice.
    VoiceId reused = sdl->play(click, sample); // takes the freed channel; the old id stays stopped
    EXPECT_TRUE(sdl->is_playing(reused));
    EXPECT_FALSE(sdl->is_playing(samples[3]));
    sdl->stop(samples[3]); // stopping a finished voice leaves the channel's new voice alone
    EXPECT_TRUE(sdl->is_playing(reused));
}

TEST_F(AudioBackendSdlTest, PlayerLevelsReachTheMixer) {
    AudioServer& server = AudioServer::get();
    int music_bus = server.add_bus();
    server.set_bus_name(music_bus, "Music");
    auto stream = load("assets/audio/music/menu_theme.mp3");
    stream->set_loop(true);
    AudioStreamPlayer player("MusicPlayer");
    player.set_bus("Music");
    player.set_streamed(true);
    player.set_stream(stream);
    // -80 dB is a gain of 0.0001, and 0.0001 x 128 is about 0.01, which becomes mixer level 0. The
    // voice still counts as playing.
    player.set_volume_db(-80.0);
    player.play();
    ASSERT_TRUE(player.is_playing());
    EXPECT_EQ(sdl->mixer_volume(player.get_voice()), 0);
    // 0 dB is a gain of 1, the mixer's full 128. The change must reach the voice already playing,
    // without a new play().
    player.set_volume_db(0.0);
    EXPECT_EQ(sdl->mixer_volume(player.get_voice()), 128);
    // Bus 0 is the master, which the Music bus feeds: 1 x 0.5 x 128 = 64.
    server.set_bus_volume_db(0, linear_to_db(0.5));
    EXPECT_EQ(sdl->mixer_volume(player.get_voice()), 64);
    server.set_bus_mute(music_bus, true);
    EXPECT_EQ(sdl->mixer_volume(player.get_voice()), 0);

    AudioStreamPlayer sfx("SFX");
    sfx.set_stream(load("assets/audio/sfx/ui_click.ogg"));
    // Subtracting decibels divides gains: 0.25 / 0.5 gives the player a gain of 0.5, the master
    // halves it again, and 0.25 x 128 = 32. This player never joined the Music bus, so the mute
    // above does not silence it.
    sfx.set_volume_db(linear_to_db(0.25) - linear_to_db(0.5)); // with the master at 0.5: 0.25
    sfx.set_pitch_scale(1.2);                                  // plays a resampled copy
    sfx.play();
    EXPECT_EQ(sdl->mixer_volume(sfx.get_voice()), 32);
    // 20 dB is a gain of 10, or 5 after the master, so the level is clamped to 128.
    sfx.set_volume_db(20.0); // the mixer cannot amplify: full volume
    EXPECT_EQ(sdl->mixer_volume(sfx.get_voice()), 128);
}

TEST_F(AudioBackendSdlTest, StreamsOfAnEarlierBackendStillPlay) {
    // The fixture's mixer must be released before another can open. From here sdl dangles until it
    // is assigned again below.
    AudioServer::get().reset();
    auto* recording = AudioServer::get().install_backend(std::make_unique<RecordingAudioBackend>());
    auto cached = recording->load_stream("assets/audio/sfx/ui_confirm.ogg");
    ASSERT_NE(cached, nullptr);
    std::string error;
    auto reopened = AudioBackendSdl::open(&error);
    ASSERT_NE(reopened, nullptr) << error;
    sdl = AudioServer::get().install_backend(std::move(reopened));
    VoiceParams params;
    params.loop = true;
    VoiceId v = sdl->play(cached, params);
    EXPECT_TRUE(sdl->is_playing(v));
}

// This is a plain TEST without the fixture, so it resets the server and chooses the driver itself.
TEST(AudioBackendSdlInstall, NoDeviceMeansTheNullBackend) {
    AudioServer::get().reset();
    ScopedEnv bogus("SDL_AUDIODRIVER", "no_such_driver");
    // The capture must exist before the install call, or the notice checked below would be missed.
    OutputCapture out;
    AudioOpenResult result = install_sdl_audio_backend();
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(AudioServer::get().backend().name(), "null");
    ASSERT_EQ(out.printed.size(), 1u);
    EXPECT_NE(out.printed[0].find("running without sound"), std::string::npos);
    EXPECT_TRUE(out.errors.empty());

    // Muted, not broken: the same calls keep working.
    AudioStreamPlayer player("P");
    player.set_stream(AudioServer::get().load_stream("assets/audio/sfx/ui_click.ogg"));
    player.play();
    EXPECT_FALSE(player.is_playing());

    // A failed open must not block a later one. This scope saves "no_such_driver" and restores it
    // before bogus restores the original value.
    ScopedEnv dummy("SDL_AUDIODRIVER", "dummy");
    result = install_sdl_audio_backend();
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.driver, "dummy");
    EXPECT_EQ(AudioServer::get().backend().name(), "sdl");
    // Closes the mixer while the dummy driver is still selected, and leaves no backend behind for
    // the next test.
    AudioServer::get().reset();
}

} // namespace
} // namespace vordane
