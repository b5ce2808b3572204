// Inputs shaped to cost a decoder the most for their size, shared by the tests and the benchmarks.
#pragma once

#include "engine/core/value_codec.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace vordane::test {

// The MessagePack form (with the codec's version byte) of a map of `count` distinct short keys (base-62
// text of the index, the first key "0") with null values, written byte by byte so that building it costs
// nothing whatever the decoder does. 200,000 keys take just under 1 MiB.
inline Bytes wide_map_bytes(uint32_t count) {
    static const char DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    Bytes out{ValueCodec::FORMAT_VERSION,        0xdf,
              static_cast<uint8_t>(count >> 24), static_cast<uint8_t>(count >> 16),
              static_cast<uint8_t>(count >> 8),  static_cast<uint8_t>(count)};
    for (uint32_t i = 0; i < count; ++i) {
        std::string key;
        for (uint32_t n = i; key.empty() || n > 0; n /= 62)
            key += DIGITS[n % 62];
        out.push_back(static_cast<uint8_t>(0xa0 | key.size()));
        out.insert(out.end(), key.begin(), key.end());
        out.push_back(0xc0);
    }
    return out;
}

// A remote call [name, [head..., [count small integers], tail...]] in the wire form, the list written
// byte by byte: a million integers take 1 MiB.
inline Bytes call_with_integer_list_bytes(std::string_view name, const Array& head, uint32_t count,
                                          const Array& tail) {
    Bytes out{ValueCodec::FORMAT_VERSION, 0x92};
    ValueCodec::append_string(out, name);
    ValueCodec::append_array_header(out, head.size() + 1 + tail.size());
    ValueCodec::append_values(out, head.data(), head.size());
    out.insert(out.end(), {0xdd, static_cast<uint8_t>(count >> 24), static_cast<uint8_t>(count >> 16),
                           static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)});
    for (uint32_t i = 0; i < count; ++i)
        out.push_back(static_cast<uint8_t>(i % 100));
    ValueCodec::append_values(out, tail.data(), tail.size());
    return out;
}

// `depth` nested JSON arrays: "[[[...]]]".
inline std::string nested_json_arrays(size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

} // namespace vordane::test
