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
#include "rules/lance_data.hpp"

#include <functional>
#include <limits>
#include <string>

namespace vordane::test {

// Plays the player's side as a person would, looking only at what the screen shows.
class HudPlayer {
  public:
    HudPlayer(SceneTree& tree, BattleScene& scene, BattleUI& ui) : _tree(tree), _scene(scene), _ui(ui) {}

    int taps = 0;
    int movement_choices = 0, confirmations = 0, facings = 0, fires = 0, physical_choices = 0,
        end_presses = 0;
    int initiative_presses = 0, map_taps = 0, pans = 0, switches = 0;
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

    // Where a hex's centre shows on the screen now.
    Vector2 screen_of(HexCoord hex) const {
        return _scene.camera->world_to_screen(_scene.hex_grid->get_global_position() +
                                              _scene.hex_grid->hex_to_pixel(hex));
    }
    // The part of the screen where the map shows through the HUD.
    Rect2 open_map() const {
        Vector2 v = Viewport::main().get_size();
        Rect2 log = _ui.log_panel->get_global_rect();
        float left = _ui.help_label->get_global_rect().end().x + 20;
        float right =
            _ui.info_panel->is_visible() ? _ui.info_panel->get_global_rect().position.x - 20 : v.x - 60;
        return {{left, 130}, {right - left, log.position.y - 150}};
    }

  private:
    void notify(const std::string& what) {
        if (before) before(what);
    }
    void press_at(Vector2 p) {
        Viewport::main().set_mouse_position(p);
        InputEvent down = InputEvent::mouse_button(MouseButton::LEFT, p, true);
        _tree.push_input(down);
        InputEvent up = InputEvent::mouse_button(MouseButton::LEFT, p, false);
        _tree.push_input(up);
        ++taps;
    }
    bool tap(const Control* c) {
        if (!c || !c->is_visible_in_tree()) return false;
        if (auto* b = dynamic_cast<const Button*>(c); b && b->is_disabled()) return false;
        press_at(c->get_global_rect().center());
        return true;
    }
    // A middle-button drag that moves the map by `delta` (in steps, all inside the open map).
    void pan(Vector2 delta) {
        Rect2 area = open_map();
        while (delta.length() > 2.0f) {
            Vector2 step = delta;
            float room = std::min(area.size.x, area.size.y) * 0.4f;
            if (step.length() > room) step = step.normalized() * room;
            Vector2 from = area.center() - step * 0.5f;
            Vector2 to = from + step;
            Viewport::main().set_mouse_position(from);
            InputEvent down = InputEvent::mouse_button(MouseButton::MIDDLE, from, true);
            _tree.push_input(down);
            for (int i = 1; i <= 8; ++i) {
                Vector2 p = from + step * (static_cast<float>(i) / 8.0f);
                InputEvent move = InputEvent::mouse_motion(p, step / 8.0f, 4);
                _tree.push_input(move);
            }
            InputEvent up = InputEvent::mouse_button(MouseButton::MIDDLE, to, false);
            _tree.push_input(up);
            delta -= step;
            ++pans;
        }
        _pan_settle = 30; // frames for the camera's smoothing to catch up
    }
    bool tap_hex(HexCoord hex) {
        Rect2 area = open_map();
        Vector2 at = screen_of(hex);
        if (!area.has_point(at)) {
            pan(area.center() - at);
            _pending_hex = hex;
            return true;
        }
        press_at(at);
        ++map_taps;
        return true;
    }

  public:
    // Called every frame: the camera settles after a pan, then the waiting hex is tapped.
    void frame() {
        if (_pan_settle > 0 && --_pan_settle == 0 && _pending_hex != HexCoord::invalid()) {
            HexCoord hex = _pending_hex;
            _pending_hex = HexCoord::invalid();
            if (open_map().has_point(screen_of(hex))) {
                press_at(screen_of(hex));
                ++map_taps;
            }
        }
    }
    bool busy() const { return _pan_settle > 0; }

  private:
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
        return true; // rolling: wait
    }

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

    bool move_towards_enemy(Mech& unit) {
        Mech* enemy = nearest_enemy(unit.hex_position);
        if (!enemy) return press_end();
        HexCoord best = HexCoord::invalid();
        int best_d = hex_distance(unit.hex_position, enemy->hex_position);
        for (HexCoord h : _scene.state().reachable_hexes) {
            if (_scene.hex_grid->get_unit(h)) continue;
            int d = hex_distance(h, enemy->hex_position);
            if (d >= 1 && d < best_d) {
                best = h;
                best_d = d;
            }
        }
        _moved = true;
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
    uint64_t _activation = 0;
    bool _tapped_target = false;
    bool _moved = false;
    int _idle = 0;
    int _pan_settle = 0;
    HexCoord _pending_hex = HexCoord::invalid();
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
