// The bars and icons that float over a battle unit: a health bar (armor plus twice the structure, over
// their maxima), a heat bar with a mark where heat turns dangerous, and icons for shutdown, prone,
// overheating and critical damage. It reads the unit and never writes it. Units create it themselves
// once install() has run (the client does that at start-up).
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
    static constexpr float HEALTH_BAR_HEIGHT = 6.0f;
    static constexpr float HEAT_BAR_HEIGHT = 4.0f;
    static constexpr float HEALTH_BAR_TOP = -55.0f;
    static constexpr double HEAT_DANGER = 0.7;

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
    // 0..1: armor "current" plus twice structure "current", over the same of the maxima, all locations.
    static double health_fraction(const Mech& unit);
    // heat / heat_capacity (30 when the capacity is not positive), clamped to 0..1.
    static double heat_fraction(const Mech& unit);
    // Green, yellow below 0.6, red below 0.3.
    static Color health_color(double fraction);
    // Blue, orange above 0.4, red above 0.7.
    static Color heat_color(double fraction);
    static std::vector<Icon> icons_for(const Mech& unit);

  protected:
    void _enter_tree() override;
    void _draw() override;

  private:
    Mech* _unit = nullptr;
    std::weak_ptr<const void> _unit_token;
};

} // namespace vordane
