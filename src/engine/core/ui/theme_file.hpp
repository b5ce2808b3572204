// Themes kept as JSON assets, so a game's look can live beside its other assets. The file names the
// looks per control type:
//   {"font": "assets/fonts/DejaVuSans.ttf",
//    "types": {"Button": {"colors": {"font_color": [0.9, 0.9, 0.9, 1]},
//                         "font_sizes": {"font_size": 16}, "constants": {"outline_size": 2},
//                         "styleboxes": {"normal": {"bg_color": [0.1, 0.1, 0.1, 0.9], "border_width": 2,
//                                                   "border_color": [...], "corner_radius": [4, 4, 4, 4],
//                                                   "content_margin": [10, 5, 10, 5], "shadow_color": [...],
//                                                   "shadow_size": 4, "shadow_offset": [0, 2],
//                                                   "skew": [0.05, 0], "draw_center": true,
//                                                   "border_blend": false, "anti_aliased": true}}}}}
// Colours are 3 or 4 numbers 0..1; per-side values are one number or four (left, top, right, bottom;
// radii top-left, top-right, bottom-right, bottom-left). Unknown keys are ignored; a value of the wrong
// kind is an error naming its place, and nothing of a broken file is used.
#pragma once

#include "engine/core/ui/theme.hpp"

#include <string>

namespace vordane {

struct ThemeLoadResult {
    ThemeHandle theme; // nullptr on failure
    std::string error; // empty on success
    bool ok() const { return theme != nullptr; }
};

ThemeLoadResult parse_theme_json(const std::string& text);
// An asset path ("assets/themes/vordane_theme"); ".json" is added when the path has no extension.
ThemeLoadResult load_theme_file(const std::string& path);

} // namespace vordane
