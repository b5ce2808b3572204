// The equipment catalogue (41 rows, in catalogue order). Lookups hand out the table's own records as
// const references; a caller that keeps or changes a record copies it.
#pragma once

#include "engine/core/value.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace vordane {

class EquipmentDatabase {
  public:
    EquipmentDatabase() = delete;

    static constexpr int ROW_COUNT = 41;

    // id -> EquipmentRecord, in catalogue order.
    static const Dict& database();
    // The row, or nullptr.
    static const Dict* find(std::string_view equipment_id);

    // The row with that id, or an empty record.
    static const Dict& get_equipment(std::string_view equipment_id);
    static std::vector<std::string> get_all_ids();
    static bool has_equipment(std::string_view equipment_id);
    // The rows whose "type" equals the ComponentType (empty for types no equipment row has).
    static std::vector<const Dict*> get_equipment_by_type(int type);
    static std::vector<const Dict*> get_heat_sinks();
    static std::vector<const Dict*> get_jump_jets();
    static std::vector<const Dict*> get_armor_types();
    static std::vector<const Dict*> get_engines();
    static std::vector<const Dict*> get_structures();
    // The rows whose "tech_base" equals the argument exactly.
    static std::vector<const Dict*> get_equipment_by_tech(std::string_view tech_base);
};

} // namespace vordane
