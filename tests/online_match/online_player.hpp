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
#include "rules/facing_system.hpp"
#include "rules/terrain_type.hpp"

#include <algorithm>
#include <limits>

namespace vordane::test {

class OnlinePlayer {
  public:
    OnlinePlayer(SceneTree& tree, BattleScene& scene, BattleUI& ui) : _tree(tree), _scene(scene), _ui(ui) {}

    int deployments = 0, initiative_presses = 0, movement_choices = 0, confirmations = 0, facings = 0,
        map_taps = 0, switches = 0, fires = 0, physical_choices = 0, end_presses = 0, pans = 0;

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
        if (_pan_settle > 0 && --_pan_settle == 0 && !(_pending_hex == HexCoord::invalid())) {
            const HexCoord hex = _pending_hex;
            _pending_hex = HexCoord::invalid();
            // A hex at the board's edge may stay short of the open area (the camera stops at the edge):
            // it is tapped where it shows, as long as that is on the map and clear of the HUD's bars.
            const Vector2 at = screen_of(hex);
            if (open_map().has_point(at) || loose_map().has_point(at)) {
                press_at(at);
                ++map_taps;
            }
        }
    }
    bool busy() const { return _pan_settle > 0; }

  private:
    Vector2 screen_of(HexCoord hex) const {
        return _scene.camera->world_to_screen(_scene.hex_grid->get_global_position() +
                                              _scene.hex_grid->hex_to_pixel(hex));
    }
    // The part of the screen where the map shows through the HUD.
    Rect2 open_map() const {
        const Vector2 v = Viewport::main().get_size();
        const Rect2 log = _ui.log_panel->get_global_rect();
        const float left = _ui.help_label->get_global_rect().end().x + 20;
        const float right =
            _ui.info_panel->is_visible() ? _ui.info_panel->get_global_rect().position.x - 20 : v.x - 60;
        return {{left, 130}, {right - left, log.position.y - 150}};
    }
    Rect2 loose_map() const {
        const Rect2 open = open_map();
        return {{open.position.x, 80}, {open.size.x, open.end().y - 80}};
    }
    void press_at(Vector2 p) {
        Viewport::main().set_mouse_position(p);
        InputEvent down = InputEvent::mouse_button(MouseButton::LEFT, p, true);
        _tree.push_input(down);
        InputEvent up = InputEvent::mouse_button(MouseButton::LEFT, p, false);
        _tree.push_input(up);
    }
    bool tap(const Control* c) {
        if (!c || !c->is_visible_in_tree()) return false;
        if (auto* b = dynamic_cast<const Button*>(c); b && b->is_disabled()) return false;
        press_at(c->get_global_rect().center());
        return true;
    }
    void pan(Vector2 delta) {
        const Rect2 area = open_map();
        while (delta.length() > 2.0f) {
            Vector2 step = delta;
            const float room = std::min(area.size.x, area.size.y) * 0.4f;
            if (step.length() > room) step = step.normalized() * room;
            const Vector2 from = area.center() - step * 0.5f;
            const Vector2 to = from + step;
            Viewport::main().set_mouse_position(from);
            InputEvent down = InputEvent::mouse_button(MouseButton::MIDDLE, from, true);
            _tree.push_input(down);
            for (int i = 1; i <= 8; ++i) {
                InputEvent move =
                    InputEvent::mouse_motion(from + step * (static_cast<float>(i) / 8.0f), step / 8.0f, 4);
                _tree.push_input(move);
            }
            InputEvent up = InputEvent::mouse_button(MouseButton::MIDDLE, to, false);
            _tree.push_input(up);
            delta -= step;
            ++pans;
        }
        _pan_settle = 30;
    }
    bool tap_hex(HexCoord hex) {
        const Rect2 area = open_map();
        const Vector2 at = screen_of(hex);
        if (!area.has_point(at)) {
            pan(area.center() - at);
            _pending_hex = hex;
            return true;
        }
        press_at(at);
        ++map_taps;
        return true;
    }

    bool press_initiative_screen() {
        auto* screen = dynamic_cast<InitiativeScreen*>(_scene.get_node_or_null("InitiativeScreen"));
        if (!screen) return false;
        if (screen->roll_button && screen->roll_button->is_visible_in_tree() &&
            !screen->roll_button->is_disabled()) {
            ++initiative_presses;
            return tap(screen->roll_button);
        }
        if (screen->continue_button && screen->continue_button->is_visible_in_tree() &&
            !screen->continue_button->is_disabled() && !screen->is_rolling &&
            screen->continue_button->get_modulate().a > 0.99f) {
            ++initiative_presses;
            return tap(screen->continue_button);
        }
        return true; // rolling or waiting for the other player
    }

    Mech* nearest_enemy(HexCoord from) const {
        Mech* best = nullptr;
        int best_d = std::numeric_limits<int>::max();
        for (Mech* e : _scene.enemy_mechs)
            if (e && !e->is_destroyed && hex_distance(from, e->hex_position) < best_d) {
                best = e;
                best_d = hex_distance(from, e->hex_position);
            }
        return best;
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
        HexCoord best = HexCoord::invalid();
        int best_d = hex_distance(unit.hex_position, enemy->hex_position);
        for (HexCoord h : _scene.state().reachable_hexes) {
            if (_scene.hex_grid->get_unit(h)) continue;
            const int d = hex_distance(h, enemy->hex_position);
            if (d >= 1 && d < best_d) {
                best = h;
                best_d = d;
            }
        }
        if (best == HexCoord::invalid()) return press_end();
        return tap_hex(best);
    }

    bool press_end() {
        if (_ui.end_turn_button->is_disabled()) return false;
        ++end_presses;
        return tap(_ui.end_turn_button);
    }

    SceneTree& _tree;
    BattleScene& _scene;
    BattleUI& _ui;
    std::pair<Mech*, int> _key{};
    int _target_taps = 0;
    bool _moved = false;
    int _idle = 0;
    int _pan_settle = 0;
    HexCoord _pending_hex = HexCoord::invalid();
};

} // namespace vordane::test
