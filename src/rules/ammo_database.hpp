// The ammunition catalogue (27 bins, in catalogue order). Lookups hand out the table's own records as
// const references; a caller that keeps or changes a record copies it.
#pragma once

#include "engine/core/value.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace vordane {

class AmmoDatabase {
  public:
    AmmoDatabase() = delete;

    static constexpr int ROW_COUNT = 27;

    // id -> AmmoRecord, in catalogue order.
    static const Dict& database();
    // The row, or nullptr.
    static const Dict* find(std::string_view ammo_id);

    // The row with that id, or an empty record.
    static const Dict& get_ammo(std::string_view ammo_id);
    static std::vector<std::string> get_all_ids();
    // The first row whose "ammo_type" equals the argument exactly, or an empty record.
    static const Dict& get_ammo_for_weapon(std::string_view weapon_ammo_type);
    static bool has_ammo(std::string_view ammo_id);
    // The rows whose "explosive" is true (all but "narc_ammo").
    static std::vector<const Dict*> get_explosive_ammo();
    // The row's "shots_per_ton", or 0 for an id the table does not hold.
    static int get_shots_per_ton(std::string_view ammo_id);
};

} // namespace vordane
