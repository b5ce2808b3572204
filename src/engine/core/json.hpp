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

struct JsonParseResult {
    bool ok = false;
    Value value;
    std::string error_message; // parser's message when !ok
    int error_line = 0;        // 1-based line of the error when !ok
};

// Parses JSON text; object keys keep their order. Integers stay integers, numbers with a fraction or
// exponent become reals. Never throws.
JsonParseResult parse_json(const std::string& text);
// The same for text from outside (a server's answer, a file anyone could have edited): refused before
// parsing when objects and lists nest deeper than `max_depth` (the parser recurses) or when the text holds
// a NUL byte (the parser would stop there and read a prefix as the whole).
JsonParseResult parse_json_untrusted(const std::string& text, int max_depth = 64);

// The shortest decimal text that reads back as the same double, always with a '.' or exponent
// ("1.0", "0.1", "1e+30"); "inf", "-inf", "nan" for non-finite values.
std::string format_real(double value);

} // namespace vordane
