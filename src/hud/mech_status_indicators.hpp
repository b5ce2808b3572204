// The bars and glyphs that float over a battle unit: a health bar (armor plus twice the structure, over
// their maxima), a heat bar with a tick where heat turns dangerous, and glyphs for shutdown, prone,
// overheating and critical damage, centred in slots over the unit. It reads the unit and never writes it,
// draws in the unit's own frame, and is hidden, moved and freed with it. Units create it themselves once
// install() has run (the client does that at start-up).
#pragma once

#include "battlefield/status_indicators_view.hpp"
#include "engine/core/math_types.hpp"

#include <memory>
#include <string>
#include <vector>

namespace vordane {

class Mech;

class MechStatusIndicators : public StatusIndicatorsView {
  public:
    static constexpr int Z_OFFSET = 100;
    static constexpr float BAR_WIDTH = 60.0f;
    static constexpr float BAR_HEIGHT = 6.0f;
    static constexpr float BAR_OFFSET_Y = -55.0f;
    static constexpr float HEAT_BAR_HEIGHT = BAR_HEIGHT - 2.0f;
    static constexpr float HEAT_BAR_TOP = BAR_OFFSET_Y + BAR_HEIGHT + 2.0f;
    static constexpr float ICON_SIZE = 16.0f;
    static constexpr float ICON_SPACING = 18.0f;
    static constexpr int ICON_FONT_SIZE = 14;
    // The glyphs' baseline: above the unit's name (whose letters reach about 77 px above the centre),
    // so the two never overlap.
    static constexpr float ICON_BASELINE = -84.0f;
    static constexpr double HEAT_DANGER = 0.7;

    static constexpr Color COLOR_HEALTH_GOOD{0.2f, 0.9f, 0.2f};
    static constexpr Color COLOR_HEALTH_DAMAGED{0.9f, 0.9f, 0.2f};
    static constexpr Color COLOR_HEALTH_CRITICAL{0.9f, 0.2f, 0.2f};
    static constexpr Color COLOR_HEAT_LOW{0.2f, 0.7f, 0.9f};
    static constexpr Color COLOR_HEAT_MEDIUM{0.9f, 0.6f, 0.2f};
    static constexpr Color COLOR_HEAT_HIGH{0.9f, 0.2f, 0.2f};
    static constexpr Color COLOR_BAR_BG{0.15f, 0.15f, 0.15f, 0.8f};
    static constexpr Color COLOR_BAR_BORDER{0.3f, 0.3f, 0.3f};

    struct Icon {
        std::string symbol;
        Color color;
        bool operator==(const Icon&) const = default;
    };

    explicit MechStatusIndicators(Mech* unit);

    // Every unit that enters a scene tree from now on creates its indicators.
    static void install();

    void update_indicators() override { queue_redraw(); }
    void set_indicators_visible(bool should_show) override { set_visible(should_show); }

    // The unit, or null once it is gone.
    const Mech* get_unit() const;
    // 0..1: armor "current" plus twice structure "current", over the same of the maxima (a missing
    // "current" counts 0, a missing "max" 1), every entry of both maps; 1 when the maxima sum to 0 or less.
    static double health_fraction(const Mech& unit);
    // heat / heat_capacity clamped to 0..1; 0 when the capacity is 0 or less.
    static double heat_fraction(const Mech& unit);
    // Critical below 0.3, damaged below 0.6, good otherwise.
    static Color health_color(double fraction);
    // High above 0.7, medium above 0.4, low otherwise.
    static Color heat_color(double fraction);
    static std::vector<Icon> icons_for(const Mech& unit);
    // The centre of glyph i of n: slots of ICON_SPACING centred over the unit (-9n + 9 + 18i).
    static float icon_x(int index, int count);

  protected:
    void _enter_tree() override;
    void _draw() override;

  private:
    Mech* _unit = nullptr;
    std::weak_ptr<const void> _unit_token;
};

} // namespace vordane
