// The resource cache without a screen: sizes from file headers, one report per missing asset and null
// handles (never a crash), shaders by path, font metrics and text wrapping, UTF-8 decoding.
#include "engine/core/engine_output.hpp"
#include "engine/core/resource_cache.hpp"
#include "engine/core/utf8.hpp"

#include <gtest/gtest.h>

using namespace vordane;

namespace {

// The cache is one process-wide object, so the fixture puts it into a known state before each test
// and empties it afterwards.
class ResourceCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResourceCache::get().set_backend(nullptr); // headless
        // Without a reporter the errors reach the engine's output, where OutputCapture can count
        // them. This also drops a reporter left by an earlier test, whose lambda refers to that
        // test's locals.
        ResourceCache::get().set_error_reporter(nullptr);
    }
    void TearDown() override { ResourceCache::get().clear(); }
};

} // namespace

TEST_F(ResourceCacheTest, SizesComeFromHeadersAndHandlesAreShared) {
    ResourceCache& cache = ResourceCache::get();
    TextureHandle png = cache.load_texture("assets/media_test/tile.png");
    TextureHandle svg = cache.load_texture("res://assets/media_test/marker.svg");
    ASSERT_TRUE(png);
    ASSERT_TRUE(svg);
    EXPECT_EQ(png->get_size(), (Vector2{64, 64}));
    EXPECT_EQ(svg->get_width(), 96);
    // Handles compare by the object they point to, so equality here means the second load returned
    // the first texture and not a copy.
    EXPECT_EQ(cache.load_texture("assets/media_test/tile.png"), png);
    EXPECT_TRUE(cache.exists("assets/media_test/tile.png"));
    EXPECT_TRUE(cache.exists("shaders/media_test_lit"));
}

TEST_F(ResourceCacheTest, MissingAssetsGiveNullAndOneReportEach) {
    ResourceCache& cache = ResourceCache::get();
    OutputCapture capture;
    EXPECT_FALSE(cache.exists("assets/none/missing.png"));
    EXPECT_EQ(cache.load_texture("assets/none/missing.png"), nullptr);
    EXPECT_EQ(cache.load_texture("assets/none/missing.png"), nullptr);
    EXPECT_EQ(cache.load_shader("shaders/none_such"), nullptr);
    EXPECT_EQ(cache.load_shader("res://shaders/none_such.gdshader"), nullptr); // the same shader path
    EXPECT_EQ(cache.load_texture(""), nullptr);
    // One report for the texture asked for twice, one for the shader asked for under two spellings
    // and one for the empty path; exists() adds none.
    ASSERT_EQ(capture.errors.size(), 3u);
    EXPECT_NE(capture.errors[0].find("Texture not found"), std::string::npos);
    EXPECT_NE(capture.errors[0].find("assets/none/missing.png"), std::string::npos);
    EXPECT_NE(capture.errors[1].find("Shader not found"), std::string::npos);

    std::vector<std::string> reported;
    // A reporter gets the path in the context and not in the message, so the lambda joins the two
    // for the comparison below.
    cache.set_error_reporter([&](bool is_error, const std::string& message, const Dict& context) {
        if (is_error) reported.push_back(message + " " + context.get_string("path"));
    });
    EXPECT_EQ(cache.load_font("assets/fonts/none.ttf"), nullptr);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "Font not found assets/fonts/none.ttf");
}

TEST_F(ResourceCacheTest, ShadersAreReadWithTheirPathNormalised) {
    ShaderHandle a = ResourceCache::get().load_shader("shaders/media_test_lit");
    ShaderHandle b = ResourceCache::get().load_shader("res://shaders/media_test_lit.frag");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->get_path(), "shaders/media_test_lit");
    EXPECT_NE(a->get_fragment_source().find("surface_normal"), std::string::npos);
    // A shader with no vertex stage still loads; its vertex source is just empty.
    EXPECT_TRUE(a->get_vertex_source().empty());
}

TEST_F(ResourceCacheTest, TextWrapsAtSpacesAndCutsOverlongWords) {
    ResourceCache& cache = ResourceCache::get();
    FontHandle font = cache.get_default_font();
    ASSERT_TRUE(font);
    // The main face, the symbol face and the face of the newer emoji.
    ASSERT_EQ(font->get_chain().size(), 3u);
    // Headless metrics: 0.6 x size per character, so 10 px characters at size 16.67 are awkward;
    // size 10 gives 6 px each.
    auto lines = cache.wrap_text(font, "aaa bbb ccc\ndddddddddd", 10, 45.0f); // 7 characters per line
    // At 6 px each, 45 px hold 7 characters. "aaa bbb" takes 42 px and "ccc" no longer fits, so it
    // moves down and the space at the break is dropped. The ten-letter word has no space to break
    // at and is cut into 7 and 3.
    EXPECT_EQ(lines, (std::vector<std::string>{"aaa bbb", "ccc", "ddddddd", "ddd"}));
    // A width of 0 turns wrapping off; only the line breaks in the text split it.
    EXPECT_EQ(cache.wrap_text(font, "one\ntwo", 10, 0.0f), (std::vector<std::string>{"one", "two"}));
    // The width is that of the longest line, 4 characters at 6 px, and the height counts both
    // lines.
    Vector2 size = cache.get_string_size(font, "ab\nabcd", 10);
    EXPECT_FLOAT_EQ(size.x, 24.0f);
    EXPECT_FLOAT_EQ(size.y, 2 * cache.get_font_metrics(font, 10).height);
}

TEST(Utf8, DecodesAndRejectsMalformedSequences) {
    // These characters take two, three and four bytes in UTF-8, so each longer form of sequence is
    // decoded once.
    EXPECT_EQ(utf8_decode("Á⚔🔥"), (std::vector<char32_t>{0xC1, 0x2694, 0x1F525}));
    EXPECT_EQ(utf8_decode("\xC3"), (std::vector<char32_t>{0xFFFD}));             // cut short
    // The replacement is made per byte, not per sequence: the two bytes here give two U+FFFD and
    // the three of the surrogate below give three.
    EXPECT_EQ(utf8_decode("\xC0\xAF"), (std::vector<char32_t>{0xFFFD, 0xFFFD})); // overlong
    EXPECT_EQ(utf8_decode("\xED\xA0\x80"), (std::vector<char32_t>(3, 0xFFFD)));  // surrogate
    EXPECT_EQ(utf8_encode(0x1F3C6), "🏆");
    EXPECT_TRUE(is_zero_width_codepoint(0xFE0F));
    EXPECT_FALSE(is_zero_width_codepoint(U'★'));
}
