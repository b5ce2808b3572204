// Binary serialisation of the dynamic value model: a version byte followed by MessagePack.
// Decoding is strict and bounded: damaged, truncated, oversized or too deeply nested input is an error
// result, never a crash.
#pragma once

#include "engine/core/value.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace vordane {

using Bytes = std::vector<uint8_t>;

struct DecodeLimits {
    size_t max_bytes = 16 * 1024 * 1024;
    int max_depth = 64;
};

struct DecodeResult {
    bool ok = false;
    Value value;
    std::string error;
};

class ValueCodec {
  public:
    static constexpr uint8_t FORMAT_VERSION = 1;

    static Bytes encode(const Value& value);
    static DecodeResult decode(const Bytes& data, const DecodeLimits& limits = {});
    static DecodeResult decode(const uint8_t* data, size_t size, const DecodeLimits& limits = {});
};

} // namespace vordane
