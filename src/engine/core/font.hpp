// A font as drawing code refers to it: a chain of font files tried in order for each character, so
// symbols and emoji missing from the main face come from a fallback face. Metrics and rasterising are
// the resource backend's business.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vordane {

class Font {
  public:
    explicit Font(std::vector<std::string> chain);

    uint32_t get_id() const { return _id; }
    // Resolved file paths, main face first.
    const std::vector<std::string>& get_chain() const { return _chain; }

  private:
    uint32_t _id;
    std::vector<std::string> _chain;
};

using FontHandle = std::shared_ptr<const Font>;

struct FontMetrics {
    float ascent = 0.0f;  // baseline to the top of the tallest glyphs, pixels
    float descent = 0.0f; // baseline to the bottom, pixels (positive)
    float height = 0.0f;  // line advance
};

enum class HorizontalAlignment { LEFT, CENTER, RIGHT };

} // namespace vordane
