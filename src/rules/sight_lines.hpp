// The traced line between every ordered pair of hexes of one board size, as indices into the board and
// the ring of hexes around it (BoardSnapshot::sight_index): what line of sight walks instead of
// interpolating and rounding each point again. The lines depend on the size
// alone, so every board of a size shares one table, built on first use and kept for the process.
#pragma once

#include "rules/hex_coord.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace vordane {

class SightLines {
  public:
    // Boards up to this many hexes are tabulated (a 12 x 16 board needs about 0.6 MB); larger ones
    // trace their lines point by point.
    static constexpr int MAX_HEXES = 400;

    // The table of a width x height board (indices q * height + r), or nullptr when it is too large.
    static std::shared_ptr<const SightLines> for_size(int width, int height);

    explicit SightLines(int width, int height);

    // The hexes strictly between two board hexes (given by board index q * height + r), from the first
    // one's side: LineOfSight::get_line_hexes of the pair. A point never lies more than a step off the
    // board.
    const uint16_t* begin(int from, int to) const { return _points.data() + _first[pair(from, to)]; }
    const uint16_t* end(int from, int to) const { return _points.data() + _first[pair(from, to) + 1]; }

  private:
    size_t pair(int from, int to) const {
        return static_cast<size_t>(from) * static_cast<size_t>(_count) + static_cast<size_t>(to);
    }

    int _count = 0;
    std::vector<uint32_t> _first;
    std::vector<uint16_t> _points;
};

} // namespace vordane
