/*
 * Traces the line between every ordered pair of hexes once per board size and stores the interior
 * points back to back in one array, with a second array of start offsets. for_size builds or finds
 * the shared table under a lock. The loops must visit pairs in the order pair() numbers them,
 * since begin and end read neighbouring offsets.
 */
#include "rules/sight_lines.hpp"

#include "rules/line_of_sight.hpp"

#include <map>
#include <mutex>
#include <utility>

namespace vordane {

std::shared_ptr<const SightLines> SightLines::for_size(int width, int height) {
    if (width <= 0 || height <= 0 || width * height > MAX_HEXES) return nullptr;
    static std::mutex mutex;
    static std::map<std::pair<int, int>, std::shared_ptr<const SightLines>> tables;
    const std::lock_guard<std::mutex> lock(mutex);
    std::shared_ptr<const SightLines>& table = tables[{width, height}];
    if (!table) table = std::make_shared<const SightLines>(width, height);
    return table;
}

SightLines::SightLines(int width, int height) : _count(width * height) {
    _first.reserve(static_cast<size_t>(_count) * static_cast<size_t>(_count) + 1);
    for (int fq = 0; fq < width; ++fq)
        for (int fr = 0; fr < height; ++fr)
            for (int tq = 0; tq < width; ++tq)
                for (int tr = 0; tr < height; ++tr) {
                    _first.push_back(static_cast<uint32_t>(_points.size()));
                    const HexCoord from{fq, fr};
                    const HexCoord to{tq, tr};
                    const int d = hex_distance(from, to);
                    for (int i = 1; i < d; ++i) {
                        const HexCoord hex = LineOfSight::line_hex_at(from, to, i, d);
                        // Adding one to both coordinates keeps the ring non-negative: with height
                        // 16, hex (0, -1) gives 1 * 18 + 0 = 18. At 400 hexes the index stays
                        // below 1206, so 16 bits suffice.
                        _points.push_back(static_cast<uint16_t>((hex.q + 1) * (height + 2) + hex.r + 1));
                    }
                }
    // Closing offset: end() of the last pair reads one entry past that pair's start.
    _first.push_back(static_cast<uint32_t>(_points.size()));
}

} // namespace vordane
