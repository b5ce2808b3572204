// Whether a scripted tap lands where a person could make it: on a control they can see and reach, or on
// a hex of the map that nothing on the screen covers. Each check answers "" for a sound tap, else what a
// person would meet instead. The players and fixtures that tap through the real scenes run every tap
// through these, at both screen sizes.
#pragma once

#include "battle/battle_scene.hpp"
#include "battlefield/hex_grid.hpp"
#include "engine/core/camera_2d.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/ui/control.hpp"
#include "engine/core/ui/gui_input.hpp"
#include "engine/core/viewport.hpp"
#include "hud/battle_ui.hpp"
#include "rules/text_format.hpp"

#include <string>
#include <vector>

namespace vordane::test {

inline std::string point_text(Vector2 p) {
    return format_text("(%.0f, %.0f)", static_cast<double>(p.x), static_cast<double>(p.y));
}

// What is drawn over the screen without taking the pointer (a hint that lets clicks through, the
// activation banner): a tap there still lands, but the person cannot see what lies under it.
inline std::string covered_by(const std::vector<std::pair<std::string, Rect2>>& covers, Vector2 at) {
    for (const auto& [name, rect] : covers)
        if (rect.has_point(at)) return name;
    return "";
}

inline std::string control_tap_problem(SceneTree& tree, const Control& target, Vector2 at,
                                       const std::vector<std::pair<std::string, Rect2>>& covers = {}) {
    const std::string name = target.get_name();
    const Vector2 view = Viewport::main().get_size();
    if (!target.is_visible_in_tree()) return name + " is not shown";
    if (!Rect2{{}, view}.has_point(at)) return name + " lies off the screen at " + point_text(at);
    Control* top = gui::find_control_at(tree.root(), at);
    if (top != &target && !(top && target.is_ancestor_of(top)))
        return name + " at " + point_text(at) + " lies under " +
               (top ? top->get_name() : std::string("nothing"));
    if (std::string cover = covered_by(covers, at); !cover.empty())
        return name + " at " + point_text(at) + " is drawn over by " + cover;
    return "";
}

inline std::string hex_tap_problem(SceneTree& tree, BattleScene& scene, BattleUI& ui, HexCoord hex,
                                   Vector2 at,
                                   const std::vector<std::pair<std::string, Rect2>>& covers = {}) {
    const std::string name = format_text("hex (%d, %d)", hex.q, hex.r);
    const Vector2 view = Viewport::main().get_size();
    if (!Rect2{{}, view}.has_point(at)) return name + " lies off the screen at " + point_text(at);
    const HexCoord under = scene.hex_grid->pixel_to_hex(scene.camera->screen_to_world(at) -
                                                        scene.hex_grid->get_global_position());
    if (under != hex)
        return name + ": the tap at " + point_text(at) + format_text(" is on (%d, %d)", under.q, under.r);
    if (Control* top = gui::find_control_at(tree.root(), at))
        return name + " at " + point_text(at) + " lies under " + top->get_name();
    const Vector2 mouse = Viewport::main().get_mouse_position();
    Viewport::main().set_mouse_position(at);
    const bool over_log = ui.is_mouse_over_log_panel();
    Viewport::main().set_mouse_position(mouse);
    if (over_log) return name + " at " + point_text(at) + " lies under the combat log";
    if (ui.is_point_over_attack_panels(at))
        return name + " at " + point_text(at) + " lies under an attack panel";
    if (std::string cover = covered_by(covers, at); !cover.empty())
        return name + " at " + point_text(at) + " is drawn over by " + cover;
    return "";
}

// The activation banner while it shows: drawn over the map, it lets the pointer through.
inline std::vector<std::pair<std::string, Rect2>> battle_covers(const BattleScene& scene) {
    std::vector<std::pair<std::string, Rect2>> out;
    if (const Control* banner = scene.active_mech_indicator; banner && banner->is_visible_in_tree())
        out.emplace_back("the activation banner", banner->get_global_rect());
    return out;
}

} // namespace vordane::test
