// What a battle unit needs of the bars and icons that float over it. The widget itself belongs to the
// battle HUD, a layer above the board; the HUD installs a factory (Mech::set_status_indicators_factory)
// and every unit that enters the scene tree afterwards creates its widget through it. Without a factory
// (the server, tests of the unit's state) units simply have no indicators.
#pragma once

#include "engine/core/node_2d.hpp"

#include <functional>
#include <memory>

namespace vordane {

class Mech;

class StatusIndicatorsView : public Node2D {
  public:
    explicit StatusIndicatorsView(std::string name = "") : Node2D(std::move(name)) {}
    // Requests a redraw from the unit's current state.
    virtual void update_indicators() = 0;
    virtual void set_indicators_visible(bool should_show) = 0;
};

using StatusIndicatorsFactory = std::function<std::unique_ptr<StatusIndicatorsView>(Mech& unit)>;

} // namespace vordane
