// What the resource cache needs from the platform: decoding image files and measuring text. The media
// layer installs a backend built on SDL_image and SDL_ttf; without it the headless backend answers from
// file headers and approximate metrics, so headless code and tests see the same handles and sizes.
#pragma once

#include "engine/core/font.hpp"
#include "engine/core/image.hpp"

#include <string>
#include <string_view>

namespace vordane {

class ResourceBackend {
  public:
    virtual ~ResourceBackend() = default;
    virtual std::string get_name() const = 0;
    // Decodes `resolved_path` into `out`. A backend that cannot draw may fill only the size.
    virtual bool load_image(const std::string& resolved_path, Image& out, std::string& error) = 0;
    virtual FontMetrics get_font_metrics(const Font& font, int size) = 0;
    // Advance width of one line of text (no line breaks) in pixels.
    virtual float get_string_width(const Font& font, std::string_view text, int size) = 0;
};

// Sizes from PNG and SVG headers, no pixels; text metrics proportional to the font size.
class HeadlessResourceBackend : public ResourceBackend {
  public:
    std::string get_name() const override { return "headless"; }
    bool load_image(const std::string& resolved_path, Image& out, std::string& error) override;
    FontMetrics get_font_metrics(const Font& font, int size) override;
    float get_string_width(const Font& font, std::string_view text, int size) override;
};

} // namespace vordane
