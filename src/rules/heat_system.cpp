// The heat scale and its rules.
#include "rules/heat_system.hpp"

#include "engine/core/random.hpp"
#include "rules/unit_view.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vordane {

namespace {

// Clamps while still in 64 bits, because narrowing first would lose the size of a large value:
// with a 32-bit int, 3,000,000,000 comes out as 2,147,483,647.
int saturate_int(int64_t value) {
    return static_cast<int>(
        std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

Dict HeatEffects::to_dict() const {
    return Dict{{"name", name},
                {"movement_penalty", movement_penalty},
                {"to_hit_penalty", to_hit_penalty},
                {"shutdown_risk", shutdown_risk},
                {"ammo_explosion_risk", ammo_explosion_risk}};
}

Dict ShutdownCheck::to_dict() const {
    Dict d{{"must_shutdown", must_shutdown}, {"roll", roll}, {"target", target}};
    // The key is left out when there was no risk, so a reader of the record must expect it to be
    // missing at low heat and not take that for false.
    if (automatic.has_value()) d.set("automatic", *automatic);
    return d;
}

Dict AmmoExplosionCheck::to_dict() const {
    return Dict{{"explodes", explodes}, {"roll", roll}, {"target", target}};
}

Dict HeatDissipationResult::to_dict() const {
    return Dict{{"initial_heat", initial_heat},
                {"heat_removed", heat_removed},
                {"current_heat", current_heat},
                {"restarted", restarted}};
}

// Built on the first call and shared by reference afterwards. The numbers in a row are the
// movement, to-hit, shutdown and ammunition values, in that order.
const std::vector<HeatSystem::Threshold>& HeatSystem::heat_effects_table() {
    static const std::vector<Threshold> table = {
        {0, {"Normal", 0, 0, 0, 0}},         {5, {"Hot", 0, 1, 0, 0}},
        {8, {"Very Hot", 0, 1, 0, 0}},       {10, {"Heating Up", 1, 1, 0, 0}},
        {14, {"Critical Heat", 2, 2, 0, 0}}, {17, {"Dangerous", 3, 2, 0, 0}},
        {19, {"Ammo Risk", 4, 3, 6, 4}},     {23, {"Shutdown Risk", 5, 4, 8, 5}},
        {26, {"Critical!", 6, 5, 10, 8}},    {30, {"SHUTDOWN!", 999, 999, 100, 10}},
    };
    return table;
}

HeatEffects HeatSystem::get_heat_effects(int current_heat) {
    const auto& table = heat_effects_table();
    // Starting from the first row gives negative heat the "Normal" effects, as no threshold
    // matches it.
    HeatEffects effects = table.front().effects;
    for (const Threshold& row : table) {
        // Later matches overwrite earlier ones, so the result depends on the ascending order. Heat
        // 18 matches 0, 5, 8, 10, 14 and 17 and ends as "Dangerous".
        if (current_heat >= row.heat) effects = row.effects;
    }
    return effects;
}

ShutdownCheck HeatSystem::check_shutdown(int current_heat, Random& dice) {
    ShutdownCheck check;
    const int risk = get_heat_effects(current_heat).shutdown_risk;
    if (risk == 0) return check;
    // Reached from heat 30 upward. The outcome is fixed, so the dice stay untouched and roll and
    // target keep their 0.
    if (risk >= 100) {
        check.must_shutdown = true;
        check.automatic = true;
        return check;
    }
    // Heat 24 falls in the row for 23, with risk 8: a 7 shuts the unit down, an 8 keeps it
    // running.
    check.roll = roll_2d6(dice);
    check.target = risk;
    // The shutdown risk is a number to reach: the unit stays running on the risk itself.
    check.must_shutdown = check.roll < risk;
    check.automatic = false;
    return check;
}

// There is no automatic case here: at heat 30 this still rolls, against 10, while check_shutdown
// rolls nothing. Heat 20 has risk 4, so a 4 explodes and a 5 does not.
AmmoExplosionCheck HeatSystem::check_ammo_explosion(int current_heat, Random& dice) {
    AmmoExplosionCheck check;
    const int risk = get_heat_effects(current_heat).ammo_explosion_risk;
    if (risk == 0) return check;
    check.roll = roll_2d6(dice);
    check.target = risk;
    // The ammunition risk is a number not to exceed: the risk itself explodes.
    check.explodes = check.roll <= risk;
    return check;
}

HeatDissipationResult HeatSystem::apply_heat_dissipation(UnitView& mech,
                                                         bool was_shutdown_before_this_phase) {
    HeatDissipationResult result;
    result.initial_heat = mech.get_heat().value_or(0);
    // The server's records carry whatever the client sent: work in 64 bits and saturate, so that no
    // recorded heat or dissipation can overflow.
    const int64_t initial = result.initial_heat;
    const int64_t dissipation = mech.get_heat_dissipation().value_or(10);
    // Heat 12 with dissipation 20 ends at 0, not -8. A negative dissipation raises the heat
    // instead, up to the largest int.
    const int new_heat = saturate_int(std::max<int64_t>(0, initial - dissipation));
    mech.set_heat(new_heat);
    // Taken from the heat actually lost, so the case of 12 against 20 reports 12 removed.
    result.heat_removed = saturate_int(initial - new_heat);
    result.current_heat = new_heat;
    // A unit that shut down during this phase stays down until the next one.
    result.restarted = was_shutdown_before_this_phase && new_heat < SHUTDOWN_HEAT;
    // The flag is only cleared here, never set; without a restart it keeps its earlier state.
    if (result.restarted) mech.set_is_shutdown(false);
    return result;
}

std::string HeatSystem::get_heat_description(int current_heat) {
    const HeatEffects e = get_heat_effects(current_heat);
    std::string text = e.name;
    // Zero values add no text. Heat 20 reads "Ammo Risk (+3 to-hit) (-4 MP) (Shutdown: 6+) (Ammo:
    // 4-)".
    if (e.to_hit_penalty > 0) text += " (+" + std::to_string(e.to_hit_penalty) + " to-hit)";
    if (e.movement_penalty > 0) text += " (-" + std::to_string(e.movement_penalty) + " MP)";
    if (e.shutdown_risk > 0) text += " (Shutdown: " + std::to_string(e.shutdown_risk) + "+)";
    if (e.ammo_explosion_risk > 0) text += " (Ammo: " + std::to_string(e.ammo_explosion_risk) + "-)";
    return text;
}

Color HeatSystem::get_heat_status_color(int current_heat, int max_heat) {
    static constexpr Color DARK_RED{0.545098f, 0.0f, 0.0f};
    // Handled first because the ratio below would divide by zero.
    if (max_heat == 0) return current_heat >= 0 ? DARK_RED : Color{0.0f, 1.0f, 0.0f};
    const double ratio = static_cast<double>(current_heat) / static_cast<double>(max_heat);
    // The bounds are strict, so a ratio on a bound takes the hotter colour: 15 of 30 is 0.5 and
    // gives orange, not yellow.
    if (ratio < 0.3) return Color{0.0f, 1.0f, 0.0f};
    if (ratio < 0.5) return Color{1.0f, 1.0f, 0.0f};
    if (ratio < 0.7) return Color{1.0f, 0.647059f, 0.0f};
    if (ratio < 0.9) return Color{1.0f, 0.0f, 0.0f};
    return DARK_RED;
}

int HeatSystem::calculate_movement_heat(int movement_type, int hexes_moved) {
    switch (movement_type) {
    case 1:
        return 0;
    case 2:
        return 2;
    case 3:
        return hexes_moved;
    default:
        return 0;
    }
}

} // namespace vordane
