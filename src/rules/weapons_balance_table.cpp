// Balance metrics over the weapons catalogue, cached on first use.
#include "rules/weapons_balance_table.hpp"

#include "rules/text_format.hpp"
#include "rules/weapons_database.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace vordane {

namespace {

using Data = WeaponsBalanceTable::WeaponBalanceData;
using DataRef = WeaponsBalanceTable::DataRef;

// Used for ordering only: metric_value puts it in place of infinity, so heatless weapons rank
// above finite efficiencies. The best finite value in the catalogue is gauss_rifle at 15 / 1 = 15.
// The stored heat_efficiency stays infinite.
constexpr double INFINITE_SORT_VALUE = 999999.0;
// Replaces an infinite gap in compare_weapons, with a sign that tells which side is the heatless
// one. It is separate from INFINITE_SORT_VALUE, and changing one does not affect the other.
constexpr double INFINITE_DIFF = 999.0;
constexpr const char* INFINITY_TEXT = "∞";

// Both containers hold the same shared objects, so a weapon found by id and the same weapon taken
// from a list are one instance. They are filled and cleared together.
struct Cache {
    bool initialized = false;
    std::vector<DataRef> ordered;
    std::unordered_map<std::string, DataRef> by_id;
};

// The function-local static is constructed on the first call, so the cache does not depend on the
// initialization order of globals elsewhere.
Cache& cache() {
    static Cache c;
    return c;
}

// These texts are the names get_by_category matches and get_balance_report lists, so changing one
// here means changing it there too. Any number outside 0 to 3 becomes "Special".
std::string category_text(int64_t category) {
    switch (category) {
    case 0:
        return "Energy";
    case 1:
        return "Ballistic";
    case 2:
        return "Missile";
    case 3:
        return "Physical";
    default:
        return "Special";
    }
}

// Builds the readable feature text from the optional record keys. An absent key reads as 0 or
// false and adds nothing, so a plain weapon gets an empty string. For example, lrm5 gives "Min
// Range 6, 5 missiles" and streak_srm4 gives "Streak, 4 missiles".
std::string feature_list(const Dict& r) {
    std::vector<std::string> items;
    // Tests for non-zero rather than positive because the pulse lasers carry -2. The %+d format
    // prints the sign either way: "-2 To-Hit".
    if (const int64_t m = r.get_int("to_hit_modifier", 0); m != 0)
        items.push_back(format_text("%+d To-Hit", static_cast<int>(m)));
    if (const int64_t m = r.get_int("range_minimum", 0); m > 0)
        items.push_back(format_text("Min Range %d", static_cast<int>(m)));
    if (const int64_t h = r.get_int("heat_damage", 0); h > 0)
        items.push_back(format_text("Heat Dmg %d", static_cast<int>(h)));
    // Pairs a record key with its display text. The array order is the order of the output, and a
    // new flag key needs an entry here to show up.
    const std::pair<const char*, const char*> flags[] = {
        {"cluster", "Cluster"},
        {"ultra", "Ultra (x2)"},
        {"rotary", "Rotary (x6)"},
        {"streak", "Streak"},
        {"multi_missile", "Multi (LRM/SRM)"},
        {"one_shot", "One-Shot"},
        {"explosive", "Explosive"},
    };
    for (const auto& [key, text] : flags)
        if (r.get_bool(key, false)) items.push_back(text);
    if (const int64_t n = r.get_int("missiles_per_salvo", 0); n > 0)
        items.push_back(format_text("%d missiles", static_cast<int>(n)));
    // The separator contains a comma, which export_to_csv has to replace before it writes this
    // text as one column.
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ", ";
        out += items[i];
    }
    return out;
}

// An unrecognised name falls through to damage, so get_top_by_metric screens names with is_metric
// first.
double metric_value(const Data& d, std::string_view metric) {
    if (metric == "dps_per_weight") return d.dps_per_weight;
    if (metric == "heat_efficiency")
        return std::isinf(d.heat_efficiency) ? INFINITE_SORT_VALUE : d.heat_efficiency;
    if (metric == "range_score") return d.range_score;
    if (metric == "overall_score") return d.overall_score;
    return static_cast<double>(d.damage); // "damage"
}

// Keep this list in step with metric_value. A name added only there would never be sorted by, and
// a name added only here would sort by damage.
bool is_metric(std::string_view metric) {
    return metric == "dps_per_weight" || metric == "heat_efficiency" || metric == "range_score" ||
           metric == "overall_score" || metric == "damage";
}

std::string efficiency_text(double value) {
    return std::isinf(value) ? std::string(INFINITY_TEXT) : format_text("%.2f", value);
}

// "weapon" carries the display name, not the id, so it cannot be passed back to get_balance_data.
Dict warning(const Data& d, const char* issue, double value, double threshold, const char* severity) {
    return Dict{{"weapon", d.name},
                {"issue", issue},
                {"value", value},
                {"threshold", threshold},
                {"severity", severity}};
}

} // namespace

// Reads the raw record first, then derives the metrics from the fields just read, so the order
// matters. For lrm20: damage 1 * 20 = 20, damage per ton 20 / 10 = 2.0, efficiency 20 / 6 = 3.33,
// range score 15.9 * 0.9 = 14.31, overall about 4.07.
Data Data::from_record(const Dict& r) {
    Data d;
    d.id = r.get_string("id", "");
    d.name = r.get_string("name", "");
    d.category = category_text(r.get_int("category", 0));
    d.tech_base = r.get_string("tech_base", "IS");
    d.weight = r.get_float("weight", 1.0);
    d.slots = static_cast<int>(r.get_int("slots", 1));
    // The record's damage is per missile when a salvo size is present, so srm6 becomes 2 * 6 = 12.
    // Without the key the damage is used as it stands.
    const int64_t per_hit = r.get_int("damage", 0);
    const int64_t missiles = r.get_int("missiles_per_salvo", 0);
    d.damage = static_cast<int>(missiles > 0 ? per_hit * missiles : per_hit);
    d.heat = static_cast<int>(r.get_int("heat", 0));
    // Records without band keys, such as the MML launchers, read as 0 here and end with a range
    // score of 0.
    d.range_short = static_cast<int>(r.get_int("range_short", 0));
    d.range_medium = static_cast<int>(r.get_int("range_medium", 0));
    d.range_long = static_cast<int>(r.get_int("range_long", 0));
    d.range_min = static_cast<int>(r.get_int("range_minimum", 0));
    d.requires_ammo = r.get_bool("requires_ammo", false);
    d.special = feature_list(r);

    // A weight of zero or less falls back to plain damage instead of dividing by it.
    d.dps_per_weight = d.weight > 0.0 ? d.damage / d.weight : static_cast<double>(d.damage);
    d.heat_efficiency =
        d.heat > 0 ? static_cast<double>(d.damage) / d.heat : std::numeric_limits<double>::infinity();
    // Long range weighs most. medium_laser with 3 / 6 / 9 gives 0.6 + 1.8 + 4.5 = 6.9.
    d.range_score = d.range_short * 0.2 + d.range_medium * 0.3 + d.range_long * 0.5;
    // The 10% cut depends on a minimum range being present, not on its size: ppc with minimum 3
    // goes from 13.8 to 12.42.
    if (d.range_min > 0) d.range_score *= 0.9;
    // Infinity must be replaced before the weighted sum, or the overall score would be infinite as
    // well.
    const double heat_term = std::isinf(d.heat_efficiency) ? 10.0 : std::min(d.heat_efficiency, 10.0);
    // Each term is capped at 10 and the weights add up to 1, so no single metric can dominate. The
    // range score is halved to fit that scale, and 10 or more slots earn nothing. medium_laser:
    // 1.75 + 0.25 + 0.8625 + 1.35 = 4.2125.
    d.overall_score = 0.35 * std::min(d.dps_per_weight, 10.0) + 0.25 * heat_term +
                      0.25 * std::min(d.range_score / 2.0, 10.0) + 0.15 * (10 - std::min(d.slots, 10));
    return d;
}

// The minimum range is stored as "range_min" here, while catalogue records use "range_minimum".
// "damage" is the salvo total and "heat_efficiency" may be infinite.
Dict Data::to_dictionary() const {
    return Dict{
        {"id", id},
        {"name", name},
        {"category", category},
        {"tech_base", tech_base},
        {"weight", weight},
        {"slots", slots},
        {"damage", damage},
        {"heat", heat},
        {"range_short", range_short},
        {"range_medium", range_medium},
        {"range_long", range_long},
        {"range_min", range_min},
        {"requires_ammo", requires_ammo},
        {"special", special},
        {"dps_per_weight", dps_per_weight},
        {"heat_efficiency", heat_efficiency},
        {"range_score", range_score},
        {"overall_score", overall_score},
    };
}

const Dict& WeaponsBalanceTable::balance_thresholds() {
    static const Dict thresholds{
        {"dps_per_weight_max", DPS_PER_WEIGHT_MAX},   {"dps_per_weight_min", DPS_PER_WEIGHT_MIN},
        {"heat_efficiency_max", HEAT_EFFICIENCY_MAX}, {"overall_score_max", OVERALL_SCORE_MAX},
        {"overall_score_min", OVERALL_SCORE_MIN},
    };
    return thresholds;
}

// Cheap to call repeatedly: once the cache is built it returns at once. The query methods call it
// directly or through one another, so callers need not.
void WeaponsBalanceTable::initialize() {
    Cache& c = cache();
    if (c.initialized) return;
    // Clears anything left by a build that ended in an exception. The flag is set last, so such a
    // build is started again from empty containers.
    c.ordered.clear();
    c.by_id.clear();
    for (const auto& [id, record] : WeaponsDatabase::database()) {
        auto data = std::make_shared<const Data>(Data::from_record(record.dict()));
        c.ordered.push_back(data);
        c.by_id.emplace(id, data);
    }
    c.initialized = true;
}

// Objects already handed out stay valid through their shared pointers, but the next query builds
// new ones, so old and new pointers for one weapon differ.
void WeaponsBalanceTable::reset_cache() {
    Cache& c = cache();
    c.initialized = false;
    c.ordered.clear();
    c.by_id.clear();
}

bool WeaponsBalanceTable::is_initialized() {
    return cache().initialized;
}

DataRef WeaponsBalanceTable::get_balance_data(std::string_view weapon_id) {
    initialize();
    auto it = cache().by_id.find(std::string(weapon_id));
    return it != cache().by_id.end() ? it->second : nullptr;
}

// Returns a copy of the list, so get_top_by_metric and export_to_csv can sort or shorten it
// without disturbing the cached order. The entries themselves are shared and const.
std::vector<DataRef> WeaponsBalanceTable::get_all_balance_data() {
    initialize();
    return cache().ordered;
}

// The match is exact and case-sensitive, and an unknown category gives an empty list.
std::vector<DataRef> WeaponsBalanceTable::get_by_category(std::string_view category_name) {
    initialize();
    std::vector<DataRef> out;
    for (const auto& d : cache().ordered)
        if (d->category == category_name) out.push_back(d);
    return out;
}

std::vector<DataRef> WeaponsBalanceTable::get_top_by_metric(std::string_view metric, int count) {
    std::vector<DataRef> all = get_all_balance_data();
    if (is_metric(metric))
        std::stable_sort(all.begin(), all.end(), [&](const DataRef& a, const DataRef& b) {
            return metric_value(*a, metric) > metric_value(*b, metric);
        });
    // The sign is tested before the cast because a negative count would turn into a huge size_t.
    // Zero or less gives an empty list, and a count beyond the catalogue gives all of it.
    const size_t n = count > 0 ? std::min(static_cast<size_t>(count), all.size()) : 0;
    all.resize(n);
    return all;
}

// Both bounds are inclusive, and a minimum above the maximum matches nothing.
std::vector<DataRef> WeaponsBalanceTable::get_weapons_in_range(double min_score, double max_score) {
    initialize();
    std::vector<DataRef> out;
    for (const auto& d : cache().ordered)
        if (d->overall_score >= min_score && d->overall_score <= max_score) out.push_back(d);
    return out;
}

// Differences are first minus second. medium_laser against machine_gun gives heat_diff 5,
// efficiency_diff -999 and overall_diff 4.2125 - 5.5375 = -1.325, so the winner is "machine_gun".
Dict WeaponsBalanceTable::compare_weapons(std::string_view weapon_id_a, std::string_view weapon_id_b) {
    DataRef a = get_balance_data(weapon_id_a);
    DataRef b = get_balance_data(weapon_id_b);
    if (a == nullptr || b == nullptr) return Dict{};
    const bool inf_a = std::isinf(a->heat_efficiency);
    const bool inf_b = std::isinf(b->heat_efficiency);
    // Stays 0 when both weapons are heatless, since subtracting infinity from infinity would give
    // NaN.
    double efficiency_diff = 0.0;
    if (inf_a && !inf_b)
        efficiency_diff = INFINITE_DIFF;
    else if (!inf_a && inf_b)
        efficiency_diff = -INFINITE_DIFF;
    else if (!inf_a && !inf_b)
        efficiency_diff = a->heat_efficiency - b->heat_efficiency;
    // "winner" is an id decided by the overall score alone, and an exact tie names the second
    // weapon.
    return Dict{
        {"weapon_a", a->id},
        {"weapon_b", b->id},
        {"damage_diff", a->damage - b->damage},
        {"heat_diff", a->heat - b->heat},
        {"weight_diff", a->weight - b->weight},
        {"dps_diff", a->dps_per_weight - b->dps_per_weight},
        {"efficiency_diff", efficiency_diff},
        {"range_diff", a->range_score - b->range_score},
        {"overall_diff", a->overall_score - b->overall_score},
        {"winner", a->overall_score > b->overall_score ? a->id : b->id},
    };
}

std::string WeaponsBalanceTable::get_balance_report() {
    std::string out = "=== WEAPONS BALANCE REPORT ===\n\n";
    auto section = [&](const char* heading, const char* metric) {
        out += heading;
        int place = 1;
        for (const auto& d : get_top_by_metric(metric, 5)) {
            // Efficiency has its own branch because metric_value would print the sorting number
            // 999999.00 for a heatless weapon.
            if (std::string_view(metric) == "heat_efficiency")
                out += format_text("  %d. %s (%s)\n", place, d->name.c_str(),
                                   efficiency_text(d->heat_efficiency).c_str());
            else
                out += format_text("  %d. %s (%.2f)\n", place, d->name.c_str(), metric_value(*d, metric));
            ++place;
        }
    };
    section("TOP 5 DPS/WEIGHT:\n", "dps_per_weight");
    section("\nTOP 5 HEAT EFFICIENCY:\n", "heat_efficiency");
    section("\nTOP 5 RANGE:\n", "range_score");
    section("\nTOP 5 OVERALL:\n", "overall_score");
    out += "\n=== BY CATEGORY ===\n";
    for (const char* category : {"Energy", "Ballistic", "Missile", "Special"}) {
        auto rows = get_by_category(category);
        // Skipping an empty category also keeps the average below from dividing by zero.
        if (rows.empty()) continue;
        double sum = 0.0;
        for (const auto& d : rows)
            sum += d->overall_score;
        out += format_text("%s: %d weapons, avg score: %.2f\n", category, static_cast<int>(rows.size()),
                           sum / static_cast<double>(rows.size()));
    }
    return out;
}

std::string WeaponsBalanceTable::export_to_csv() {
    std::vector<DataRef> rows = get_all_balance_data();
    // Groups by category text, then by name in byte order.
    std::stable_sort(rows.begin(), rows.end(), [](const DataRef& a, const DataRef& b) {
        if (a->category != b->category) return a->category < b->category;
        return a->name < b->name;
    });
    std::string out =
        "ID,Name,Category,Tech Base,Weight,Slots,Damage,Heat,Range Short,Range Medium,Range Long,"
        "Min Range,Requires Ammo,Special,DPS/Weight,Heat Efficiency,Range Score,Overall Score\n";
    for (const auto& d : rows) {
        std::string special = d->special;
        // Keeps the feature text in a single column: lrm5 is written as "Min Range 6; 5 missiles".
        std::replace(special.begin(), special.end(), ',', ';');
        // The 18 values must stay in the order of the header row, and the format specifiers must
        // match their types.
        out += format_text("%s,%s,%s,%s,%.2f,%d,%d,%d,%d,%d,%d,%d,%s,%s,%.2f,%s,%.2f,%.2f\n", d->id.c_str(),
                           d->name.c_str(), d->category.c_str(), d->tech_base.c_str(), d->weight, d->slots,
                           d->damage, d->heat, d->range_short, d->range_medium, d->range_long, d->range_min,
                           d->requires_ammo ? "Yes" : "No", special.c_str(), d->dps_per_weight,
                           efficiency_text(d->heat_efficiency).c_str(), d->range_score, d->overall_score);
    }
    return out;
}

// Results follow catalogue order, and one weapon can yield up to three entries: damage per ton,
// heat efficiency and overall score. Comparisons are strict, so a value equal to its threshold
// raises nothing.
std::vector<Dict> WeaponsBalanceTable::get_balance_warnings() {
    initialize();
    std::vector<Dict> out;
    for (const auto& p : cache().ordered) {
        const Data& d = *p;
        // rocket_launcher_10 reaches 10 / 0.5 = 20 and is reported as high, while ac2 at 2 / 6 =
        // 0.33 is reported as low.
        if (d.dps_per_weight > DPS_PER_WEIGHT_MAX)
            out.push_back(warning(d, "HIGH_DPS_WEIGHT", d.dps_per_weight, DPS_PER_WEIGHT_MAX, "warning"));
        else if (d.dps_per_weight < DPS_PER_WEIGHT_MIN)
            out.push_back(warning(d, "LOW_DPS_WEIGHT", d.dps_per_weight, DPS_PER_WEIGHT_MIN, "info"));
        // Heatless weapons are left out, otherwise their infinite value would exceed the limit
        // every time. gauss_rifle at 15 is reported.
        if (!std::isinf(d.heat_efficiency) && d.heat_efficiency > HEAT_EFFICIENCY_MAX)
            out.push_back(
                warning(d, "HIGH_HEAT_EFFICIENCY", d.heat_efficiency, HEAT_EFFICIENCY_MAX, "warning"));
        if (d.overall_score > OVERALL_SCORE_MAX)
            out.push_back(warning(d, "POTENTIALLY_OVERPOWERED", d.overall_score, OVERALL_SCORE_MAX, "error"));
        else if (d.overall_score < OVERALL_SCORE_MIN)
            out.push_back(warning(d, "POTENTIALLY_UNDERPOWERED", d.overall_score, OVERALL_SCORE_MIN, "info"));
    }
    return out;
}

} // namespace vordane
