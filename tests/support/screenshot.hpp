// What the GL screenshot tests share on top of the shared windows: the two screen sizes every screen is
// shown at, the file name of a picture, keeping it, drawing a tree at a size on the window of that
// orientation, and probes comparing two pictures of the same moment.
#pragma once

#include "engine/core/image.hpp"
#include "engine/core/math_types.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/viewport.hpp"
#include "engine/media/media_display.hpp"
#include "support/shared_display.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace vordane::test {

// Landscape and portrait, the sizes a screen is checked at.
inline const Vector2 SCREEN_SIZES[] = {{1280, 720}, {720, 1280}};

// Test names of a suite parameterised by size: "1280x720".
inline std::string size_param_name(const ::testing::TestParamInfo<Vector2>& info) {
    return size_name(info.param);
}

// A test run once at each size of its parameter: the size, its window and its name.
struct ScreenSizeParam : ::testing::WithParamInterface<Vector2> {
    static Vector2 size() { return GetParam(); }
    static MediaDisplay& display() { return display_for(GetParam()); }
    static std::string size_name() { return test::size_name(GetParam()); }
};

// "<prefix>_<what>_<W>x<H>.png".
inline std::string shot_name(const std::string& prefix, const std::string& what, Vector2 size) {
    return prefix + "_" + what + "_" + size_name(size) + ".png";
}

// Keeps the picture under the screenshots folder; a failed write fails the test.
inline void save_screenshot(const Image& img, const std::string& file_name) {
    std::string error;
    EXPECT_TRUE(MediaDisplay::save_png(img, screenshot_path(file_name), error)) << error;
}

// Sets the main viewport to `size`, draws the tree on the window of that orientation, reads the frame back
// and keeps it under `file_name`. An empty image, and a failed test, when no frame comes back.
inline Image shoot_png(SceneTree& tree, Vector2 size, const std::string& file_name) {
    Viewport::main().set_size(static_cast<int>(size.x), static_cast<int>(size.y));
    MediaDisplay& display = display_for(size);
    display.render(tree);
    auto frame = display.capture_frame();
    display.present();
    if (!frame) {
        ADD_FAILURE() << "no frame read back for " << file_name;
        return Image();
    }
    save_screenshot(*frame, file_name);
    return *frame;
}

// The inner rectangle lies within the outer one (half a pixel of rounding allowed).
inline bool inside(const Rect2& outer, const Rect2& inner) {
    return inner.position.x >= outer.position.x - 0.5f && inner.position.y >= outer.position.y - 0.5f &&
           inner.end().x <= outer.end().x + 0.5f && inner.end().y <= outer.end().y + 0.5f;
}

// Of the pixels of the rectangle (every second one each way, clipped to the picture), how many differ
// clearly in colour between two pictures of the same size.
struct PixelChange {
    int changed = 0;
    int total = 0;
    double share() const { return total ? static_cast<double>(changed) / total : 0.0; }
};

inline PixelChange changed_pixels(const Image& a, const Image& b, const Rect2& r) {
    PixelChange change;
    for (int y = std::max(0, static_cast<int>(r.position.y));
         y < std::min(a.height, static_cast<int>(r.end().y)); y += 2)
        for (int x = std::max(0, static_cast<int>(r.position.x));
             x < std::min(a.width, static_cast<int>(r.end().x)); x += 2) {
            const Color p = a.get_pixel(x, y), q = b.get_pixel(x, y);
            if (std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b) > 0.1f) ++change.changed;
            ++change.total;
        }
    return change;
}

} // namespace vordane::test
