// Fuzzes the binary codec's decoder with arbitrary bytes: it must refuse or accept without crashing, and
// what it accepts must encode to bytes that decode to the same encoding again.
#include "engine/core/value_codec.hpp"
#include "fuzz_support.hpp"

#include <cstddef>
#include <cstdint>

using namespace vordane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodeResult first = ValueCodec::decode(data, size);
    fuzz::require(first.ok != !first.error.empty(), "a refusal carries its reason, an acceptance none");
    if (!first.ok) return 0;
    Bytes encoded = ValueCodec::encode(first.value);
    DecodeResult second = ValueCodec::decode(encoded);
    fuzz::require(second.ok, "an accepted value's encoding decodes");
    fuzz::require(ValueCodec::encode(second.value) == encoded, "encoding is stable across a round trip");
    return 0;
}
