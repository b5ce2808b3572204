// The map generator preview (seed shown, statistics, keys) and the unused terrain decoration sprite.
#include "battlefield/map_generator_preview.hpp"
#include "battlefield/procedural_map_generator.hpp"
#include "battlefield/terrain_decoration.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/input_event.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_tree.hpp"
#include "foundation/log.hpp"
#include "foundation/program.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace vordane {
namespace {

using T = TerrainType;

// Substring search, so a test can name just the stable part of a line, such as "  Rango: ", and
// leave out numbers that depend on the map. An empty list gives false.
bool has_line(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Each test gets its own scene tree, and SetUp puts the Log service into it before a test can open
// a preview.
class PreviewTest : public ::testing::Test {
  protected:
    void SetUp() override { h.tree->add_service(std::make_unique<Log>()); }
    // The tree owns the new node, so the pointer is good only until the node is freed. Tests read
    // the seed and map straight after this call without advancing a frame, so the first map is
    // generated while the node is being added. Any random script must therefore be pushed before
    // this call.
    MapGeneratorPreview* open_preview() {
        return h.tree->root()->add_child_as(std::make_unique<MapGeneratorPreview>());
    }
    test::TreeHarness h;
};

TEST_F(PreviewTest, ShowsTheSeedTheGeneratorActuallyUsed) {
    // Must exist before the preview is opened, because the seed and statistics lines are printed
    // during opening.
    OutputCapture capture;
    // The first draw is the preview's seed (0 here), the second the generator's replacement for it.
    Random::global().push_script({0, 123456});
    MapGeneratorPreview* preview = open_preview();
    EXPECT_EQ(preview->current_seed, 123456);
    // A second generator given the shown seed and the same 12 x 16 size has to rebuild the
    // identical map. This fails if the preview kept its own first draw of 0 instead of the seed
    // that was used.
    EXPECT_EQ(preview->map_data, ProceduralMapGenerator(12, 16, 123456).generate_map());
    EXPECT_NE(preview->help_text().find("Seed: 123456"), std::string::npos);
    EXPECT_TRUE(has_line(capture.printed, "Mapa generado con seed: 123456"));
    EXPECT_TRUE(has_line(capture.printed, "========================================"));
    EXPECT_TRUE(has_line(capture.printed, "📊 Distribución de terrenos:"));
    EXPECT_TRUE(has_line(capture.printed, "  Rango: "));
    // Which levels occur depends on the seed, so a line for either level is enough.
    EXPECT_TRUE(has_line(capture.printed, "  Nivel +0: ") || has_line(capture.printed, "  Nivel +1: "));
}

TEST_F(PreviewTest, AcceptRegeneratesAndCancelCloses) {
    // A seed other than 0 is kept as drawn, so one scripted value is enough here, where the test
    // above needed two.
    Random::global().push_script({777});
    MapGeneratorPreview* preview = open_preview();
    EXPECT_EQ(preview->current_seed, 777);
    Random::global().push_script({888});
    InputEvent enter = InputEvent::key(keys::ENTER, true);
    // The key is handled inside push_input: the new seed and map are checked next, with no frame
    // in between.
    h.tree->push_input(enter);
    EXPECT_EQ(preview->current_seed, 888);
    EXPECT_EQ(preview->map_data, ProceduralMapGenerator(12, 16, 888).generate_map());
    Random::global().push_script({999});
    InputEvent space = InputEvent::key(keys::SPACE, true);
    h.tree->push_input(space);
    EXPECT_EQ(preview->current_seed, 999);
    // A held key's repeats do not regenerate.
    InputEvent repeat = InputEvent::key(keys::SPACE, true, true);
    h.tree->push_input(repeat);
    EXPECT_EQ(preview->current_seed, 999);

    // Taken while the preview is still alive. After Esc the raw pointer may dangle, so only the
    // token is asked, and only after one frame, which leaves room for a free that waits for the
    // frame to end.
    auto token = preview->life_token();
    InputEvent esc = InputEvent::key(keys::ESCAPE, true);
    h.tree->push_input(esc);
    h.advance(1.0 / 60.0);
    EXPECT_TRUE(token.expired()) << "Esc frees the scene";
}

TEST_F(PreviewTest, CancelEndsTheRunWhenThePreviewIsTheScene) {
    // The stop request is shared by the whole process. Clearing it first keeps an earlier request
    // from passing this test, and clearing it at the end keeps this one from reaching later tests.
    Program::clear_stop_request();
    // Here the preview is the tree's current scene, while in the test above it was only a child of
    // the root. That difference decides whether Esc frees the node or ends the run. The frame that
    // follows lets the scene change take effect before current_scene is read.
    h.tree->change_scene_to_node(std::make_unique<MapGeneratorPreview>());
    h.advance(1.0 / 60.0);
    ASSERT_NE(dynamic_cast<MapGeneratorPreview*>(h.tree->current_scene()), nullptr);
    InputEvent esc = InputEvent::key(keys::ESCAPE, true);
    h.tree->push_input(esc);
    EXPECT_TRUE(Program::stop_requested());
    Program::clear_stop_request();
}

TEST_F(PreviewTest, StatisticsAndSteepSteps) {
    MapGeneratorPreview* preview = open_preview();
    // Replaces the generated map with nine cells so the shares can be worked out by hand: 1 / 9 =
    // 11.1%, 7 / 9 = 77.8%, 8 / 9 = 88.9%. Cells left untouched count as Clear at level 0.
    preview->map_data = HexCellMap(3, 3);
    preview->map_data.at({0, 0}).terrain = T::WATER;
    preview->map_data.at({0, 0}).elevation = -1;
    preview->map_data.at({2, 2}).terrain = T::ICE;
    // Opened after the preview, so the lines printed for the generated map are not in it.
    OutputCapture capture;
    preview->_print_statistics();
    EXPECT_TRUE(has_line(capture.printed, "  Water (Agua): 1 hexes (11.1%)"));
    EXPECT_TRUE(has_line(capture.printed, "  Clear (Despejado): 7 hexes (77.8%)"));
    // The ICE cell: the statistics have no name of their own for this terrain and count it as
    // Unknown.
    EXPECT_TRUE(has_line(capture.printed, "  Unknown: 1 hexes (11.1%)"));
    EXPECT_TRUE(has_line(capture.printed, "  Rango: -1 a 0 niveles"));
    EXPECT_TRUE(has_line(capture.printed, "  Nivel -1: 1 hexes (11.1%)"));
    EXPECT_TRUE(has_line(capture.printed, "  Nivel +0: 8 hexes (88.9%)"));
    // The largest step on this map is 1, from -1 to 0.
    EXPECT_TRUE(has_line(capture.printed, "✅ Todas las transiciones de elevación son válidas (≤3 niveles)"));
    // Terrains are listed in the order of their first hex.
    auto water = std::find_if(capture.printed.begin(), capture.printed.end(), [](const std::string& l) {
        return l.find("Water (Agua)") != std::string::npos;
    });
    auto clear = std::find_if(capture.printed.begin(), capture.printed.end(), [](const std::string& l) {
        return l.find("Clear (Despejado)") != std::string::npos;
    });
    // Both iterators point into the same list, so the smaller one is the earlier line. The checks
    // above have already shown that both lines exist.
    EXPECT_LT(water, clear);

    // One pair four levels apart is recorded from both sides.
    preview->map_data.at({1, 1}).elevation = 4;
    preview->map_data.at({1, 1}).terrain = T::BUILDING;
    preview->map_data.at({0, 0}).elevation = 0;
    // The writes must reach the map through `cell`, although the pair is taken by value.
    // Afterwards (1,1) is 4, (1,2) is 0 and the rest are 1, so 4 - 1 = 3 is still allowed and only
    // 4 - 0 = 4 is steep. Cells left at 0 around (1,1) would add further entries.
    for (auto [hex, cell] : preview->map_data)
        if (hex != HexCoord{1, 1} && hex != HexCoord{1, 2}) cell.elevation = 1;
    preview->map_data.at({1, 2}).elevation = 0;
    auto steep = preview->_check_elevation_transitions();
    ASSERT_EQ(steep.size(), 2u);
    EXPECT_EQ(steep[0].hex, (HexCoord{1, 1}));
    EXPECT_EQ(steep[0].neighbor, (HexCoord{1, 2}));
    EXPECT_EQ(steep[0].difference, 4);
    // A fresh capture for the second run; the steep-step message goes to the warnings, not to the
    // printed lines.
    OutputCapture capture2;
    preview->_print_statistics();
    EXPECT_TRUE(has_line(capture2.warnings, "⚠\uFE0F Advertencia: 2 transiciones bruscas (≥4 niveles)"));
}

TEST_F(PreviewTest, DrawsOneHexPerCellAndTheHelpLine) {
    Random::global().push_script({4242});
    MapGeneratorPreview* preview = open_preview();
    preview->update_draw_commands();
    int polygons = 0;
    bool help = false;
    for (const DrawCommand& c : preview->get_draw_commands()) {
        if (std::holds_alternative<DrawPolygon>(c)) ++polygons;
        if (auto* s = std::get_if<DrawString>(&c)) help = help || s->text == preview->help_text();
    }
    // 12 x 16 = 192 cells, and no other filled polygon may be among the commands.
    EXPECT_EQ(polygons, 192);
    EXPECT_TRUE(help);
    // A hex's position: the board's layout at half size, moved by (50, 50), raised 5 px per level.
    preview->map_data.at({2, 3}).elevation = 2;
    // x is 96 + 50 = 146. For y the factor 4 matches row 3 plus half a row for each of the two
    // columns: about 221.7 + 50 - 10 = 261.7. Raising a cell lowers its y, as y grows down the
    // screen.
    Vector2 p = preview->_hex_to_pixel({2, 3});
    EXPECT_NEAR(p.x, 32.0f * 1.5f * 2 + 50.0f, 1e-3);
    EXPECT_NEAR(p.y, 32.0f * 1.7320508f * 4.0f + 50.0f - 10.0f, 1e-3);
}

TEST(TerrainDecoration, KindsByTerrain) {
    using D = TerrainDecoration;
    EXPECT_EQ(D::get_decorations_for_terrain(T::FOREST),
              (std::vector<D::DecorationType>{D::TREE_SINGLE, D::TREE_CLUSTER, D::BUSH}));
    EXPECT_EQ(D::get_decorations_for_terrain(T::BUILDING),
              (std::vector<D::DecorationType>{D::BUILDING_SMALL, D::BUILDING_MEDIUM, D::BUILDING_TALL}));
    EXPECT_TRUE(D::get_decorations_for_terrain(T::LIGHT_WOODS).empty());
    // Terrain without decorations gives null, not an empty sprite, so callers have to check the
    // result.
    EXPECT_EQ(D::create_random_for_terrain(T::CLEAR), nullptr);
    // The draw picks the kind: 7 mod 3 = 1.
    Random::global().push_script({7});
    auto forest = D::create_random_for_terrain(T::FOREST);
    ASSERT_NE(forest, nullptr);
    EXPECT_EQ(forest->decoration_type, D::TREE_CLUSTER);
    EXPECT_TRUE(forest->get_texture()) << "assets/sprites/terrain/tree.svg";
    EXPECT_EQ(forest->get_z_index(), 10);
    // An absolute z index: the parent's is not added to the 10.
    EXPECT_FALSE(forest->is_z_relative());
    // Nothing is scripted for this draw, so the check holds only if every possible draw leads to
    // WATER_PLANT.
    auto water = D::create_random_for_terrain(T::WATER);
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->decoration_type, D::WATER_PLANT);
    EXPECT_EQ(water->get_scale(), Vector2(0.3f, 0.3f));
}

TEST(TerrainDecoration, ElevationAndVariation) {
    TerrainDecoration tall(TerrainDecoration::BUILDING_TALL, T::BUILDING);
    EXPECT_EQ(tall.get_scale(), Vector2(1.2f, 1.5f));
    tall.set_position({100, 200});
    tall.adjust_for_elevation(3);
    // Three levels lift the sprite by 85 px in all, from 200 to 115.
    EXPECT_FLOAT_EQ(tall.get_position().y, 200.0f - 50.0f - 35.0f);
    // The variation is drawn unscripted, so twenty tries check the limits and not exact values:
    // scale 0.4 give or take 10% (0.36 to 0.44), rotation within 5 degrees, and an offset within 5
    // px on each axis. The small tolerances absorb float rounding.
    for (int i = 0; i < 20; ++i) {
        TerrainDecoration d(TerrainDecoration::ROCK_SMALL, T::ROUGH);
        d.set_position({0, 0});
        d.add_random_variation();
        EXPECT_GE(d.get_scale().x, 0.4f * 0.9f - 1e-5f);
        EXPECT_LE(d.get_scale().x, 0.4f * 1.1f + 1e-5f);
        EXPECT_LE(std::fabs(d.get_rotation_degrees()), 5.0f + 1e-4f);
        EXPECT_LE(std::fabs(d.get_position().x), 5.0f);
        EXPECT_LE(std::fabs(d.get_position().y), 5.0f);
    }
}

} // namespace
} // namespace vordane
