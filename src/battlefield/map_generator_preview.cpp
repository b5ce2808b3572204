/*
 * Generates a map, logs figures about it and paints it, with generate_new_map() as the hub: it
 * runs once on entering the tree and again on each accept key, replaces map_data and current_seed,
 * logs the statistics and requests a redraw. _draw() and the statistics then read that shared
 * state without changing it. Hex positions come from _hex_to_pixel() in the map's own layout, and
 * fit_scale() shrinks them to the window. The hexes get that scale through the drawing transform
 * and the level texts through map_to_screen(), so both must apply the same mapping.
 */
#include "battlefield/map_generator_preview.hpp"

#include "battlefield/hex_geometry.hpp"
#include "battlefield/procedural_map_generator.hpp"
#include "engine/core/input_event.hpp"
#include "engine/core/random.hpp"
#include "engine/core/resource_cache.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/viewport.hpp"
#include "foundation/log.hpp"
#include "foundation/program.hpp"
#include "rules/terrain_type.hpp"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace vordane {

namespace {

const std::string RULE(40, '=');
// Offset of hex (0,0) in the map's layout, before scaling. fit_scale() includes it in the map's
// extent.
const Vector2 ORIGIN{50.0f, 50.0f};

// The attribute on this declaration lets the compiler check the arguments against the format
// string, which a variadic function cannot do by itself.
std::string printf_string(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string printf_string(const char* fmt, ...) {
    // Longer text is cut to 255 bytes plus the terminating zero. Accented letters take more than
    // one byte in UTF-8.
    char buf[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    return buf;
}

} // namespace

MapGeneratorPreview::MapGeneratorPreview() : Node2D("MapGeneratorPreview") {}

void MapGeneratorPreview::_ready() {
    generate_new_map();
}

void MapGeneratorPreview::_input(InputEvent& event) {
    // Ignoring key repeats keeps a held Enter from generating one map after another.
    if (event.type != InputEvent::Type::KEY || event.echo) return;
    if (event.is_action_pressed("ui_cancel")) {
        event.handled = true;
        // Opened on its own, the preview is the whole program: closing it ends the run.
        const bool is_scene = get_tree() && get_tree()->current_scene() == this;
        queue_free();
        if (is_scene) Program::request_stop();
    } else if (event.is_action_pressed("ui_accept")) {
        event.handled = true;
        generate_new_map();
    }
}

void MapGeneratorPreview::generate_new_map() {
    const int64_t drawn = static_cast<int64_t>(Random::global().randi());
    ProceduralMapGenerator generator(MAP_WIDTH, MAP_HEIGHT, drawn);
    // Must come before the statistics and the redraw, both of which read map_data.
    map_data = generator.generate_map();
    // A draw of 0 makes the generator pick its own seed; show the one that built this map.
    current_seed = generator.seed_value;
    log_info("System", RULE);
    log_info("System", "Mapa generado con seed: " + std::to_string(current_seed));
    log_info("System", RULE);
    _print_statistics();
    queue_redraw();
}

std::string MapGeneratorPreview::terrain_display_name(int terrain) {
    switch (terrain) {
    case TerrainType::CLEAR:
        return "Clear (Despejado)";
    case TerrainType::LIGHT_WOODS:
        return "Light Woods (Bosque Ligero)";
    case TerrainType::HEAVY_WOODS:
        return "Heavy Woods (Bosque Denso)";
    case TerrainType::WATER:
        return "Water (Agua)";
    case TerrainType::SAND:
        return "Sand (Arena)";
    case TerrainType::ROUGH:
        return "Rough (Difícil)";
    case TerrainType::HILL:
        return "Hill (Colina)";
    case TerrainType::PAVEMENT:
        return "Pavement (Pavimento)";
    case TerrainType::BUILDING:
        return "Building (Edificio)";
    case TerrainType::ROAD:
        return "Road (Carretera)";
    // Terrains not listed above share this name, yet the statistics count each type separately, so
    // several "Unknown" lines can appear.
    default:
        return "Unknown";
    }
}

void MapGeneratorPreview::_print_statistics() const {
    std::vector<std::pair<int, int>> terrain_counts; // in the order of each terrain's first hex
    // Sorted by key, so the levels are logged from lowest to highest.
    std::map<int, int> elevation_counts;
    int lowest = 0, highest = 0;
    bool first = true;
    int total = 0;
    for (auto [hex, cell] : map_data) {
        ++total;
        const int terrain = static_cast<int>(cell.terrain);
        auto it = std::find_if(terrain_counts.begin(), terrain_counts.end(),
                               [terrain](const auto& entry) { return entry.first == terrain; });
        if (it == terrain_counts.end()) {
            terrain_counts.push_back({terrain, 1});
        } else {
            ++it->second;
        }
        ++elevation_counts[cell.elevation];
        // The first cell sets both bounds. Starting from 0 instead would report a map with levels
        // 1 to 3 as 0 to 3.
        lowest = first ? cell.elevation : std::min(lowest, cell.elevation);
        highest = first ? cell.elevation : std::max(highest, cell.elevation);
        first = false;
    }
    // Copies total, so it has to be created after the counting loop. 48 of 192 hexes give 25.0,
    // and an empty map gives 0 instead of dividing by zero.
    auto share = [total](int count) { return total > 0 ? 100.0 * count / total : 0.0; };

    log_info("System", "📊 Distribución de terrenos:");
    for (const auto& [terrain, count] : terrain_counts)
        log_info("System", printf_string("  %s: %d hexes (%.1f%%)", terrain_display_name(terrain).c_str(),
                                         count, share(count)));
    log_info("System", "🏔\uFE0F Distribución de elevaciones:");
    log_info("System", printf_string("  Rango: %d a %d niveles", lowest, highest));
    for (const auto& [level, count] : elevation_counts)
        log_info("System", printf_string("  Nivel %+d: %d hexes (%.1f%%)", level, count, share(count)));

    // Counts steps from both sides, so one steep pair of neighbours adds 2 to the number logged.
    const size_t steep = _check_elevation_transitions().size();
    if (steep > 0) {
        log_warning("System", printf_string("⚠\uFE0F Advertencia: %d transiciones bruscas (≥4 niveles)",
                                            static_cast<int>(steep)));
    } else {
        log_info("System", "✅ Todas las transiciones de elevación son válidas (≤3 niveles)");
    }
}

std::vector<MapGeneratorPreview::ElevationTransition>
MapGeneratorPreview::_check_elevation_transitions() const {
    std::vector<ElevationTransition> out;
    for (auto [hex, cell] : map_data) {
        for (HexCoord d : HEX_DIRECTIONS) {
            // Neighbours beyond the map's edge are not found and are skipped.
            const HexCell* other = map_data.find(hex + d);
            if (!other) continue;
            const int diff = std::abs(cell.elevation - other->elevation);
            // Levels -1 and 3 differ by 4 and are reported; 0 and 3 differ by 3 and pass.
            if (diff >= 4) out.push_back({hex, hex + d, diff});
        }
    }
    return out;
}

// Smaller y is higher on the screen, so each level lifts the hex by 5 units: level 3 moves it up
// 15 and level -2 down 10. A hex that is not on the map keeps its flat position.
Vector2 MapGeneratorPreview::_hex_to_pixel(HexCoord hex) const {
    Vector2 p = hex_geometry::hex_to_pixel(hex, hex_size) + ORIGIN;
    const HexCell* cell = map_data.find(hex);
    if (cell) p.y -= 5.0f * static_cast<float>(cell->elevation);
    return p;
}

void MapGeneratorPreview::_draw_hex(Vector2 center, float size, const Color& color) {
    auto corners = hex_geometry::hex_corners(center, size);
    draw_colored_polygon({corners.begin(), corners.end()}, color);
    // The outline is drawn after the fill so that it stays visible; the modulo joins corner 5 back
    // to corner 0.
    for (size_t i = 0; i < 6; ++i)
        draw_line(corners[i], corners[(i + 1) % 6], colors::BLACK, 1.0f);
}

std::string MapGeneratorPreview::help_text() const {
    return "Presiona ENTER/ESPACIO para regenerar | ESC para salir | Seed: " + std::to_string(current_seed);
}

float MapGeneratorPreview::fit_scale() const {
    // The map's lowest corner lies below row grid_height - 1 of the last column.
    const double bottom =
        ORIGIN.y + hex_size * hex_geometry::SQRT3 * (MAP_HEIGHT - 0.5 + 0.5 * (MAP_WIDTH - 1));
    // Half a hex width is added beyond the last column's centre: with size 32 this is 50 + 32 *
    // (16.5 + 1) = 610, while the bottom comes to about 1214.
    const double right = ORIGIN.x + hex_size * (1.5 * (MAP_WIDTH - 1) + 1.0);
    Vector2 view = get_viewport_rect().size;
    // The tighter direction decides, and the map is never enlarged. A 1280 x 720 window gives 698
    // / 1214, about 0.57, by height. The floor of 0.1 below keeps the scale positive in a tiny
    // window.
    double s = std::min(1.0, std::min((view.y - MAP_TOP_MARGIN - 10.0) / bottom, (view.x - 10.0) / right));
    return static_cast<float>(std::max(0.1, s));
}

// Must match the transform that _draw() sets for the hexes: scale first, then shift down by the
// margin. At scale 0.5 the point (100,200) lands on (50,112).
Vector2 MapGeneratorPreview::map_to_screen(Vector2 map_point) const {
    return map_point * fit_scale() + Vector2{0.0f, MAP_TOP_MARGIN};
}

void MapGeneratorPreview::_draw() {
    if (map_data.empty()) return;
    FontHandle font = ResourceCache::get().get_default_font();
    // The map is taller than a landscape window at this hex size: it is shown scaled to fit, below the
    // help line; the level texts stay at their own size so they remain readable.
    const float k = fit_scale();
    draw_set_transform({0.0f, MAP_TOP_MARGIN}, 0.0f, Vector2{k, k});
    for (auto [hex, cell] : map_data) {
        // Each level brightens or darkens the terrain colour by a tenth: level 2 multiplies by 1.2
        // and level -3 by 0.7. Alpha is left alone.
        const float m = 1.0f + 0.1f * static_cast<float>(cell.elevation);
        Color c = TerrainType::get_color(cell.terrain);
        _draw_hex(_hex_to_pixel(hex), static_cast<float>(hex_size),
                  Color{c.r * m, c.g * m, c.b * m, c.a * m});
    }
    // Back to plain screen coordinates, because map_to_screen() already includes scale and margin;
    // with the old transform they would be applied twice.
    draw_set_transform({0.0f, 0.0f});
    // A second pass, so that hexes drawn later do not paint over the numbers of earlier ones.
    for (auto [hex, cell] : map_data) {
        if (cell.elevation == 0) continue;
        draw_string(font, map_to_screen(_hex_to_pixel(hex)) + Vector2{-5.0f, 3.0f},
                    printf_string("%+d", cell.elevation), HorizontalAlignment::LEFT, -1.0f, 10,
                    cell.elevation > 0 ? colors::YELLOW : colors::CYAN);
    }
    draw_string(font, {10.0f, 20.0f}, help_text(), HorizontalAlignment::LEFT, -1.0f, 14, colors::WHITE);
}

} // namespace vordane
