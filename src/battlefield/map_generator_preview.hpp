// A developer scene for judging the map generator without starting a battle: it generates a 12 x 16 map
// from a random seed, draws it as flat coloured hexes shifted up by their elevation, logs terrain and
// elevation statistics, and generates a new map on Enter or Space. Esc closes it. No screen of the game
// leads here; it is opened directly ("--scene map_preview").
#pragma once

#include "engine/core/node_2d.hpp"
#include "rules/hex_cell.hpp"
#include "rules/hex_coord.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace vordane {

struct InputEvent;

class MapGeneratorPreview : public Node2D {
  public:
    static constexpr const char* SCENE_PATH = "scenes/map_preview";
    static constexpr int MAP_WIDTH = 12;
    static constexpr int MAP_HEIGHT = 16;
    static constexpr float MAP_TOP_MARGIN = 12.0f;

    // A steep step between neighbours, as the statistics report it (each pair appears from both sides).
    struct ElevationTransition {
        HexCoord hex;
        HexCoord neighbor;
        int difference = 0;
    };

    MapGeneratorPreview();

    double hex_size = 32.0;
    HexCellMap map_data;
    // The seed of the map shown: the one the generator actually used.
    int64_t current_seed = 0;

    void generate_new_map();
    void _print_statistics() const;
    std::vector<ElevationTransition> _check_elevation_transitions() const;
    Vector2 _hex_to_pixel(HexCoord hex) const;
    void _draw_hex(Vector2 center, float size, const Color& color);
    // The terrain's name in the statistics ("Clear (Despejado)", ...; "Unknown" for the others).
    static std::string terrain_display_name(int terrain);
    // The help line drawn at the top of the screen.
    std::string help_text() const;
    // The scale that fits the whole map into the window below the help line (at most 1), and where a
    // point of the map's own layout lands on the screen.
    float fit_scale() const;
    Vector2 map_to_screen(Vector2 map_point) const;

  protected:
    void _ready() override;
    void _input(InputEvent& event) override;
    void _draw() override;
};

} // namespace vordane
