// The terrain vocabulary: the fourteen kinds a hex can be, with their rules, sight and presentation
// rows, read through static getters. The kind numbers are the map format (cells store the integer), so
// they never change. Getters accept raw integers, as the map stores them; a number that is no kind
// reads as CLEAR.
#pragma once

#include "engine/core/math_types.hpp"
#include "engine/core/value.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vordane {

struct TerrainType {
    enum Type : int {
        CLEAR = 0,
        FOREST = 1,
        WATER = 2,
        ROUGH = 3,
        PAVEMENT = 4,
        SAND = 5,
        ICE = 6,
        BUILDING = 7,
        HILL = 8,
        LIGHT_WOODS = 9,
        HEAVY_WOODS = 10,
        BOG = 11,
        ROAD = 12,
        RUBBLE = 13,
    };
    static constexpr int TYPE_COUNT = 14;

    // One row of TERRAIN_DATA. Keys that only some rows carry are optionals; their getters supply the
    // default for an absent key.
    struct Row {
        std::string_view name;
        std::string_view name_es;
        int movement_cost = 1;
        int walk_cost = 1;
        int run_cost = 1;
        int jump_cost = 1;
        int defense_bonus = 0;
        int to_hit_modifier = 0;
        bool blocks_los = false;
        Color color;
        std::string_view symbol;
        std::string_view icon;
        std::string_view description;
        std::optional<bool> reduces_los;
        std::optional<int> los_height;
        std::optional<int> blocks_after_count;
        std::optional<bool> prohibits_running;
        std::optional<bool> requires_piloting_check;
        std::optional<int> cost_modifier;
        std::optional<int> depth;
        std::optional<int> elevation_cost_per_level;
        std::optional<std::string_view> special;
    };

    // TERRAIN_DATA, indexed by kind.
    static const std::array<Row, TYPE_COUNT>& terrain_data();
    static bool is_valid_type(int terrain_type) { return terrain_type >= 0 && terrain_type < TYPE_COUNT; }
    // The row of a kind (CLEAR's row for a number that is no kind).
    static const Row& get_row(int terrain_type);
    // The row as an open dictionary: the keys every row has, then those this row carries.
    static Dict get_row_dict(int terrain_type);
    // "CLEAR", "LIGHT_WOODS", ...: the member's own name.
    static std::string_view get_type_key(int terrain_type);

    static int get_movement_cost(int terrain_type);
    // movement_type: 1 walk, 2 run, 3 jump (GameEnums.MovementType); anything else answers movement_cost.
    // The cost modifier is not applied here (ROAD answers 0 for walk and run).
    static int get_movement_cost_by_type(int terrain_type, int movement_type);
    static bool requires_piloting_check(int terrain_type);
    static bool prohibits_running(int terrain_type);
    static int get_cost_modifier(int terrain_type);
    static int get_water_depth(int terrain_type);
    static int get_defense_bonus(int terrain_type);
    static int get_to_hit_modifier(int terrain_type);
    static bool blocks_line_of_sight(int terrain_type);
    static Color get_color(int terrain_type);
    static std::string get_symbol(int terrain_type);
    static std::string get_name(int terrain_type, bool spanish = true);
    static std::string get_description(int terrain_type);
    static bool has_special_rule(int terrain_type);
    static std::string get_special_rule(int terrain_type);
    static std::string get_icon(int terrain_type);
    static int get_los_height(int terrain_type);
    static bool reduces_los(int terrain_type);
    static int get_blocks_after_count(int terrain_type);
};

} // namespace vordane
