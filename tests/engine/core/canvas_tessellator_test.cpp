// Triangles of the drawing commands: polygons of either winding and concave ones are covered exactly,
// lines get the asked width, and modulate reaches every vertex.
#include "engine/core/canvas_tessellator.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace vordane;

namespace {

// Shoelace formula: half the absolute sum of the cross products of neighbouring corners. The
// modulo closes the last edge, and the absolute value makes the winding irrelevant.
double polygon_area(const std::vector<Vector2>& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i)
        a += p[i].cross(p[(i + 1) % p.size()]);
    return std::fabs(a) / 2;
}

// Each triangle's area is taken as positive before summing, so overlaps or spill outside a concave
// outline raise the total instead of cancelling out.
double triangles_area(const std::vector<CanvasVertex>& v) {
    double a = 0;
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        Vector2 p0{v[i].x, v[i].y}, p1{v[i + 1].x, v[i + 1].y}, p2{v[i + 2].x, v[i + 2].y};
        a += std::fabs((p1 - p0).cross(p2 - p0)) / 2;
    }
    return a;
}

// Six corners 60 degrees apart at radius 64, in order of rising angle; the test reverses them for
// the other winding.
std::vector<Vector2> hexagon() {
    std::vector<Vector2> out;
    for (int i = 0; i < 6; ++i)
        out.push_back(Vector2::from_angle(static_cast<float>(PI / 3 * i)) * 64.0f);
    return out;
}

} // namespace

TEST(CanvasTessellator, PolygonsAreCoveredExactlyWhateverTheirShape) {
    std::vector<Vector2> hex = hexagon();
    std::vector<Vector2> hex_cw(hex.rbegin(), hex.rend());
    // Both shapes are concave: the L has an area of 500 and an inner corner at (10, 10), the arrow
    // 600 with its notch at (10, 20). A simple fan from an arbitrary corner could leave the
    // outline.
    std::vector<Vector2> ell = {{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 30}, {0, 30}};
    std::vector<Vector2> arrow = {{0, 0}, {40, 20}, {0, 40}, {10, 20}};
    for (const auto& poly : {hex, hex_cw, ell, arrow}) {
        std::vector<CanvasVertex> out;
        CanvasTessellator::tessellate(DrawPolygon{poly, {colors::WHITE}, {}, nullptr},
                                      Transform2D::identity(), colors::WHITE, out);
        // A simple polygon with n corners splits into n - 2 triangles, so the hexagon and the L
        // give 12 vertices and the arrow 6.
        EXPECT_EQ(out.size(), (poly.size() - 2) * 3);
        EXPECT_NEAR(triangles_area(out), polygon_area(poly), 1e-2);
    }
    // Fewer than three points enclose nothing and yield an empty list.
    EXPECT_TRUE(CanvasTessellator::triangulate({{0, 0}, {1, 1}}).empty());
}

TEST(CanvasTessellator, LinesHaveTheirWidthAndVerticesCarryModulateAndTransform) {
    std::vector<CanvasVertex> out;
    Transform2D t = Transform2D::from_trs({100, 100}, 0.0f, {2, 2});
    // The line is white, so each vertex colour equals the modulate given here.
    CanvasTessellator::tessellate(DrawLine{{0, 0}, {10, 0}, {1, 1, 1, 1}, 4.0f, false}, t, {0.5f, 1, 1, 0.5f},
                                  out);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_NEAR(triangles_area(out), 20.0 * 8.0, 1e-3); // 10 x 4 local, scaled by 2 on both axes
    for (const auto& v : out) {
        EXPECT_FLOAT_EQ(v.r, 0.5f);
        EXPECT_FLOAT_EQ(v.a, 0.5f);
        // The line runs from 100 to 100 + 10 * 2 = 120 in x, with no caps past its ends.
        EXPECT_TRUE(v.x >= 99.9f && v.x <= 120.1f);
    }
    // Width <= 0 is one screen pixel whatever the scale.
    out.clear();
    // The length still doubles to 20, but the width stays 1 instead of following the scale.
    CanvasTessellator::tessellate(DrawLine{{0, 0}, {10, 0}, colors::WHITE, -1.0f, false}, t, colors::WHITE,
                                  out);
    EXPECT_NEAR(triangles_area(out), 20.0 * 1.0, 1e-3);
    // Antialiasing adds transparent fringes outside the solid line.
    out.clear();
    CanvasTessellator::tessellate(DrawLine{{0, 0}, {10, 0}, colors::WHITE, 4.0f, true},
                                  Transform2D::identity(), colors::WHITE, out);
    // Three quads of six vertices: the solid line and a fringe on either side.
    EXPECT_EQ(out.size(), 18u);
    bool has_clear = false;
    for (const auto& v : out)
        has_clear = has_clear || v.a == 0.0f;
    EXPECT_TRUE(has_clear);
}

TEST(CanvasTessellator, TextureRectsMapSourceTexelsAndFlip) {
    auto tex = std::make_shared<Texture2D>("t", 100, 50);
    std::vector<CanvasVertex> out;
    DrawTextureRect cmd{tex, {0, 0, 20, 10}, {50, 0, -50, 50}, colors::WHITE, false}; // right half, mirrored
    TessellatedDraw d = CanvasTessellator::tessellate(cmd, Transform2D::identity(), colors::WHITE, out);
    EXPECT_EQ(d.texture, tex);
    ASSERT_EQ(out.size(), 6u);
    // Texels are divided by the texture size: the source starts at 50 / 100 = 0.5 and its width of
    // -50 leads to 0, so u falls from left to right. Height 50 of 50 gives v = 1.
    EXPECT_FLOAT_EQ(out[0].u, 0.5f); // top-left corner shows texel x 50
    EXPECT_FLOAT_EQ(out[1].u, 0.0f);
    EXPECT_FLOAT_EQ(out[2].v, 1.0f);
}
