// The guided tutorial's flat, hand-made map: every hex at level 0, CLEAR, with light woods scattered
// along the border. It carries no "walkable" key, so every hex counts as walkable until a unit stands
// on it. The tutorial's map seed is recorded and logged only; the map does not depend on it.
#pragma once

#include "rules/hex_cell.hpp"

#include <cstdint>

namespace vordane {

inline constexpr int64_t TUTORIAL_MAP_SEED = 42424242;

// Cells for every q in 0 .. width - 1 and, within it, every r in 0 .. height - 1: level 0, no unit,
// LIGHT_WOODS on a border hex (q <= 1, q >= width - 2, r <= 1 or r >= height - 2) where
// (7q + 13r) mod 10 < 3, CLEAR elsewhere. Cannot fail.
HexCellMap generate_tutorial_map_data(int width, int height);

} // namespace vordane
