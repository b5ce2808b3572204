// JSON text for the dynamic value model (through nlohmann-json).
#pragma once

#include "engine/core/value.hpp"

#include <string>

namespace vordane {

struct JsonOptions {
    bool sort_keys = false; // keys in sorted order instead of insertion order
    std::string indent;     // empty: compact output; otherwise one level of indentation (e.g. "\t")
};

// JSON text of a value. Reals are written with a decimal point; non-finite reals become null.
std::string to_json(const Value& value, const JsonOptions& options = {});
// Compact JSON with sorted keys: the form log contexts and digests use.
std::string to_json_sorted(const Value& value);
// The same text as to_json(value) (sort_keys false) or to_json_sorted(value), appended to `out` without
// building a document first: what the logger writes for every line.
void append_compact_json(std::string& out, const Value& value, bool sort_keys);
void append_compact_json(std::string& out, const Dict& dict, bool sort_keys);

struct JsonParseResult {
    bool ok = false;
    Value value;
    std::string error_message; // parser's message when !ok
    int error_line = 0;        // 1-based line of the error when !ok
};

// Nesting limit of parse_json, as the binary codec's: far deeper than any file of the game, far shallower
// than what could exhaust the stack of code that walks a value.
inline constexpr int JSON_MAX_DEPTH = 64;

// Parses JSON text; object keys keep their order (a repeated key keeps its first place and takes its
// last value). Integers stay integers, numbers with a fraction or exponent become reals. Refused, with a
// message and a line: malformed text, nesting deeper than `max_depth`, and a NUL byte anywhere (what
// follows one would otherwise be ignored). Never throws.
JsonParseResult parse_json(const std::string& text, int max_depth = JSON_MAX_DEPTH);

// The shortest decimal text that reads back as the same double, always with a '.' or exponent
// ("1.0", "0.1", "1e+30"); "inf", "-inf", "nan" for non-finite values.
std::string format_real(double value);

} // namespace vordane
