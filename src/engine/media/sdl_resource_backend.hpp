// The resource backend of a program with a screen: image files (PNG, SVG and the rest SDL_image reads)
// decoded to RGBA, and text measured with the real font faces.
#pragma once

#include "engine/core/resource_backend.hpp"
#include "engine/media/font_library.hpp"

#include <memory>

namespace vordane {

class SdlResourceBackend : public ResourceBackend {
  public:
    SdlResourceBackend();
    ~SdlResourceBackend() override;

    std::string get_name() const override { return "sdl"; }
    bool load_image(const std::string& resolved_path, Image& out, std::string& error) override;
    FontMetrics get_font_metrics(const Font& font, int size) override;
    float get_string_width(const Font& font, std::string_view text, int size) override;

    FontLibrary& fonts() { return *_fonts; }

    // Installs this backend in the resource cache with failures reported to the log ("System").
    static std::shared_ptr<SdlResourceBackend> install();
    // The installed one, or nullptr.
    static SdlResourceBackend* installed();

  private:
    std::unique_ptr<FontLibrary> _fonts;
    bool _image_ready = false;
};

} // namespace vordane
