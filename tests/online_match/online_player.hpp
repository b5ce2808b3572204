// A player of an online match that acts only through the screen of its own client: taps on hexes of the
// map (panned with middle-button drags when a hex lies under the HUD), on the initiative screen's buttons,
// on the HUD's dialogs, choosers and END. It decides from what the scene shows, one action per call, and
// waits while its requests are with the server.
#pragma once

#include "battle/battle_scene.hpp"
#include "battle/initiative_screen.hpp"
#include "battlefield/hex_grid.hpp"
#include "engine/core/camera_2d.hpp"
#include "engine/core/viewport.hpp"
#include "hud/battle_dialogs.hpp"
#include "hud/battle_ui.hpp"
#include "hud/battle_weapon_selector_panel.hpp"
#include "hud/facing_selector.hpp"
#include "hud/hud_basic_widgets.hpp"
#include "hud/screen_player.hpp"
#include "rules/facing_system.hpp"
#include "rules/terrain_type.hpp"

#include <algorithm>
#include <limits>

namespace vordane::test {

class OnlinePlayer : public ScreenPlayer {
  public:
    using ScreenPlayer::ScreenPlayer;

    int deployments = 0, movement_choices = 0, confirmations = 0, facings = 0, switches = 0, fires = 0,
        physical_choices = 0;

    bool act() {
        if (_scene.is_match_over()) return false;
        if (press_initiative_screen()) return true;
        if (answer_open_dialog()) return true;
        if (_scene.deployment_phase) return deploy();
        Mech* unit = _scene.selected_unit();
        if (!_scene.is_my_turn || !unit) {
            _key = {};
            return false;
        }
        const std::pair<Mech*, int> key{unit, static_cast<int>(_scene.current_state())};
        if (key != _key) {
            _key = key;
            _target_taps = 0;
            _moved = false;
            _idle = 0;
        }
        if (_scene.waiting_for_server) return false;
        // Nothing came of this activation for a while: END, as a person would.
        if (++_idle > 25) return press_end();
        switch (_scene.current_state()) {
        case GameEnums::GameState::MOVING:
            if (_moved || _scene.state().reachable_hexes.empty()) return false;
            return move_towards_enemy(*unit);
        case GameEnums::GameState::WEAPON_ATTACK:
            // A tap that opened nothing (the hex was out of reach of the screen) is tried again.
            if (_target_taps >= 3 || _idle % 6 != 1 || _scene.target_hexes().empty()) return false;
            ++_target_taps;
            return tap_hex(_scene.target_hexes().front());
        case GameEnums::GameState::PHYSICAL_TARGETING:
            if (_target_taps >= 3 || _idle % 6 != 1 || _scene.physical_target_hexes().empty()) return false;
            ++_target_taps;
            return tap_hex(_scene.physical_target_hexes().front());
        default:
            return false;
        }
    }

    // Called every frame: the camera settles after a pan, then the waiting hex is tapped.
    void frame() {
        if (const HexCoord hex = settled_pending_hex(); hex != HexCoord::invalid()) {
            // A hex at the board's edge may stay short of the open area (the camera stops at the edge):
            // it is tapped where it shows, as long as that is on the map and clear of the HUD's bars.
            const Vector2 at = screen_of(hex);
            if (open_map().has_point(at) || loose_map().has_point(at)) map_tap(hex, at);
        }
    }

  private:
    Rect2 loose_map() const {
        const Rect2 open = open_map();
        return {{open.position.x, 80}, {open.size.x, open.end().y - 80}};
    }

    // Towards the nearest enemy, or towards the other edge before any is known.
    int wanted_facing(HexCoord from) const {
        if (Mech* enemy = nearest_enemy(from))
            return FacingSystem::get_facing_to_hex(from, enemy->hex_position);
        return _scene.my_team == "player" ? 0 : 3;
    }

    bool answer_open_dialog() {
        if (_ui.confirmation_panel->is_visible()) {
            ++confirmations;
            return tap(_ui.confirmation_panel->confirm_button);
        }
        if (auto* facing = dynamic_cast<FacingSelector*>(_ui.facing_selector);
            facing && facing->is_visible()) {
            Mech* unit =
                _scene.deployment_phase ? _scene.state().current_deploying_mech : _scene.selected_unit();
            const HexCoord at = _scene.deployment_phase ? _scene.state().selected_hex
                                                        : (unit ? unit->hex_position : HexCoord{0, 0});
            std::vector<int> order{wanted_facing(at)};
            if (unit) order.push_back(unit->facing);
            for (int f : {0, 1, 5, 2, 4, 3})
                order.push_back(f);
            for (int f : order)
                if (f >= 0 && f <= 5 && !facing->get_arrow(f).button->is_disabled()) {
                    ++facings;
                    return tap(facing->get_arrow(f).button);
                }
            return tap(facing->get_cancel_button());
        }
        if (auto* weapons = dynamic_cast<BattleWeaponSelectorPanel*>(_ui.weapon_selector);
            weapons && weapons->is_visible_panel()) {
            for (const auto& row : weapons->get_rows())
                if (row.weapon_switch->is_enabled() && !row.weapon_switch->is_toggled()) {
                    ++switches;
                    return tap(row.weapon_switch);
                }
            if (!weapons->get_fire_button()->is_disabled()) {
                ++fires;
                return tap(weapons->get_fire_button());
            }
            return tap(weapons->get_cancel_button());
        }
        PhysicalAttackDialog* physical = _ui.physical_attack_panel;
        if (physical->is_visible()) {
            ++physical_choices;
            for (Button* b :
                 {physical->kick_button, physical->punch_right_button, physical->punch_left_button})
                if (!b->is_disabled()) return tap(b);
            return tap(physical->cancel_button);
        }
        MovementTypeDialog* movement = _ui.movement_selector_panel;
        if (movement->is_visible()) {
            ++movement_choices;
            // Walking: running is barred in rough terrain and the like, where a run would reach nothing.
            return tap(movement->walk_button->is_disabled() ? movement->run_button : movement->walk_button);
        }
        return false;
    }

    bool deploy() {
        Mech* current = _scene.state().current_deploying_mech;
        if (!current || current->get_team() != _scene.my_team) return false;
        std::vector<HexCoord> free;
        for (HexCoord h : _scene.state().valid_deployment_hexes)
            if (!_scene.hex_grid->get_unit(h) && _scene.hex_grid->is_walkable(h) &&
                _scene.hex_grid->get_terrain(h) != TerrainType::WATER)
                free.push_back(h);
        if (free.empty()) return false;
        ++deployments;
        return tap_hex(free[(free.size() / 2 + 2 * _scene.player_mechs.size()) % free.size()]);
    }

    bool move_towards_enemy(Mech& unit) {
        Mech* enemy = nearest_enemy(unit.hex_position);
        _moved = true;
        if (!enemy) return press_end();
        const HexCoord best = closest_reachable_to(unit, *enemy);
        if (best == HexCoord::invalid()) return press_end();
        return tap_hex(best);
    }

    std::pair<Mech*, int> _key{};
    int _target_taps = 0;
    bool _moved = false;
    int _idle = 0;
};

} // namespace vordane::test
