// Range bands of a weapon entry, whichever of the two key families the entry carries.
//
// Catalogue records and mounted components name their bands "range_short", "range_medium",
// "range_long" and "range_minimum"; roster entries of the built-in lances, the tutorial and team setup
// use "short_range", "medium_range", "long_range" and "min_range"; the mech bay library mixes the two
// ("range_*" bands with "min_range"). Every rule reads ranges through this one accessor, so no weapon
// falls back to the default bands merely because it carries the other family.
#pragma once

#include "engine/core/value.hpp"

namespace vordane {

struct WeaponRanges {
    int short_range = 3;
    int medium_range = 6;
    int long_range = 9;
    int min_range = 0;
    // False when the entry carried no band key of either family (the three bands are then the defaults).
    bool bands_present = false;

    bool operator==(const WeaponRanges&) const = default;
};

inline constexpr int DEFAULT_SHORT_RANGE = 3;
inline constexpr int DEFAULT_MEDIUM_RANGE = 6;
inline constexpr int DEFAULT_LONG_RANGE = 9;
inline constexpr int DEFAULT_MIN_RANGE = 0;

// Each band is read from the catalogue key first, then from the roster key, then the default
// (3 / 6 / 9 / 0). Numbers are read leniently (reals from a JSON round trip are truncated).
WeaponRanges weapon_ranges(const Dict& weapon);
// A non-dictionary value has no keys: the defaults.
WeaponRanges weapon_ranges(const Value& weapon);

} // namespace vordane
