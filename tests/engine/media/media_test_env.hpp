// The media tests' window and pixel helpers: the shared offscreen window of tests/support, reached as
// media_display(), and a tolerant colour comparison for pixel probes.
#pragma once

#include "support/shared_display.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vordane::test {

inline MediaDisplay& media_display() {
    return shared_display();
}

inline bool color_near(const Color& a, const Color& b, float tolerance = 0.06f) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance && std::fabs(a.a - b.a) <= tolerance;
}

} // namespace vordane::test

#define EXPECT_PIXEL_NEAR(image, x, y, expected)                                                             \
    do {                                                                                                     \
        ::vordane::Color actual_ = (image).get_pixel((x), (y));                                              \
        EXPECT_TRUE(::vordane::test::color_near(actual_, (expected)))                                        \
            << "pixel (" << (x) << ", " << (y) << ") is " << ::vordane::test::describe(actual_)              \
            << ", expected " << ::vordane::test::describe(expected);                                         \
    } while (0)
