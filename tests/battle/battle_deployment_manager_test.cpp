// The deployment phase: the mission brief and the mech cards with their colours, the queue walked by
// side (local and online), zone choice with the adapter and the fallback, taps and facings (with the
// tutorial's restriction), the computer's random placements and the guard against placing a mech twice.
#include "battle/battle_deployment_manager.hpp"
#include "battle/support/fake_battle_tutorial.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/random.hpp"

#include "support/log_line.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace vordane;

namespace {

using Line = test::LogLine;

// Every hex of rows [from, to) of the 12-column board.
std::vector<HexCoord> rows(int from, int to) {
    // The range is half-open and the order is column by column, so rows(12, 16) starts (0,12),
    // (0,13), (0,14), (0,15), (1,12) and holds 48 hexes. Tests compare this vector directly with
    // the manager's hex list, so the order matters as well as the contents.
    std::vector<HexCoord> hexes;
    for (int q = 0; q < 12; ++q)
        for (int r = from; r < to; ++r)
            hexes.push_back({q, r});
    return hexes;
}

// The draw that makes the global generator's range mapping pick `index` of `count`.
uint32_t draw_for(int index, int count) {
    // Rounds index * 2^32 / count up, giving the smallest draw d for which (d * count) >> 32
    // equals index. For index 2 of 3 that is 2863311531: times 3 it is 8589934593, just past 2 *
    // 2^32, while one less would land on index 1. The shift needs 64 bits, and index must stay
    // below count for the result to fit the 32-bit return.
    const uint64_t span = static_cast<uint64_t>(count);
    return static_cast<uint32_t>(((static_cast<uint64_t>(index) << 32) + span - 1) / span);
}

// Fixture that plays the battle scene around one manager: it owns the board, zones and mechs, and
// records what the manager signals. The handlers only record, so a test must place a mech on the
// board itself, normally through scene_places, and then ask for the next one.
class DeploymentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The global generator outlives each test, so draws scripted earlier are dropped here and
        // again in TearDown. A leftover draw would otherwise decide another test's random
        // placement.
        Random::global().clear_script();
        grid = std::make_unique<HexGrid>();
        // Rows run from 0 to 15. The two zones below take the four rows at either end, and rows 4
        // to 11 belong to neither, which is what the outside-the-zone taps rely on.
        grid->hex_data = HexCellMap(12, 16);
        zones->set("player", rows(12, 16));
        zones->set("enemy", rows(0, 4));
        // The manager gets a plain pointer to the board, which stays owned by the fixture, but a
        // shared pointer to the zones.
        manager.setup(grid.get());
        manager.set_deployment_zones(zones);

        manager.deployment_message.connect([this](std::string text, Color color) {
            lines.push_back({text, color});
        });
        // The signals share one list of strings, so a test can check the order between different
        // signals and not just that each was raised.
        manager.deployment_phase_started.connect([this] { events.push_back("started"); });
        manager.deployment_phase_ended.connect([this] { events.push_back("ended"); });
        manager.my_deployment_complete.connect([this] { events.push_back("my complete"); });
        manager.overlays_update_requested.connect([this] { events.push_back("overlays"); });
        manager.ai_deployment_started.connect([this](Mech* m) { events.push_back("ai " + m->mech_name); });
        manager.show_facing_selector_requested.connect([this](Vector2 pos, HexCoord hex) {
            events.push_back("selector " + std::to_string(hex.q) + "," + std::to_string(hex.r));
            // The tap position is kept apart from the event text, so tests that don't care about
            // it can still compare events exactly.
            selector_positions.push_back(pos);
        });
        manager.mech_deploy_requested.connect([this](Mech* m, HexCoord hex, int facing) {
            events.push_back("deploy " + m->mech_name + " " + std::to_string(hex.q) + "," +
                             std::to_string(hex.r) + " f" + std::to_string(facing));
        });
    }
    void TearDown() override { Random::global().clear_script(); }

    // The team is stored as the "team" meta value, and the manager sorts own mechs from the others
    // by it. The mech lives in `owned` until the fixture ends. The returned pointer stays valid as
    // that vector grows, because only the unique_ptrs move.
    Mech* add_mech(const std::string& team, const std::string& name, int jump_mp = 0) {
        auto mech = std::make_unique<Mech>();
        mech->mech_name = name;
        mech->jump_mp = jump_mp;
        mech->set_meta("team", team);
        owned.push_back(std::move(mech));
        return owned.back().get();
    }
    // Names count from 1, so lance("player", 2, "P") yields P1 and P2, the names seen later in the
    // event strings.
    std::vector<Mech*> lance(const std::string& team, int count, const std::string& prefix) {
        std::vector<Mech*> mechs;
        for (int i = 0; i < count; ++i)
            mechs.push_back(add_mech(team, prefix + std::to_string(i + 1)));
        return mechs;
    }
    // What the battle scene does on a placement request: the unit goes on the board.
    void scene_places(Mech* mech, HexCoord hex, int facing) {
        // Both sides of the link are set: the board knows its unit, and the mech knows its hex and
        // facing. The board entry is what makes the hex count as occupied for later taps and
        // computer placements.
        grid->set_unit(hex, mech);
        mech->hex_position = hex;
        mech->facing = facing;
    }
    // The player taps a free hex of the zone and picks a facing; the scene places and asks for the next.
    void player_deploys(HexCoord hex, int facing) {
        // Taken before the tap, because continue_after_placement moves the manager on to another
        // mech or clears the current one.
        Mech* mech = manager.current_deploying_mech;
        // A failed ASSERT leaves only this helper, not the calling test, so the test runs on with
        // the mech unplaced.
        ASSERT_TRUE(manager.handle_hex_click(hex, {100, 200}));
        ASSERT_TRUE(manager.on_facing_selected(facing, hex));
        scene_places(mech, hex, facing);
        manager.continue_after_placement();
    }
    // Picks the card titles and progress lines out of the log, in the order they were sent.
    std::vector<std::string> headers() const {
        std::vector<std::string> found;
        for (const Line& l : lines)
            if (l.text.find("DEPLOYING MECH") != std::string::npos ||
                l.text.find("Progress") != std::string::npos)
                found.push_back(l.text);
        return found;
    }
    bool has_event(const std::string& event) const {
        return std::find(events.begin(), events.end(), event) != events.end();
    }

    std::unique_ptr<HexGrid> grid;
    std::shared_ptr<DeploymentZones> zones = std::make_shared<DeploymentZones>();
    std::vector<std::unique_ptr<Mech>> owned;
    // Declared after the board, zones and mechs, so it is destroyed before them and its pointers
    // to them stay good for its whole life.
    BattleDeploymentManager manager;
    std::vector<Line> lines;
    std::vector<std::string> events;
    std::vector<Vector2> selector_positions;
};

} // namespace

TEST_F(DeploymentTest, BriefAndFirstCardTextsAndColours) {
    std::vector<Mech*> players = lance("player", 2, "P");
    players[0]->mech_name = "Atlas AS7-D";
    players[0]->tonnage = 100;
    // Only the first mech is given stats. The second card below shows the same 100 tons and 3 / 5
    // for P2, straight from a newly made Mech, so a change to those defaults would change
    // `last_card` too.
    players[0]->walk_mp = 3;
    players[0]->run_mp = 5;
    players[0]->jump_mp = 2;
    manager.queue_mechs_for_deployment(players);
    // The enemies are queued before the phase starts because the brief counts them. They add to
    // the Enemy Force line but not to the [1/2] on the card.
    manager.queue_mechs_for_deployment(lance("enemy", 3, "E"));

    manager.start_deployment_phase();

    const std::vector<Line> expected = {
        {"", colors::WHITE},
        {"╔════════════════════════════════════════════╗", colors::GOLD},
        {"║       DEPLOYMENT PHASE - PLACE MECHS      ║", colors::GOLD},
        {"╚════════════════════════════════════════════╝", colors::GOLD},
        {"", colors::WHITE},
        {"📋 MISSION BRIEF:", colors::CYAN},
        {"  • Your Lance: 2 mechs to deploy", colors::WHITE},
        {"  • Enemy Force: 3 mechs detected", colors::RED},
        {"", colors::WHITE},
        {"🎯 DEPLOYMENT INSTRUCTIONS:", colors::YELLOW},
        {"  1. Click on a GREEN hex in the southern zone", colors::WHITE},
        {"  2. Select facing direction for each mech", colors::WHITE},
        {"  3. Deploy all 2 mechs to begin battle", colors::WHITE},
        {"", colors::WHITE},
        {"─────────────────────────────────────────", colors::GRAY},
        {"⚔\uFE0F  DEPLOYING MECH [1/2]", colors::GOLD},
        {"─────────────────────────────────────────", colors::GRAY},
        {"🤖 Mech: Atlas AS7-D", colors::CYAN},
        {"⚖\uFE0F  Tonnage: 100 tons", colors::WHITE},
        {"🏃 Movement: Walk 3 / Run 5", colors::WHITE},
        {"🚀 Jump: 2 MP", colors::LIGHT_BLUE},
        {"", colors::WHITE},
        {"📊 Progress: 0 deployed, 2 remaining", colors::YELLOW},
        {"👉 Click on a GREEN hex to deploy", colors::GREEN},
        {"", colors::WHITE},
    };
    // Compares the whole log, text and colour, in order. An added, missing or moved blank line
    // fails here.
    EXPECT_EQ(lines, expected);
    // The phase is announced before the first card asks for an overlay redraw.
    EXPECT_EQ(events, (std::vector<std::string>{"started", "overlays"}));
    EXPECT_TRUE(manager.is_in_deployment_phase());
    EXPECT_EQ(manager.get_current_deploying_mech(), players[0]);
    EXPECT_EQ(manager.get_valid_deployment_hexes(), rows(12, 16));
    // Five mechs were queued, and the one being deployed has already left the queue, so 5 - 1 = 4
    // remain.
    EXPECT_EQ(manager.get_remaining_count(), 4);

    // The last card: no jump line for a mech without jump MP, and the orange last-mech line.
    lines.clear();
    // Finishing the first placement brings up the second card. As the log was just cleared, the
    // exact match below also shows that the tap and the facing choice write no message of their
    // own here.
    player_deploys({0, 12}, 3);
    const std::vector<Line> last_card = {
        {"─────────────────────────────────────────", colors::GRAY},
        {"⚔\uFE0F  DEPLOYING MECH [2/2]", colors::GOLD},
        {"─────────────────────────────────────────", colors::GRAY},
        {"🤖 Mech: P2", colors::CYAN},
        {"⚖\uFE0F  Tonnage: 100 tons", colors::WHITE},
        {"🏃 Movement: Walk 3 / Run 5", colors::WHITE},
        {"", colors::WHITE},
        {"📊 Progress: This is your LAST mech!", colors::ORANGE},
        {"👉 Click on a GREEN hex to deploy", colors::GREEN},
        {"", colors::WHITE},
    };
    EXPECT_EQ(lines, last_card);
}

// The brief and the cards count what the player still has to place, this mech included, in the singular
// for one.
TEST_F(DeploymentTest, CardsCountOwnMechsWhateverTheLanceSize) {
    // `lines` holds the expected messages in the order sent: three from the brief, then a title
    // and a progress line for each player mech.
    struct Case {
        int count;
        int enemies;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {4,
         2,
         {"  • Your Lance: 4 mechs to deploy", "  • Enemy Force: 2 mechs detected",
          "  3. Deploy all 4 mechs to begin battle", "⚔\uFE0F  DEPLOYING MECH [1/4]",
          "📊 Progress: 0 deployed, 4 remaining", "⚔\uFE0F  DEPLOYING MECH [2/4]",
          "📊 Progress: 1 deployed, 3 remaining", "⚔\uFE0F  DEPLOYING MECH [3/4]",
          "📊 Progress: 2 deployed, 2 remaining", "⚔\uFE0F  DEPLOYING MECH [4/4]",
          "📊 Progress: This is your LAST mech!"}},
        {3,
         4,
         {"  • Your Lance: 3 mechs to deploy", "  • Enemy Force: 4 mechs detected",
          "  3. Deploy all 3 mechs to begin battle", "⚔\uFE0F  DEPLOYING MECH [1/3]",
          "📊 Progress: 0 deployed, 3 remaining", "⚔\uFE0F  DEPLOYING MECH [2/3]",
          "📊 Progress: 1 deployed, 2 remaining", "⚔\uFE0F  DEPLOYING MECH [3/3]",
          "📊 Progress: This is your LAST mech!"}},
        {1,
         1,
         {"  • Your Lance: 1 mech to deploy", "  • Enemy Force: 1 mech detected",
          "  3. Deploy your 1 mech to begin battle", "⚔\uFE0F  DEPLOYING MECH [1/1]",
          "📊 Progress: This is your LAST mech!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // A new manager for each case starts with an empty queue and its counts at zero. The
        // fixture's handlers are not connected to it, so `found` is the only record.
        BattleDeploymentManager fresh;
        fresh.setup(grid.get());
        fresh.set_deployment_zones(zones);
        std::vector<std::string> found;
        fresh.deployment_message.connect([&](std::string text, Color) {
            for (const char* part : {"DEPLOYING MECH", "Progress", "Your Lance", "Enemy Force", "3. Deploy"})
                if (text.find(part) != std::string::npos) {
                    // The break keeps a message that matches two of the parts from being recorded
                    // twice.
                    found.push_back(text);
                    break;
                }
        });
        std::vector<Mech*> players = lance("player", c.count, "P");
        fresh.queue_mechs_for_deployment(players);
        // The enemy lance queued behind does not count among the player's cards.
        fresh.queue_mechs_for_deployment(lance("enemy", c.enemies, "E"));
        fresh.start_deployment_phase();
        for (int i = 0; i < c.count; ++i) {
            // A facing is accepted without a tap before it. The mech is never put on the board
            // here, so the shared grid stays empty and the same hexes can be used in the next
            // case.
            ASSERT_TRUE(fresh.on_facing_selected(0, {i, 13}));
            fresh.continue_after_placement();
        }
        EXPECT_EQ(found, c.lines);
        // With the player's mechs used up the phase goes on, and the first enemy queued behind
        // them is now current.
        EXPECT_EQ(fresh.get_current_deploying_mech()->get_team(), "enemy");
    }
}

TEST_F(DeploymentTest, LocalQueueWalksPlayerMechsThenHandsEnemiesToTheScene) {
    std::vector<Mech*> players = lance("player", 2, "P");
    std::vector<Mech*> enemies = lance("enemy", 2, "E");
    // A non-unit element of the scene's list is not queued.
    manager.queue_mechs_for_deployment({players[0], nullptr, players[1]});
    manager.queue_mechs_for_deployment(enemies);
    // The null entry is dropped on queueing and not counted: 2 player mechs and 2 enemies make 4.
    EXPECT_EQ(manager.get_remaining_count(), 4);

    manager.start_deployment_phase();
    player_deploys({1, 12}, 2);
    player_deploys({2, 12}, 4);
    // Each player mech brings an overlay request, then the selector, then the placement request.
    // E1 raises the computer signal instead, with no overlay request or selector.
    EXPECT_EQ(events, (std::vector<std::string>{"started", "overlays", "selector 1,12", "deploy P1 1,12 f2",
                                                "overlays", "selector 2,12", "deploy P2 2,12 f4", "ai E1"}));
    EXPECT_EQ(manager.get_current_deploying_mech(), enemies[0]);

    // The scene places each computer mech and asks for the next; the empty queue ends the phase.
    for (int i = 0; i < 2; ++i) {
        // deploy_ai_mech only chooses the hex and facing. The mech reaches the board through
        // scene_places, and the queue advances with deploy_next_mech.
        AiDeploymentResult result = manager.deploy_ai_mech();
        ASSERT_FALSE(result.is_empty());
        // The mech being placed is not counted: 1 remains after E1 and 0 after E2.
        EXPECT_EQ(result.remaining, 1 - i);
        scene_places(result.mech, result.hex, result.facing);
        manager.deploy_next_mech();
    }
    EXPECT_EQ(events.back(), "ended");
    // Locally the phase ends with the "ended" signal alone. "my complete" belongs to online play,
    // where the other side is still deploying.
    EXPECT_FALSE(has_event("my complete"));
    EXPECT_FALSE(manager.is_in_deployment_phase());
    EXPECT_EQ(manager.get_current_deploying_mech(), nullptr);
    EXPECT_TRUE(manager.get_valid_deployment_hexes().empty());
    // Nothing is left to tap on.
    EXPECT_FALSE(manager.handle_hex_click({3, 12}, {}));
}

TEST_F(DeploymentTest, PlayerOnlyQueueEndsRightAfterTheLastPlacement) {
    manager.queue_mechs_for_deployment(lance("player", 2, "P"));
    manager.start_deployment_phase();
    player_deploys({0, 15}, 0);
    // One mech is still to come after the first placement. The second placement asks for a next
    // mech, finds the queue empty, and that request is what ends the phase.
    EXPECT_FALSE(has_event("ended"));
    player_deploys({1, 15}, 0);
    EXPECT_EQ(events.back(), "ended");
    EXPECT_FALSE(manager.is_in_deployment_phase());
}

TEST_F(DeploymentTest, TapsOpenTheSelectorOnlyOnFreeZoneHexes) {
    Mech* blocker = add_mech("enemy", "Blocker");
    // The blocker goes straight onto the board and is never queued, so its hex is taken before the
    // phase begins although it lies in the player's zone.
    grid->set_unit({5, 13}, blocker);
    manager.queue_mechs_for_deployment(lance("player", 1, "P"));

    // Before the phase nothing is taken.
    EXPECT_FALSE(manager.handle_hex_click({4, 13}, {}));

    manager.start_deployment_phase();
    // Drops the start and overlay events, so the empty check below covers just the three refused
    // taps.
    events.clear();
    EXPECT_FALSE(manager.handle_hex_click({5, 13}, {}));  // occupied
    EXPECT_FALSE(manager.handle_hex_click({4, 5}, {}));   // outside the zone
    EXPECT_FALSE(manager.handle_hex_click({-1, 13}, {})); // off the board
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(manager.is_valid_deployment_hex({5, 13}));
    EXPECT_TRUE(manager.is_valid_deployment_hex({4, 13}));

    EXPECT_TRUE(manager.handle_hex_click({4, 13}, {321, 654}));
    EXPECT_EQ(events, (std::vector<std::string>{"selector 4,13"}));
    ASSERT_EQ(selector_positions.size(), 1u);
    // The tap position reaches the selector unchanged, so the selector can open where the player
    // tapped.
    EXPECT_EQ(selector_positions[0], Vector2(321, 654));
}

TEST_F(DeploymentTest, FacingChoiceIsRefusedWithoutPhaseMechOrHex) {
    EXPECT_FALSE(manager.on_facing_selected(2, {3, 13})); // no phase
    manager.queue_mechs_for_deployment(lance("player", 2, "P"));
    manager.start_deployment_phase();
    EXPECT_FALSE(manager.on_facing_selected(2, HexCoord::invalid()));
    // Facings run from 0 to 5, one for each side of a hex, so 6 and -1 are the nearest values
    // outside the range on either end.
    EXPECT_FALSE(manager.on_facing_selected(6, {3, 13}));
    EXPECT_FALSE(manager.on_facing_selected(-1, {3, 13}));
    EXPECT_FALSE(has_event("deploy P1 3,13 f2"));
    // Refusals leave the mech current: after three of them P1 can still be placed, and 5, the
    // highest facing, is accepted.
    EXPECT_TRUE(manager.on_facing_selected(5, {3, 13}));
    EXPECT_TRUE(has_event("deploy P1 3,13 f5"));
}

TEST_F(DeploymentTest, PlacedMechIsNotPlacedAgainBeforeTheNextOneIsTaken) {
    std::vector<Mech*> players = lance("player", 2, "P");
    manager.queue_mechs_for_deployment(players);
    manager.start_deployment_phase();
    ASSERT_TRUE(manager.handle_hex_click({0, 12}, {}));
    ASSERT_TRUE(manager.on_facing_selected(1, {0, 12}));
    // Stops short of continue_after_placement, which player_deploys would call at once. That
    // leaves the manager in the gap between two mechs.
    scene_places(players[0], {0, 12}, 1);
    events.clear();

    // Within the scene's pause before the next mech: the tap is swallowed and the facing refused.
    EXPECT_TRUE(manager.handle_hex_click({1, 12}, {}));
    // (1,12) is free and in the zone and the facing is valid, so the refusal comes only from P1
    // having been placed already. Without it a quick second tap would request P1 again on another
    // hex.
    EXPECT_FALSE(manager.on_facing_selected(1, {1, 12}));
    EXPECT_TRUE(events.empty());

    manager.continue_after_placement();
    EXPECT_TRUE(manager.handle_hex_click({1, 12}, {}));
    EXPECT_TRUE(manager.on_facing_selected(1, {1, 12}));
    EXPECT_TRUE(has_event("deploy P2 1,12 f1"));
}

TEST_F(DeploymentTest, TutorialRestrictsTapsAndHearsTheFacingAfterTheHex) {
    test::FakeTutorialSource source;
    std::vector<std::string>& tutorial = source.tutorial.notices;
    // Only (6,14) is allowed, although the zone covers rows 12 to 15. A refusal at (5,14)
    // therefore comes from the tutorial and not from the zone.
    source.tutorial.hex_allowed = [](HexCoord hex) { return hex == HexCoord{6, 14}; };
    manager.set_tutorial_source(&source);
    // Writes into the tutorial's own notice list, so one list shows how the notices and the
    // placement request follow each other.
    manager.mech_deploy_requested.connect([&](Mech*, HexCoord, int) { tutorial.push_back("requested"); });
    manager.queue_mechs_for_deployment(lance("player", 1, "P"));
    manager.queue_mechs_for_deployment(lance("enemy", 1, "E"));
    manager.start_deployment_phase();
    lines.clear();
    events.clear();

    // The tap counts as handled even though the tutorial turns it down: it returns true and shows
    // the hint, but no selector opens.
    EXPECT_TRUE(manager.handle_hex_click({5, 14}, {}));
    EXPECT_EQ(lines, (std::vector<Line>{{"⚠\uFE0F Deploy on the highlighted hex", colors::YELLOW}}));
    EXPECT_TRUE(events.empty());

    EXPECT_TRUE(manager.handle_hex_click({6, 14}, {}));
    EXPECT_TRUE(manager.on_facing_selected(3, {6, 14}));
    // The tutorial hears of the hex and then the facing, both before the placement request goes
    // out.
    EXPECT_EQ(tutorial,
              (std::vector<std::string>{"deployment_completed 6,14", "deployment_facing 3", "requested"}));

    // A tutorial that is not active (or has gone) is not consulted; it is asked again at every tap.
    for (bool present : {true, false}) {
        SCOPED_TRACE(present ? "inactive tutorial" : "no tutorial");
        source.present = present;
        // The fake still allows only (6,14), so an accepted (5,14) in both rounds shows that the
        // rule was not consulted.
        source.tutorial.active = false;
        tutorial.clear();
        BattleDeploymentManager other;
        other.setup(grid.get());
        other.set_deployment_zones(zones);
        other.set_tutorial_source(&source);
        other.queue_mechs_for_deployment(lance("player", 1, "P"));
        other.start_deployment_phase();
        EXPECT_TRUE(other.handle_hex_click({5, 14}, {}));
        EXPECT_TRUE(other.on_facing_selected(0, {5, 14}));
        EXPECT_TRUE(tutorial.empty());
    }
}

TEST_F(DeploymentTest, ComputerPlacementDrawsHexThenFacingAmongFreeHexes) {
    // Replaces the fixture's enemy zone, which the manager sees because both hold the same zones
    // object. With four hexes the outcome of one draw can be worked out by hand.
    zones->set("enemy", {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    grid->set_unit({1, 0}, add_mech("enemy", "Already there"));
    std::vector<Mech*> enemies = lance("enemy", 3, "E");
    manager.queue_mechs_for_deployment(enemies);
    manager.start_deployment_phase();
    ASSERT_EQ(manager.get_current_deploying_mech(), enemies[0]);

    // Free hexes (0,0), (2,0), (3,0): the third, and facing 4.
    Random::global().push_script({draw_for(2, 3), draw_for(4, 6)});
    // Counting starts after the script is set. The expected 2 is one draw for the hex and one for
    // the facing, with no second try for the occupied hex.
    Random::global().reset_draw_count();
    AiDeploymentResult result = manager.deploy_ai_mech();
    EXPECT_EQ(Random::global().draw_count(), 2u);
    // Occupied hexes are removed before the draw. If (1,0) were still in the list, the same draw
    // would pick index 2 of 4, which is (2,0).
    EXPECT_EQ(result.hex, HexCoord(3, 0));
    EXPECT_EQ(result.facing, 4);
    EXPECT_EQ(result.mech, enemies[0]);
    // E1 is the one being placed, so only E2 and E3 remain.
    EXPECT_EQ(result.remaining, 2);
}

TEST_F(DeploymentTest, ComputerPlacementFailuresGiveNothingAndDrawNothing) {
    OutputCapture capture;
    Random::global().reset_draw_count();

    // This case gives up silently: the error list at the end holds messages for the other two
    // failures only.
    EXPECT_TRUE(manager.deploy_ai_mech().is_empty()); // no current mech

    // A side without a zone.
    manager.queue_mechs_for_deployment({add_mech("pirates", "Raider")});
    manager.start_deployment_phase();
    EXPECT_TRUE(manager.deploy_ai_mech().is_empty());

    // A zone without a free hex.
    auto full = std::make_shared<DeploymentZones>();
    full->set("enemy", {{0, 0}});
    grid->set_unit({0, 0}, add_mech("enemy", "Squatter"));
    // A second manager is needed because the first is still in its phase with the raider as
    // current mech.
    BattleDeploymentManager other;
    other.setup(grid.get());
    other.set_deployment_zones(full);
    other.queue_mechs_for_deployment({add_mech("enemy", "E1")});
    other.start_deployment_phase();
    EXPECT_TRUE(other.deploy_ai_mech().is_empty());

    // Covers all three failures together. Giving up before the first draw leaves the sequence of
    // random numbers as it was for later placements.
    EXPECT_EQ(Random::global().draw_count(), 0u);
    EXPECT_EQ(capture.errors, (std::vector<std::string>{"[DEPLOY] No zone for AI team: pirates",
                                                        "No valid deployment hexes for AI"}));
}

TEST_F(DeploymentTest, ComputerMechsLandOnDistinctFreeHexesOfTheirZone) {
    // A fixed seed makes the 20 rounds repeat the same placements on each run, so a failure can be
    // reproduced.
    Random::global().set_seed(20240607);
    // A small zone, so collisions would show.
    const std::vector<HexCoord> small = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
    zones->set("enemy", small);
    for (int round = 0; round < 20; ++round) {
        // Puts back an empty board for the round. Four mechs from the round before would otherwise
        // leave only one of the five hexes free.
        grid->hex_data = HexCellMap(12, 16);
        BattleDeploymentManager local;
        local.setup(grid.get());
        local.set_deployment_zones(zones);
        int ai_turns = 0;
        std::set<HexCoord> used;
        // The handler runs inside the call that takes the next mech, and it places that mech
        // before returning. The following choice therefore finds the hex occupied, as it must if
        // the hexes are to stay distinct.
        local.ai_deployment_started.connect([&](Mech*) {
            ++ai_turns;
            AiDeploymentResult result = local.deploy_ai_mech();
            ASSERT_FALSE(result.is_empty());
            EXPECT_NE(std::find(small.begin(), small.end(), result.hex), small.end());
            EXPECT_GE(result.facing, 0);
            EXPECT_LE(result.facing, 5);
            EXPECT_TRUE(used.insert(result.hex).second) << "two mechs on " << result.hex;
            scene_places(result.mech, result.hex, result.facing);
        });
        local.queue_mechs_for_deployment(lance("enemy", 4, "E"));
        local.start_deployment_phase();
        // Starting the phase takes the first mech, three calls take the others, and the fourth
        // finds the queue empty and ends the phase.
        while (local.is_in_deployment_phase())
            local.deploy_next_mech();
        EXPECT_EQ(ai_turns, 4);
    }
}

TEST_F(DeploymentTest, OnlineSecondPlayerDeploysOwnMechsInTheAdaptersZone) {
    OutputCapture capture;
    // A second setup switches the fixture's manager to online play as "enemy". The signal
    // connections from SetUp stay in place, so `lines` and `events` go on recording.
    manager.setup(grid.get(), true, "enemy");
    std::vector<std::string> asked;
    // The adapter offers rows 0 to 2 while the scene's enemy zone has rows 0 to 3. Row 3 is thus
    // the row that tells which of the two is in use.
    manager.set_battle_adapter({[&](const std::string& team) {
        asked.push_back(team);
        return rows(0, 3);
    }});
    std::vector<Mech*> mine = lance("enemy", 2, "Mine");
    // An opponent's mech in this client's queue is skipped with an error.
    manager.queue_mechs_for_deployment({mine[0], add_mech("player", "Theirs"), mine[1]});

    manager.start_deployment_phase();
    EXPECT_EQ(lines[6].text, "  • Your Lance: 2 mechs to deploy");
    EXPECT_EQ(lines[7].text, "  • Enemy Force: 1 mech detected");
    EXPECT_EQ(manager.get_valid_deployment_hexes(), rows(0, 3));
    // By the first card the adapter has been asked once, with this client's own team.
    EXPECT_EQ(asked, (std::vector<std::string>{"enemy"}));
    EXPECT_FALSE(manager.handle_hex_click({0, 3}, {})); // the scene's enemy zone is not offered online

    player_deploys({0, 2}, 3);
    // The opponent's mech was passed over straight to the next own one.
    EXPECT_EQ(manager.get_current_deploying_mech(), mine[1]);
    EXPECT_EQ(capture.errors,
              (std::vector<std::string>{
                  "[DEPLOY] Trying to deploy opponent's mech locally - this shouldn't happen!"}));
    const std::vector<std::string> cards = headers();
    // The second own mech is numbered 2 of 2, so the skipped mech counts neither in the number nor
    // in the total.
    EXPECT_NE(std::find(cards.begin(), cards.end(), "⚔\uFE0F  DEPLOYING MECH [2/2]"), cards.end());

    lines.clear();
    player_deploys({1, 2}, 3);
    const std::vector<Line> expected = {
        {"", colors::WHITE},
        {"╔══════════════════════════════════════════╗", colors::CYAN},
        {"║   ✓ YOUR DEPLOYMENT COMPLETE!           ║", colors::CYAN},
        {"║   Waiting for opponent...               ║", colors::YELLOW},
        {"╚══════════════════════════════════════════╝", colors::CYAN},
        {"", colors::WHITE},
    };
    EXPECT_EQ(lines, expected);
    // Online the last own placement ends this client's phase with "my complete" and a waiting
    // notice. "ended" is not raised, because the opponent may still be deploying.
    EXPECT_EQ(events.back(), "my complete");
    EXPECT_FALSE(has_event("ended"));
    EXPECT_FALSE(has_event("ai Theirs"));
    EXPECT_FALSE(manager.is_in_deployment_phase());
    EXPECT_EQ(manager.get_current_deploying_mech(), nullptr);
}

TEST_F(DeploymentTest, ZoneChoiceWithoutAdapterAndItsFallback) {
    // `expected` is the zone offered for the first mech, and `errors` is the exact list of
    // messages logged while finding it, empty when the choice is a normal one.
    struct Case {
        bool online;
        std::string team;
        bool adapter_without_zone;
        std::vector<HexCoord> expected;
        std::vector<std::string> errors;
    };
    const std::vector<Case> cases = {
        // Online as "enemy", no adapter: the scene's zone of that team.
        {true, "enemy", false, rows(0, 4), {}},
        // An adapter that offers no zone is passed over the same way.
        {true, "enemy", true, rows(0, 4), {}},
        // A team the zones lack: the error, then the "player" zone.
        {true,
         "blue",
         false,
         rows(12, 16),
         {"[DEPLOY] Zone not found for team: blue, available zones: [\"player\", \"enemy\"]"}},
        // Online without a team yet, and locally: the "player" zone.
        {true, "", false, rows(12, 16), {}},
        {false, "enemy", false, rows(12, 16), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.team + (c.online ? " online" : " local"));
        // Created anew in each round, so the errors compared below belong to that case alone.
        OutputCapture capture;
        BattleDeploymentManager fresh;
        fresh.setup(grid.get(), c.online, c.team);
        fresh.set_deployment_zones(zones);
        // Sets an adapter with nothing filled in, which differs from setting no adapter at all.
        // Both must lead to the scene's zones.
        if (c.adapter_without_zone) fresh.set_battle_adapter({});
        // A mech of this client: its team is my_team online, "player" locally.
        fresh.queue_mechs_for_deployment({add_mech(c.online ? c.team : "player", "Own")});
        fresh.start_deployment_phase();
        EXPECT_EQ(fresh.get_valid_deployment_hexes(), c.expected);
        EXPECT_EQ(capture.errors, c.errors);
    }

    // Neither the team nor "player" has a zone: nothing is offered.
    OutputCapture capture;
    auto enemy_only = std::make_shared<DeploymentZones>();
    enemy_only->set("enemy", rows(0, 4));
    BattleDeploymentManager fresh;
    fresh.setup(grid.get());
    fresh.set_deployment_zones(enemy_only);
    fresh.queue_mechs_for_deployment({add_mech("player", "Own")});
    fresh.start_deployment_phase();
    EXPECT_TRUE(fresh.get_valid_deployment_hexes().empty());
    // The error appears once: the failed fallback to "player" adds no second message, and the list
    // of zones names only what is there.
    EXPECT_EQ(capture.errors, (std::vector<std::string>{
                                  "[DEPLOY] Zone not found for team: player, available zones: [\"enemy\"]"}));
}

TEST_F(DeploymentTest, ZonesAreSharedWithTheScene) {
    manager.queue_mechs_for_deployment(lance("player", 1, "P"));
    // The scene edits its zones after handing them over; the next mech sees the edit.
    zones->set("player", {{7, 14}});
    manager.start_deployment_phase();
    EXPECT_EQ(manager.get_valid_deployment_hexes(), (std::vector<HexCoord>{{7, 14}}));
}

TEST_F(DeploymentTest, FreedBoardCountsEveryHexAsFree) {
    manager.queue_mechs_for_deployment(lance("player", 1, "P"));
    manager.start_deployment_phase();
    grid->set_unit({0, 12}, add_mech("enemy", "X"));
    // With the board present, a unit on the hex makes it invalid even though it lies in the zone.
    EXPECT_FALSE(manager.is_valid_deployment_hex({0, 12}));
    // Destroys the board while the phase is running. The manager then reports a null grid instead
    // of a stale pointer, and with no board to ask about units the zone alone decides, so the same
    // hex becomes valid.
    grid.reset();
    EXPECT_EQ(manager.get_hex_grid(), nullptr);
    EXPECT_TRUE(manager.is_valid_deployment_hex({0, 12}));
}
