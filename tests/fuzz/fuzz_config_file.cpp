// Fuzzes the settings-file parser with arbitrary text: it must refuse or accept without crashing, a
// refusal keeps what the file held before, and what it accepts must write text that reads back the same.
#include "engine/core/config_file.hpp"
#include "fuzz_support.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace vordane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    ConfigFile config;
    config.set_value("audio", "master_volume", 0.5);
    const std::string before = config.to_text();
    std::string error;
    if (!config.parse(text, &error)) {
        fuzz::require(!error.empty(), "a refusal carries its reason");
        fuzz::require(config.to_text() == before, "a refused file changes nothing");
        return 0;
    }
    std::string written = config.to_text();
    ConfigFile again;
    fuzz::require(again.parse(written), "written settings parse");
    fuzz::require(again.to_text() == written, "settings text is stable across a round trip");
    for (const std::string& section : config.get_sections())
        for (const std::string& key : config.get_section_keys(section))
            fuzz::require(again.has_section_key(section, key), "every key reads back");
    return 0;
}
