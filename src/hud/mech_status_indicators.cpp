// Health and heat bars and status icons over a battle unit.
#include "hud/mech_status_indicators.hpp"

#include "battlefield/mech.hpp"

#include <algorithm>

namespace vordane {

namespace {

constexpr Color BAR_BACKGROUND{0.0f, 0.0f, 0.0f, 0.65f};
// The plain named colours, like the red and orange of the other thresholds.
constexpr Color HEAT_BLUE{0.0f, 0.0f, 1.0f};
constexpr int ICON_FONT_SIZE = 14;
constexpr float ICON_SPACING = 18.0f;
// Above the unit's name (whose baseline is 65 px above the centre), so neither hides the other.
constexpr float ICON_BASELINE = -84.0f;

struct PointTotals {
    double current = 0.0;
    double max = 0.0;
};

PointTotals totals(const Dict& map) {
    PointTotals sum;
    for (const auto& [location, entry] : map) {
        (void)location;
        sum.current += static_cast<double>(entry.get_int("current", 0));
        sum.max += static_cast<double>(entry.get_int("max", 0));
    }
    return sum;
}

} // namespace

MechStatusIndicators::MechStatusIndicators(Mech* unit)
    : StatusIndicatorsView("StatusIndicators"), _unit(unit) {
    if (unit != nullptr) _unit_token = unit->life_token();
}

void MechStatusIndicators::install() {
    Mech::set_status_indicators_factory([](Mech& unit) -> std::unique_ptr<StatusIndicatorsView> {
        return std::make_unique<MechStatusIndicators>(&unit);
    });
}

const Mech* MechStatusIndicators::get_unit() const {
    return _unit != nullptr && !_unit_token.expired() ? _unit : nullptr;
}

void MechStatusIndicators::_enter_tree() {
    set_z_index(Z_OFFSET);
}

double MechStatusIndicators::health_fraction(const Mech& unit) {
    const PointTotals armor = totals(unit.armor);
    const PointTotals structure = totals(unit.structure);
    const double max = armor.max + 2.0 * structure.max;
    if (max <= 0.0) return 0.0;
    return std::clamp((armor.current + 2.0 * structure.current) / max, 0.0, 1.0);
}

double MechStatusIndicators::heat_fraction(const Mech& unit) {
    const int capacity = unit.heat_capacity > 0 ? unit.heat_capacity : 30;
    return std::clamp(static_cast<double>(unit.heat) / capacity, 0.0, 1.0);
}

Color MechStatusIndicators::health_color(double fraction) {
    if (fraction < 0.3) return colors::RED;
    if (fraction < 0.6) return colors::YELLOW;
    return colors::GREEN;
}

Color MechStatusIndicators::heat_color(double fraction) {
    if (fraction > HEAT_DANGER) return colors::RED;
    if (fraction > 0.4) return colors::ORANGE;
    return HEAT_BLUE;
}

std::vector<MechStatusIndicators::Icon> MechStatusIndicators::icons_for(const Mech& unit) {
    std::vector<Icon> icons;
    if (unit.is_shutdown()) icons.push_back({"\u26A1", colors::ORANGE});
    if (unit.is_prone) icons.push_back({"\u2193", colors::YELLOW});
    if (heat_fraction(unit) > HEAT_DANGER) icons.push_back({"\U0001F525", colors::RED});
    if (health_fraction(unit) < 0.3) icons.push_back({"\u26A0", colors::RED});
    return icons;
}

void MechStatusIndicators::_draw() {
    const Mech* unit = get_unit();
    if (unit == nullptr) return;
    const float left = -BAR_WIDTH / 2.0f;

    const double health = health_fraction(*unit);
    draw_rect(Rect2(left - 1.0f, HEALTH_BAR_TOP - 1.0f, BAR_WIDTH + 2.0f, HEALTH_BAR_HEIGHT + 2.0f),
              BAR_BACKGROUND);
    draw_rect(Rect2(left, HEALTH_BAR_TOP, BAR_WIDTH * static_cast<float>(health), HEALTH_BAR_HEIGHT),
              health_color(health));

    const float heat_top = HEALTH_BAR_TOP + HEALTH_BAR_HEIGHT + 1.0f;
    const double heat = heat_fraction(*unit);
    draw_rect(Rect2(left - 1.0f, heat_top - 1.0f, BAR_WIDTH + 2.0f, HEAT_BAR_HEIGHT + 2.0f), BAR_BACKGROUND);
    draw_rect(Rect2(left, heat_top, BAR_WIDTH * static_cast<float>(heat), HEAT_BAR_HEIGHT), heat_color(heat));
    const float mark_x = left + BAR_WIDTH * static_cast<float>(HEAT_DANGER);
    draw_line({mark_x, heat_top - 1.0f}, {mark_x, heat_top + HEAT_BAR_HEIGHT + 1.0f}, colors::RED, 1.0f);

    const std::vector<Icon> icons = icons_for(*unit);
    float x = -ICON_SPACING * static_cast<float>(icons.size()) / 2.0f;
    for (const Icon& icon : icons) {
        draw_string(nullptr, {x, ICON_BASELINE}, icon.symbol, HorizontalAlignment::CENTER, ICON_SPACING,
                    ICON_FONT_SIZE, icon.color, 2, Color(0.0f, 0.0f, 0.0f, 0.8f));
        x += ICON_SPACING;
    }
}

} // namespace vordane
