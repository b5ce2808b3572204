// JSON conversion between Value and nlohmann-json.
#include "engine/core/json.hpp"

#include "engine/core/json_bridge.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vordane {

std::string to_json(const Value& value, const JsonOptions& options) {
    if (options.sort_keys) {
        nlohmann::json j = to_nlohmann<nlohmann::json>(value);
        return dump_with_indent(j, options.indent);
    }
    nlohmann::ordered_json j = to_nlohmann<nlohmann::ordered_json>(value);
    return dump_with_indent(j, options.indent);
}

std::string to_json_sorted(const Value& value) {
    return to_json(value, JsonOptions{true, ""});
}

namespace {

int line_at(const std::string& text, size_t offset) {
    const size_t limit = std::min(offset, text.size());
    return 1 + static_cast<int>(
                   std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(limit), '\n'));
}

// Offset of the bracket that opens nesting level max_depth + 1 (brackets inside strings do not count);
// the parser stops there, and this finds where for the error's line.
size_t too_deep_offset(const std::string& text, int max_depth) {
    int depth = 0;
    bool in_string = false, escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_depth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return text.size();
}

} // namespace

JsonParseResult parse_json(const std::string& text, int max_depth) {
    JsonParseResult result;
    if (size_t nul = text.find('\0'); nul != std::string::npos) {
        result.error_message = "NUL byte at offset " + std::to_string(nul);
        result.error_line = line_at(text, nul);
        return result;
    }
    BoundedValueBuilder builder(max_depth, BoundedValueBuilder::RepeatedKeys::LAST_WINS);
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text, &builder);
    } catch (const std::exception& e) {
        builder.error = e.what();
    }
    if (ok && builder.has_root) {
        result.ok = true;
        result.value = std::move(builder.root);
        return result;
    }
    result.error_message = builder.error.empty() ? "malformed input" : builder.error;
    // The parser counts the offending byte in its offset.
    result.error_line = builder.too_deep
                            ? line_at(text, too_deep_offset(text, max_depth))
                            : line_at(text, builder.error_position > 0 ? builder.error_position - 1 : 0);
    return result;
}

std::string format_real(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof(buf), value);
    std::string s(buf, res.ptr);
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";
    return s;
}

} // namespace vordane
