// Uses of the HUD's own widgets during a battle played through the screen (tests/hud/hud_player.hpp),
// each by synthetic pointer and key events at the moment the player meets it: the overlay menu's
// line-of-sight shading (switched on before the first attack, then checked as units move), the combat log's
// SHORT view and its chat line, a weapon's information popup before FIRE, and the unit inspector opened
// by a long press on the target, which must open the inspector and nothing else.
#pragma once

#include "battle/battle_scene.hpp"
#include "battlefield/hex_grid.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/line_edit.hpp"
#include "engine/core/ui/rich_text_label.hpp"
#include "hud/battle_combat_log_panel.hpp"
#include "hud/battle_overlay_menu.hpp"
#include "hud/battle_weapon_selector_panel.hpp"
#include "hud/gantrix_inspector.hpp"
#include "hud/hud_player.hpp"
#include "rules/text_format.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vordane::test {

class HudWidgetChecks {
  public:
    HudWidgetChecks(SceneTree& tree, BattleScene& scene, BattleUI& ui, HudPlayer& player)
        : _tree(tree), _scene(scene), _ui(ui), _player(player) {
        _scene.battle_components->input_router->hex_clicked.connect([this](HexCoord) { ++_map_taps; });
    }

    bool shading_on = false;
    int shading_checks = 0;
    bool short_view_seen = false;
    bool chat_sent = false;
    bool popup_seen = false;
    bool inspected = false;
    // Taps on a dialog's own area (over the map) that the map never saw.
    int shielded_taps = 0;

    void before(const std::string& what) {
        if (what == "facing") tap_dialog_background(_ui.facing_selector);
        if (what == "weapons") tap_dialog_background(_ui.weapon_selector);
        if (what == "confirmation") tap_dialog_background(_ui.confirmation_panel);
        // The menu lies under the dialogs: it is switched on while none is open, before a target is
        // picked, and checked at every move and attack from then on.
        if (what == "attack") check_shading(true);
        if (what == "movement" && shading_on) check_shading(false);
        if (what == "confirmation" && !short_view_seen) use_the_log();
        if (what == "facing" && !chat_sent) chat();
        if (what == "weapons" && !popup_seen) weapon_popup();
        if (what == "attack" && !inspected) inspect_target();
    }

    void expect_all_done() const {
        EXPECT_TRUE(shading_on) << "the line-of-sight shading was switched on";
        EXPECT_GE(shading_checks, 2) << "and checked as units moved";
        EXPECT_TRUE(short_view_seen);
        EXPECT_TRUE(chat_sent);
        EXPECT_TRUE(popup_seen);
        EXPECT_TRUE(inspected);
        EXPECT_GE(shielded_taps, 3);
    }

  private:
    // A tap on a corner of the open dialog, where the map lies under it: the dialog takes it, stays
    // open, and the map hears nothing.
    void tap_dialog_background(const Control* dialog) {
        if (!dialog || !dialog->is_visible_in_tree()) return;
        const int before = _map_taps;
        const Vector2 corner = dialog->get_global_rect().position + Vector2{4, dialog->get_size().y * 0.5f};
        press(corner, true);
        press(corner, false);
        hold(0.2);
        EXPECT_EQ(_map_taps, before) << dialog->get_name() << " let a tap through to the map";
        EXPECT_TRUE(dialog->is_visible_in_tree()) << dialog->get_name();
        ++shielded_taps;
    }
    void press(Vector2 p, bool down) {
        Viewport::main().set_mouse_position(p);
        InputEvent e = InputEvent::mouse_button(MouseButton::LEFT, p, down);
        _tree.push_input(e);
    }
    bool tap(const Control* c) {
        if (!c || !c->is_visible_in_tree()) return false;
        const Vector2 p = c->get_global_rect().center();
        _player.note(control_tap_problem(_tree, *c, p, battle_covers(_scene)));
        press(p, true);
        press(p, false);
        return true;
    }
    // The frames of a held press, as the main loop would run them.
    void hold(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60.0)
            _tree.process_frame(1.0 / 60.0);
    }

    void check_shading(bool may_switch_on) {
        auto* menu = dynamic_cast<BattleOverlayMenu*>(_ui.eye_menu_panel);
        ASSERT_TRUE(menu);
        if (!shading_on && may_switch_on) {
            // The eye button opens the menu; its last toggle switches the shading on.
            if (!tap(_ui.eye_button)) return;
            ASSERT_TRUE(menu->is_visible());
            tap(menu->get_toggle_button("los"));
            ASSERT_TRUE(_ui.get_los_overlay_visible());
            tap(_ui.eye_button);
            EXPECT_FALSE(menu->is_visible());
            shading_on = true;
        }
        // Wherever the units now stand, none of the player's living units lies in the shade, and the
        // overlay manager draws the same list.
        const auto& shade = *_ui.get_los_overlay_hexes();
        for (const Mech* own : _scene.player_mechs) {
            if (!own || own->is_destroyed) continue;
            EXPECT_TRUE(std::none_of(shade.begin(), shade.end(),
                                     [&](const HexOverlayEntry& e) { return e.hex == own->hex_position; }))
                << own->mech_name << " at " << own->hex_position.q << "," << own->hex_position.r;
        }
        const auto& drawn = _scene.battle_components->overlay_manager->los_overlay_hexes;
        EXPECT_TRUE(_scene.battle_components->overlay_manager->los_overlay_visible);
        EXPECT_EQ(drawn ? drawn->size() : 0u, shade.size());
        ++shading_checks;
    }

    void use_the_log() {
        auto* log = dynamic_cast<BattleCombatLogPanel*>(_ui.log_panel);
        ASSERT_TRUE(log);
        tap(log->get_tab(1));
        ASSERT_EQ(log->get_log_mode(), "short");
        const std::string shown = log->get_log()->get_parsed_text();
        EXPECT_EQ(shown.find("═══"), std::string::npos) << "no boxes in the short view";
        EXPECT_EQ(shown.find("MISSION BRIEF"), std::string::npos) << "nor the briefing";
        EXPECT_NE(shown.find("DEPLOYING MECH"), std::string::npos) << "the deployment steps stay";
        tap(log->get_tab(0));
        EXPECT_EQ(log->get_log_mode(), "full");
        EXPECT_NE(log->get_log()->get_parsed_text().find("═══"), std::string::npos);
        short_view_seen = true;
    }

    void chat() {
        auto* log = dynamic_cast<BattleCombatLogPanel*>(_ui.log_panel);
        ASSERT_TRUE(log);
        tap(log->get_tab(2));
        ASSERT_TRUE(log->get_chat_row()->is_visible());
        tap(log->get_chat_input());
        InputEvent text;
        text.type = InputEvent::Type::TEXT;
        text.text = "gg [b]wp[/b]";
        _tree.push_input(text);
        InputEvent enter = InputEvent::key(keys::ENTER, true);
        _tree.push_input(enter);
        InputEvent enter_up = InputEvent::key(keys::ENTER, false);
        _tree.push_input(enter_up);
        ASSERT_FALSE(log->get_chat_history().empty());
        EXPECT_EQ(log->get_chat_history().back().text, "gg [b]wp[/b]");
        EXPECT_NE(log->get_log()->get_parsed_text().find("[Jugador]: gg [b]wp[/b]"), std::string::npos);
        EXPECT_EQ(log->get_chat_input()->get_text(), "");
        tap(log->get_tab(0));
        // Back on the map, the keyboard belongs to nobody.
        chat_sent = true;
    }

    void weapon_popup() {
        auto* selector = dynamic_cast<BattleWeaponSelectorPanel*>(_ui.weapon_selector);
        ASSERT_TRUE(selector);
        ASSERT_FALSE(selector->get_rows().empty());
        tap(selector->get_rows().front().label);
        ASSERT_TRUE(selector->get_info_popup()->is_visible());
        EXPECT_NE(selector->get_info_body()->get_parsed_text().find("TARGET NUMBER: "), std::string::npos);
        tap(selector->get_info_close_button());
        EXPECT_FALSE(selector->get_info_popup()->is_visible());
        EXPECT_TRUE(selector->is_visible_panel());
        popup_seen = true;
    }

    // A middle-button drag that brings the hex to a screen point, and the frames the camera needs.
    void bring(HexCoord hex, Vector2 to) {
        hold(0.6); // the camera's glide to the active unit ends first
        const Rect2 area = _player.open_map();
        Vector2 delta = to - _player.screen_of(hex);
        while (delta.length() > 2.0f) {
            Vector2 step = delta;
            const float room = std::min(area.size.x, area.size.y) * 0.4f;
            if (step.length() > room) step = step.normalized() * room;
            const Vector2 from = area.center() - step * 0.5f;
            // The map input stands back while the pointer rests over a HUD panel.
            Viewport::main().set_mouse_position(from);
            InputEvent down = InputEvent::mouse_button(MouseButton::MIDDLE, from, true);
            _tree.push_input(down);
            Viewport::main().set_mouse_position(from + step);
            InputEvent move = InputEvent::mouse_motion(from + step, step, 4);
            _tree.push_input(move);
            InputEvent up = InputEvent::mouse_button(MouseButton::MIDDLE, from + step, false);
            _tree.push_input(up);
            delta -= step;
        }
        hold(0.5);
    }

    void inspect_target() {
        if (_scene.target_hexes().empty()) return;
        const HexCoord hex = _scene.target_hexes().front();
        // Away from the middle of the screen, where the inspector opens: a release there would fall on
        // the inspector, not on the map.
        const Rect2 area = _player.open_map();
        bring(hex, area.position + Vector2{40, 40});
        const Vector2 at = _player.screen_of(hex);
        ASSERT_TRUE(area.has_point(at));
        Mech* target = _scene.hex_grid->get_mech(hex);
        ASSERT_TRUE(target);
        // Held still past half a second: the inspector opens for the target, and the release orders
        // nothing (no weapon selector for that hex).
        _player.note(hex_tap_problem(_tree, _scene, _ui, hex, at, battle_covers(_scene)));
        press(at, true);
        hold(0.6);
        press(at, false);
        hold(0.3);
        auto* inspector = dynamic_cast<GantrixInspector*>(_ui.get_mech_inspector());
        ASSERT_TRUE(inspector);
        ASSERT_TRUE(inspector->is_inspector_visible());
        EXPECT_EQ(inspector->get_name_label()->get_text(), upper_case(target->mech_name));
        ASSERT_FALSE(inspector->get_popup()->get_global_rect().has_point(at));
        EXPECT_FALSE(_ui.is_weapon_selector_visible()) << "the long press did not also tap the hex";
        // A tap on CLOSE closes it, and does not reach the map under it.
        tap(inspector->get_close_button());
        hold(0.3);
        EXPECT_FALSE(inspector->is_inspector_visible());
        EXPECT_FALSE(_ui.is_weapon_selector_visible()) << "the tap on CLOSE did not reach the map";
        inspected = true;
    }

    SceneTree& _tree;
    BattleScene& _scene;
    BattleUI& _ui;
    HudPlayer& _player;
    int _map_taps = 0;
};

} // namespace vordane::test
