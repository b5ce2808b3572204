// Balance metrics of the weapons catalogue, a designer's tool: damage per ton, damage per heat point,
// a range score and a combined score per weapon, with rankings, comparisons, threshold warnings, a
// plain-text report and a CSV export. It reads the catalogue and changes nothing.
#pragma once

#include "engine/core/value.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vordane {

class WeaponsBalanceTable {
  public:
    WeaponsBalanceTable() = delete;

    struct WeaponBalanceData {
        std::string id;
        std::string name;
        std::string category = "Energy";
        std::string tech_base = "IS";
        double weight = 1.0;
        int slots = 1;
        int damage = 0; // whole salvo
        int heat = 0;
        int range_short = 0;
        int range_medium = 0;
        int range_long = 0;
        int range_min = 0;
        bool requires_ammo = false;
        std::string special;
        double dps_per_weight = 0.0;
        double heat_efficiency = 0.0; // +infinity for a weapon without heat
        double range_score = 0.0;
        double overall_score = 0.0;

        static WeaponBalanceData from_record(const Dict& record);
        Dict to_dictionary() const;
    };
    using DataRef = std::shared_ptr<const WeaponBalanceData>;

    // "dps_per_weight_max" 8.0, "dps_per_weight_min" 0.5, "heat_efficiency_max" 10.0,
    // "overall_score_max" 8.5, "overall_score_min" 3.0
    static const Dict& balance_thresholds();
    static constexpr double DPS_PER_WEIGHT_MAX = 8.0;
    static constexpr double DPS_PER_WEIGHT_MIN = 0.5;
    static constexpr double HEAT_EFFICIENCY_MAX = 10.0;
    static constexpr double OVERALL_SCORE_MAX = 8.5;
    static constexpr double OVERALL_SCORE_MIN = 3.0;

    static void initialize();
    static void reset_cache();
    static bool is_initialized();

    // The same object on every call until the cache is reset; nullptr for an id the catalogue lacks.
    static DataRef get_balance_data(std::string_view weapon_id);
    static std::vector<DataRef> get_all_balance_data();
    static std::vector<DataRef> get_by_category(std::string_view category_name);
    // Descending by "dps_per_weight", "heat_efficiency" (infinite counts as 999999), "range_score",
    // "overall_score" or "damage"; any other name keeps catalogue order. Ties keep catalogue order.
    static std::vector<DataRef> get_top_by_metric(std::string_view metric, int count = 10);
    static std::vector<DataRef> get_weapons_in_range(double min_score, double max_score);
    // {} when either id is unknown.
    static Dict compare_weapons(std::string_view weapon_id_a, std::string_view weapon_id_b);
    static std::string get_balance_report();
    static std::string export_to_csv();
    // Each {"weapon", "issue", "value", "threshold", "severity"}.
    static std::vector<Dict> get_balance_warnings();
};

} // namespace vordane
