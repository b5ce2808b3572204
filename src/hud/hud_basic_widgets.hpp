// The two small widgets the battle places itself, the active-unit banner and the long-press ring, and
// the factories of every HUD widget (BattleUIWidgetFactories::defaults(), in the .cpp). The widgets of
// the dialogs and panels have their own files: facing_selector.hpp, battle_weapon_selector_panel.hpp,
// battle_combat_log_panel.hpp, battle_overlay_menu.hpp, gantrix_inspector.hpp, mech_paper_doll.hpp.
#pragma once

#include "engine/core/node_2d.hpp"
#include "engine/core/task.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/label.hpp"
#include "engine/core/ui/line_edit.hpp"
#include "engine/core/ui/rich_text_label.hpp"
#include "hud/hud_layout.hpp"
#include "hud/hud_widgets.hpp"
#include "hud/vordane_styles.hpp"

#include <array>
#include <memory>

namespace vordane {

class BattleInputRouter;
class Panel;
class Tween;

// "#rrggbbaa" of a colour, for markup.
std::string color_to_markup(const Color& c);

// The bar "► NAME ACTIVE ◄" that slides in at the top of the screen when an own unit's activation
// begins and leaves by itself 3 s after. Where it rests comes from the HUD's layout, which keeps the
// cancel-movement button, the facing dial and the unit panel out of its way.
class ActiveMechIndicator : public ActiveMechIndicatorBase {
  public:
    static constexpr float INDICATOR_WIDTH = HudLayout::BANNER_WIDTH;
    static constexpr float INDICATOR_HEIGHT = HudLayout::BANNER_HEIGHT;
    static constexpr double AUTO_HIDE_DELAY = 3.0;
    static constexpr double SLIDE_DURATION = 0.4;
    static constexpr double FADE_DURATION = 0.3;
    // The text keeps this far inside the bar, clear of its 3-pixel border.
    static constexpr float LABEL_INSET = 5.0f;

    ActiveMechIndicator();

    void show_for_unit(const std::string& unit_name, bool auto_hide = true) override;
    void hide_indicator() override;
    bool is_showing() const { return _is_showing; }
    const std::string& get_text() const { return _label->get_text(); }
    Label* get_label() const { return _label; }

  protected:
    void _draw() override;

  private:
    // Takes the tween by reference: the scene tree owns it, so a killed slide is dropped and this wait
    // unwinds instead of keeping the tween (and itself) alive.
    Task<> auto_hide_after(Tween& slide);

    Label* _label = nullptr;
    std::shared_ptr<Tween> _animation;
    bool _is_showing = false;
};

// The ring under a held press: shown from 0.15 s of holding, full at the router's long-press time, with a
// dot in the middle near the end.
class LongPressIndicator : public Node2D {
  public:
    static constexpr double VISUAL_DELAY = 0.15;
    static constexpr double DURATION = 0.5;
    static constexpr float RADIUS = 30.0f;

    explicit LongPressIndicator(BattleHudHost* scene);

    // min(max(0, held - 0.15) / 0.35, 1); 0 without a timed press.
    double get_progress() const;

  protected:
    void _process(double delta) override;
    void _draw() override;

  private:
    const BattleInputRouter* router() const;
    BattleHudHost* _scene;
};

} // namespace vordane
