// The weapons catalogue: the fixed table of the 62 weapons a mech can mount, in catalogue order.
// Lookups hand out independent copies, so callers may change what they receive.
#pragma once

#include "engine/core/value.hpp"

#include <string_view>
#include <vector>

namespace vordane {

class WeaponsDatabase {
  public:
    WeaponsDatabase() = delete;

    static constexpr int ROW_COUNT = 62;

    // The table: id -> WeaponRecord (each value a dictionary), in catalogue order. Read-only.
    static const Dict& database();
    // The table's own row, or nullptr. For readers that only look (no copy is made).
    static const Dict* find(std::string_view weapon_id);

    // An independent copy of the row, or an empty record for an id the table does not hold.
    static Dict get_weapon(std::string_view weapon_id);
    // Independent copies of all rows, in catalogue order.
    static std::vector<Dict> get_all();
    // Independent copies of the rows of that WeaponCategory, in catalogue order.
    static std::vector<Dict> get_by_category(int category);
    static bool has_weapon(std::string_view weapon_id);
};

} // namespace vordane
