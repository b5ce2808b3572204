// Line of sight over whole generated maps: every ordered pair of hexes, with units standing on some of
// them, gives exactly the verdicts, modifiers, blocking hexes and messages it always gave (a digest of
// every result), and the verdict alone agrees with the full result on every pair.
#include "battlefield/hex_grid.hpp"
#include "battlefield/procedural_map_generator.hpp"
#include "engine/core/json.hpp"
#include "rules/line_of_sight.hpp"
#include "rules/unit_view.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace vordane {
namespace {

using LoS = LineOfSight;

uint64_t fnv1a(uint64_t hash, const std::string& text) {
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    return hash;
}

struct GeneratedBoard {
    std::unique_ptr<HexGrid> grid = std::make_unique<HexGrid>();
    UnitView units[4];

    GeneratedBoard(int64_t seed, int width, int height) {
        ProceduralMapGenerator generator(width, height, seed);
        grid->hex_data = generator.generate_map();
        const HexCoord spots[] = {{3, 4}, {6, 8}, {9, 11}, {5, 13}};
        for (int i = 0; i < 4; ++i)
            grid->set_unit(spots[i], &units[i]);
    }
};

TEST(LineOfSightOnGeneratedMaps, EveryPairGivesTheResultItAlwaysGave) {
    struct Case {
        int64_t seed;
        int width;
        int height;
        int attacker_height;
        int target_height;
        uint64_t digest;
    };
    // Hexes one step off the board on every side are asked too; the game's eye heights, and two others.
    const Case cases[] = {{72, 12, 16, 2, 2, 7265311856086518946ULL},
                          {1, 12, 16, 2, 2, 17513547704821785075ULL},
                          {2024, 12, 16, 2, 2, 7261031641670945360ULL},
                          {987654321, 12, 16, 2, 2, 15489724058072885177ULL},
                          {72, 12, 16, 0, 3, 7863152265442723761ULL},
                          {2024, 12, 16, 3, 1, 3616218811000461130ULL},
                          // Larger than the boards whose lines are tabulated.
                          {5, 24, 20, 2, 2, 1167711390127343241ULL}};
    for (const Case& c : cases) {
        GeneratedBoard board(c.seed, c.width, c.height);
        uint64_t digest = 14695981039346656037ULL;
        int verdicts_differing = 0;
        for (int aq = -1; aq <= c.width; ++aq)
            for (int ar = -1; ar <= c.height; ++ar)
                for (int bq = -1; bq <= c.width; ++bq)
                    for (int br = -1; br <= c.height; ++br) {
                        const HexCoord a{aq, ar};
                        const HexCoord b{bq, br};
                        const LoS::LoSData los =
                            LoS::calculate_los(*board.grid, a, b, c.attacker_height, c.target_height);
                        digest = fnv1a(digest, to_json(Value(los.to_dict())));
                        const LoS::Verdict verdict =
                            LoS::calculate_verdict(*board.grid, a, b, c.attacker_height, c.target_height);
                        verdicts_differing +=
                            verdict != LoS::Verdict{los.result, los.to_hit_modifier, los.cover_type,
                                                    los.can_hit_all_locations};
                    }
        EXPECT_EQ(verdicts_differing, 0) << "seed " << c.seed;
        EXPECT_EQ(digest, c.digest) << "seed " << c.seed << " digest " << digest;
    }
}

} // namespace
} // namespace vordane
