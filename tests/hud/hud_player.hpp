// A player for the real battle scene and HUD that acts only through the screen: taps on hexes of the map
// (panned with middle-button drags when a hex lies under the HUD), on the initiative screen's buttons and
// on the HUD's dialogs, choosers and END. It decides from what the screen shows, one action per call.
#pragma once

#include "battle/battle_scene.hpp"
#include "battle/initiative_screen.hpp"
#include "battle/turn_manager.hpp"
#include "battlefield/hex_grid.hpp"
#include "engine/core/camera_2d.hpp"
#include "engine/core/random.hpp"
#include "hud/battle_weapon_selector_panel.hpp"
#include "hud/facing_selector.hpp"
#include "hud/hud_basic_widgets.hpp"
#include "hud/hud_test_support.hpp"
#include "hud/screen_player.hpp"
#include "rules/lance_data.hpp"

#include <functional>
#include <limits>
#include <string>

namespace vordane::test {

// Plays the player's side as a person would, looking only at what the screen shows.
class HudPlayer : public ScreenPlayer {
  public:
    using ScreenPlayer::ScreenPlayer;

    int movement_choices = 0, confirmations = 0, facings = 0, fires = 0, physical_choices = 0, switches = 0;
    // Called before each answer to an open dialog ("movement", "confirmation", "facing", "weapons",
    // "physical") and before the first target tap of a weapon-attack activation ("attack").
    std::function<void(const std::string&)> before;

    // One decision; false when there was nothing to do.
    bool act() {
        if (_scene.get_battle_end_screen()) return false;
        if (press_initiative_screen()) return true;
        if (answer_open_dialog()) return true;
        if (_scene.deployment_phase) return deploy();
        TurnManager* tm = _scene.turn_manager;
        if (!tm) return false;
        if (tm->is_waiting_for_next_round()) return press_end();
        Mech* unit = tm->get_active_unit();
        uint64_t open = tm->get_open_activation();
        if (!unit || open == 0 ||
            std::find(_scene.player_mechs.begin(), _scene.player_mechs.end(), unit) ==
                _scene.player_mechs.end())
            return false;
        if (open != _activation) {
            _activation = open;
            _tapped_target = false;
            _moved = false;
            _idle = 0;
        }
        if (++_idle > 30) return press_end(); // nothing came of this activation for 9 s
        switch (tm->current_phase) {
        case GameEnums::TurnPhase::MOVEMENT:
            if (_moved || _scene.state().reachable_hexes.empty()) return false;
            return move_towards_enemy(*unit);
        case GameEnums::TurnPhase::WEAPON_ATTACK:
            if (_tapped_target || _scene.target_hexes().empty()) return _tapped_target ? false : press_end();
            notify("attack");
            _tapped_target = true;
            return tap_hex(_scene.target_hexes().front());
        case GameEnums::TurnPhase::PHYSICAL_ATTACK:
            if (_tapped_target || _scene.physical_target_hexes().empty())
                return _tapped_target ? false : press_end();
            _tapped_target = true;
            return tap_hex(_scene.physical_target_hexes().front());
        default:
            return false;
        }
    }

  private:
    void notify(const std::string& what) {
        if (before) before(what);
    }

  public:
    // Called every frame: the camera settles after a pan, then the waiting hex is tapped.
    void frame() {
        if (const HexCoord hex = settled_pending_hex(); hex != HexCoord::invalid()) {
            if (open_map().has_point(screen_of(hex))) map_tap(hex, screen_of(hex));
        }
    }

  private:
    bool answer_open_dialog() {
        if (_ui.confirmation_panel->is_visible()) {
            notify("confirmation");
            ++confirmations;
            return tap(_ui.confirmation_panel->confirm_button);
        }
        if (auto* facing = dynamic_cast<FacingSelector*>(_ui.facing_selector);
            facing && facing->is_visible()) {
            notify("facing");
            // The first facing the dial offers, north first (towards the enemy's edge).
            for (int f : {0, 1, 5, 2, 4, 3})
                if (!facing->get_arrow(f).button->is_disabled()) {
                    ++facings;
                    return tap(facing->get_arrow(f).button);
                }
            return tap(facing->get_cancel_button());
        }
        if (auto* weapons = dynamic_cast<BattleWeaponSelectorPanel*>(_ui.weapon_selector);
            weapons && weapons->is_visible_panel()) {
            // Every weapon that can fire, switched on one tap at a time, then FIRE.
            for (const auto& row : weapons->get_rows())
                if (row.weapon_switch->is_enabled() && !row.weapon_switch->is_toggled()) {
                    ++switches;
                    return tap(row.weapon_switch);
                }
            if (!weapons->get_fire_button()->is_disabled()) {
                notify("weapons");
                ++fires;
                return tap(weapons->get_fire_button());
            }
            return tap(weapons->get_cancel_button());
        }
        PhysicalAttackDialog* physical = _ui.physical_attack_panel;
        if (physical->is_visible()) {
            notify("physical");
            ++physical_choices;
            for (Button* b :
                 {physical->kick_button, physical->punch_right_button, physical->punch_left_button})
                if (!b->is_disabled()) return tap(b);
            return tap(physical->cancel_button);
        }
        MovementTypeDialog* movement = _ui.movement_selector_panel;
        if (movement->is_visible()) {
            notify("movement");
            ++movement_choices;
            return tap(movement->run_button->is_disabled() ? movement->walk_button : movement->run_button);
        }
        return false;
    }

    bool deploy() {
        Mech* current = _scene.state().current_deploying_mech;
        if (!current || current->get_team() != "player") return false;
        std::vector<HexCoord> free;
        for (HexCoord h : _scene.state().valid_deployment_hexes)
            if (!_scene.hex_grid->get_unit(h)) free.push_back(h);
        if (free.empty()) return false;
        return tap_hex(free[(free.size() / 2 + 2 * _scene.player_mechs.size()) % free.size()]);
    }

    bool move_towards_enemy(Mech& unit) {
        Mech* enemy = nearest_enemy(unit.hex_position);
        if (!enemy) return press_end();
        const HexCoord best = closest_reachable_to(unit, *enemy);
        _moved = true;
        if (best == HexCoord::invalid()) return press_end();
        return tap_hex(best);
    }

    uint64_t _activation = 0;
    bool _tapped_target = false;
    bool _moved = false;
    int _idle = 0;
};

// A battle scene with the real HUD on a map where the two sides meet (seed 3): one heavy unit of the
// player against one light unit with `enemy_armor` points left in each location, a battle of a few rounds.
inline BattleScene* add_short_battle(SceneTree& tree, int enemy_armor = 8) {
    Random::global().set_seed(3);
    set_battle_hud_factory([] { return std::make_unique<BattleUI>(); });
    std::unique_ptr<BattleScene> made = BattleScene::create();
    set_battle_hud_factory({});
    made->player_lance_override = {LanceData::get_player_lance().front()};
    Dict enemy = LanceData::get_enemy_lance().back();
    Dict armor = enemy.get("armor").dict_or_empty();
    for (auto& [location, points] : armor)
        points = Dict{{"current", enemy_armor}, {"max", points.get_int("max", 1)}};
    enemy["armor"] = armor;
    made->enemy_lance_override = {enemy};
    return tree.root()->add_child_as(std::move(made));
}

} // namespace vordane::test
