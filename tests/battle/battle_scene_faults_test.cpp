// The battle scene's mended faults, each through the real scene on the manual clock: END pressed at
// every moment where it would end something else, the computer's move without a path, turning in place,
// a computer zone without room, the end of the battle once, a battle without a HUD, and the shot or the
// physical attack that ends the battle in its figures.
#include "battle/battle_ai.hpp"
#include "battle/battle_combat_executor.hpp"
#include "battle/battle_components_integrator.hpp"
#include "battle/battle_scene.hpp"
#include "battle/battle_stats_tracker.hpp"
#include "battle/initiative_screen.hpp"
#include "battle/support/battle_scene_fixture.hpp"
#include "battle/turn_manager.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/ui/button.hpp"
#include "rules/physical_attack_system.hpp"
#include "rules/terrain_type.hpp"
#include "support/scripted_dice.hpp"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

using namespace vordane;

namespace {

using Phase = GameEnums::TurnPhase;

class SceneFaults : public test::BattleSceneFixture {
  protected:
    // Activations and completions as the sequencer makes them, heard before anyone reacts.
    void record_sequence(BattleScene& s) {
        auto* tm = s.get_node_as<TurnManager>("TurnManager");
        tm->unit_activated.connect([this, tm](Mech*) {
            sequence.push_back("A");
            if (tm->current_phase == Phase::MOVEMENT) ++moved_in_phase;
        });
        tm->unit_activation_completed.connect([this](Mech*) { sequence.push_back("C"); });
    }
    void expect_one_completion_per_activation() const {
        for (size_t i = 0; i < sequence.size(); ++i)
            ASSERT_EQ(sequence[i], i % 2 == 0 ? "A" : "C") << "at " << i;
    }
    // Until the first activation of one of the player's units in the movement phase.
    bool to_own_movement_activation() {
        return run_until(
            [&] {
                TurnManager* tm = scene->turn_manager;
                Mech* unit = tm->get_active_unit();
                return tm->current_phase == Phase::MOVEMENT && unit && scene->_is_player_unit(unit) &&
                       driver->movement_selector_unit == unit;
            },
            120.0);
    }
    // The start of the end-of-battle figure tests: a fixed seed, the driver playing no turns, the player's
    // first movement activation reached and the statistics tracker in place.
    bool to_own_activation_with_figures() {
        Random::global().set_seed(3);
        build();
        driver->play_turns = false;
        return to_own_movement_activation() && scene->battle_stats_tracker != nullptr;
    }

    std::vector<std::string> sequence;
    int moved_in_phase = 0;
};

} // namespace

// END pressed wherever it is not offered ends nothing: not during the pause after "Initiative", not
// during a phase's start-up, not in a computer unit's activation, not while the player's attack
// resolves, not while the player's completion is already on its way. Every activation still ends once.
TEST_F(SceneFaults, EndAtTheWrongMomentEndsNothing) {
    Random::global().set_seed(3);
    build(true, [this](BattleScene& s) { record_sequence(s); });
    TurnManager* tm = scene->turn_manager;
    std::map<std::string, int> presses;
    // Every unit alive when a movement phase begins is activated in it.
    int alive_at_phase_start = 0;
    std::vector<std::pair<int, int>> movement_phases;
    tm->phase_changed.connect(
        [&](std::string phase) {
            if (alive_at_phase_start > 0) movement_phases.emplace_back(alive_at_phase_start, moved_in_phase);
            alive_at_phase_start = 0;
            moved_in_phase = 0;
            if (phase != "Movement") return;
            for (auto* list : {&scene->player_mechs, &scene->enemy_mechs})
                for (Mech* m : *list)
                    if (!m->is_destroyed) ++alive_at_phase_start;
        },
        scene);

    auto moment = [&]() -> std::string {
        if (scene->is_battle_over() || scene->deployment_phase || !scene->battle_started) return "";
        if (scene->get_node_or_null("InitiativeScreen")) return "";
        const uint64_t open = tm->get_open_activation();
        Mech* unit = tm->get_active_unit();
        if (tm->current_phase == Phase::INITIATIVE && open == 0) return "pause after Initiative";
        if (tm->is_phase_transitioning && open == 0) return "phase start-up";
        if (open != 0 && unit && !scene->_is_player_unit(unit)) return "computer activation";
        if (open != 0 && scene->battle_components->is_attack_resolving()) return "own attack resolving";
        if (open != 0 && !scene->can_end_current_activation()) return "own completion pending";
        return "";
    };
    const bool ended = run_until(
        [&] {
            const std::string m = moment();
            if (!m.empty()) {
                EXPECT_FALSE(scene->can_end_current_activation()) << m;
                scene->end_current_activation();
                ++presses[m];
            }
            return scene->is_battle_over();
        },
        4000.0);
    ASSERT_TRUE(ended);
    for (const char* m : {"pause after Initiative", "phase start-up", "computer activation",
                          "own attack resolving", "own completion pending"})
        EXPECT_GT(presses[m], 0) << "END was never pressed during " << m;
    expect_one_completion_per_activation();
    ASSERT_FALSE(movement_phases.empty());
    for (auto [alive, moved] : movement_phases)
        EXPECT_EQ(moved, alive) << "a movement phase was cut short";
}

TEST_F(SceneFaults, TheComputersMoveWithoutAPathStillEndsItsActivation) {
    Random::global().set_seed(3);
    build(true, [this](BattleScene& s) { record_sequence(s); });
    TurnManager* tm = scene->turn_manager;
    ASSERT_TRUE(run_until(
        [&] {
            Mech* unit = tm->get_active_unit();
            return tm->current_phase == Phase::MOVEMENT && unit && !scene->_is_player_unit(unit);
        },
        200.0));
    Mech* unit = tm->get_active_unit();
    const uint64_t activation = tm->get_open_activation();
    const HexCoord before = unit->hex_position;
    // Somewhere no path leads (off the board): nothing moves, and 0.3 s later the activation ends.
    scene->_move_unit_to_hex(unit, {-4, -4});
    EXPECT_EQ(unit->hex_position, before);
    h.advance(0.25, 1.0 / 60.0);
    EXPECT_EQ(tm->get_open_activation(), activation);
    h.advance(0.1, 1.0 / 60.0);
    EXPECT_NE(tm->get_open_activation(), activation);
    // The opponent's own move, due later, belongs to the finished activation and ends nothing more.
    h.advance(3.0, 1.0 / 60.0);
    expect_one_completion_per_activation();
}

TEST_F(SceneFaults, TurningInPlaceSpendsTheHexsidesTurned) {
    Random::global().set_seed(3);
    build(true, [this](BattleScene& s) { record_sequence(s); });
    driver->play_turns = false;
    ASSERT_TRUE(to_own_movement_activation());
    TurnManager* tm = scene->turn_manager;
    Mech* unit = tm->get_active_unit();
    const uint64_t activation = tm->get_open_activation();
    const int points = unit->current_movement;
    const int from = unit->facing;
    scene->select_turn_only();
    ASSERT_TRUE(driver->facing_selector_visible);
    EXPECT_EQ(driver->facing_current, from);
    EXPECT_EQ(driver->facing_available_mp, points);
    EXPECT_EQ(driver->facing_hex, HexCoord::invalid()) << "at the screen centre, anchored to no hex";
    scene->on_facing_selected((from + 3) % 6);
    EXPECT_EQ(unit->facing, (from + 3) % 6);
    EXPECT_EQ(unit->current_movement, std::max(0, points - 3));
    EXPECT_GE(driver->count_messages("(Cost: 3 MP)"), 1);
    EXPECT_FALSE(scene->can_end_current_activation()) << "its completion is on its way";
    h.advance(0.15, 1.0 / 60.0);
    EXPECT_EQ(tm->get_open_activation(), activation);
    h.advance(0.1, 1.0 / 60.0);
    EXPECT_NE(tm->get_open_activation(), activation);
    expect_one_completion_per_activation();
}

TEST_F(SceneFaults, AComputerZoneWithoutRoomDeploysWhatFitsAndTheBattleStarts) {
    Random::global().set_seed(3);
    build(true, [](BattleScene& s) {
        // Water over the computer's edge but for two hexes, before the zones are computed.
        auto* grid = s.get_node_as<HexGrid>("HexGrid");
        grid->ready.connect([grid] {
            int kept = 0;
            for (int q = 0; q < grid->grid_width; ++q)
                for (int r = 0; r < BattleScene::DEPLOYMENT_ROWS; ++r)
                    if (!(r == 1 && (q == 3 || q == 8) && ++kept))
                        grid->hex_data.at({q, r}).terrain = TerrainType::WATER;
        });
    });
    ASSERT_EQ(scene->deployment_zones->find("enemy")->size(), 2u);
    ASSERT_TRUE(run_until([&] { return scene->get_node_or_null("InitiativeScreen") != nullptr; }, 60.0));
    EXPECT_EQ(scene->enemy_mechs.size(), 2u);
    EXPECT_EQ(driver->count_messages("could not be deployed: no free hex in its zone"), 2);
    EXPECT_FALSE(scene->deployment_phase);
    ASSERT_TRUE(run_until([&] { return scene->battle_started; }, 30.0));
}

TEST_F(SceneFaults, TheEndComesOnceAndTheBattleThenStandsStill) {
    Random::global().set_seed(3);
    build(true, [this](BattleScene& s) { record_sequence(s); });
    ASSERT_TRUE(run_until([&] { return scene->is_battle_over(); }, 4000.0));
    const size_t events = sequence.size();
    // More end checks (a second destruction in the same heat pass, the rest of a volley) change nothing.
    scene->_check_battle_end();
    scene->_check_battle_end();
    h.advance(60.0, 1.0 / 30.0);
    EXPECT_EQ(driver->count_calls("create_battle_end_screen"), 1);
    EXPECT_EQ(sequence.size(), events) << "no activation after the end";
    EXPECT_FALSE(scene->can_end_current_activation());
    EXPECT_FALSE(scene->battle_components->input_router->battle_started);
    EXPECT_TRUE(scene->get_battle_result().get_bool("ended", false));
}

// Without a HUD every HUD step is skipped and the battle still runs: the player's units are placed and
// their activations ended through the scene's own entry points, the computer fights on.
TEST_F(SceneFaults, ABattleWithoutHudRuns) {
    Random::global().set_seed(3);
    build(false, [this](BattleScene& s) { record_sequence(s); });
    ASSERT_EQ(scene->ui, nullptr);
    TurnManager* tm = scene->turn_manager;
    double wait = 0.0;
    const bool round_two = run_until(
        [&] {
            wait -= 1.0 / 30.0;
            if (wait > 0.0) return false;
            if (scene->deployment_phase) {
                Mech* current = scene->state().current_deploying_mech;
                if (current && current->get_team() == "player") {
                    for (HexCoord hex : scene->state().valid_deployment_hexes) {
                        if (scene->hex_grid->get_unit(hex)) continue;
                        scene->_handle_hex_clicked(hex);
                        scene->on_facing_selected(0);
                        break;
                    }
                    wait = 0.3;
                }
                return false;
            }
            if (auto* screen = dynamic_cast<InitiativeScreen*>(scene->get_node_or_null("InitiativeScreen"))) {
                if (screen->roll_button->is_visible() && !screen->roll_button->is_disabled())
                    screen->roll_button->press();
                else if (screen->continue_button->is_visible() && !screen->is_rolling)
                    screen->continue_button->press();
                wait = 0.3;
                return false;
            }
            if (scene->can_end_current_activation()) scene->end_current_activation();
            return tm->current_turn >= 2 && tm->current_phase == Phase::MOVEMENT;
        },
        300.0);
    ASSERT_TRUE(round_two);
    EXPECT_EQ(scene->player_mechs.size(), 4u);
    EXPECT_EQ(scene->enemy_mechs.size(), 4u);
    ASSERT_NE(scene->battle_stats_tracker, nullptr);
    EXPECT_EQ(scene->battle_stats_tracker->get_full_summary().turns, 1) << "the first round was counted";
    expect_one_completion_per_activation();
}

// The last opposing unit destroyed by the first weapon of a volley: the end-of-battle figures, taken at
// that moment, already hold the shot that killed it and its damage, next to the kill.
TEST_F(SceneFaults, TheKillingShotIsInTheEndOfBattleFigures) {
    ASSERT_TRUE(to_own_activation_with_figures());
    Mech* attacker = scene->turn_manager->get_active_unit();
    Mech* target = scene->enemy_mechs.front();
    for (Mech* other : scene->enemy_mechs)
        if (other != target) other->is_destroyed = true;
    // The target next to the attacker, in sight, its centre torso one point from breaking.
    HexGrid* grid = scene->hex_grid;
    HexCoord beside = HexCoord::invalid();
    for (int dq = -1; dq <= 1 && beside == HexCoord::invalid(); ++dq)
        for (int dr = -1; dr <= 1; ++dr) {
            const HexCoord hex{attacker->hex_position.q + dq, attacker->hex_position.r + dr};
            if (hex_distance(hex, attacker->hex_position) == 1 && hex.q >= 0 && hex.r >= 0 && hex.q < 12 &&
                hex.r < 16 && grid->get_mech(hex) == nullptr) {
                beside = hex;
                break;
            }
        }
    ASSERT_NE(beside, HexCoord::invalid());
    grid->set_unit(target->hex_position, nullptr);
    target->hex_position = beside;
    grid->set_unit(beside, target);
    target->is_visible_to_player = true;
    for (auto* map : {&target->armor, &target->structure}) {
        Dict points = (*map)["center_torso"].dict();
        points.set("current", map == &target->armor ? 0 : 1);
        map->set("center_torso", points);
    }
    auto gun = [](const char* name, int damage) {
        return Value(Dict{{"name", name},
                          {"damage", damage},
                          {"heat", 1},
                          {"short_range", 3},
                          {"medium_range", 6},
                          {"long_range", 9},
                          {"ammo", -1}});
    };
    attacker->weapons = Array{gun("Big Gun", 30), gun("Small Laser", 3)};
    BattleCombatExecutor* executor = scene->battle_components->combat_executor.get();
    ASSERT_TRUE(executor->is_valid_weapon_target(*attacker, *target));
    // The first weapon hits (12) the centre torso (7).
    Random::global().clear_script();
    test::script_2d6(6, 6);
    test::script_2d6(3, 4);
    scene->current_attack_target = target;
    executor->execute_weapon_attack(attacker, target, {0, 1}, 1);
    ASSERT_TRUE(run_until([&] { return scene->get_battle_end_screen() != nullptr; }, 30.0));
    EXPECT_TRUE(target->is_destroyed);
    auto* end_screen = dynamic_cast<test::TestEndScreen*>(scene->get_battle_end_screen());
    ASSERT_NE(end_screen, nullptr);
    ASSERT_TRUE(end_screen->stats.has_value());
    const MechBattleStats* killer = nullptr;
    for (const auto& [name, stats] : end_screen->stats->player.mechs)
        if (name == attacker->mech_name) killer = &stats;
    ASSERT_NE(killer, nullptr);
    EXPECT_EQ(killer->kills, 1);
    EXPECT_EQ(killer->shots_fired, 1) << "the killing shot";
    EXPECT_EQ(killer->shots_hit, 1);
    EXPECT_EQ(killer->damage_dealt, 30);
    EXPECT_EQ(end_screen->stats->player.total_damage, 30);
    for (const auto& [name, stats] : end_screen->stats->enemy.mechs) {
        if (name == target->mech_name) {
            EXPECT_EQ(stats.damage_received, 30);
        }
    }
}

namespace {

// One physical attack that ends the battle: the kind, and whether it is the charger its own charge
// destroys (the player's last unit) rather than the target.
struct KillingBlow {
    const char* attack_type;
    bool charger_dies;
};
void PrintTo(const KillingBlow& blow, std::ostream* out) {
    *out << blow.attack_type << (blow.charger_dies ? " destroying its charger" : "");
}

class PhysicalBlowFigures : public SceneFaults, public ::testing::WithParamInterface<KillingBlow> {
  protected:
    // Every location of the unit at no armour and one structure point: any hit destroys it, wherever it
    // lands (an arm or a leg passes the damage inwards to the centre torso).
    static void one_point_from_breaking(Mech& unit) {
        for (auto* map : {&unit.armor, &unit.structure})
            for (const std::string& location : map->keys()) {
                Dict points = (*map)[location].dict();
                points.set("current", map == &unit.armor ? 0 : 1);
                map->set(location, points);
            }
    }
    // Moves the unit onto a free hex next to `other`.
    bool place_beside(Mech& unit, const Mech& other) {
        HexGrid* grid = scene->hex_grid;
        for (int dq = -1; dq <= 1; ++dq)
            for (int dr = -1; dr <= 1; ++dr) {
                const HexCoord hex{other.hex_position.q + dq, other.hex_position.r + dr};
                if (hex_distance(hex, other.hex_position) != 1 || hex.q < 0 || hex.r < 0 || hex.q >= 12 ||
                    hex.r >= 16 || grid->get_mech(hex) != nullptr)
                    continue;
                grid->set_unit(unit.hex_position, nullptr);
                unit.hex_position = hex;
                grid->set_unit(hex, &unit);
                return true;
            }
        return false;
    }
};

} // namespace

// A punch, a kick, both arms or a charge that ends the battle: the end-of-battle figures, taken at that
// moment, already hold the attack and its damage (and the kill), and the battle still ends inside the
// attack, before its activation would have completed.
TEST_P(PhysicalBlowFigures, TheBattleEndingBlowIsInTheEndOfBattleFigures) {
    const KillingBlow blow = GetParam();
    ASSERT_TRUE(to_own_activation_with_figures());
    Mech* attacker = scene->turn_manager->get_active_unit();
    Mech* target = scene->enemy_mechs.front();
    for (auto* side : {&scene->player_mechs, &scene->enemy_mechs})
        for (Mech* other : *side)
            if (other != target && other != attacker) other->is_destroyed = true;
    ASSERT_TRUE(place_beside(*target, *attacker));
    attacker->hexes_moved_this_turn = 3;
    if (blow.charger_dies) {
        one_point_from_breaking(*attacker);
        // The target outlasts the charge; the charger's own impact ends the battle.
        Dict torso = target->armor["center_torso"].dict();
        torso.set("current", 1000);
        target->armor.set("center_torso", torso);
    } else {
        one_point_from_breaking(*target);
    }
    int completions = 0;
    scene->turn_manager->unit_activation_completed.connect([&](Mech*) { ++completions; }, scene);

    Random::global().clear_script();
    test::script_2d6(6, 6); // a 12 always strikes home
    scene->execute_physical_attack(attacker, target, blow.attack_type);

    ASSERT_NE(scene->get_battle_end_screen(), nullptr) << "the battle ends inside the attack";
    EXPECT_EQ(completions, 0) << "the battle ended before the attack's activation completed";
    EXPECT_EQ(target->is_destroyed, !blow.charger_dies);
    EXPECT_EQ(attacker->is_destroyed, blow.charger_dies);
    const std::string type = blow.attack_type;
    const int damage = type == "kick" ? PhysicalAttackSystem::calculate_kick_damage(attacker->tonnage)
                       : type == "charge"
                           ? PhysicalAttackSystem::calculate_charge_damage(attacker->tonnage, 3)
                           : PhysicalAttackSystem::calculate_punch_damage(attacker->tonnage);
    auto* end_screen = dynamic_cast<test::TestEndScreen*>(scene->get_battle_end_screen());
    ASSERT_NE(end_screen, nullptr);
    ASSERT_TRUE(end_screen->stats.has_value());
    const MechBattleStats* striker = nullptr;
    for (const auto& [name, stats] : end_screen->stats->player.mechs)
        if (name == attacker->mech_name) striker = &stats;
    ASSERT_NE(striker, nullptr);
    EXPECT_EQ(striker->physical_attacks, 1) << "the blow";
    EXPECT_EQ(striker->physical_hits, 1);
    EXPECT_EQ(striker->damage_dealt, damage);
    EXPECT_EQ(striker->kills, blow.charger_dies ? 0 : 1);
    EXPECT_EQ(end_screen->stats->player.total_damage, damage);
    const MechBattleStats* struck = nullptr;
    for (const auto& [name, stats] : end_screen->stats->enemy.mechs)
        if (name == target->mech_name) struck = &stats;
    ASSERT_NE(struck, nullptr);
    EXPECT_EQ(struck->damage_received, damage);
}

INSTANTIATE_TEST_SUITE_P(SceneFaults, PhysicalBlowFigures,
                         ::testing::Values(KillingBlow{"punch_left", false}, KillingBlow{"kick", false},
                                           KillingBlow{"punch_both", false}, KillingBlow{"charge", false},
                                           KillingBlow{"charge", true}),
                         [](const ::testing::TestParamInfo<KillingBlow>& info) {
                             return std::string(info.param.attack_type) +
                                    (info.param.charger_dies ? "_destroying_its_charger" : "");
                         });
