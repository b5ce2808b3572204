// One highlighted hex handed to the terrain renderer: the battle's overlay manager builds a complete
// list of these (reach, path preview, targets, deployment hexes, ...) on every change.
#pragma once

#include "engine/core/math_types.hpp"
#include "rules/hex_coord.hpp"

namespace vordane {

struct HexOverlayEntry {
    HexCoord hex{0, 0};
    // Translucent: the alpha decides how much of the terrain shows through.
    Color color{1.0f, 0.0f, 0.0f, 0.5f};
    // Carried for the overlay manager's own use; a highlight always lies on the drawn top of its hex.
    double elevation = 0.0;
};

} // namespace vordane
