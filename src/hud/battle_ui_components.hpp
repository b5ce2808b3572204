// A facade over the combat log panel, the map-overlay menu and the mech inspector, for screens that want
// those widgets without the whole HUD. The battle itself never makes one: BattleUI builds and drives the
// same widgets directly. Every pass-through answers its default while its widget is absent.
#pragma once

#include "engine/core/math_types.hpp"
#include "engine/core/ui/basic_controls.hpp"
#include "engine/core/ui/theme.hpp"
#include "hud/hud_widgets.hpp"
#include "hud/vordane_styles.hpp"

#include <memory>
#include <string>
#include <vector>

namespace vordane {

class BattleHudHost;
class CanvasLayer;

class BattleUIComponents {
  public:
    BattleUIComponents(CanvasLayer* parent, ThemeHandle theme, float scale_factor, float margin,
                       BattleUIWidgetFactories widgets = BattleUIWidgetFactories::defaults());

    VordaneStyles styles;

    CombatLogBase* setup_combat_log(Vector2 position, Vector2 size, BattleHudHost* battle_scene);
    // Right edge on the panel's right edge, top 5 f under its bottom.
    OverlayMenuBase* setup_overlay_menu(const Control& info_panel, BattleHudHost* battle_scene);

    CombatLogBase* combat_log_panel() const { return _log; }
    OverlayMenuBase* overlay_menu() const { return _overlay; }
    MechInspectorBase* mech_inspector() const { return _inspector.get(); }

    void add_combat_message(const std::string& message, Color color = colors::WHITE);
    void add_chat_message(const std::string& sender, const std::string& message, Color color = colors::WHITE);
    void refresh_combat_log();
    CombatLogBase* get_log_panel() const { return _log; }
    bool is_log_collapsed() const;
    float get_log_expanded_height() const;
    void toggle_overlay_menu();
    bool is_overlay_active(const std::string& key) const;
    void refresh_los_overlay();
    bool is_mouse_over_overlay_menu() const;
    void show_mech_inspector(Mech* mech);
    void hide_mech_inspector();
    bool is_mech_inspector_visible() const;
    void show_paper_doll_dialog(Mech* mech);

    std::vector<CombatLogEntry> message_history() const;
    std::vector<CombatLogEntry> chat_history() const;
    std::string combat_log_mode() const;
    bool combat_log_collapsed() const { return is_log_collapsed(); }
    bool los_overlay_visible() const;
    std::vector<HexOverlayEntry> los_overlay_hexes() const;

    StyleBoxHandle create_main_panel_style(float opacity = 0.5f) const {
        return styles.create_main_panel_style(opacity);
    }
    StyleBoxHandle create_info_panel_style() const { return styles.create_info_panel_style(); }
    StyleBoxHandle create_log_panel_style() const { return styles.create_log_panel_style(); }
    StyleBoxHandle create_positive_button_style() const { return styles.create_positive_button_style(); }
    StyleBoxHandle create_negative_button_style() const { return styles.create_negative_button_style(); }
    StyleBoxHandle create_confirmation_panel_style() const {
        return styles.create_confirmation_panel_style();
    }

  private:
    void on_chat(const std::string& text);

    CanvasLayer* _parent;
    ThemeHandle _theme;
    float _f;
    float _m;
    BattleUIWidgetFactories _widgets;
    CombatLogBase* _log = nullptr;
    OverlayMenuBase* _overlay = nullptr;
    std::unique_ptr<MechInspectorBase> _inspector;
    // The log's subscriptions end with this facade.
    std::unique_ptr<Object> _lifetime = std::make_unique<Object>();
};

} // namespace vordane
