// Health and heat bars and status glyphs over a battle unit.
#include "hud/mech_status_indicators.hpp"

#include "battlefield/mech.hpp"

#include <algorithm>

namespace vordane {

namespace {

// Sums over all locations of one map, kept as doubles so that the fractions divide without
// truncation.
struct PointTotals {
    double current = 0.0;
    double max = 0.0;
};

// An entry with current 8 and max 10 together with one that has neither key sums to 8 over 11.
PointTotals totals(const Dict& map) {
    PointTotals sum;
    for (const auto& [location, entry] : map) {
        (void)location;
        sum.current += static_cast<double>(entry.get_int("current", 0));
        sum.max += static_cast<double>(entry.get_int("max", 1));
    }
    return sum;
}

} // namespace

// Keeps the raw pointer beside the unit's life token. The weak token owns nothing and does not
// prolong the unit's life; it only tells get_unit() whether the pointer may still be followed. A
// null unit leaves the token empty.
MechStatusIndicators::MechStatusIndicators(Mech* unit)
    : StatusIndicatorsView("StatusIndicators"), _unit(unit) {
    if (unit != nullptr) _unit_token = unit->life_token();
}

void MechStatusIndicators::install() {
    Mech::set_status_indicators_factory([](Mech& unit) -> std::unique_ptr<StatusIndicatorsView> {
        // The view is created with the unit's address and handed over as a unique_ptr, so
        // ownership passes to the caller of the factory.
        return std::make_unique<MechStatusIndicators>(&unit);
    });
}

// Every read of the unit in _draw() goes through this check, since _unit itself is not reset when
// the unit dies.
const Mech* MechStatusIndicators::get_unit() const {
    return _unit != nullptr && !_unit_token.expired() ? _unit : nullptr;
}

void MechStatusIndicators::_enter_tree() {
    set_z_index(Z_OFFSET);
}

// Armor 10 of 20 with structure 5 of 10 gives (10 + 10) / (20 + 20) = 0.5, which health_color()
// shows as damaged.
double MechStatusIndicators::health_fraction(const Mech& unit) {
    const PointTotals armor = totals(unit.armor);
    const PointTotals structure = totals(unit.structure);
    const double max = armor.max + 2.0 * structure.max;
    if (max <= 0.0) return 1.0;
    return std::clamp((armor.current + 2.0 * structure.current) / max, 0.0, 1.0);
}

double MechStatusIndicators::heat_fraction(const Mech& unit) {
    if (unit.heat_capacity <= 0) return 0.0;
    return std::clamp(static_cast<double>(unit.heat) / unit.heat_capacity, 0.0, 1.0);
}

// The comparisons are strict: exactly 0.3 is already damaged and no longer critical, and exactly
// 0.6 is good.
Color MechStatusIndicators::health_color(double fraction) {
    if (fraction < 0.3) return COLOR_HEALTH_CRITICAL;
    if (fraction < 0.6) return COLOR_HEALTH_DAMAGED;
    return COLOR_HEALTH_GOOD;
}

Color MechStatusIndicators::heat_color(double fraction) {
    if (fraction > HEAT_DANGER) return COLOR_HEAT_HIGH;
    if (fraction > 0.4) return COLOR_HEAT_MEDIUM;
    return COLOR_HEAT_LOW;
}

// The order of the tests is the order of the glyphs from left to right. The heat and health limits
// match those of heat_color() and health_color(), so a warning glyph appears together with its
// bar's strongest colour.
std::vector<MechStatusIndicators::Icon> MechStatusIndicators::icons_for(const Mech& unit) {
    std::vector<Icon> icons;
    if (unit.is_shutdown()) icons.push_back({"\u26A1", Color{1.0f, 0.647f, 0.0f}});
    if (unit.is_prone) icons.push_back({"\u2193", colors::YELLOW});
    if (heat_fraction(unit) > HEAT_DANGER) icons.push_back({"\U0001F525", colors::RED});
    if (health_fraction(unit) < 0.3) icons.push_back({"\u26A0", colors::RED});
    return icons;
}

// One glyph sits at 0; two sit at -9 and 9; three at -18, 0 and 18.
float MechStatusIndicators::icon_x(int index, int count) {
    return -ICON_SPACING / 2.0f * static_cast<float>(count) + ICON_SPACING / 2.0f +
           ICON_SPACING * static_cast<float>(index);
}

void MechStatusIndicators::_draw() {
    const Mech* unit = get_unit();
    if (unit == nullptr) return;
    const float left = -BAR_WIDTH / 2.0f;

    const double health = health_fraction(*unit);
    const Rect2 health_bar(left, BAR_OFFSET_Y, BAR_WIDTH, BAR_HEIGHT);
    draw_rect(health_bar, COLOR_BAR_BG);
    draw_rect(Rect2(left, BAR_OFFSET_Y, BAR_WIDTH * static_cast<float>(health), BAR_HEIGHT),
              health_color(health));
    // The frame is drawn last so that the fill does not cover it.
    draw_rect(health_bar, COLOR_BAR_BORDER, false, 1.0f);

    const double heat = heat_fraction(*unit);
    const Rect2 heat_bar(left, HEAT_BAR_TOP, BAR_WIDTH, HEAT_BAR_HEIGHT);
    draw_rect(heat_bar, COLOR_BAR_BG);
    const float heat_width = BAR_WIDTH * static_cast<float>(heat);
    if (heat_width > 0.0f)
        draw_rect(Rect2(left, HEAT_BAR_TOP, heat_width, HEAT_BAR_HEIGHT), heat_color(heat));
    // With a left edge of -30 and a width of 60, the tick stands at x = 12. It is drawn after the
    // fill and so stays visible on a hot unit.
    const float tick_x = left + BAR_WIDTH * static_cast<float>(HEAT_DANGER);
    draw_line({tick_x, HEAT_BAR_TOP}, {tick_x, HEAT_BAR_TOP + HEAT_BAR_HEIGHT}, Color{1.0f, 0.0f, 0.0f},
              1.0f);
    draw_rect(heat_bar, COLOR_BAR_BORDER, false, 1.0f);

    const std::vector<Icon> icons = icons_for(*unit);
    const int n = static_cast<int>(icons.size());
    for (int i = 0; i < n; ++i) {
        // Centred on its slot: the box of one slot width starts half a slot to the left.
        draw_string(nullptr, {icon_x(i, n) - ICON_SPACING / 2.0f, ICON_BASELINE},
                    icons[static_cast<size_t>(i)].symbol, HorizontalAlignment::CENTER, ICON_SPACING,
                    ICON_FONT_SIZE, icons[static_cast<size_t>(i)].color);
    }
}

} // namespace vordane
