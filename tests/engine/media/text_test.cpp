// Text with the real font faces: the fallback chain supplies symbols and emoji the main face lacks,
// zero-width characters take no room, characters no face has never crash, measured width is drawn width.
#include "engine/core/canvas_layer.hpp"
#include "engine/core/node_2d.hpp"
#include "engine/core/resource_cache.hpp"
#include "engine/media/media_test_env.hpp"
#include "engine/media/sdl_resource_backend.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

using namespace vordane;
using vordane::test::media_display;
using vordane::test::render_frame;

namespace {

class Line : public Node2D {
  public:
    Line(std::string text, Vector2 at, int size, Color color = colors::WHITE)
        : Node2D("Line"), _text(std::move(text)), _at(at), _size(size), _color(color) {}

  protected:
    void _draw() override { draw_string(nullptr, _at, _text, HorizontalAlignment::LEFT, -1, _size, _color); }

  private:
    std::string _text;
    Vector2 _at;
    int _size;
    Color _color;
};

// Bounding box of the pixels that differ from the background inside a search rectangle.
struct Ink {
    int count = 0;
    int min_x = 1 << 30, max_x = -1;
};

Ink ink_in(const Image& img, int x0, int y0, int x1, int y1) {
    Ink ink;
    Color bg{0.12f, 0.13f, 0.15f};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!test::color_near(img.get_pixel(x, y), bg, 0.1f)) {
                ++ink.count;
                ink.min_x = std::min(ink.min_x, x);
                ink.max_x = std::max(ink.max_x, x);
            }
    return ink;
}

class TextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(media_display().has_renderer());
        font = ResourceCache::get().get_default_font();
        ASSERT_TRUE(font);
    }
    FontHandle font;
};

} // namespace

TEST_F(TextTest, EverySymbolTheGamePrintsHasAGlyphInTheChain) {
    ASSERT_GE(font->get_chain().size(), 2u) << "the symbol face is missing from the default chain";
    FontLibrary& fonts = SdlResourceBackend::installed()->fonts();
    for (char32_t cp : {U'Á', U'ñ', U'⚔', U'★', U'☠', U'⚡', U'🔥', U'🏆', U'═', U'⚠', U'❌', U'🔄', U'🏠', U'→',
                        U'✓', U'🦿', U'🧭'})
        EXPECT_TRUE(fonts.has_glyph(*font, cp, 16))
            << "no face has U+" << std::hex << static_cast<uint32_t>(cp);
}

TEST_F(TextTest, ZeroWidthCharactersTakeNoRoomAndUnknownOnesDoNotCrash) {
    ResourceCache& cache = ResourceCache::get();
    float plain = cache.get_string_width(font, "⚠", 20);
    EXPECT_GT(plain, 0.0f);
    EXPECT_FLOAT_EQ(cache.get_string_width(font, "⚠️", 20), plain); // U+FE0F skipped
    EXPECT_FLOAT_EQ(cache.get_string_width(font, "a\u200Db", 20), cache.get_string_width(font, "ab", 20));
    // A private-use character and broken UTF-8 measure as something and draw without trouble.
    EXPECT_GT(cache.get_string_width(font, "\U0010FFFD", 20), 0.0f);
    EXPECT_GT(cache.get_string_width(font, std::string("x\xC3") + "y\xFF", 20), 0.0f);
}

TEST_F(TextTest, DrawnEmojiComeFromTheFallbackFaceAndMeasuredWidthMatches) {
    test::TreeHarness h;
    Node* scene = h.tree->root()->add_child(std::make_unique<Node>("Scene"));
    auto* hud = scene->add_child_as(std::make_unique<CanvasLayer>("Hud", 1));
    hud->add_child(std::make_unique<Line>("🔥", Vector2{100, 100}, 40));
    hud->add_child(std::make_unique<Line>("🏆", Vector2{200, 100}, 40));
    hud->add_child(std::make_unique<Line>("Árbol ñ ═══", Vector2{100, 200}, 30));
    hud->add_child(std::make_unique<Line>("\U0010FFFD\xFF", Vector2{100, 300}, 30));
    Image img = render_frame(*h.tree);

    EXPECT_GT(ink_in(img, 95, 50, 160, 115).count, 100) << "no fire glyph drawn";
    EXPECT_GT(ink_in(img, 195, 50, 260, 115).count, 100) << "no trophy glyph drawn";
    Ink word = ink_in(img, 90, 160, 600, 215);
    ASSERT_GT(word.count, 0);
    float measured = ResourceCache::get().get_string_width(font, "Árbol ñ ═══", 30);
    // The box-drawing bars reach the end of their advance; the ink spans the measured width.
    EXPECT_NEAR(static_cast<float>(word.max_x + 1 - word.min_x), measured, 3.0f);
}

TEST_F(TextTest, OutlineAndAlignmentPlaceTextWhereAsked) {
    test::TreeHarness h;
    Node* scene = h.tree->root()->add_child(std::make_unique<Node>("Scene"));
    struct Centred : public Node2D {
        Centred() : Node2D("Centred") {}
        void _draw() override {
            draw_string(nullptr, {400, 500}, "MMMM", HorizontalAlignment::CENTER, 400, 30, colors::WHITE, 4,
                        colors::RED);
        }
    };
    auto* hud = scene->add_child_as(std::make_unique<CanvasLayer>("Hud", 1));
    hud->add_child(std::make_unique<Centred>());
    Image img = render_frame(*h.tree);
    Ink ink = ink_in(img, 380, 440, 820, 515);
    ASSERT_GT(ink.count, 0);
    float centre = (ink.min_x + ink.max_x + 1) * 0.5f;
    EXPECT_NEAR(centre, 600.0f, 3.0f);
    // The outline reaches beyond the white letters: red pixels just left of the first one.
    bool red_found = false;
    for (int y = 470; y < 500 && !red_found; ++y)
        for (int x = ink.min_x; x < ink.min_x + 4 && !red_found; ++x) {
            Color c = img.get_pixel(x, y);
            red_found = c.r > 0.6f && c.g < 0.3f;
        }
    EXPECT_TRUE(red_found);
}
