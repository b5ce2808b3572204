// The movement component on small hand-made boards: the blocked type choices with their lines and
// reasons, the reach and the tap rules around a pending preview, path prices with turning, the local move
// on the board and the unit with its two log lines, the piloting roll and a fall that destroys the unit,
// the tutorial's gate and the control rule.
#include "battle/battle_movement_handler.hpp"
#include "battle/support/fake_battle_tutorial.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/random.hpp"
#include "support/scripted_dice.hpp"

#include "support/log_line.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace vordane;

namespace {

using T = TerrainType;
// The numbers select_movement_type takes; they come back in the recorded events, so "type Alpha 1"
// is a walk.
constexpr int WALK = 1, RUN = 2, JUMP = 3;

using Line = test::LogLine;

std::string hex_text(HexCoord h) {
    return "(" + std::to_string(h.q) + "," + std::to_string(h.r) + ")";
}

const Color WHITE = colors::WHITE, CYAN = colors::CYAN, RED = colors::RED, YELLOW = colors::YELLOW,
            ORANGE = colors::ORANGE, GRAY = colors::GRAY;

// Signals are turned into text and kept in a single list, so a test can compare not only what was
// announced but also in which order across different signals. Dice come from the scripted
// generator of the base class.
class MovementHandler : public test::ScriptedDice {
  protected:
    void SetUp() override {
        test::ScriptedDice::SetUp();
        // The cells and the two size fields are set separately and have to agree; tests that
        // replace the cells later use 8 x 8 again for that reason.
        board.hex_data = HexCellMap(8, 8);
        board.grid_width = 8;
        board.grid_height = 8;
        for (auto [hex, cell] : board.hex_data)
            cell.set_map_walkable(true);
        handler.setup(&board);
        // The list is still empty here. Units added later through player() count as the player's
        // without another call, so the handler has to see the fixture's own vector.
        handler.set_player_mechs(players);
        record();
    }

    void record() {
        handler.combat_message.connect([this](std::string text, Color color) {
            lines.push_back({text, color});
        });
        handler.movement_type_selected.connect([this](Mech* m, int type) {
            events.push_back("type " + m->mech_name + " " + std::to_string(type));
        });
        handler.movement_preview_shown.connect([this](std::vector<HexCoord> path, HexCoord dest, int cost) {
            // The number of steps is the length of the path including the starting hex, so a move
            // to the next hex reads "2 steps".
            events.push_back("preview " + hex_text(dest) + " " + std::to_string(path.size()) +
                             " steps, cost " + std::to_string(cost));
        });
        handler.movement_confirmed.connect([this](Mech* m, HexCoord dest, std::vector<HexCoord> path) {
            events.push_back("confirmed " + m->mech_name + " " + hex_text(dest));
            confirmed_path = path;
        });
        handler.movement_cancelled.connect([this] { events.push_back("cancelled"); });
        handler.movement_executed.connect([this](Mech* m, HexCoord from, HexCoord to, int cost) {
            events.push_back("executed " + m->mech_name + " " + hex_text(from) + "->" + hex_text(to) + " " +
                             std::to_string(cost));
        });
        handler.movement_blocked.connect([this](Mech* m, std::string reason) {
            events.push_back("blocked " + m->mech_name + " " + reason);
        });
        handler.turn_only_selected.connect(
            [this](Mech* m) { events.push_back("turn only " + m->mech_name); });
        handler.facing_adjustment_requested.connect([this](Mech* m, Vector2 pos, int facing, int mp) {
            events.push_back("facing " + m->mech_name + " " + std::to_string(facing) + " " +
                             std::to_string(mp));
            facing_position = pos;
        });
        // Counted apart from events, so the event lists stay free of redraw requests and a test
        // can still check that a redraw happened once.
        handler.overlays_update_requested.connect([this] { ++overlay_updates; });
        handler.mech_destroyed.connect([this](Mech* m, std::string reason) {
            events.push_back("destroyed " + m->mech_name + " " + reason);
        });
        handler.battle_end_check_requested.connect([this] { events.push_back("end check"); });
    }

    // Keeps the unit alive in owned and writes its place twice, in the unit and in the board cell;
    // the two have to agree. Only the players' list is known to the handler, so an enemy is simply
    // a unit missing from it.
    Mech* add(std::vector<Mech*>* side, const std::string& name, HexCoord hex, int facing = 0) {
        owned.push_back(std::make_unique<Mech>());
        Mech* mech = owned.back().get();
        mech->mech_name = name;
        mech->hex_position = hex;
        mech->facing = facing;
        board.set_unit(hex, mech);
        if (side != nullptr) side->push_back(mech);
        return mech;
    }
    Mech* player(const std::string& name, HexCoord hex, int facing = 0) {
        return add(&players, name, hex, facing);
    }
    Mech* enemy(const std::string& name, HexCoord hex) { return add(&enemies, name, hex); }

    void terrain(HexCoord h, T::Type t, int elevation = 0) {
        board.hex_data.at(h).terrain = t;
        board.hex_data.at(h).elevation = elevation;
    }
    // Selects the unit for its activation and forgets what that announced.
    void activate(Mech* unit) {
        handler.set_selected_unit(unit);
        reset_records();
    }
    // confirmed_path and facing_position are left alone and keep their last values, so they mean
    // something only after a matching event.
    void reset_records() {
        lines.clear();
        events.clear();
        overlay_updates = 0;
    }

    HexGrid board;
    BattleMovementHandler handler;
    std::vector<std::unique_ptr<Mech>> owned;
    std::vector<Mech*> players;
    std::vector<Mech*> enemies;
    std::vector<Line> lines;
    std::vector<std::string> events;
    std::vector<HexCoord> confirmed_path;
    Vector2 facing_position;
    int overlay_updates = 0;
};

// Writes only the current points of a location and leaves its other entries as they are.
void set_points(Dict& map, const char* location, int current) {
    map[location].dict().set("current", current);
}

} // namespace

TEST_F(MovementHandler, BlockedTypeChoicesSayWhyAndEndTheActivation) {
    struct Case {
        const char* label;
        bool shutdown;
        bool destroyed;
        int type;
        int heat;
        bool leg_armor_gone;
        bool surrounded;
        std::vector<Line> expected_lines;
        std::string expected_event;
    };
    // Each case ends in exactly one "blocked" event. The "type" event is missing from the list, so
    // a refused choice must not be announced as made.
    const std::vector<Case> cases = {
        {"shut down",
         true,
         false,
         WALK,
         0,
         false,
         false,
         {{"Alpha: Cannot move - mech is shutdown!", RED}},
         "blocked Alpha Mech shutdown"},
        {"destroyed",
         false,
         true,
         RUN,
         0,
         false,
         false,
         {{"Alpha: Cannot move - mech is destroyed!", RED}},
         "blocked Alpha Mech destroyed"},
        {"no jump jets",
         false,
         false,
         JUMP,
         0,
         false,
         false,
         {{"Alpha: Cannot move (Jump) - 0 MP available", RED}, {"  Skipping movement phase...", GRAY}},
         "blocked Alpha No MP available"},
        {"no jump jets, hot, leg armor gone",
         false,
         false,
         JUMP,
         14,
         true,
         false,
         {{"Alpha: Cannot move (Jump) - 0 MP available", RED},
          {"  Penalties: Heat: -2 MP, Leg damage", YELLOW},
          {"  Skipping movement phase...", GRAY}},
         "blocked Alpha No MP available"},
        {"surrounded",
         false,
         false,
         WALK,
         0,
         false,
         true,
         {{"Alpha: No reachable hexes (Walk, 3 MP)", ORANGE},
          {"  Surrounded or blocked. Skipping movement...", GRAY}},
         "blocked Alpha Surrounded or blocked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The cells still point at the units freed here, so the map is replaced before the next
        // unit is placed.
        owned.clear();
        players.clear();
        enemies.clear();
        board.hex_data = HexCellMap(8, 8);
        Mech* unit = player("Alpha", {0, 0});
        unit->set_is_shutdown(c.shutdown);
        unit->is_destroyed = c.destroyed;
        unit->heat = c.heat;
        // Together with heat 14 this makes the penalties line appear; without any penalty, as in
        // the case before, that line is left out.
        if (c.leg_armor_gone) set_points(unit->armor, "left_leg", 0);
        // In the corner {0, 0} the board offers only these two neighbours, so two enemies are
        // enough to shut the unit in.
        if (c.surrounded) {
            enemy("B", {1, 0});
            enemy("C", {0, 1});
        }
        activate(unit);

        handler.select_movement_type(c.type);
        EXPECT_EQ(lines, c.expected_lines);
        EXPECT_EQ(events, std::vector<std::string>{c.expected_event});
        EXPECT_TRUE(handler.get_reachable_hexes().empty());
    }
}

TEST_F(MovementHandler, ChosenTypeShowsItsReach) {
    Mech* unit = player("Alpha", {3, 3});
    // A unit has no jump points by default, as the "no jump jets" case above relies on.
    unit->jump_mp = 2;
    enemy("Bravo", {3, 2});
    for (int type : {WALK, RUN, JUMP}) {
        SCOPED_TRACE(type);
        activate(unit);
        handler.select_movement_type(type);
        const auto& reach = handler.get_reachable_hexes();
        ASSERT_FALSE(reach.empty());
        const int mp = unit->current_movement;
        // Choosing a type sets the points for the turn: here walking gives 3, running 4 and
        // jumping the 2 set above. The log line and the distance check below both use this value.
        EXPECT_EQ(mp, type == WALK ? 3 : type == RUN ? 4 : 2);
        const std::string name = type == WALK ? "Walk" : type == RUN ? "Run" : "Jump";
        EXPECT_EQ(lines, (std::vector<Line>{{"Alpha selected: " + name + " (" + std::to_string(mp) + " MP, " +
                                                 std::to_string(reach.size()) + " hexes)",
                                             CYAN}}));
        EXPECT_EQ(events, std::vector<std::string>{"type Alpha " + std::to_string(type)});
        EXPECT_EQ(overlay_updates, 1);
        for (HexCoord h : reach) {
            EXPECT_NE(h, unit->hex_position);
            EXPECT_NE(h, (HexCoord{3, 2})) << "another unit's hex";
            EXPECT_LE(hex_distance(unit->hex_position, h), mp);
        }
        // Walking and running keep a path and price for each hex. A jump goes straight to its
        // target, so it has no such entries, and code that reads the details must cope with an
        // empty map.
        EXPECT_EQ(handler.reachable_hexes_details.empty(), type == JUMP);
    }
}

TEST_F(MovementHandler, PreviewCostAgreesWithTheReachSearch) {
    // Mixed terrain and levels, so the prices differ from hex to hex.
    terrain({4, 3}, T::LIGHT_WOODS);
    terrain({3, 5}, T::ROUGH, 1);
    terrain({2, 4}, T::CLEAR, 2);
    terrain({4, 4}, T::HEAVY_WOODS);
    Mech* unit = player("Alpha", {3, 4}, 1);
    unit->walk_mp = 5;
    activate(unit);
    handler.select_movement_type(WALK);
    // Without this check an empty search would let the loop below pass without comparing anything.
    ASSERT_FALSE(handler.reachable_hexes_details.empty());
    for (const auto& [hex, entry] : handler.reachable_hexes_details) {
        SCOPED_TRACE(hex_text(hex));
        // The price is worked out a second time from the bare path. Total and end facing have to
        // match the search, or a hex shown as reachable could turn out too expensive in the
        // preview.
        const MovementPathCost cost = handler.calculate_path_cost(*unit, entry.path);
        EXPECT_EQ(cost.total, entry.cost);
        EXPECT_EQ(cost.final_facing, entry.end_facing);
    }
}

TEST_F(MovementHandler, TapsAroundAPendingPreview) {
    Mech* unit = player("Alpha", {3, 3});
    activate(unit);
    handler.select_movement_type(WALK);
    reset_records();

    // A straight step north: 1 MP, no turn.
    EXPECT_TRUE(handler.handle_movement_click({3, 2}));
    EXPECT_EQ(events, std::vector<std::string>{"preview (3,2) 2 steps, cost 1"});
    EXPECT_TRUE(handler.is_pending_confirmation());
    EXPECT_EQ(handler.get_preview_destination(), (HexCoord{3, 2}));
    EXPECT_EQ(handler.get_preview_path(), (std::vector<HexCoord>{{3, 3}, {3, 2}}));

    // The same hex again: the open dialog decides.
    reset_records();
    // The tap counts as handled but sends no second preview and asks for no redraw.
    EXPECT_TRUE(handler.handle_movement_click({3, 2}));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(overlay_updates, 0);
    EXPECT_TRUE(handler.is_pending_confirmation());

    // Another reachable hex replaces the preview (one turn to the south-east: 1 + 2 MP).
    EXPECT_TRUE(handler.handle_movement_click({4, 3}));
    EXPECT_EQ(events, std::vector<std::string>{"preview (4,3) 2 steps, cost 3"});
    EXPECT_EQ(handler.get_preview_destination(), (HexCoord{4, 3}));

    // An unreachable hex drops the preview and shows nothing new.
    reset_records();
    // {7, 7} is 8 hexes away with 3 MP to spend. The tap is not handled, but it still clears the
    // preview and asks for one redraw. The reach survives, as the next tap on {3, 2} needs it.
    EXPECT_FALSE(handler.handle_movement_click({7, 7}));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(handler.is_pending_confirmation());
    EXPECT_TRUE(handler.get_preview_path().empty());
    EXPECT_EQ(handler.get_preview_destination(), HexCoord::invalid());
    EXPECT_EQ(overlay_updates, 1);

    // Cancelling a preview keeps the reach for the next tap.
    handler.handle_movement_click({3, 2});
    reset_records();
    handler.cancel_movement();
    EXPECT_EQ(lines, (std::vector<Line>{{"Movement cancelled", GRAY}}));
    EXPECT_EQ(events, std::vector<std::string>{"cancelled"});
    EXPECT_FALSE(handler.is_pending_confirmation());
    EXPECT_FALSE(handler.get_reachable_hexes().empty());
    EXPECT_TRUE(handler.handle_movement_click({2, 3}));

    // Cancelling the type choice forgets the reach as well.
    reset_records();
    // A preview is pending at this point as well, yet a single "cancelled" is sent for both.
    handler.cancel_movement_selection();
    EXPECT_EQ(lines, (std::vector<Line>{{"Movement cancelled - select new movement type", GRAY}}));
    EXPECT_EQ(events, std::vector<std::string>{"cancelled"});
    EXPECT_TRUE(handler.get_reachable_hexes().empty());
    EXPECT_FALSE(handler.handle_movement_click({3, 2}));
}

TEST_F(MovementHandler, RefusedTaps) {
    Mech* unit = player("Alpha", {3, 3});
    Mech* foe = enemy("Bravo", {6, 6});
    activate(unit);
    handler.select_movement_type(WALK);

    // While a selection is pending, even a hex within reach is refused.
    handler.set_pending_selection(true);
    EXPECT_FALSE(handler.handle_movement_click({3, 2}));
    handler.set_pending_selection(false);

    // A unit the player does not control: its type choice, turn and taps are ignored without a word.
    activate(foe);
    handler.select_movement_type(WALK);
    handler.select_turn_only();
    EXPECT_FALSE(handler.handle_movement_click({6, 5}));
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(foe->movement_type_used, Mech::NONE);

    // Online the unit's own flag decides, not the local list.
    handler.is_multiplayer_mode = true;
    foe->is_player_controlled = true;
    handler.select_movement_type(WALK);
    EXPECT_EQ(events, std::vector<std::string>{"type Bravo 1"});
    // Alpha is still in the local player list, but online the list does not help it: without the
    // flag its choice is ignored.
    unit->is_player_controlled = false;
    activate(unit);
    handler.select_movement_type(WALK);
    EXPECT_TRUE(events.empty());

    handler.set_selected_unit(nullptr);
    EXPECT_FALSE(handler.handle_movement_click({3, 2}));

    // A unit freed after its activation began is no longer touched.
    handler.is_multiplayer_mode = false;
    activate(unit);
    handler.select_movement_type(WALK);
    // The board and the player list hold plain pointers, so both let go of the unit before it is
    // destroyed. The handler alone is left to notice by itself.
    board.set_unit(unit->hex_position, nullptr);
    players.clear();
    owned.front().reset();
    EXPECT_EQ(handler.get_selected_unit(), nullptr);
    EXPECT_FALSE(handler.handle_movement_click({3, 2}));
    // Adds no event: the list still holds only the type choice made while the unit was alive.
    handler.confirm_movement();
    EXPECT_EQ(events, std::vector<std::string>{"type Alpha 1"});
}

TEST_F(MovementHandler, ConfirmationHandsBackTheMove) {
    Mech* unit = player("Alpha", {3, 3});
    activate(unit);
    handler.select_movement_type(WALK);
    reset_records();

    handler.confirm_movement(); // nothing previewed: only a warning
    EXPECT_TRUE(events.empty());

    handler.handle_movement_click({3, 1});
    reset_records();
    handler.confirm_movement();
    // Confirming does not move the unit: no "executed" follows. The listener has to call
    // execute_movement with the hex and path it is handed.
    EXPECT_EQ(events, std::vector<std::string>{"confirmed Alpha (3,1)"});
    EXPECT_EQ(confirmed_path, (std::vector<HexCoord>{{3, 3}, {3, 2}, {3, 1}}));
    EXPECT_FALSE(handler.is_pending_confirmation());

    // A second press finds nothing pending.
    handler.confirm_movement();
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(MovementHandler, TurnInPlace) {
    Mech* unit = player("Alpha", {3, 3});
    activate(unit);
    handler.select_turn_only();
    EXPECT_EQ(lines, (std::vector<Line>{{"Alpha: Select new facing (Turn only - 3 MP available)", CYAN}}));
    EXPECT_EQ(events, std::vector<std::string>{"turn only Alpha"});
    EXPECT_TRUE(handler.is_turn_only_pending());
    // Asking for a turn does not count as choosing a movement type, so the unit is not marked as
    // having walked.
    EXPECT_EQ(unit->movement_type_used, Mech::NONE);
    handler.clear_turn_only();
    EXPECT_FALSE(handler.is_turn_only_pending());

    unit->set_is_shutdown(true);
    activate(unit);
    handler.select_turn_only();
    EXPECT_EQ(lines, (std::vector<Line>{{"Alpha: Cannot turn - mech is shutdown!", RED}}));
    EXPECT_EQ(events, std::vector<std::string>{"blocked Alpha Mech shutdown"});
    EXPECT_FALSE(handler.is_turn_only_pending());
}

TEST_F(MovementHandler, MoveLogLines) {
    struct Case {
        const char* label;
        int facing;
        std::vector<HexCoord> path;
        int elevation_of_last;
        Line second_line;
        int final_facing;
    };
    // Each hex costs 1 MP, each facing step 1 MP and a climb of one level 1 MP more, while going
    // down one level is free. "two turns" is 3 hexes plus facing 0 to 1 to 2, so 3 + 2 = 5. The
    // bracket with the split appears only when there was a rotation.
    const std::vector<Case> cases = {
        {"one step ahead", 0, {{3, 3}, {3, 2}}, 0, {"  → Moved 1 hex, Cost: 1 MP", CYAN}, 0},
        // North, then north-east, then south-east: two single turns.
        {"two turns",
         0,
         {{3, 3}, {3, 2}, {4, 1}, {5, 1}},
         0,
         {"  → Moved 3 hexes, Cost: 5 MP (Terrain: 3 MP, Rotation: 2 MP)", CYAN},
         2},
        {"climb", 0, {{3, 3}, {3, 2}}, 1, {"  → Moved 1 hex, Cost: 2 MP, Elevation: +1", CYAN}, 0},
        {"descent with a turn",
         0,
         {{3, 3}, {4, 3}},
         -1,
         {"  → Moved 1 hex, Cost: 3 MP (Terrain: 1 MP, Rotation: 2 MP), Elevation: -1", CYAN},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        owned.clear();
        players.clear();
        board.hex_data = HexCellMap(8, 8);
        terrain(c.path.back(), T::CLEAR, c.elevation_of_last);
        Mech* unit = player("Alpha", {3, 3}, c.facing);
        // The default 3 MP would not pay for the 5 MP of the longest path.
        unit->walk_mp = 6;
        activate(unit);
        handler.select_movement_type(WALK);
        reset_records();

        handler.execute_movement(unit, c.path.back(), c.path);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], (Line{"Alpha Walking from [3,3] to [" + std::to_string(c.path.back().q) + "," +
                                      std::to_string(c.path.back().r) + "]",
                                  WHITE}));
        EXPECT_EQ(lines[1], c.second_line);
        EXPECT_EQ(unit->facing, c.final_facing);
        // The count covers all cases so far, since nothing resets the generator inside the loop.
        EXPECT_EQ(Random::global().draw_count(), 0u) << "no piloting roll on these moves";
    }
}

TEST_F(MovementHandler, MoveUpdatesBoardAndUnitBeforeItIsReported) {
    Mech* unit = player("Alpha", {3, 3});
    unit->walk_mp = 4;
    // Moves the board off the origin, so the positions checked at the end must include the board's
    // own offset.
    board.set_position({100, 50});
    activate(unit);
    handler.select_movement_type(WALK);
    handler.handle_movement_click({3, 0});
    // Plays the listener that carries out a confirmed move, so execute_movement runs while
    // confirm_movement is still sending its signal. It is connected after the recorder, which is
    // why "confirmed" is noted before "executed".
    handler.movement_confirmed.connect([this](Mech* m, HexCoord dest, std::vector<HexCoord> path) {
        handler.execute_movement(m, dest, path);
    });
    bool checked = false;
    // The checks run inside the signal: listeners may rely on the old hex being free again and on
    // the unit already standing on the new one.
    handler.movement_executed.connect([&](Mech* m, HexCoord from, HexCoord to, int) {
        EXPECT_EQ(board.get_unit(from), nullptr);
        EXPECT_TRUE(board.is_walkable(from));
        EXPECT_EQ(board.get_unit(to), m);
        EXPECT_EQ(m->hex_position, to);
        checked = true;
    });
    reset_records();

    handler.confirm_movement();
    EXPECT_TRUE(checked);
    // Three hexes straight ahead cost 3 of the 4 MP. The last number of the facing event is the 1
    // MP left, which the player may spend on turning.
    EXPECT_EQ(events, (std::vector<std::string>{"confirmed Alpha (3,0)", "executed Alpha (3,3)->(3,0) 3",
                                                "facing Alpha 0 1"}));
    EXPECT_EQ(unit->current_movement, 1);
    // Every hex entered counts for the to-hit and charge rules.
    EXPECT_EQ(unit->hexes_moved_this_turn, 3);
    // Three hexes entered give a modifier of 1.
    EXPECT_EQ(unit->target_movement_modifier, 1);
    EXPECT_EQ(facing_position, board.hex_to_pixel({3, 0}, true) + Vector2(100, 50));
    EXPECT_EQ(unit->get_position(), board.hex_to_pixel({3, 0}, true) + Vector2(100, 50));
    // The move uses up the reach: further taps do nothing until the next activation.
    EXPECT_TRUE(handler.get_reachable_hexes().empty());
    EXPECT_TRUE(handler.get_preview_path().empty());
    EXPECT_FALSE(handler.handle_movement_click({3, 1}));
}

TEST_F(MovementHandler, ComputerMoveGetsNoFacingRequest) {
    Mech* foe = enemy("Bravo", {5, 5});
    activate(foe);
    // No movement type was chosen and no preview shown; the path comes directly from the board.
    // Without a type the log says "Moving" instead of "Walking".
    handler.execute_movement(foe, {5, 3}, board.find_path({5, 5}, {5, 3}, foe->current_movement));
    EXPECT_EQ(events, std::vector<std::string>{"executed Bravo (5,5)->(5,3) 2"});
    EXPECT_EQ(lines.front(), (Line{"Bravo Moving from [5,5] to [5,3]", WHITE}));
    EXPECT_EQ(board.get_unit({5, 3}), foe);
}

TEST_F(MovementHandler, EmptyPathIsComputedAndAnImpossibleMoveIsRefused) {
    Mech* unit = player("Alpha", {3, 3});
    Mech* foe = enemy("Bravo", {3, 1});
    activate(unit);
    handler.select_movement_type(WALK);
    reset_records();

    // Onto another unit or off the board: nothing changes and nothing is reported.
    handler.execute_movement(unit, {3, 1}, {{3, 3}, {3, 2}, {3, 1}});
    handler.execute_movement(unit, {3, -1}, {{3, 3}, {3, 2}, {3, 1}, {3, 0}, {3, -1}});
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(board.get_unit({3, 1}), foe);
    EXPECT_EQ(board.get_unit({3, 3}), unit);
    EXPECT_EQ(unit->hex_position, (HexCoord{3, 3}));

    // Out of movement points there is no path to fall back on.
    unit->current_movement = 0;
    // Clears the stored search results too; otherwise the path to {3, 2} could still be taken from
    // them.
    handler.reachable_hexes_details = {};
    handler.execute_movement(unit, {3, 2}, {});
    EXPECT_TRUE(events.empty());

    unit->current_movement = 3;
    // The stored results are still empty, so the path has to be searched for anew. {2, 3} lies in
    // direction 5, one facing step from 0, so the price is 1 + 1 = 2 and 1 of 3 MP is left.
    handler.execute_movement(unit, {2, 3}, {});
    EXPECT_EQ(events, (std::vector<std::string>{"executed Alpha (3,3)->(2,3) 2", "facing Alpha 5 1"}));
}

TEST_F(MovementHandler, JumpCostsItsDistanceAndKeepsTheFacing) {
    // Heavy woods fill both hexes on the way, so a jump charged for the terrain below would cost
    // more than its distance of 3.
    terrain({3, 2}, T::HEAVY_WOODS);
    terrain({3, 1}, T::HEAVY_WOODS);
    Mech* unit = player("Alpha", {3, 3}, 4);
    unit->jump_mp = 3;
    activate(unit);
    handler.select_movement_type(JUMP);
    reset_records();

    EXPECT_TRUE(handler.handle_movement_click({3, 0}));
    // The path holds just the start and the landing hex. Distance, not path length, gives the 3 MP
    // and the "3 hexes" of the log line.
    EXPECT_EQ(events, std::vector<std::string>{"preview (3,0) 2 steps, cost 3"});
    EXPECT_EQ(handler.get_preview_path(), (std::vector<HexCoord>{{3, 3}, {3, 0}}));

    // Landing calls for a piloting roll: skill 5 + 3 against 4 + 4.
    test::script_2d6(4, 4);
    reset_records();
    handler.execute_movement(unit, {3, 0}, handler.get_preview_path());
    EXPECT_EQ(lines, (std::vector<Line>{{"Alpha Jumping from [3,3] to [3,0]", WHITE},
                                        {"  → Moved 3 hexes, Cost: 3 MP", CYAN},
                                        {"  ✓ Piloting check passed (Aterrizaje de salto)", GRAY}}));
    EXPECT_EQ(unit->facing, 4);
    EXPECT_EQ(unit->current_movement, 0);
    EXPECT_EQ(Random::global().draw_count(), 2u);
    EXPECT_FALSE(unit->is_prone);
}

TEST_F(MovementHandler, FailedPilotingRollFellsTheUnit) {
    terrain({3, 2}, T::BOG);
    Mech* unit = player("Alpha", {3, 3});
    unit->tonnage = 50;
    activate(unit);
    handler.select_movement_type(WALK);
    reset_records();

    // Skill 5 + 4 against 1 + 1, then five one-point hits on arms and legs.
    test::script_2d6(1, 1);
    // These values pick the hit locations and are drawn after the two dice, so they must be queued
    // second. Here 2 stands for the left arm and 3 for the right.
    Random::global().push_script({2, 3, 2, 3, 2});
    handler.execute_movement(unit, {3, 2}, {});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], (Line{"  ✗ Piloting check FAILED (Terreno peligroso) - Alpha FALLS DOWN!", RED}));
    EXPECT_TRUE(unit->is_prone);
    // Two dice plus five locations. The fall of this 50 ton unit deals five points; the 20 ton
    // unit in the next test takes two.
    EXPECT_EQ(Random::global().draw_count(), 7u);
    // The left arm was drawn three times and the right arm twice, one point each time.
    EXPECT_EQ(unit->armor["left_arm"].get_int("current"), 34 - 3);
    EXPECT_EQ(unit->armor["right_arm"].get_int("current"), 34 - 2);
    // The move stands.
    EXPECT_EQ(board.get_unit({3, 2}), unit);
    // The bog costs 2 of the 3 MP. A fallen unit still gets its facing request with the 1 MP left,
    // unlike a destroyed one.
    EXPECT_EQ(events, (std::vector<std::string>{"executed Alpha (3,3)->(3,2) 2", "facing Alpha 0 1"}));
}

TEST_F(MovementHandler, FallThatDestroysTheUnitIsAnnouncedOnce) {
    terrain({3, 2}, T::BOG);
    Mech* unit = player("Alpha", {3, 3});
    unit->tonnage = 20;
    // With no armor and one point of structure, a single hit takes a leg.
    for (const char* leg : {"left_leg", "right_leg"}) {
        set_points(unit->armor, leg, 0);
        set_points(unit->structure, leg, 1);
    }
    // Type and points are set directly instead of through select_movement_type; the 2 MP are just
    // the price of the bog.
    unit->movement_type_used = WALK;
    unit->current_movement = 2;
    activate(unit);

    // The roll fails, and the fall's two points take the left leg, then the right.
    test::script_2d6(1, 1);
    Random::global().push_script({0, 1});
    handler.execute_movement(unit, {3, 2}, {{3, 3}, {3, 2}});
    EXPECT_TRUE(unit->is_destroyed);
    EXPECT_EQ(lines.back(), (Line{"    ☠ ALPHA DESTROYED! ☠", RED}));
    // No facing is asked of a wreck.
    EXPECT_EQ(events, (std::vector<std::string>{"destroyed Alpha Both legs destroyed", "end check",
                                                "executed Alpha (3,3)->(3,2) 2"}));
    // The announcement is used up here, so a later check of the same unit does not report it a
    // second time.
    EXPECT_FALSE(unit->needs_destruction_announcement());
}

TEST_F(MovementHandler, TutorialGatesTapsAndSkipsThePilotingRoll) {
    terrain({3, 2}, T::BOG);
    Mech* unit = player("Alpha", {3, 3});
    test::FakeTutorialSource source;
    // Allows a single hex, the bog that makes the two tests above roll for piloting.
    source.tutorial.hex_allowed = [](HexCoord h) { return h == HexCoord{3, 2}; };
    handler.set_tutorial_source(&source);
    activate(unit);
    handler.select_movement_type(WALK);
    reset_records();

    // The refused tap returns true, so the caller treats it as dealt with; the player gets the
    // hint and no preview is opened.
    EXPECT_TRUE(handler.handle_movement_click({3, 4}));
    EXPECT_EQ(lines, (std::vector<Line>{{"Move to the highlighted hex", YELLOW}}));
    EXPECT_TRUE(events.empty());

    reset_records();
    EXPECT_TRUE(handler.handle_movement_click({3, 2}));
    handler.execute_movement(unit, {3, 2}, handler.get_preview_path());
    EXPECT_EQ(lines.size(), 2u) << "no piloting line";
    // No dice were scripted for this test. The move must not draw any, even though its target is
    // the same bog.
    EXPECT_EQ(Random::global().draw_count(), 0u);
    EXPECT_FALSE(unit->is_prone);
}
