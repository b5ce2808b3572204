// Fuzzes the JSON parser with arbitrary text: it must refuse or accept without crashing, and what it
// accepts must write JSON that parses back to the same text.
#include "engine/core/json.hpp"
#include "fuzz_support.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace vordane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    JsonParseResult first = parse_json(text);
    fuzz::require(first.ok || !first.error_message.empty(), "a refusal carries its reason");
    if (!first.ok) return 0;
    for (const JsonOptions& options : {JsonOptions{}, JsonOptions{true, "\t"}}) {
        std::string written = to_json(first.value, options);
        JsonParseResult second = parse_json(written);
        fuzz::require(second.ok, "written JSON parses");
        fuzz::require(to_json(second.value, options) == written, "JSON text is stable across a round trip");
    }
    return 0;
}
