// JSON conversion between Value and nlohmann-json.
#include "engine/core/json.hpp"

#include "engine/core/json_bridge.hpp"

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

JsonParseResult parse_json(const std::string& text) {
    JsonParseResult result;
    try {
        nlohmann::ordered_json j = nlohmann::ordered_json::parse(text);
        result.value = from_nlohmann(j);
        result.ok = true;
    } catch (const nlohmann::json::parse_error& e) {
        result.error_message = e.what();
        // byte offset -> line number
        size_t limit = std::min(e.byte, text.size());
        int line = 1;
        for (size_t i = 0; i + 1 < limit; ++i)
            if (text[i] == '\n') ++line;
        result.error_line = line;
    } catch (const std::exception& e) {
        result.error_message = e.what();
        result.error_line = 1;
    }
    return result;
}

JsonParseResult parse_json_untrusted(const std::string& text, int max_depth) {
    JsonParseResult refused;
    refused.error_line = 1;
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (char c : text) {
        if (c == '\0') {
            refused.error_message = "NUL byte in JSON text";
            return refused;
        }
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_depth) {
                refused.error_message = "JSON nested deeper than " + std::to_string(max_depth) + " levels";
                return refused;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return parse_json(text);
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
