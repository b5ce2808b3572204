// UTF-8 decoding for text layout: code points of a string, and which of them take no room on screen
// (variation selectors, joiners), so a renderer skips them instead of drawing a missing-glyph box.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vordane {

// Malformed sequences decode to U+FFFD, one per bad byte; decoding never reads past the end.
std::vector<char32_t> utf8_decode(std::string_view text);
std::string utf8_encode(char32_t cp);
bool is_zero_width_codepoint(char32_t cp);

} // namespace vordane
