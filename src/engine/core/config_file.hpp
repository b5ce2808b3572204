// Key-value configuration files with sections ("[audio]" / "master_volume=0.8"), as used for
// "audio_settings.cfg". Values are stored as JSON text, so numbers, texts, booleans, arrays and
// dictionaries round-trip. Saving replaces the file atomically.
#pragma once

#include "engine/core/value.hpp"

#include <string>
#include <vector>

namespace vordane {

class ConfigFile {
  public:
    // Stores the value; false, with an error on the engine's error output, for a section or key the text
    // form could not read back as itself (see check_section / check_key), which is then not stored.
    bool set_value(const std::string& section, const std::string& key, Value value);
    // The stored value, or `fallback` when the section or key is missing.
    Value get_value(const std::string& section, const std::string& key,
                    const Value& fallback = Value()) const;
    bool has_section(const std::string& section) const;
    bool has_section_key(const std::string& section, const std::string& key) const;
    std::vector<std::string> get_sections() const;
    std::vector<std::string> get_section_keys(const std::string& section) const;
    void erase_section(const std::string& section);
    void clear() { _sections.clear(); }

    // "" when the name reads back as itself from the text form, else why not: a key must be non-empty and
    // hold no '=' or control character (a newline would start a line of its own), must not start with '['
    // (a section), ';' or '#' (a comment), nor start or end with a space or tab (trimmed on reading). A
    // section name must hold no control character.
    static std::string check_key(const std::string& key);
    static std::string check_section(const std::string& section);

    // Text form and parsing; parse() fails (with `error`) on a malformed line and keeps nothing.
    std::string to_text() const;
    bool parse(const std::string& text, std::string* error = nullptr);

    // Whole-file load/save through UserDir paths.
    bool load(const std::string& path, std::string* error = nullptr);
    bool save(const std::string& path, std::string* error = nullptr) const;

  private:
    Dict _sections; // section -> Dict of key -> value
};

} // namespace vordane
