// The wire form of one remote call, written and read directly: the codec's version byte, then the
// MessagePack array [name, [arguments...]]. Writing produces the very bytes ValueCodec::encode gives for
// that array, straight from the name and the arguments (no copy of them into a value first). Reading
// takes the call apart as it goes, under the same size and depth limits and the same rules as
// ValueCodec::decode (strict: no trailing bytes, string keys, no key twice, no binary or extension
// values); whatever it does not read as a call, it leaves to ValueCodec::decode, so every refusal and
// its reason stay the codec's own.
#pragma once

#include "engine/core/value.hpp"
#include "engine/core/value_codec.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace vordane {

class CallCodec {
  public:
    // Appends the call to `out`.
    static void write_call(Bytes& out, std::string_view name, const Array& args);
    // Appends one value as ValueCodec::encode writes it (after its version byte).
    static void write_value(Bytes& out, const Value& value);

    // True with `name` and `args` filled when the input is a well-formed call within the limits; false
    // when it is anything else (damaged, too large or deep, or not shaped as a call), which the caller
    // then hands to ValueCodec::decode.
    static bool read_call(const uint8_t* data, size_t size, const DecodeLimits& limits, std::string& name,
                          Array& args);
};

} // namespace vordane
