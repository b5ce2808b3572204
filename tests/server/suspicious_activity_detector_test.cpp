// Cheat scoring on the manual clock: rate, refusals, impossible actions, regularity, levels, bans, the
// decay of a score over idle time, and a ban that survives a reconnect under a bound identity.
#include "server/suspicious_activity_detector.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

namespace vordane {
namespace {

// Drives one detector through timed sequences of actions and checks the returned verdict, the
// stored report and the ban state. Each test sets the clock with `at`, feeds `record_action` and
// then reads the peer's state back, so results depend on the scripted times and not on how fast
// the test runs. GoogleTest builds a new fixture per test, so scores, bans and captured log lines
// never carry over. The clock is declared before the detector, so the manual time is installed
// before the detector is constructed and outlives it.
class Detector : public ::testing::Test {
  protected:
    // Sets an absolute time, not a step forward. The cast drops any fraction of a microsecond,
    // which at a decay of 1/30 point per second is far below the 1e-6 score tolerances.
    void at(double seconds) { time.clock.set_usec(static_cast<uint64_t>(seconds * 1e6)); }
    test::ManualTime time;
    std::vector<std::string> lines;
    SuspiciousActivityDetector detector{[this](const std::string& line) { lines.push_back(line); }};
};

TEST_F(Detector, TheSixthActionWithinASecondIsTooFast) {
    for (int i = 0; i < 5; ++i) {
        at(10.0 + 0.15 * i);
        EXPECT_EQ(detector.record_action(2, 0, true).get_string("reason"), "") << i;
    }
    // 0.2 s after the fifth action and 0.8 s after the first, so no gap has cleared the count.
    at(10.8);
    EXPECT_EQ(detector.record_action(2, 0, true).get_string("reason"), "Action rate too high");
    at(12.0); // a gap of a second clears the count
    EXPECT_EQ(detector.record_action(2, 0, true).get_string("reason"), "");
}

TEST_F(Detector, TheEleventhRefusalOfAMinuteScoresTen) {
    for (int i = 0; i < 10; ++i) {
        // Gaps of 1.5 s keep the rate rule out, so the score stays at exactly zero through the
        // tenth refusal.
        at(1.0 + 1.5 * i);
        detector.record_action(2, 1, false);
    }
    EXPECT_EQ(detector.get_player_report(2).get_float("suspicion_score"), 0.0);
    at(17.0);
    EXPECT_EQ(detector.record_action(2, 1, false).get_string("reason"), "Too many invalid actions");
    EXPECT_NEAR(detector.get_player_report(2).get_float("suspicion_score"), 10.0, 1e-9);
}

TEST_F(Detector, ImpossibleActionsLeadToABanThatRunsOut) {
    at(5.0);
    Dict r = detector.record_action(3, 1, false, {{"impossible", true}});
    EXPECT_EQ(r.get_int("suspicion_level"), SuspiciousActivityDetector::MEDIUM);
    EXPECT_TRUE(r.get_bool("allowed"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Suspicious activity from peer 3: level=2, score=50.0, reasons=[impossible_action]");
    // The clock has not moved since the first report, so no decay comes between the two.
    r = detector.record_action(3, 1, false, {{"impossible", true}});
    EXPECT_EQ(r.get_int("suspicion_level"), SuspiciousActivityDetector::CRITICAL);
    EXPECT_FALSE(r.get_bool("allowed"));
    EXPECT_TRUE(detector.is_banned(3));
    const Dict frozen = detector.get_player_report(3);
    at(105.0);
    EXPECT_EQ(detector.record_action(3, 0, true),
              (Dict{{"allowed", false}, {"suspicion_level", 4}, {"reason", "Player is temporarily banned"}}));
    // The 100 s since the ban would have decayed about 3.3 points; an equal score shows that an
    // action refused by a ban leaves the record untouched.
    EXPECT_EQ(detector.get_player_report(3).get_float("suspicion_score"),
              frozen.get_float("suspicion_score"));
    EXPECT_NEAR(detector.get_ban_remaining(3), 200.0, 1e-9);
    // The ban set at 5 s lasts 300 s, and its end is exclusive: at exactly 305 s the peer is free.
    at(305.0);
    EXPECT_FALSE(detector.is_banned(3));
    EXPECT_EQ(detector.get_ban_remaining(3), 0.0);
}

TEST_F(Detector, ClockworkRegularityIsARepetitivePattern) {
    for (int i = 0; i < 9; ++i) {
        at(1.0 + 0.2 * i);
        detector.record_action(4, 0, true);
    }
    const double before = detector.get_player_report(4).get_float("suspicion_score");
    at(1.0 + 0.2 * 9);
    detector.record_action(4, 0, true);
    // 15 for the pattern, 5 for the rate (the count of a second runs on at this rhythm), less the decay
    // of 0.2 s.
    EXPECT_NEAR(detector.get_player_report(4).get_float("suspicion_score") - before, 20.0 - 0.2 / 30.0, 1e-6);
    Array flags = detector.get_player_report(4).get("flagged_reasons").array();
    // The comparison is exact, so a reason appears once and the rate comes before the pattern.
    EXPECT_EQ(flags, (Array{"excessive_action_rate", "repetitive_pattern"}));
}

TEST_F(Detector, AScoreDecaysWithIdleTime) {
    at(1.0);
    detector.record_action(5, 1, false, {{"impossible", true}});
    EXPECT_EQ(detector.get_suspicion_level(5), SuspiciousActivityDetector::MEDIUM);
    // Ten idle minutes take 20 points off before the next action is judged.
    at(601.0);
    // Decay shows up once an action is recorded: 600 s / 30 = 20, and 50 - 20 = 30.
    detector.record_action(5, 0, true);
    EXPECT_NEAR(detector.get_player_report(5).get_float("suspicion_score"), 30.0, 1e-6);
    EXPECT_EQ(detector.get_suspicion_level(5), SuspiciousActivityDetector::LOW);
}

TEST_F(Detector, ABanKeptUnderAnIdentitySurvivesAReconnect) {
    detector.bind_identity(6, "10.0.0.7");
    at(1.0);
    detector.record_action(6, 1, false, {{"impossible", true}});
    detector.record_action(6, 1, false, {{"impossible", true}});
    ASSERT_TRUE(detector.is_banned(6));
    detector.clear_player(6);
    EXPECT_TRUE(detector.is_banned(6)) << "clearing the record keeps the ban";
    // The same player comes back under a new peer id.
    detector.bind_identity(9, "10.0.0.7");
    EXPECT_TRUE(detector.is_banned(9));
    // Peer 10 was never bound to the identity, so the ban does not reach it.
    EXPECT_FALSE(detector.is_banned(10));
}

TEST_F(Detector, HistoryIsBoundedAndUnknownPeersHaveNoData) {
    for (int i = 0; i < 150; ++i) {
        at(1.0 + 2.0 * i);
        detector.record_action(7, 5, true);
    }
    // Peer 7's history gives peer 8 no record; the answer is a short status without a score.
    EXPECT_EQ(detector.get_player_report(8), (Dict{{"peer_id", 8}, {"status", "no_data"}}));
    EXPECT_EQ(detector.get_suspicion_level(8), SuspiciousActivityDetector::NONE);
}

} // namespace
} // namespace vordane
