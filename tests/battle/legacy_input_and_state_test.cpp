// The two legacy helpers: the input node's press-to-hex conversion and request relays, and the state
// holder's phase mapping, selection and input permission.
#include "battle/battle_input_handler.hpp"
#include "battle/battle_state_manager.hpp"

#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/host.hpp"
#include "foundation/log.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace vordane;
using State = GameEnums::GameState;
using Phase = GameEnums::TurnPhase;

// The handler's return value says whether it took the event, and the clicks collected from its
// signal say what it made of it. Both are checked for each event.
TEST(BattleInputHandler, PressesOnTheBoardBecomeHexes) {
    HexGrid grid;
    // The grid is moved off the origin so that a handler which forgot to subtract the grid's
    // position would not find the right hex.
    grid.set_position({30.0f, 20.0f});
    BattleInputHandler handler;
    std::vector<HexCoord> clicks;
    handler.hex_clicked.connect([&](HexCoord h) { clicks.push_back(h); });

    const HexCoord hex{4, 9};
    const Vector2 on = grid.get_global_position() + grid.hex_to_pixel(hex);
    // A negative column lies outside the board, yet it still converts to a pixel, which gives a
    // press that hits no hex.
    const Vector2 off = grid.get_global_position() + grid.hex_to_pixel({-2, 3});
    EXPECT_FALSE(handler.handle_input_event(InputEvent::touch(0, on, true))) << "no board yet";
    handler.setup(&grid);

    struct Case {
        const char* name;
        InputEvent event;
        bool taken;
    };
    // Touch and mouse differ: a touch is taken both when it goes down and when it lifts, a mouse
    // button only when it is pressed. Left and right buttons give the same click.
    const Case cases[] = {
        {"touch down", InputEvent::touch(0, on, true), true},
        {"touch up", InputEvent::touch(0, on, false), true},
        {"left press", InputEvent::mouse_button(MouseButton::LEFT, on, true), true},
        {"right press", InputEvent::mouse_button(MouseButton::RIGHT, on, true), true},
        {"left release", InputEvent::mouse_button(MouseButton::LEFT, on, false), false},
        {"motion", InputEvent::mouse_motion(on, {}), false},
        {"drag", InputEvent::drag(0, on, {}), false},
        {"key", InputEvent::key(keys::ENTER, true), false},
        {"press off the board", InputEvent::mouse_button(MouseButton::LEFT, off, true), false},
    };
    for (const Case& c : cases) {
        clicks.clear();
        EXPECT_EQ(handler.handle_input_event(c.event), c.taken) << c.name;
        // Comparing the whole list means a taken event must emit exactly one click, and an ignored
        // one none at all.
        EXPECT_EQ(clicks, c.taken ? std::vector<HexCoord>{hex} : std::vector<HexCoord>{}) << c.name;
    }

    // Disabling must not lose the grid: after enable_input the same touch is taken again without
    // another setup call.
    handler.disable_input();
    EXPECT_FALSE(handler.handle_input_event(InputEvent::touch(0, on, true)));
    handler.enable_input();
    EXPECT_TRUE(handler.handle_input_event(InputEvent::touch(0, on, true)));
}

// All four signals write to one list, so the final comparison checks the arguments, the order, and
// that no request sets off a second signal.
TEST(BattleInputHandler, RequestsAreRelayedWithTheirArguments) {
    BattleInputHandler handler;
    std::vector<std::string> seen;
    handler.movement_type_selected.connect([&](int t) { seen.push_back("move " + std::to_string(t)); });
    handler.weapon_selected.connect([&](Array w) { seen.push_back("fire " + std::to_string(w.size())); });
    handler.physical_attack_selected.connect([&](std::string a) { seen.push_back("physical " + a); });
    handler.end_turn_requested.connect([&] { seen.push_back("end"); });
    handler.request_movement_type(2);
    // The text records the size of the array, not its contents, so the 2 in "fire 2" is the number
    // of weapons passed.
    handler.request_weapon_fire(Array{Value(0), Value(2)});
    handler.request_physical_attack("kick");
    handler.request_end_turn();
    EXPECT_EQ(seen, (std::vector<std::string>{"move 2", "fire 2", "physical kick", "end"}));
}

TEST(BattleStateManager, PhaseNamesSetStateAndPhaseAndAlwaysAnnounce) {
    struct Step {
        const char* phase;
        State state;
        Phase turn_phase;
    };
    // The steps run in order on one manager, so each starts from what the one before left behind.
    // "Heat" and "Initiative" change the phase and keep the state, and "End" changes neither:
    // after "Initiative" it still reads PHYSICAL_TARGETING and INITIATIVE. Moving a row can
    // therefore change what its neighbours should expect.
    const Step steps[] = {
        {"Weapon Attack", State::WEAPON_ATTACK, Phase::WEAPON_ATTACK},
        {"Heat", State::WEAPON_ATTACK, Phase::HEAT},
        {"Physical Attack", State::PHYSICAL_TARGETING, Phase::PHYSICAL_ATTACK},
        {"Initiative", State::PHYSICAL_TARGETING, Phase::INITIATIVE},
        {"End", State::PHYSICAL_TARGETING, Phase::INITIATIVE},
        {"Movement", State::MOVING, Phase::MOVEMENT},
        {"movement", State::MOVING, Phase::MOVEMENT},
    };
    BattleStateManager manager;
    // A new manager starts with a state and a phase that do not match each other: MOVING, but
    // INITIATIVE.
    EXPECT_EQ(manager.get_current_state(), State::MOVING);
    EXPECT_EQ(manager.get_current_phase(), Phase::INITIATIVE);
    std::vector<int> announced;
    manager.state_changed.connect([&](int s) { announced.push_back(s); });
    for (const Step& s : steps) {
        manager.update_state_for_phase(s.phase);
        EXPECT_EQ(manager.get_current_state(), s.state) << s.phase;
        EXPECT_EQ(manager.get_current_phase(), s.turn_phase) << s.phase;
        // Asserted because back() on an empty list is undefined.
        ASSERT_FALSE(announced.empty());
        EXPECT_EQ(announced.back(), static_cast<int>(s.state)) << s.phase;
    }
    // One announcement per call, also for steps that leave the state as it was. Listeners cannot
    // take the signal as proof of a change.
    EXPECT_EQ(announced.size(), std::size(steps));
}

TEST(BattleStateManager, InputIsAllowedInTheActingStatesUnlessAMoveChoiceIsPending) {
    BattleStateManager manager;
    struct Case {
        State state;
        bool allowed;
    };
    // TARGETING is not an acting state here, although PHYSICAL_TARGETING is.
    for (const Case& c : {Case{State::MOVING, true}, Case{State::TARGETING, false},
                          Case{State::WEAPON_ATTACK, true}, Case{State::PHYSICAL_TARGETING, true},
                          Case{State::ENEMY_TURN, false}, Case{State::ANIMATION, false}}) {
        manager.current_state = c.state;
        // The manager is shared by all the cases, and each one ends with a choice pending. Without
        // this call every case after the first would be refused for that reason and not for its
        // state.
        manager.end_movement_selection();
        EXPECT_EQ(manager.is_player_input_allowed(), c.allowed) << static_cast<int>(c.state);
        manager.start_movement_selection();
        EXPECT_TRUE(manager.is_movement_selection_pending());
        EXPECT_FALSE(manager.is_player_input_allowed()) << static_cast<int>(c.state);
    }
}

// The manager is given plain pointers while the test owns the mechs, so it must cope with a unit
// that is destroyed while selected.
TEST(BattleStateManager, SelectionClearsThePendingChoiceAndForgetsFreedUnits) {
    BattleStateManager manager;
    auto unit = std::make_unique<Mech>();
    auto target = std::make_unique<Mech>();
    manager.start_movement_selection();
    // Choosing a unit settles a pending move choice by itself, with no call to
    // end_movement_selection.
    manager.set_selected_unit(unit.get());
    EXPECT_EQ(manager.get_selected_unit(), unit.get());
    EXPECT_FALSE(manager.is_movement_selection_pending());

    manager.set_current_attack_target(target.get());
    manager.selected_hex = {3, 4};
    // The choice is made pending again because set_selected_unit has just cleared it. Otherwise
    // the last check on clear_selection would pass without testing anything.
    manager.start_movement_selection();
    manager.clear_selection();
    EXPECT_EQ(manager.get_selected_unit(), nullptr);
    EXPECT_EQ(manager.get_current_attack_target(), nullptr);
    // An empty hex selection is stored as HexCoord::invalid(), not as {0, 0}, which is a
    // coordinate like any other.
    EXPECT_EQ(manager.selected_hex, HexCoord::invalid());
    EXPECT_FALSE(manager.is_movement_selection_pending());

    manager.set_selected_unit(unit.get());
    // After the mech is gone the getter has to return null, not the old address.
    unit.reset();
    EXPECT_EQ(manager.get_selected_unit(), nullptr);
}

TEST(BattleStateManager, DebugLinesNameThePhaseAndTheState) {
    test::TreeHarness harness;
    OutputCapture output;
    Host::get().set_debug_build(true);
    harness.tree->add_service(std::make_unique<Log>());
    BattleStateManager manager;
    manager.update_state_for_phase("Physical Attack");
    std::vector<std::string> lines;
    // Each line is cut from the tag onwards, so whatever is printed in front of it does not
    // matter, and lines without the tag are left out.
    for (const auto& line : output.printed)
        if (line.find("[COMBAT]") != std::string::npos) lines.push_back(line.substr(line.find("[COMBAT]")));
    // The phase appears as the caller wrote it, the state by its enumerator's name, and the phase
    // line comes first.
    EXPECT_EQ(lines, (std::vector<std::string>{"[COMBAT] Updating state for phase: Physical Attack",
                                               "[COMBAT] State set to: PHYSICAL_TARGETING"}));
}
