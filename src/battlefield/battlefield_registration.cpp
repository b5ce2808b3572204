/*
 * Gives HexGrid a factory that makes a HexBoardDrawing, and enters two preview scenes in
 * SceneRegistry, each under its path and a short name that share one maker.
 */
#include "battlefield/battlefield_registration.hpp"

#include "battlefield/hex_board_drawing.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/map_generator_preview.hpp"
#include "battlefield/mech_sprite_preview.hpp"
#include "engine/core/scene_tree.hpp"

#include <memory>

namespace vordane {

void register_battlefield_client() {
    HexGrid::set_drawing_factory([] { return std::make_unique<HexBoardDrawing>(); });
    // The return type is spelled out so that the maker yields a Node pointer; left to deduction it
    // would be a pointer to MapGeneratorPreview.
    auto preview = []() -> std::unique_ptr<Node> { return std::make_unique<MapGeneratorPreview>(); };
    SceneRegistry::register_scene(MapGeneratorPreview::SCENE_PATH, preview);
    SceneRegistry::register_scene("map_preview", preview);
    auto unit_preview = []() -> std::unique_ptr<Node> { return std::make_unique<MechSpritePreview>(); };
    SceneRegistry::register_scene(MechSpritePreview::SCENE_PATH, unit_preview);
    SceneRegistry::register_scene("unit_preview", unit_preview);
}

} // namespace vordane
