// Binary serialisation of the dynamic value model: a version byte followed by MessagePack, written and read
// directly (no intermediate document).
// Decoding is strict and bounded: damaged, truncated, oversized or too deeply nested input is an error
// result, never a crash.
#pragma once

#include "engine/core/value.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vordane {

using Bytes = std::vector<uint8_t>;

struct DecodeLimits {
    size_t max_bytes = 16 * 1024 * 1024;
    int max_depth = 64;
    // Elements of all arrays and maps together (a map's entry is one), counted as their headers announce
    // them: input that announces more is refused at that header, before any of them is built.
    size_t max_elements = SIZE_MAX;
};

// Why decoding failed, for callers that handle one cause apart (the remote-call layer counts calls over
// the element cap as a kind of their own).
enum class DecodeFailure { NONE, TOO_LARGE, MALFORMED, TOO_MANY_ELEMENTS };

struct DecodeResult {
    bool ok = false;
    Value value;
    std::string error;
};

class ValueCodec {
  public:
    static constexpr uint8_t FORMAT_VERSION = 1;

    static Bytes encode(const Value& value);
    // Pieces of an encoding, for writers that compose a message without building it as a value first
    // (the remote-call layer writes [name, [args...]] this way). No version byte.
    static void append(Bytes& out, const Value& value);
    // `count` values one after another (the elements of an array whose header is written already).
    static void append_values(Bytes& out, const Value* values, size_t count);
    static void append_array_header(Bytes& out, size_t count);
    static void append_string(Bytes& out, std::string_view text);
    static DecodeResult decode(const Bytes& data, const DecodeLimits& limits = {});
    static DecodeResult decode(const uint8_t* data, size_t size, const DecodeLimits& limits = {});
    // One value without the version byte (the rest of a message whose head the caller has read); the
    // whole input must be that value. Same checks as decode.
    static DecodeResult decode_value(const uint8_t* data, size_t size, const DecodeLimits& limits = {});
    // The same into `out`, whose array storage (when it holds an array) is reused; on failure `out` is
    // null and `error` says why.
    static bool decode_value_into(Value& out, std::string& error, const uint8_t* data, size_t size,
                                  const DecodeLimits& limits = {}, DecodeFailure* failure = nullptr);
};

} // namespace vordane
