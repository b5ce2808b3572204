// The widgets the battle HUD holds but does not define itself: the facing selector, the weapon-fire
// selector, the combat log panel, the map-overlay menu, the mech inspector, the paper doll, and the
// active-unit banner and long-press ring that the battle places itself. BattleUI
// talks to each only through the base class here and gets them from a BattleUIWidgetFactories:
// BattleUIWidgetFactories::defaults() (hud_basic_widgets.cpp) names the game's own, and a test or tool
// may hand BattleUI others before it enters the tree.
// A factory may return nullptr for a widget the HUD can do without (overlay menu, paper doll).
#pragma once

#include "battle/battle_hud.hpp"
#include "battle/battle_overlay_manager.hpp"
#include "engine/core/math_types.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/ui/control.hpp"
#include "engine/core/ui/theme.hpp"
#include "rules/hex_coord.hpp"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vordane {

class BattleHudHost;
class CanvasLayer;
class Mech;

// Six facings and a cancel. Hidden when made; the HUD shows it through these calls and hides it by
// hiding the control.
class FacingSelectorBase : public Control {
  public:
    using Control::Control;
    // facing -1: none yet, every turn free; mp 99 or more: no movement-point limit.
    virtual void show_at_position(Vector2 screen_position, int current_facing = -1,
                                  int available_mp = 99) = 0;
    // The hex whose screen position the selector follows while the camera moves; (-1, -1) for none.
    virtual void set_target_hex(HexCoord hex, BattleHudHost* scene) = 0;
    // Only `allowed_facing` can be chosen.
    virtual void show_tutorial_facing(Vector2 screen_position, int allowed_facing, HexCoord hex) = 0;
    // Where the HUD keeps the dial besides its margin from the screen's edges: vertically between `top`
    // and `bottom` (under the active-unit banner, above the combat log) and off the `keep_clear` areas
    // (the top bar's column, the unit panel with the overlay menu under it). The whole screen until set.
    void set_placement_limits(float top, float bottom, std::vector<Rect2> keep_clear) {
        _band_top = top;
        _band_bottom = bottom;
        _keep_clear = std::move(keep_clear);
    }
    // 0..5, or -1 for cancel.
    Signal<int> facing_selected;

  protected:
    float _band_top = 0.0f;
    float _band_bottom = std::numeric_limits<float>::max();
    std::vector<Rect2> _keep_clear;
};

// The weapons of the attacker, each switched on or off, and FIRE / CANCEL.
class WeaponSelectorBase : public Control {
  public:
    using Control::Control;
    virtual void setup(float scale_factor, Vector2 screen_size) = 0;
    virtual void show_selector(Mech* attacker, Mech* target, int range_hexes) = 0;
    virtual void hide_selector() = 0;
    virtual bool is_visible_panel() const = 0;
    virtual bool is_point_over_panel(Vector2 screen_position) const = 0;
    // (attacker, target, the chosen indices in switch-on order, range); the listener owns the copy.
    Signal<Mech*, Mech*, std::vector<int>, int> weapons_confirmed;
    Signal<> selection_cancelled;
};

struct CombatLogEntry {
    std::string sender; // empty for combat lines
    std::string text;
    Color color;
};

// Every battle message, and chat. Lines are shown as literal text.
class CombatLogBase : public Control {
  public:
    using Control::Control;
    // Once, after position and size are set.
    virtual void setup(float scale_factor, float margin, ThemeHandle theme) = 0;
    virtual void add_combat_message(const std::string& message, Color color = colors::WHITE) = 0;
    virtual void add_chat_message(const std::string& sender, const std::string& message,
                                  Color color = colors::WHITE) = 0;
    virtual void refresh_log() = 0;
    virtual bool is_collapsed() const = 0;
    virtual float get_expanded_height() const = 0;
    virtual void set_expanded_height(float height) = 0;
    virtual const std::vector<CombatLogEntry>& get_message_history() const = 0;
    virtual const std::vector<CombatLogEntry>& get_chat_history() const = 0;
    // "full", "short" or "chat".
    virtual std::string get_log_mode() const = 0;
    // A chat line the player typed (as typed).
    Signal<std::string> chat_message_sent;
};

// Map label toggles and the line-of-sight shading; the overlay manager reads the shading through
// LosOverlaySource.
class OverlayMenuBase : public Control, public LosOverlaySource {
  public:
    using Control::Control;
    virtual void setup(float scale_factor) = 0;
    // The scene whose board and units it reads; may come after setup (nullptr: none yet).
    virtual void set_battle_scene(BattleHudHost* scene) = 0;
    virtual float get_menu_width() const = 0;
    virtual void toggle_visibility() = 0;
    virtual void refresh_los_overlay() = 0;
    virtual bool is_overlay_active(const std::string& key) const = 0;
    virtual bool is_mouse_over() const = 0;
    // After each computation, with the shaded entries; and when the shading is switched off.
    Signal<std::vector<HexOverlayEntry>> los_overlay_requested;
    Signal<> los_overlay_cleared;
};

// The unit inspector: a popup it makes on the HUD layer it was given.
class MechInspectorBase : public Object {
  public:
    // While a popup is open this closes it instead, whatever unit is given.
    virtual void show_inspector(Mech* mech) = 0;
    virtual void hide_inspector() = 0;
    virtual bool is_inspector_visible() const = 0;
    virtual void show_paper_doll_dialog(Mech* mech) = 0;
};

// The unit's armor and structure per location.
class PaperDollBase : public Control {
  public:
    using Control::Control;
    virtual void update_from_mech(const Mech& mech) = 0;
};

// Where BattleUI gets each of those widgets. The HUD sizes, places and connects what it is given.
struct BattleUIWidgetFactories {
    // (size)
    std::function<std::unique_ptr<FacingSelectorBase>(Vector2)> make_facing_selector;
    std::function<std::unique_ptr<WeaponSelectorBase>()> make_weapon_selector;
    std::function<std::unique_ptr<CombatLogBase>()> make_combat_log;
    // nullptr: no overlay menu (the eye button then does nothing).
    std::function<std::unique_ptr<OverlayMenuBase>()> make_overlay_menu;
    // (HUD layer, theme, scale factor, margin)
    std::function<std::unique_ptr<MechInspectorBase>(CanvasLayer*, ThemeHandle, float, float)> make_inspector;
    // nullptr: the unit panel has no doll.
    std::function<std::unique_ptr<PaperDollBase>()> make_paper_doll;
    // The battle places these two itself (BattleHud::create_active_mech_indicator and
    // create_long_press_indicator); the ring reads the long press from the scene it is given.
    std::function<std::unique_ptr<ActiveMechIndicatorBase>()> make_active_mech_indicator;
    std::function<std::unique_ptr<Node2D>(BattleHudHost*)> make_long_press_indicator;

    // The widgets the game ships with.
    static BattleUIWidgetFactories defaults();
};

} // namespace vordane
