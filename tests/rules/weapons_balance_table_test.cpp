// Balance metrics of the shipped weapons catalogue: the worked example, the warning set, rankings,
// comparisons, the report and the CSV export.
#include "rules/weapons_balance_table.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>

using namespace vordane;
using WBT = WeaponsBalanceTable;

namespace {

// Blank lines inside the text are kept as empty strings, but a newline at the very end adds no
// extra element. The line counts and indexes checked below rely on both.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

} // namespace

// The overall score is 0.35 * 5.0 for damage per ton, 0.25 * 1.0 for heat, 0.25 * 6.9 / 2 for
// range and a last term of 0.15 * 9: 1.75 + 0.25 + 0.8625 + 1.35 = 4.2125.
TEST(WeaponsBalanceTableTest, MediumLaserWorkedExample) {
    auto ml = WBT::get_balance_data("medium_laser");
    ASSERT_NE(ml, nullptr);
    EXPECT_EQ(ml->category, "Energy");
    EXPECT_EQ(ml->damage, 5);
    EXPECT_EQ(ml->heat, 5);
    EXPECT_DOUBLE_EQ(ml->dps_per_weight, 5.0);
    EXPECT_DOUBLE_EQ(ml->heat_efficiency, 1.0);
    // Short, medium and long range weigh 0.2, 0.3 and 0.5, so bands of 3, 6 and 9 give 0.6 + 1.8 +
    // 4.5.
    EXPECT_NEAR(ml->range_score, 6.9, 1e-12);
    EXPECT_NEAR(ml->overall_score, 4.2125, 1e-12);
    EXPECT_EQ(ml->special, "");
    Dict d = ml->to_dictionary();
    // The key order is part of the check. The CSV header names the same 18 fields in nearly this
    // order.
    EXPECT_EQ(d.keys(), (std::vector<std::string>{
                            "id", "name", "category", "tech_base", "weight", "slots", "damage", "heat",
                            "range_short", "range_medium", "range_long", "range_min", "requires_ammo",
                            "special", "dps_per_weight", "heat_efficiency", "range_score", "overall_score"}));
}

TEST(WeaponsBalanceTableTest, PerWeaponMetrics) {
    struct Case {
        const char* id;
        int damage;
        double dps_per_weight;
        double range_score;
        const char* special;
    };
    // Damage counts a whole salvo, so srm6 stands at 12. The mml5 row scores 0 for range instead
    // of taking default bands. For lrm20 the minimum range of 6 cuts the range score by a tenth.
    // Several special notes are joined with a comma and a space, which the CSV export has to
    // replace.
    const Case cases[] = {
        {"small_laser", 3, 6.0, 0.2 + 0.6 + 1.5, ""},
        {"srm6", 12, 4.0, 6.9, "6 missiles"},
        {"mml5", 5, 5.0 / 3.0, 0.0, "Multi (LRM/SRM), 5 missiles"},
        {"lrm20", 20, 2.0, (1.2 + 4.2 + 10.5) * 0.9, "Min Range 6, 20 missiles"},
        {"medium_pulse_laser", 6, 3.0, 0.4 + 1.2 + 3.0, "-2 To-Hit"},
        {"plasma_cannon", 10, 10.0 / 6.0, 1.2 + 3.6 + 9.0, "Heat Dmg 5"},
        {"gauss_rifle", 15, 1.0, 1.4 + 4.5 + 11.0, "Explosive"},
        {"thunderbolt20", 20, 20.0 / 15.0, 1.0 + 3.0 + 7.5, ""},
        {"rocket_launcher_10", 10, 20.0, 1.0 + 3.3 + 9.0, "One-Shot, 10 missiles"},
    };
    for (const auto& c : cases) {
        auto d = WBT::get_balance_data(c.id);
        ASSERT_NE(d, nullptr) << c.id;
        EXPECT_EQ(d->damage, c.damage) << c.id;
        EXPECT_NEAR(d->dps_per_weight, c.dps_per_weight, 1e-9) << c.id;
        EXPECT_NEAR(d->range_score, c.range_score, 1e-9) << c.id;
        EXPECT_EQ(d->special, c.special) << c.id;
    }
    auto mg = WBT::get_balance_data("machine_gun");
    // Damage without heat gives an infinite ratio. The overall score cannot use that directly, so
    // it takes a fixed figure for the heat term.
    EXPECT_TRUE(std::isinf(mg->heat_efficiency));
    // A weapon without heat scores the full heat term of 10.
    EXPECT_NEAR(mg->overall_score, 0.35 * 4.0 + 0.25 * 10 + 0.25 * (2.3 / 2) + 0.15 * 9, 1e-9);
    EXPECT_EQ(WBT::get_balance_data("not_a_weapon"), nullptr);
}

TEST(WeaponsBalanceTableTest, RecordDefaults) {
    // A category number without a name becomes "Special". Missing weight and slots read as 1, so
    // the damage of 4 is also the damage per ton.
    auto d = WBT::WeaponBalanceData::from_record(Dict{{"category", 7}, {"damage", 4}});
    EXPECT_EQ(d.category, "Special");
    EXPECT_DOUBLE_EQ(d.weight, 1.0);
    EXPECT_EQ(d.slots, 1);
    EXPECT_EQ(d.tech_base, "IS");
    EXPECT_DOUBLE_EQ(d.dps_per_weight, 4.0);
    // A weight of zero must not be divided by: damage per ton is then the plain damage, 3.0. A
    // missing category reads as "Energy", unlike the unknown number above.
    auto weightless = WBT::WeaponBalanceData::from_record(Dict{{"damage", 3}, {"weight", 0.0}, {"heat", 2}});
    EXPECT_EQ(weightless.category, "Energy");
    EXPECT_DOUBLE_EQ(weightless.dps_per_weight, 3.0);
    EXPECT_DOUBLE_EQ(weightless.heat_efficiency, 1.5);
}

TEST(WeaponsBalanceTableTest, ShippedWarningSet) {
    // Name and issue are collected in the order returned, so the comparison also catches reordered
    // or repeated warnings.
    std::vector<std::pair<std::string, std::string>> got;
    for (const Dict& w : WBT::get_balance_warnings())
        got.emplace_back(w.get_string("weapon"), w.get_string("issue"));
    // The list follows from the shipped catalogue: changing a weapon's damage, heat or weight can
    // move it in or out. Machine Gun is absent although its heat efficiency is infinite, so the
    // HIGH_HEAT_EFFICIENCY check does not report infinite ratios.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Autocannon/2", "LOW_DPS_WEIGHT"},
        {"Autocannon/20", "POTENTIALLY_UNDERPOWERED"},
        {"Gauss Rifle", "HIGH_HEAT_EFFICIENCY"},
        {"Large Pulse Laser", "POTENTIALLY_UNDERPOWERED"},
        {"Flamer", "POTENTIALLY_UNDERPOWERED"},
        {"LB 2-X AC", "LOW_DPS_WEIGHT"},
        {"LB 20-X AC", "POTENTIALLY_UNDERPOWERED"},
        {"Ultra AC/2", "LOW_DPS_WEIGHT"},
        {"Ultra AC/20", "POTENTIALLY_UNDERPOWERED"},
        {"Rotary AC/2", "LOW_DPS_WEIGHT"},
        {"Heavy Gauss Rifle", "HIGH_HEAT_EFFICIENCY"},
        {"MML-3", "POTENTIALLY_UNDERPOWERED"},
        {"MML-5", "POTENTIALLY_UNDERPOWERED"},
        {"MML-7", "POTENTIALLY_UNDERPOWERED"},
        {"MML-9", "POTENTIALLY_UNDERPOWERED"},
        {"NARC Missile Beacon", "LOW_DPS_WEIGHT"},
        {"TAG", "LOW_DPS_WEIGHT"},
        {"Rocket Launcher 10", "HIGH_DPS_WEIGHT"},
        {"Rocket Launcher 15", "HIGH_DPS_WEIGHT"},
        {"Rocket Launcher 20", "HIGH_DPS_WEIGHT"},
    };
    EXPECT_EQ(got, expected);

    // The first warning is the Autocannon/2 one, so these lines check the limit and severity of
    // LOW_DPS_WEIGHT.
    const Dict first = WBT::get_balance_warnings().front();
    EXPECT_DOUBLE_EQ(first.get_float("threshold"), 0.5);
    EXPECT_EQ(first.get_string("severity"), "info");
    // Without a Gauss Rifle entry this loop would check nothing; the list comparison above
    // guarantees there is one. Its efficiency of 15.0 is over the limit of 10.0.
    for (const Dict& w : WBT::get_balance_warnings())
        if (w.get_string("weapon") == "Gauss Rifle") {
            EXPECT_DOUBLE_EQ(w.get_float("value"), 15.0);
            EXPECT_DOUBLE_EQ(w.get_float("threshold"), 10.0);
            EXPECT_EQ(w.get_string("severity"), "warning");
        }
}

TEST(WeaponsBalanceTableTest, RankingsRangesAndComparisons) {
    // Rankings run from the highest value down.
    auto top = WBT::get_top_by_metric("damage", 3);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_GE(top[0]->damage, top[1]->damage);
    EXPECT_GE(top[1]->damage, top[2]->damage);
    EXPECT_EQ(top[0]->id, "mrm40");
    // An unknown metric name is not an error: the entries come back unsorted, in catalogue order,
    // and are still cut to the requested count.
    auto unsorted = WBT::get_top_by_metric("popularity", 2);
    ASSERT_EQ(unsorted.size(), 2u);
    EXPECT_EQ(unsorted[0]->id, "small_laser");
    EXPECT_EQ(unsorted[1]->id, "medium_laser");
    // A count above the catalogue size returns all 62 weapons, and a negative one returns none.
    EXPECT_EQ(WBT::get_top_by_metric("overall_score", 100).size(), 62u);
    EXPECT_TRUE(WBT::get_top_by_metric("overall_score", -1).empty());
    EXPECT_EQ(WBT::get_top_by_metric("heat_efficiency", 1)[0]->id,
              "machine_gun"); // ties keep catalogue order

    // Both bounds are inclusive, so a range of zero width still finds the medium laser. The check
    // after the loop is needed because an empty result would skip the loop and pass.
    for (const auto& d : WBT::get_weapons_in_range(4.2125, 4.2125))
        EXPECT_DOUBLE_EQ(d->overall_score, 4.2125);
    EXPECT_FALSE(WBT::get_weapons_in_range(4.2125, 4.2125).empty());
    EXPECT_TRUE(WBT::get_weapons_in_range(8.5, 100.0).empty());
    EXPECT_EQ(WBT::get_by_category("Energy").size(), 16u);
    EXPECT_TRUE(WBT::get_by_category("Physical").empty());

    // Differences are first minus second: damage 5 - 3 = 2, heat 5 - 1 = 4 and weight 1.0 - 0.5. A
    // negative figure means the second weapon has the higher value.
    Dict cmp = WBT::compare_weapons("medium_laser", "small_laser");
    EXPECT_EQ(cmp.get_int("damage_diff"), 2);
    EXPECT_EQ(cmp.get_int("heat_diff"), 4);
    EXPECT_DOUBLE_EQ(cmp.get_float("weight_diff"), 0.5);
    EXPECT_DOUBLE_EQ(cmp.get_float("efficiency_diff"), 1.0 - 3.0);
    EXPECT_EQ(cmp.get_string("weapon_a"), "medium_laser");
    EXPECT_EQ(cmp.get_string("winner"), "small_laser"); // 4.2125 against 4.4875
    // An unknown id on either side gives an empty dictionary, so callers must test for that before
    // reading a field.
    EXPECT_TRUE(WBT::compare_weapons("medium_laser", "nope").empty());
    EXPECT_TRUE(WBT::compare_weapons("nope", "medium_laser").empty());
    // Infinite efficiencies need care, since infinity minus infinity is not a number. Two weapons
    // without heat give 0, and one against a normal weapon gives 999 with the sign of its side.
    EXPECT_DOUBLE_EQ(WBT::compare_weapons("machine_gun", "light_mg").get_float("efficiency_diff"), 0.0);
    EXPECT_DOUBLE_EQ(WBT::compare_weapons("machine_gun", "medium_laser").get_float("efficiency_diff"), 999.0);
    EXPECT_DOUBLE_EQ(WBT::compare_weapons("medium_laser", "machine_gun").get_float("efficiency_diff"),
                     -999.0);
    // A tie goes to the second weapon.
    EXPECT_EQ(WBT::compare_weapons("lrm10", "lrm10").get_string("winner"), "lrm10");
}

TEST(WeaponsBalanceTableTest, CacheKeepsItsObjectsUntilReset) {
    auto a = WBT::get_balance_data("ppc");
    // Compares pointers, not contents: a second lookup must hand out the same cached object.
    EXPECT_EQ(WBT::get_balance_data("ppc"), a);
    WBT::reset_cache();
    EXPECT_FALSE(WBT::is_initialized());
    // No explicit set-up is called after the reset; the lookup itself fills the cache again.
    auto b = WBT::get_balance_data("ppc");
    EXPECT_TRUE(WBT::is_initialized());
    // The first pointer still keeps its object alive, so the new one cannot land at the same
    // address and the comparison is reliable.
    EXPECT_NE(b, a);
    EXPECT_DOUBLE_EQ(b->overall_score, a->overall_score);
    EXPECT_EQ(a->name, "PPC"); // an old reference stays readable
}

TEST(WeaponsBalanceTableTest, ReportLines) {
    auto lines = lines_of(WBT::get_balance_report());
    ASSERT_GE(lines.size(), 32u);
    EXPECT_EQ(lines[0], "=== WEAPONS BALANCE REPORT ===");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "TOP 5 DPS/WEIGHT:");
    // Each ranking takes a heading, five entries and a blank line, seven lines in all, which is
    // why the headings sit at 2, 9, 16 and 23.
    EXPECT_EQ(lines[3], "  1. Rocket Launcher 10 (20.00)");
    EXPECT_EQ(lines[9], "TOP 5 HEAT EFFICIENCY:");
    // An infinite ratio is printed as a symbol instead of a number.
    EXPECT_EQ(lines[10], "  1. Machine Gun (∞)");
    EXPECT_EQ(lines[16], "TOP 5 RANGE:");
    EXPECT_EQ(lines[23], "TOP 5 OVERALL:");
    // The score shows that the damage term is limited: 0.35 * 20 would be 7.0, and the range term
    // of 0.25 * 13.3 / 2 = 1.66 alone would take it past 7.35.
    EXPECT_EQ(lines[24], "  1. Rocket Launcher 10 (7.35)");
    EXPECT_EQ(lines[29], "");
    EXPECT_EQ(lines[30], "=== BY CATEGORY ===");
    // rfind with position 0 tests only for a prefix, so the average at the end of the line is left
    // open. The three counts, 16, 20 and 26, add up to the 62 weapons.
    EXPECT_EQ(lines[31].rfind("Energy: 16 weapons, avg score: ", 0), 0u);
    EXPECT_EQ(lines[32].rfind("Ballistic: 20 weapons, avg score: ", 0), 0u);
    EXPECT_EQ(lines[33].rfind("Missile: 26 weapons, avg score: ", 0), 0u);
    EXPECT_EQ(lines.size(), 34u); // no Special or Physical line with the shipped catalogue
}

TEST(WeaponsBalanceTableTest, CsvExport) {
    auto lines = lines_of(WBT::export_to_csv());
    // One header and 62 weapon rows. Figures are rounded to two decimals: the ac10 row checked
    // below has 10 / 12 as 0.83 and 10 / 3 as 3.33.
    ASSERT_EQ(lines.size(), 63u);
    EXPECT_EQ(lines[0],
              "ID,Name,Category,Tech Base,Weight,Slots,Damage,Heat,Range Short,Range Medium,Range "
              "Long,Min Range,Requires Ammo,Special,DPS/Weight,Heat Efficiency,Range Score,Overall Score");
    // Sorted by category text, then name: Ballistic rows first, "Autocannon/10" before "Autocannon/2".
    EXPECT_EQ(lines[1], "ac10,Autocannon/10,Ballistic,IS,12.00,7,10,3,5,10,15,0,Yes,,0.83,3.33,11.50,3.01");
    std::set<std::string> seen;
    for (size_t i = 1; i < lines.size(); ++i) {
        // Seventeen commas mean eighteen columns. A comma left inside a name or note would raise
        // the count and shift the columns after it.
        EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), ','), 17) << lines[i];
        seen.insert(lines[i].substr(0, lines[i].find(',')));
    }
    // A set drops repeats, so 62 distinct ids mean that no weapon is exported twice.
    EXPECT_EQ(seen.size(), 62u);
    // Set only when the lrm20 row turns up; otherwise a missing row would leave its check unrun
    // and the test would still pass.
    bool found_lrm = false;
    for (const auto& line : lines)
        if (line.rfind("lrm20,", 0) == 0) {
            found_lrm = true;
            // The note "Min Range 6, 20 missiles" is exported with a semicolon so that it stays a
            // single field without quoting.
            EXPECT_NE(line.find(",Min Range 6; 20 missiles,"), std::string::npos) << line;
        } else if (line.rfind("machine_gun,", 0) == 0) {
            // The infinite efficiency appears as the same symbol as in the report, between damage
            // per ton 4.00 and range score 2.30.
            EXPECT_NE(line.find(",4.00,∞,2.30,"), std::string::npos) << line;
        }
    EXPECT_TRUE(found_lrm);
}
