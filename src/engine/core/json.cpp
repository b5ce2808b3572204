// JSON conversion between Value and nlohmann-json.
#include "engine/core/json.hpp"

#include "engine/core/json_bridge.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vordane {

// The two branches differ in the nlohmann type: json keeps its keys in a sorted map, ordered_json
// keeps them in insertion order.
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

// nlohmann's compact form, written straight from the value. Text of any byte above 0x7F (where
// nlohmann's replacement of broken UTF-8 would have to be copied exactly) and reals (its shortest-digit
// form) are handed to nlohmann one scalar at a time; everything else is written here.
void append_json_string(std::string& out, const std::string& text) {
    // The whole text is scanned before anything is written, so handing it over never leaves a
    // half-written string in the output.
    for (unsigned char c : text) {
        if (c >= 0x80) {
            // The replace handler puts U+FFFD in place of broken UTF-8, where the default handler
            // would throw. The result already has its quotes.
            out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            return;
        }
    }
    static const char HEX[] = "0123456789abcdef";
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += HEX[c >> 4];
                out += HEX[c & 0xF];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

// Declared ahead because values and dictionaries write each other recursively.
void append_json_dict(std::string& out, const Dict& dict, bool sort_keys);

// Appends to the caller's string all the way down, so nested values need no temporary strings of
// their own. Recursion goes as deep as the value is nested.
void append_json_value(std::string& out, const Value& v, bool sort_keys) {
    switch (v.type()) {
    case Value::Type::NIL:
        out += "null";
        return;
    case Value::Type::BOOL:
        out += v.as_bool() ? "true" : "false";
        return;
    case Value::Type::INT: {
        // The longest 64-bit integer, the minimum with its sign, takes 20 characters, so the
        // conversion always fits.
        char buf[24];
        auto res = std::to_chars(buf, buf + sizeof buf, *v.get_if<int64_t>());
        out.append(buf, res.ptr);
        return;
    }
    case Value::Type::FLOAT: {
        const double d = *v.get_if<double>();
        // JSON has no notation for NaN or infinity.
        if (!std::isfinite(d))
            out += "null";
        else
            out += nlohmann::json(d).dump();
        return;
    }
    case Value::Type::STRING:
        append_json_string(out, *v.get_if<std::string>());
        return;
    case Value::Type::ARRAY: {
        out += '[';
        bool first = true;
        for (const Value& item : *v.get_if<Array>()) {
            if (!first) out += ',';
            first = false;
            append_json_value(out, item, sort_keys);
        }
        out += ']';
        return;
    }
    case Value::Type::DICT:
        append_json_dict(out, *v.get_if<Dict>(), sort_keys);
        return;
    }
}

void append_json_dict(std::string& out, const Dict& dict, bool sort_keys) {
    out += '{';
    auto member = [&](const Dict::Item& item, bool first) {
        if (!first) out += ',';
        append_json_string(out, item.first);
        out += ':';
        append_json_value(out, item.second, sort_keys);
    };
    // With fewer than two entries there is nothing to order, so the pointer list and the sort are
    // skipped.
    if (!sort_keys || dict.size() < 2) {
        bool first = true;
        for (const Dict::Item& item : dict) {
            member(item, first);
            first = false;
        }
    } else {
        // nlohmann's std::map orders keys by their bytes, as std::string's own comparison does.
        std::vector<const Dict::Item*> items;
        // Sorting pointers avoids copying keys and values. They stay valid because the dictionary
        // is not changed while they are in use.
        items.reserve(dict.size());
        for (const Dict::Item& item : dict)
            items.push_back(&item);
        std::sort(items.begin(), items.end(),
                  [](const Dict::Item* a, const Dict::Item* b) { return a->first < b->first; });
        for (size_t i = 0; i < items.size(); ++i)
            member(*items[i], i == 0);
    }
    out += '}';
}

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
            // The character after a backslash is skipped whatever it is, so an escaped quote does
            // not end the string and an escaped backslash does not escape what follows.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // With max_depth 2, the text "[[[" raises the depth to 3 at its third bracket, so
            // offset 2 is returned.
            if (++depth > max_depth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    // If no bracket goes too deep, the end of the text is returned, which line_at turns into the
    // last line.
    return text.size();
}

} // namespace

JsonParseResult parse_json(const std::string& text, int max_depth) {
    JsonParseResult result;
    // Checked before parsing, so a NUL anywhere fails, even inside a string, and the message can
    // name its offset.
    if (size_t nul = text.find('\0'); nul != std::string::npos) {
        result.error_message = "NUL byte at offset " + std::to_string(nul);
        result.error_line = line_at(text, nul);
        return result;
    }
    // The builder receives the parser's events and holds both outcomes: the finished root, or the
    // error with its position.
    BoundedValueBuilder builder(max_depth, BoundedValueBuilder::RepeatedKeys::LAST_WINS);
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text, &builder);
    } catch (const std::exception& e) {
        // An exception during parsing becomes an ordinary failed result, so it does not reach the
        // caller.
        builder.error = e.what();
    }
    // Success needs both a parser that ran to the end and a root value that was actually built.
    if (ok && builder.has_root) {
        result.ok = true;
        result.value = std::move(builder.root);
        return result;
    }
    // A failure that left no text still gets a message, so a failed result never has an empty one.
    result.error_message = builder.error.empty() ? "malformed input" : builder.error;
    // The parser counts the offending byte in its offset.
    result.error_line = builder.too_deep
                            ? line_at(text, too_deep_offset(text, max_depth))
                            : line_at(text, builder.error_position > 0 ? builder.error_position - 1 : 0);
    return result;
}

void append_compact_json(std::string& out, const Value& value, bool sort_keys) {
    append_json_value(out, value, sort_keys);
}

void append_compact_json(std::string& out, const Dict& dict, bool sort_keys) {
    append_json_dict(out, dict, sort_keys);
}

// Writes the shortest digits that read back as the same double.
std::string format_real(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof(buf), value);
    std::string s(buf, res.ptr);
    // A whole number gets ".0" so it still reads as a real: 3 becomes "3.0". Text with an
    // exponent, such as "1e+20", is left alone.
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";
    return s;
}

} // namespace vordane
