// Looks by control type: colours, font sizes, constants (separations, margins) and style boxes, named as
// the controls ask for them ("font_color" of "Button", "panel" of "PanelContainer"). A control looks up
// its own overrides, then the nearest ancestor's theme, then the default theme.
#pragma once

#include "engine/core/font.hpp"
#include "engine/core/ui/style_box_flat.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vordane {

class Theme {
  public:
    void set_color(const std::string& name, const std::string& type, const Color& c);
    void set_font_size(const std::string& name, const std::string& type, int size);
    void set_constant(const std::string& name, const std::string& type, int value);
    void set_stylebox(const std::string& name, const std::string& type, StyleBoxHandle box);
    void set_default_font(FontHandle font) { _font = std::move(font); }

    std::optional<Color> get_color(const std::string& name, const std::string& type) const;
    std::optional<int> get_font_size(const std::string& name, const std::string& type) const;
    std::optional<int> get_constant(const std::string& name, const std::string& type) const;
    StyleBoxHandle get_stylebox(const std::string& name, const std::string& type) const;
    const FontHandle& get_default_font() const { return _font; }

    // The look every control falls back on: dark panels, light text, blue-grey buttons.
    static const std::shared_ptr<Theme>& get_default();

  private:
    using Key = std::pair<std::string, std::string>; // type, name
    std::map<Key, Color> _colors;
    std::map<Key, int> _font_sizes;
    std::map<Key, int> _constants;
    std::map<Key, StyleBoxHandle> _styleboxes;
    FontHandle _font;
};

using ThemeHandle = std::shared_ptr<Theme>;

} // namespace vordane
