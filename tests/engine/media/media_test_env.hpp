// One offscreen GL window for the whole media test binary (opening a window per test costs more than the
// tests), with the SDL resource backend installed, and small helpers to draw a tree and read pixels.
#pragma once

#include "engine/core/image.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/media/media_display.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vordane::test {

MediaDisplay& media_display();

// Draws the tree into the window and reads the frame back; an empty image when GL is missing.
Image render_frame(SceneTree& tree);

inline bool color_near(const Color& a, const Color& b, float tolerance = 0.06f) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance && std::fabs(a.a - b.a) <= tolerance;
}

inline std::string describe(const Color& c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a);
    return buf;
}

inline float luminance(const Color& c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

} // namespace vordane::test

#define EXPECT_PIXEL_NEAR(image, x, y, expected)                                                             \
    do {                                                                                                     \
        ::vordane::Color actual_ = (image).get_pixel((x), (y));                                              \
        EXPECT_TRUE(::vordane::test::color_near(actual_, (expected)))                                        \
            << "pixel (" << (x) << ", " << (y) << ") is " << ::vordane::test::describe(actual_)              \
            << ", expected " << ::vordane::test::describe(expected);                                         \
    } while (0)
