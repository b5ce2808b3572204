// The audio server's level arithmetic, buses and players, against the recording backend.
#include "engine/core/audio_server.hpp"
#include "engine/core/audio_stream_player.hpp"
#include "engine/core/recording_audio_backend.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vordane {
namespace {

// Positive values follow 20 * log10(linear), so 0.5 gives about -6.02. Zero, negative and NaN
// input, which have no usable logarithm, give -80 instead of an infinity or NaN.
TEST(AudioLevels, LinearToDbHasAFiniteFloor) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double linear;
        double db;
    };
    // -80 is the answer for unusable input, not a lower clamp: 1e-5 is small but positive and
    // still maps to -100.
    for (Case c : {Case{1.0, 0.0}, Case{0.5, -6.0206}, Case{0.1, -20.0}, Case{0.0, -80.0}, Case{-0.2, -80.0},
                   Case{nan, -80.0}, Case{1e-5, -100.0}, Case{2.0, 6.0206}}) {
        double db = linear_to_db(c.linear);
        EXPECT_TRUE(std::isfinite(db)) << c.linear;
        EXPECT_NEAR(db, c.db, 1e-4) << c.linear;
    }
}

TEST(AudioLevels, DbToLinearMakesTheFloorSilent) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double db;
        double linear;
    };
    // The 1e-5 tolerance is tight enough to prove real silence at -80: the plain formula would
    // give 10^(-80/20) = 1e-4 there, which would fail against 0.0.
    for (Case c : {Case{0.0, 1.0}, Case{-6.0206, 0.5}, Case{-20.0, 0.1}, Case{-80.0, 0.0}, Case{-200.0, 0.0},
                   Case{-inf, 0.0}, Case{std::nan(""), 0.0}}) {
        EXPECT_NEAR(db_to_linear(c.db), c.linear, 1e-5) << c.db;
    }
    // Only finiteness is required of an infinite level, so an endless gain can't reach the mixing
    // arithmetic.
    EXPECT_TRUE(std::isfinite(db_to_linear(inf)));
    EXPECT_NEAR(db_to_linear(linear_to_db(0.37)), 0.37, 1e-12);
}

class AudioServerTest : public ::testing::Test {
  protected:
    // The server is a process-wide singleton, so it is reset before each test. It takes ownership
    // of the recording backend and hands back a raw pointer, which is good only while that backend
    // stays installed. The fake asset must be registered before make_player() loads it.
    void SetUp() override {
        AudioServer::get().reset();
        backend = AudioServer::get().install_backend(std::make_unique<RecordingAudioBackend>());
        backend->add_fake_asset("assets/audio/test/tone.wav");
    }
    // Runs while the harness and its players still exist, because fixture members are destroyed
    // after TearDown.
    void TearDown() override { AudioServer::get().reset(); }

    // Loads the fake tone, adds a player under the tree's root and returns a raw pointer to it;
    // the tree owns the node. The bus is given by name, and playback is left to the caller.
    AudioStreamPlayer* make_player(const std::string& bus, bool loop = false) {
        auto stream = AudioServer::get().load_stream("assets/audio/test/tone.wav");
        stream->set_loop(loop);
        auto* p = harness.tree->root()->add_child_as(std::make_unique<AudioStreamPlayer>("P"));
        p->set_bus(bus);
        p->set_stream(stream);
        return p;
    }

    test::TreeHarness harness;
    RecordingAudioBackend* backend = nullptr;
};

TEST_F(AudioServerTest, BusesKeepMasterFirstAndAreFoundByName) {
    AudioServer& s = AudioServer::get();
    EXPECT_EQ(s.get_bus_count(), 1);
    EXPECT_EQ(s.get_bus_name(0), "Master");
    // Asking for position 0 yields 1, so index 0 stays the master. The next bus, added without a
    // position, goes to the end, and its default name gets a number to keep it distinct.
    int a = s.add_bus(0); // the master cannot be displaced
    int b = s.add_bus();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(s.get_bus_name(1), "New Bus");
    EXPECT_EQ(s.get_bus_name(2), "New Bus 2");
    s.set_bus_name(2, "SFX");
    EXPECT_EQ(s.get_bus_index("SFX"), 2);
    EXPECT_EQ(s.get_bus_index("Music"), -1);
    // With three buses, index 7 names nothing: the setter has no effect and the getter answers 0
    // dB.
    s.set_bus_volume_db(7, -3.0); // out of range: ignored
    EXPECT_EQ(s.get_bus_volume_db(7), 0.0);
}

TEST_F(AudioServerTest, VoiceGainAddsPlayerBusAndMasterLevels) {
    AudioServer& s = AudioServer::get();
    int sfx = s.add_bus();
    s.set_bus_name(sfx, "SFX");
    s.set_bus_volume_db(sfx, -6.0);
    s.set_bus_volume_db(0, -14.0);
    // Levels add in decibels before the conversion: 0 - 6 - 14 = -20 dB, a gain of 0.1.
    EXPECT_NEAR(s.voice_gain("SFX", 0.0), db_to_linear(-20.0), 1e-12);
    // For a voice on the master itself the master level counts once: -6 - 14 = -20, not -34.
    EXPECT_NEAR(s.voice_gain("Master", -6.0), db_to_linear(-20.0), 1e-12);
    // An unknown bus sounds through the master alone.
    EXPECT_NEAR(s.voice_gain("Nope", 0.0), db_to_linear(-14.0), 1e-12);
    // A mute gives a gain of exactly 0, hence the exact comparison. The master's mute silences
    // voices on other buses too, while a muted SFX bus leaves voices on the master audible.
    s.set_bus_mute(0, true);
    EXPECT_EQ(s.voice_gain("SFX", 0.0), 0.0);
    s.set_bus_mute(0, false);
    s.set_bus_mute(sfx, true);
    EXPECT_EQ(s.voice_gain("SFX", 0.0), 0.0);
    EXPECT_GT(s.voice_gain("Master", 0.0), 0.0);
}

TEST_F(AudioServerTest, LevelChangesReachTheSoundingVoice) {
    AudioServer& s = AudioServer::get();
    int music = s.add_bus();
    s.set_bus_name(music, "Music");
    // Looping keeps the voice sounding throughout the test, so each later level change has a live
    // voice to reach.
    AudioStreamPlayer* p = make_player("Music", true);
    p->set_volume_db(-10.0);
    p->play();
    const auto* v = backend->voice(p->get_voice());
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->params.loop);
    EXPECT_NEAR(v->params.gain, db_to_linear(-10.0), 1e-12);

    // No new play() call is made: the server pushes the gain to the running voice, now -10 - 10 =
    // -20 dB. The voice is looked up again after each change.
    s.set_bus_volume_db(0, -10.0);
    EXPECT_NEAR(backend->voice(p->get_voice())->params.gain, db_to_linear(-20.0), 1e-12);
    s.set_bus_mute(music, true);
    EXPECT_EQ(backend->voice(p->get_voice())->params.gain, 0.0);
    s.set_bus_mute(music, false);
    // Unmuting restores the bus level, and with the player at 0 dB only the master's -10 dB
    // remains.
    p->set_volume_db(0.0);
    EXPECT_NEAR(backend->voice(p->get_voice())->params.gain, db_to_linear(-10.0), 1e-12);
}

TEST_F(AudioServerTest, FinishedFiresWhenASoundRunsOutButNotOnStop) {
    AudioStreamPlayer* p = make_player("Master");
    int finished = 0;
    p->finished.connect([&] { ++finished; });

    p->play();
    EXPECT_TRUE(p->is_playing());
    // A stop by hand is not a natural end, so even after later frames the signal stays quiet.
    p->stop();
    harness.advance(0.1);
    EXPECT_EQ(finished, 0);

    p->play();
    // The id is saved because the restart gives the player a new voice, and the old one could not
    // be asked about otherwise.
    VoiceId first = p->get_voice();
    p->play(); // a restart cuts the first voice, silently
    EXPECT_FALSE(backend->is_playing(first));
    backend->finish(p->get_voice());
    EXPECT_FALSE(p->is_playing()); // known at once, before the frame notices
    // The signal is sent by the frame step, not by the backend. The second, longer advance shows
    // that one ended voice is reported once and not on every frame.
    harness.advance(1.0 / 60.0);
    EXPECT_EQ(finished, 1);
    harness.advance(0.5);
    EXPECT_EQ(finished, 1);
}

TEST_F(AudioServerTest, PlayerWithoutStreamOrOutOfTreeIsSilent) {
    auto* p = harness.tree->root()->add_child_as(std::make_unique<AudioStreamPlayer>("Empty"));
    p->play();
    EXPECT_FALSE(p->is_playing());
    EXPECT_TRUE(backend->voices().empty());

    AudioStreamPlayer* looped = make_player("Master", true);
    looped->play();
    EXPECT_TRUE(looped->is_playing());
    // Holding the returned pointer keeps the player alive, so the silence comes from leaving the
    // tree and not from the node's destruction.
    auto owned = harness.tree->root()->remove_child(looped);
    EXPECT_FALSE(backend->is_playing(backend->voices().back().id));
}

TEST_F(AudioServerTest, SwappingBackendsStopsEveryPlayer) {
    AudioStreamPlayer* p = make_player("Master", true);
    p->play();
    // The fixture's own pointer refers to the replaced backend and is not used after this. Voice
    // id 0 means no voice; the looping player is stopped, not restarted on the new backend.
    auto* next = AudioServer::get().install_backend(std::make_unique<RecordingAudioBackend>());
    EXPECT_EQ(p->get_voice(), 0u);
    EXPECT_FALSE(p->is_playing());
    EXPECT_TRUE(next->voices().empty());
}

TEST_F(AudioServerTest, MissingAssetsLoadAsNothing) {
    EXPECT_EQ(AudioServer::get().load_stream("assets/audio/none/such.ogg"), nullptr);
    // The tone was registered in SetUp, so this covers an asset that is withdrawn, while the path
    // above was never registered.
    backend->mark_missing("assets/audio/test/tone.wav");
    EXPECT_EQ(AudioServer::get().load_stream("assets/audio/test/tone.wav"), nullptr);

    // backend() still returns a usable object after a null pointer is set, so callers need no null
    // check.
    AudioServer::get().set_backend(nullptr); // the null backend: same answers, no sound
    EXPECT_FALSE(AudioServer::get().backend().is_audible());
    EXPECT_EQ(AudioServer::get().load_stream("assets/audio/none/such.ogg"), nullptr);
}

TEST(NullAudioBackend, LoopsPlayUntilStoppedOneShotsEndAtOnce) {
    NullAudioBackend null;
    auto stream = std::make_shared<AudioStream>("x");
    VoiceParams once;
    VoiceParams looped;
    looped.loop = true;
    // A one-shot gets a valid, non-zero id although it has already ended. Id 0 is kept for a play
    // that could not start, such as one with a null stream.
    VoiceId a = null.play(stream, once);
    VoiceId b = null.play(stream, looped);
    EXPECT_NE(a, 0u);
    EXPECT_FALSE(null.is_playing(a));
    EXPECT_TRUE(null.is_playing(b));
    null.stop(b);
    EXPECT_FALSE(null.is_playing(b));
    EXPECT_EQ(null.play(nullptr, once), 0u);
}

} // namespace
} // namespace vordane
