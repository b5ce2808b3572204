// Range bands of a weapon entry across the catalogue and roster key families.
#include "rules/weapon_ranges.hpp"

namespace vordane {

namespace {

// The value under the first key present as a number; `found` tells whether any was.
int read_band(const Dict& weapon, const char* primary, const char* secondary, int fallback, bool& found) {
    for (const char* key : {primary, secondary}) {
        const Value* v = weapon.find(key);
        if (v != nullptr && v->is_number()) {
            found = true;
            return static_cast<int>(v->as_int(fallback));
        }
    }
    return fallback;
}

} // namespace

WeaponRanges weapon_ranges(const Dict& weapon) {
    WeaponRanges r;
    bool any_band = false;
    r.short_range = read_band(weapon, "range_short", "short_range", DEFAULT_SHORT_RANGE, any_band);
    r.medium_range = read_band(weapon, "range_medium", "medium_range", DEFAULT_MEDIUM_RANGE, any_band);
    r.long_range = read_band(weapon, "range_long", "long_range", DEFAULT_LONG_RANGE, any_band);
    bool unused = false;
    r.min_range = read_band(weapon, "range_minimum", "min_range", DEFAULT_MIN_RANGE, unused);
    r.bands_present = any_band;
    return r;
}

WeaponRanges weapon_ranges(const Value& weapon) {
    if (!weapon.is_dict()) return WeaponRanges{};
    return weapon_ranges(weapon.dict());
}

} // namespace vordane
