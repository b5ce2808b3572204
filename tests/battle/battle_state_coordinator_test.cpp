// The battle state coordinator: phase names to game states, the relays from the sequencer (and that the
// selected unit is set before later listeners run), the end-of-battle verdict, the initiative log block
// and the side questions.
#include "battle/battle_state_coordinator.hpp"
#include "battle/turn_manager.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/engine_output.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace vordane;
using State = GameEnums::GameState;

namespace {

// The defaults let a row give only what its case needs: {"Atlas"} is a standing unit,
// {"Hunchback", true} a wreck with neither a killer nor a reason recorded.
struct MechSpec {
    const char* name;
    bool destroyed = false;
    const char* destroyed_by = "";
    const char* death_reason = "";
};

// Drives a coordinator and a real sequencer without a battle scene. Tests emit the sequencer's
// signals by hand or call the coordinator directly, then look at its fields and at what it
// announces.
class CoordinatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Running setup here puts the coordinator's subscriptions ahead of any listener a test
        // adds to tm, which the order test depends on.
        coordinator.setup(&tm);
        // The lists are still empty at this point and are handed over only once. Tests fill them
        // later and expect the coordinator to see the new units, so the same two vectors must be
        // refilled in place.
        coordinator.set_mechs(players, enemies);
        coordinator.battle_ended.connect([this](std::string w, std::string l, std::string r) {
            endings.push_back({w, l, r});
        });
    }

    // Replaces the units of one side. Units from an earlier fill stay in owned until the fixture
    // goes, so a raw pointer kept from a previous case still points to a live Mech.
    void fill(std::vector<Mech*>& side, const std::vector<MechSpec>& specs) {
        side.clear();
        for (const auto& s : specs) {
            auto mech = std::make_unique<Mech>();
            mech->mech_name = s.name;
            mech->is_destroyed = s.destroyed;
            mech->destroyed_by = s.destroyed_by;
            mech->death_reason = s.death_reason;
            // The raw pointer has to be taken before the move on the next line, which leaves mech
            // null.
            side.push_back(mech.get());
            owned.push_back(std::move(mech));
        }
    }

    // Members are destroyed in reverse order, so the coordinator goes before the lists, the units
    // and the sequencer it was given.
    TurnManager tm;
    std::vector<std::unique_ptr<Mech>> owned;
    std::vector<Mech*> players;
    std::vector<Mech*> enemies;
    BattleStateCoordinator coordinator;
    std::vector<std::vector<std::string>> endings;
};

} // namespace

TEST_F(CoordinatorTest, PhaseNamesSetTheGameState) {
    std::vector<State> changes;
    std::vector<std::string> relayed;
    coordinator.state_changed.connect([&](State s) { changes.push_back(s); });
    coordinator.phase_changed.connect([&](std::string p) { relayed.push_back(p); });
    // The rows form one running sequence, not separate cases: a phase without a state of its own
    // keeps the state before it. That is why "Initiative" expects MOVING in the first row but
    // PHYSICAL_TARGETING in the seventh, after the physical attack.
    const std::pair<const char*, State> steps[] = {
        {"Initiative", State::MOVING},
        {"Movement", State::MOVING},
        {"Weapon Attack", State::WEAPON_ATTACK},
        {"Physical Attack", State::PHYSICAL_TARGETING},
        {"Heat", State::PHYSICAL_TARGETING},
        {"End", State::PHYSICAL_TARGETING},
        {"Initiative", State::PHYSICAL_TARGETING},
        {"Movement", State::MOVING},
        {"Unknown", State::MOVING},
    };
    std::vector<std::string> names;
    for (const auto& [name, state] : steps) {
        tm.phase_changed.emit(name);
        names.push_back(name);
        EXPECT_EQ(coordinator.current_state, state) << name;
        EXPECT_EQ(coordinator.current_phase, name);
    }
    // The relay does not depend on a state change: all nine names come through in order, the
    // unknown one included.
    EXPECT_EQ(relayed, names);
    // Only real changes are announced: the first "Movement" finds MOVING already.
    EXPECT_EQ(changes, (std::vector<State>{State::WEAPON_ATTACK, State::PHYSICAL_TARGETING, State::MOVING}));
}

TEST_F(CoordinatorTest, RelaysTurnsAndUnitsBeforeLaterListeners) {
    fill(players, {{"Atlas"}});
    std::vector<std::pair<std::string, int>> turns;
    Mech* relayed_unit = nullptr;
    Mech* seen_by_scene = nullptr;
    coordinator.turn_changed.connect([&](std::string team, int n) { turns.emplace_back(team, n); });
    coordinator.unit_activated.connect([&](Mech* unit) { relayed_unit = unit; });
    // The battle scene subscribes after the coordinator and reads the unit it selected.
    tm.unit_activated.connect([&](Mech*) { seen_by_scene = coordinator.selected_unit; });

    tm.turn_changed.emit("player", 3);
    EXPECT_EQ(coordinator.current_turn, 3);
    EXPECT_EQ(turns, (std::vector<std::pair<std::string, int>>{{"player", 3}}));
    // One emit has to do both jobs: the coordinator selects the unit and relays it, and the later
    // listener on tm then finds the selection already made.
    tm.unit_activated.emit(players[0]);
    EXPECT_EQ(relayed_unit, players[0]);
    EXPECT_EQ(seen_by_scene, players[0]);
    EXPECT_TRUE(coordinator.can_player_act());
}

TEST_F(CoordinatorTest, EndCheckVerdicts) {
    struct Case {
        const char* label;
        std::vector<MechSpec> players, enemies;
        bool ended;
        const char* winner;
        const char* loser;
        const char* reason;
        bool player_won;
    };
    // The reason starts with the loser's name, adds "destroyed by" and the killer if one is
    // recorded, then puts the death reason on a second line with each word capitalised: "Ammo
    // explosion" becomes "Ammo Explosion". An empty list counts as a beaten side, and the player's
    // side decides first, so two empty lists are a defeat with "Enemy" standing in for the missing
    // winner's name.
    const Case cases[] = {
        {"enemy wiped out",
         {{"Atlas"}, {"Hunchback", true}},
         {{"Jenner", true, "Atlas", "Center torso destroyed"}},
         true,
         "Atlas",
         "Jenner",
         "Jenner destroyed by Atlas\nCenter Torso Destroyed",
         true},
        {"winner is the first of its list even when destroyed",
         {{"Hunchback", true}, {"Atlas"}},
         {{"Jenner", true}},
         true,
         "Hunchback",
         "Jenner",
         "Jenner",
         true},
        {"both sides gone: the player loses",
         {{"Atlas", true, "", "Ammo explosion"}},
         {{"Jenner", true}, {"Kit Fox", true}},
         true,
         "Jenner",
         "Atlas",
         "Atlas\nAmmo Explosion",
         false},
        {"both sides fighting", {{"Atlas"}}, {{"Jenner", true}, {"Kit Fox"}}, false, "", "", "", false},
        {"empty lists", {}, {}, true, "Enemy", "", "", false},
        {"no enemy list", {{"Atlas"}}, {}, true, "Atlas", "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Cleared for each case so that the comparison below also proves that one check announces
        // the end exactly once.
        endings.clear();
        fill(players, c.players);
        fill(enemies, c.enemies);
        BattleEndCheckResult r = coordinator.check_battle_end();
        EXPECT_EQ(r.ended, c.ended);
        if (!c.ended) {
            // An undecided battle yields a dictionary with the "ended" key alone, without blank
            // winner or loser entries.
            EXPECT_EQ(r.to_dict(), (Dict{{"ended", false}}));
            EXPECT_TRUE(endings.empty());
            continue;
        }
        EXPECT_EQ(r.to_dict(), (Dict{{"ended", true},
                                     {"winner", c.winner},
                                     {"loser", c.loser},
                                     {"reason", c.reason},
                                     {"player_won", c.player_won}}));
        EXPECT_EQ(endings, (std::vector<std::vector<std::string>>{{c.winner, c.loser, c.reason}}));
    }
    // Every check after the end announces it again.
    coordinator.check_battle_end();
    // One ending is left from the last row and the extra check adds the second, so the last row of
    // the table has to be a finished battle.
    EXPECT_EQ(endings.size(), 2u);
}

TEST_F(CoordinatorTest, InitiativeLogBlock) {
    std::vector<std::pair<std::string, Color>> lines;
    coordinator.combat_message.connect(
        [&](std::string text, Color color) { lines.emplace_back(text, color); });
    const Dict rolls{
        {"player_dice", Array{3, 5}}, {"enemy_dice", Array{6, 1}}, {"player_total", 8}, {"enemy_total", 7}};
    // These seven lines open the block whatever the winner. The rolls sit at indices 4 and 5,
    // which the missing-dice check at the end relies on.
    const std::vector<std::pair<std::string, Color>> head = {
        {"", colors::WHITE},
        {"╔═══════════════════════════════╗", colors::GOLD},
        {"║     INITIATIVE PHASE          ║", colors::GOLD},
        {"╚═══════════════════════════════╝", colors::GOLD},
        {"Player rolls: [3] + [5] = 8", colors::CYAN},
        {"Enemy rolls: [6] + [1] = 7", colors::RED},
        {"", colors::WHITE},
    };
    struct Case {
        Value winner;
        std::vector<std::pair<std::string, Color>> verdict;
    };
    const Case cases[] = {
        {Value(), {}},
        {"player",
         {{"★ PLAYER WINS INITIATIVE! ★", colors::GREEN}, {"Player team moves first", colors::CYAN}}},
        {"enemy",
         {{"★ ENEMY WINS INITIATIVE! ★", colors::ORANGE_RED}, {"Enemy team moves first", colors::RED}}},
    };
    for (const auto& c : cases) {
        lines.clear();
        Dict data = rolls;
        // For the null case the key is left out altogether, which is what the warning is about.
        if (!c.winner.is_null()) data.set("winner", c.winner);
        // Declared inside the loop and before the call, so each case sees only its own warnings.
        OutputCapture output;
        coordinator.emit_initiative_messages(data);
        auto expected = head;
        expected.insert(expected.end(), c.verdict.begin(), c.verdict.end());
        // The closing blank line comes even without a verdict, so that block ends in two blanks:
        // eight lines, against ten with a winner.
        expected.emplace_back("", colors::WHITE);
        EXPECT_EQ(lines, expected);
        // Only a box without a winner warns.
        const std::vector<std::string> warned =
            c.winner.is_null() ? std::vector<std::string>{"Initiative data missing 'winner' key"}
                               : std::vector<std::string>{};
        EXPECT_EQ(output.warnings, warned);
    }
    // Missing dice read as zeros instead of reading past the data.
    lines.clear();
    coordinator.emit_initiative_messages(Dict{{"player_dice", Array{4}}});
    // The total is read from the data and not added up from the dice: with "player_total" absent,
    // a roll of 4 and 0 still shows 0.
    EXPECT_EQ(lines[4].first, "Player rolls: [4] + [0] = 0");
    EXPECT_EQ(lines[5].first, "Enemy rolls: [0] + [0] = 0");
}

TEST_F(CoordinatorTest, SidesLocallyAndOnline) {
    fill(players, {{"Atlas"}});
    fill(enemies, {{"Jenner"}});
    Mech* atlas = players[0];
    Mech* jenner = enemies[0];
    EXPECT_TRUE(coordinator.is_player_unit(atlas));
    EXPECT_FALSE(coordinator.is_player_unit(jenner));
    EXPECT_TRUE(coordinator.is_enemy_unit(jenner));
    EXPECT_FALSE(coordinator.can_player_act()); // nothing selected
    coordinator.set_selected_unit(jenner);
    EXPECT_FALSE(coordinator.can_player_act());
    EXPECT_EQ(coordinator.get_alive_count(), (Dict{{"player", 1}, {"enemy", 1}}));

    // The same two lists seen from the other seat: this coordinator plays "enemy", so jenner
    // becomes the player's own unit and atlas the opponent.
    BattleStateCoordinator online;
    online.setup(&tm, true, "enemy");
    online.set_mechs(players, enemies);
    jenner->is_player_controlled = true;
    EXPECT_TRUE(online.is_player_unit(jenner));
    EXPECT_FALSE(online.is_enemy_unit(jenner));
    EXPECT_TRUE(online.is_enemy_unit(atlas));
    // Selecting an own unit is enough to act in a local battle, but not here until the turn flag
    // is set.
    online.set_selected_unit(jenner);
    EXPECT_FALSE(online.can_player_act()); // online it is the server's turn flag
    online.set_my_turn(true);
    EXPECT_TRUE(online.can_player_act());
}

TEST_F(CoordinatorTest, ForwardsToTheSequencerOnlyWhileItExists) {
    BattleStateCoordinator alone;
    alone.setup(nullptr);
    // With no sequencer both calls must simply return.
    alone.advance_phase();
    alone.end_current_activation();
    EXPECT_EQ(alone.turn_manager(), nullptr);

    auto short_lived = std::make_unique<TurnManager>();
    BattleStateCoordinator bound;
    bound.setup(short_lived.get());
    // No units and, outside a tree, no pauses: every activation phase passes at once up to the heat.
    bound.advance_phase();
    EXPECT_EQ(short_lived->current_phase, GameEnums::TurnPhase::HEAT);
    // The sequencer dies while the coordinator lives on. The coordinator has to notice this and
    // report null, or the two calls below would reach a destroyed object.
    short_lived.reset();
    EXPECT_EQ(bound.turn_manager(), nullptr);
    bound.advance_phase();
    bound.end_current_activation();

    // A second setup replaces the subscriptions instead of adding to them.
    int relayed = 0;
    coordinator.phase_changed.connect([&](std::string) { ++relayed; });
    // The listener above was connected before this second setup and must still hear the relay, but
    // only once; a leftover subscription to tm would make the count 2.
    coordinator.setup(&tm);
    tm.phase_changed.emit("Heat");
    EXPECT_EQ(relayed, 1);
}
