/*
 * Reads a theme from JSON text into a new Theme. load_theme_file finds and reads the file and
 * passes its text to parse_theme_json, which takes the font and then hands each type to a Reader
 * that checks and stores its entries. The first wrong value stops the work: the Reader keeps a
 * message naming its place, and the half-filled theme is dropped, so a caller gets either a whole
 * theme or an error. Nothing is merged in from the default theme.
 */
#include "engine/core/ui/theme_file.hpp"

#include "engine/core/asset_path.hpp"
#include "engine/core/json.hpp"
#include "engine/core/resource_cache.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vordane {

namespace {

struct Reader {
    std::string error;

    // Returns false so that a check can report and leave in one statement. Only the first message
    // is kept, as it names the value that stopped the reading, for example
    // "Button.colors.font_color: expected 3 or 4 numbers".
    bool fail(const std::string& where, const std::string& what) {
        if (error.empty()) error = where + ": " + what;
        return false;
    }

    bool color(const Value& v, const std::string& where, Color& out) {
        if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return fail(where, "expected 3 or 4 numbers");
        // The fourth component starts at 1, so three numbers give an opaque colour: [1, 0.5, 0]
        // becomes (1, 0.5, 0, 1).
        float c[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v.array()[i].is_number()) return fail(where, "expected 3 or 4 numbers");
            c[i] = static_cast<float>(v.array()[i].as_float());
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }

    // One number fills all four entries: 4 gives 4, 4, 4, 4. An array is copied in the order of
    // the field it fills: left, top, right, bottom for borders and margins, but clockwise from the
    // top-left for corner radii. A wrong item can leave out partly written, which is harmless
    // because stylebox then drops the box.
    bool sides(const Value& v, const std::string& where, float out[4]) {
        if (v.is_number()) {
            for (int i = 0; i < 4; ++i)
                out[i] = static_cast<float>(v.as_float());
            return true;
        }
        if (!v.is_array() || v.size() != 4) return fail(where, "expected one number or four");
        for (int i = 0; i < 4; ++i) {
            if (!v.array()[static_cast<size_t>(i)].is_number())
                return fail(where, "expected one number or four");
            out[i] = static_cast<float>(v.array()[static_cast<size_t>(i)].as_float());
        }
        return true;
    }

    bool pair(const Value& v, const std::string& where, Vector2& out) {
        if (!v.is_array() || v.size() != 2 || !v.array()[0].is_number() || !v.array()[1].is_number())
            return fail(where, "expected two numbers");
        out = {static_cast<float>(v.array()[0].as_float()), static_cast<float>(v.array()[1].as_float())};
        return true;
    }

    bool number(const Value& v, const std::string& where, float& out) {
        if (!v.is_number()) return fail(where, "expected a number");
        out = static_cast<float>(v.as_float());
        return true;
    }

    bool flag(const Value& v, const std::string& where, bool& out) {
        if (!v.is_bool()) return fail(where, "expected true or false");
        out = v.as_bool();
        return true;
    }

    // Keys that are not given keep the defaults of StyleBoxFlat, and unknown keys are skipped
    // without an error because ok stays true. A null result means that error has been set. A new
    // field needs its own branch here before files can set it.
    StyleBoxHandle stylebox(const Value& v, const std::string& where) {
        if (!v.is_dict()) {
            fail(where, "expected an object");
            return nullptr;
        }
        auto box = std::make_shared<StyleBoxFlat>();
        for (const auto& [key, item] : v.dict()) {
            std::string at = where + "." + key;
            bool ok = true;
            if (key == "bg_color")
                ok = color(item, at, box->bg_color);
            else if (key == "border_color")
                ok = color(item, at, box->border_color);
            else if (key == "shadow_color")
                ok = color(item, at, box->shadow_color);
            else if (key == "border_width")
                ok = sides(item, at, box->border_width);
            else if (key == "corner_radius")
                ok = sides(item, at, box->corner_radius);
            else if (key == "content_margin")
                ok = sides(item, at, box->content_margin);
            else if (key == "shadow_size")
                ok = number(item, at, box->shadow_size);
            else if (key == "shadow_offset")
                ok = pair(item, at, box->shadow_offset);
            else if (key == "skew")
                ok = pair(item, at, box->skew);
            else if (key == "draw_center")
                ok = flag(item, at, box->draw_center);
            else if (key == "border_blend")
                ok = flag(item, at, box->border_blend);
            else if (key == "anti_aliased")
                ok = flag(item, at, box->anti_aliased);
            if (!ok) return nullptr;
        }
        return box;
    }

    bool type_entry(Theme& theme, const std::string& type, const Value& v) {
        if (!v.is_dict()) return fail(type, "expected an object");
        for (const auto& [group, items] : v.dict()) {
            std::string where = type + "." + group;
            // Unknown groups are skipped before their value is checked, so they may hold anything.
            // A new group has to be added to this test and to the branches below, where the last
            // branch takes whatever is not a colour or a style box as a number.
            if (group != "colors" && group != "font_sizes" && group != "constants" && group != "styleboxes")
                continue;
            if (!items.is_dict()) return fail(where, "expected an object");
            for (const auto& [name, item] : items.dict()) {
                std::string at = where + "." + name;
                if (group == "colors") {
                    Color c;
                    if (!color(item, at, c)) return false;
                    theme.set_color(name, type, c);
                } else if (group == "styleboxes") {
                    // Every entry gets its own box, so boxes from a file are not shared between
                    // types as some in the default theme are.
                    StyleBoxHandle box = stylebox(item, at);
                    if (!box) return false;
                    theme.set_stylebox(name, type, box);
                } else {
                    if (!item.is_number()) return fail(at, "expected a number");
                    int n = static_cast<int>(item.as_int());
                    if (group == "font_sizes")
                        theme.set_font_size(name, type, n);
                    else
                        theme.set_constant(name, type, n);
                }
            }
        }
        return true;
    }
};

} // namespace

// The result holds a theme and an empty error, or a null theme and a message. Top-level keys other
// than "font" and "types" are ignored, and both may be absent: "{}" gives an empty theme.
ThemeLoadResult parse_theme_json(const std::string& text) {
    JsonParseResult parsed = parse_json(text);
    if (!parsed.ok)
        return {nullptr, "line " + std::to_string(parsed.error_line) + ": " + parsed.error_message};
    if (!parsed.value.is_dict()) return {nullptr, "a theme file holds one object"};
    auto theme = std::make_shared<Theme>();
    Reader reader;
    const Dict& root = parsed.value.dict();
    if (const Value* font = root.find("font")) {
        if (!font->is_string()) return {nullptr, "font: expected a path"};
        // An empty path counts as no font, so the theme's font handle is left as it was created.
        if (!font->as_string().empty())
            theme->set_default_font(ResourceCache::get().load_font(font->as_string()));
    }
    if (const Value* types = root.find("types")) {
        if (!types->is_dict()) return {nullptr, "types: expected an object"};
        for (const auto& [type, entry] : types->dict())
            if (!reader.type_entry(*theme, type, entry)) return {nullptr, reader.error};
    }
    return {theme, ""};
}

ThemeLoadResult load_theme_file(const std::string& path) {
    std::string p = path;
    // A path without an extension gets one: "themes/dark" becomes "themes/dark.json". A dot in the
    // last part counts as an extension, so "dark.v2" is left as it is.
    if (std::filesystem::path(p).extension().empty()) p += ".json";
    std::ifstream in(AssetPath::resolve(p), std::ios::binary);
    if (!in) return {nullptr, "theme not found: " + p};
    std::ostringstream text;
    text << in.rdbuf();
    ThemeLoadResult result = parse_theme_json(text.str());
    // Puts the path in front of the parser's message, giving for example "themes/dark.json: types:
    // expected an object". The path is the one asked for with its extension, not the resolved one.
    if (!result.ok()) result.error = p + ": " + result.error;
    return result;
}

} // namespace vordane
