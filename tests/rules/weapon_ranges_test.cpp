// Range bands read from either key family.
#include "rules/weapon_ranges.hpp"

#include <gtest/gtest.h>

using namespace vordane;

namespace {
// The expected value is written in the order short, medium, long and minimum range, followed by a
// flag telling whether a band was found.
struct RangeCase {
    const char* label;
    Dict entry;
    WeaponRanges expected;
};
} // namespace

TEST(WeaponRangesTest, ReadsEitherFamilyAndFallsBackOnlyWhenNeitherIsPresent) {
    // Each band is looked up on its own, so families may be mixed. In the last row the text "far"
    // is passed over and short_range supplies 4, while medium and long keep the defaults 6 and 9;
    // one band read is enough to set the flag.
    const RangeCase cases[] = {
        {"catalogue record",
         Dict{{"range_short", 6}, {"range_medium", 14}, {"range_long", 21}, {"range_minimum", 6}},
         {6, 14, 21, 6, true}},
        {"roster entry",
         Dict{{"short_range", 7}, {"medium_range", 14}, {"long_range", 21}, {"min_range", 6}},
         {7, 14, 21, 6, true}},
        {"library entry (catalogue bands, roster minimum)",
         Dict{{"min_range", 3}, {"range_short", 6}, {"range_medium", 12}, {"range_long", 18}},
         {6, 12, 18, 3, true}},
        {"reals after a JSON round trip",
         Dict{{"short_range", 2.0}, {"medium_range", 4.0}, {"long_range", 6.0}},
         {2, 4, 6, 0, true}},
        {"neither family (an MML record)", Dict{{"name", "MML-5"}, {"damage", 1}}, {3, 6, 9, 0, false}},
        {"a band that is not a number", Dict{{"range_short", "far"}, {"short_range", 4}}, {4, 6, 9, 0, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(weapon_ranges(c.entry), c.expected);
        // The overload for a generic value must agree with the one for a dictionary.
        EXPECT_EQ(weapon_ranges(Value(c.entry)), c.expected);
    }
    // A value that is not a dictionary gives a default-constructed result instead of failing.
    EXPECT_EQ(weapon_ranges(Value(5)), WeaponRanges{});
}
