// The unit inspector a long press (or a right click) on a unit opens: the unit's name, a status line and
// a drawn armor diagram, as a popup on the HUD's layer. A second call while it is open closes it,
// whatever unit it names. A unit the player cannot see (an opponent's unit out of sight) cannot be
// inspected: the call is ignored, open popup and all, so a press on its hex tells nothing an empty hex
// would not. The popup is a snapshot; it does not change while open.
//
// CustomArmorPanel is the diagram: eight boxes in the shape of a unit, each filled with the colour of
// its internal structure's state and framed with the colour of its armor's state.
#pragma once

#include "hud/hud_widgets.hpp"

#include <array>
#include <memory>
#include <string>

namespace vordane {

class Button;
class CanvasLayer;
class ColorRect;
class Label;
class Panel;

class CustomArmorPanel : public Control {
  public:
    struct Box {
        const char* location;
        float dx, dy, width, height;
    };
    // In units of min(width, height) / 120, from the centre line and an anchor 8 % down.
    static const std::array<Box, 8> BOXES;

    CustomArmorPanel();

    // For each location: "<loc>" {"current", "max"} armor, "<loc>_structure" and "<loc>_structure_max".
    void set_armor(const Dict& armor);
    const Dict& get_armor() const { return _armor; }
    bool has_armor() const { return _has_armor; }

    // The diagram's input for a unit (a location missing from its structure map counts 0 of 1).
    static Dict armor_map(const Mech& mech);
    // Green above 0.66, yellow above 0.33, orange above 0.15, else red; 0 when max <= 0.
    static Color health_color(double current, double max);
    // One box's rectangle in the control's frame.
    Rect2 box_rect(const Box& box) const;

  protected:
    void _draw() override;

  private:
    Dict _armor;
    bool _has_armor = false;
};

class GantrixInspector : public MechInspectorBase {
  public:
    GantrixInspector(CanvasLayer* layer, ThemeHandle theme, float scale_factor, float margin);
    ~GantrixInspector() override;

    void show_inspector(Mech* mech) override;
    void hide_inspector() override;
    bool is_inspector_visible() const override;
    void show_paper_doll_dialog(Mech* mech) override;

    // Whether the player may inspect this unit (not an opponent's unit out of sight).
    static bool can_inspect(const Mech& mech);
    // "%s | %d tons | Heat: %d/%d | Pilot: %d".
    static std::string status_line(const Mech& mech);

    Panel* get_popup() const;
    CustomArmorPanel* get_armor_panel() const { return get_popup() ? _diagram : nullptr; }
    Label* get_name_label() const { return get_popup() ? _name : nullptr; }
    Label* get_status_label() const { return get_popup() ? _status : nullptr; }
    Button* get_close_button() const { return get_popup() ? _close : nullptr; }
    // The paper-doll dialog's overlay, while it is open.
    Control* get_paper_doll_overlay() const;

  private:
    CanvasLayer* layer() const;

    CanvasLayer* _layer;
    std::weak_ptr<const void> _layer_token;
    ThemeHandle _theme;
    float _f;
    float _m;
    Panel* _popup = nullptr;
    std::weak_ptr<const void> _popup_token;
    CustomArmorPanel* _diagram = nullptr;
    Label* _name = nullptr;
    Label* _status = nullptr;
    Button* _close = nullptr;
    Control* _doll_overlay = nullptr;
    std::weak_ptr<const void> _doll_overlay_token;
};

} // namespace vordane
