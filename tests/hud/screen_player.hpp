// What every scripted player of a battle shares: it acts only through the screen, by taps on the HUD's
// controls and on hexes of the map, panned with middle-button drags when a hex lies under the HUD (the
// hex is then tapped once the camera has settled). Every tap is checked to land on a control or hex a
// person can see and reach (tap_check.hpp); what would not is listed in `tap_problems`.
#pragma once

#include "battle/battle_scene.hpp"
#include "battle/initiative_screen.hpp"
#include "battlefield/hex_grid.hpp"
#include "engine/core/camera_2d.hpp"
#include "engine/core/input_event.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/viewport.hpp"
#include "hud/battle_ui.hpp"
#include "hud/tap_check.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace vordane::test {

class ScreenPlayer {
  public:
    ScreenPlayer(SceneTree& tree, BattleScene& scene, BattleUI& ui) : _tree(tree), _scene(scene), _ui(ui) {}

    int taps = 0, map_taps = 0, pans = 0, initiative_presses = 0, end_presses = 0;
    // Taps that a person could not have made as scripted (covered, hidden, off the screen).
    std::vector<std::string> tap_problems;

    // Where a hex's centre shows on the screen now.
    Vector2 screen_of(HexCoord hex) const {
        return _scene.camera->world_to_screen(_scene.hex_grid->get_global_position() +
                                              _scene.hex_grid->hex_to_pixel(hex));
    }
    // The part of the screen where the map shows through the HUD.
    Rect2 open_map() const { return _ui.layout.open_map(); }
    // While the camera settles after a pan.
    bool busy() const { return _pan_settle > 0; }
    // A tap check's answer: a problem is kept.
    void note(const std::string& problem) {
        if (!problem.empty()) tap_problems.push_back(problem);
    }

  protected:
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
        const Vector2 at = c->get_global_rect().center();
        note(control_tap_problem(_tree, *c, at, battle_covers(_scene)));
        press_at(at);
        return true;
    }
    // A tap on the hex where it shows now.
    void map_tap(HexCoord hex, Vector2 at) {
        note(hex_tap_problem(_tree, _scene, _ui, hex, at, battle_covers(_scene)));
        press_at(at);
        ++map_taps;
    }

    // A middle-button drag that moves the map by `delta` (in steps, all inside the open map).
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
        _pan_settle = 30; // frames for the camera's smoothing to catch up
    }
    // A tap on the hex, or a pan that brings it into the open map and a tap once the camera has settled.
    bool tap_hex(HexCoord hex) {
        const Rect2 area = open_map();
        const Vector2 at = screen_of(hex);
        if (!area.has_point(at)) {
            pan(area.center() - at);
            _pending_hex = hex;
            return true;
        }
        map_tap(hex, at);
        return true;
    }
    // Counts down the camera's settling; the hex a pan was made for, once it is due, else none.
    HexCoord settled_pending_hex() {
        if (_pan_settle > 0 && --_pan_settle == 0 && _pending_hex != HexCoord::invalid())
            return std::exchange(_pending_hex, HexCoord::invalid());
        return HexCoord::invalid();
    }

    // ROLL, then CONTINUE once the dice have settled and it shows fully; true while the screen is up.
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
        return true; // rolling, or waiting for the other player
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
    // The free reachable hex that comes closest to `enemy` without entering its hex, or none when no hex
    // comes closer than the unit stands.
    HexCoord closest_reachable_to(const Mech& unit, const Mech& enemy) const {
        HexCoord best = HexCoord::invalid();
        int best_d = hex_distance(unit.hex_position, enemy.hex_position);
        for (HexCoord h : _scene.state().reachable_hexes) {
            if (_scene.hex_grid->get_unit(h)) continue;
            const int d = hex_distance(h, enemy.hex_position);
            if (d >= 1 && d < best_d) {
                best = h;
                best_d = d;
            }
        }
        return best;
    }

    bool press_end() {
        if (_ui.end_turn_button->is_disabled()) return false;
        ++end_presses;
        return tap(_ui.end_turn_button);
    }

    SceneTree& _tree;
    BattleScene& _scene;
    BattleUI& _ui;
    int _pan_settle = 0;
    HexCoord _pending_hex = HexCoord::invalid();
};

} // namespace vordane::test
