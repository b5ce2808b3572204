/*
 * Keeps settings as a dictionary of sections, each holding its keys and values, and converts them
 * to and from a line-based text. set_value() refuses names that the text could not carry, which is
 * why to_text() can write names without escaping. parse() reads line by line into a separate
 * dictionary and replaces the stored one after the last line has passed. load() and save() join
 * these two to the file access of UserDir.
 */
#include "engine/core/config_file.hpp"

#include "engine/core/engine_output.hpp"
#include "engine/core/json.hpp"
#include "engine/core/user_dir.hpp"

#include <algorithm>
#include <sstream>

namespace vordane {

namespace {
// The carriage return is included because getline splits at the newline alone, so text with
// Windows line ends would otherwise keep one on each line.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

bool has_control_character(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        // Plain char may be signed; without the cast the bytes of a non-ASCII UTF-8 character
        // would be negative and count as control characters.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

} // namespace

// The empty test has to come first, since front() and back() need at least one character.
std::string ConfigFile::check_key(const std::string& key) {
    if (key.empty()) return "the key is empty";
    if (has_control_character(key)) return "the key holds a control character";
    if (key.find('=') != std::string::npos) return "the key holds '='";
    if (key.front() == '[') return "the key starts with '['";
    if (key.front() == ';' || key.front() == '#') return "the key starts with a comment mark";
    if (key.front() == ' ' || key.back() == ' ' || key.front() == '\t' || key.back() == '\t')
        return "the key starts or ends with a blank";
    return "";
}

// Brackets and outer blanks are allowed, since parse() strips just the first and last character of
// the header line: "[a]b]" reads back as "a]b". An empty name works as "[]".
std::string ConfigFile::check_section(const std::string& section) {
    if (has_control_character(section)) return "the section name holds a control character";
    return "";
}

bool ConfigFile::set_value(const std::string& section, const std::string& key, Value value) {
    std::string bad = check_section(section);
    if (bad.empty()) bad = check_key(key);
    if (!bad.empty()) {
        // Names are written as JSON text, so a control character appears escaped in the message.
        EngineOutput::push_error("ConfigFile: cannot store [" + to_json(Value(section)) + "] " +
                                 to_json(Value(key)) + ": " + bad);
        return false;
    }
    _sections[section].dict().set(key, std::move(value));
    return true;
}

Value ConfigFile::get_value(const std::string& section, const std::string& key, const Value& fallback) const {
    const Value* sec = _sections.find(section);
    if (!sec || !sec->is_dict()) return fallback;
    return sec->dict().get(key, fallback);
}

bool ConfigFile::has_section(const std::string& section) const {
    return _sections.has(section);
}

bool ConfigFile::has_section_key(const std::string& section, const std::string& key) const {
    const Value* sec = _sections.find(section);
    return sec && sec->is_dict() && sec->dict().has(key);
}

std::vector<std::string> ConfigFile::get_sections() const {
    return _sections.keys();
}

std::vector<std::string> ConfigFile::get_section_keys(const std::string& section) const {
    const Value* sec = _sections.find(section);
    if (!sec || !sec->is_dict()) return {};
    return sec->dict().keys();
}

void ConfigFile::erase_section(const std::string& section) {
    _sections.erase(section);
}

// The blank lines are for the reader and parse() skips them. It takes one line per entry, so the
// JSON text of a value must not contain a line break.
std::string ConfigFile::to_text() const {
    std::string out;
    bool first = true;
    for (const auto& [name, sec] : _sections) {
        if (!first) out += "\n";
        first = false;
        out += "[" + name + "]\n\n";
        for (const auto& [key, value] : sec.dict_or_empty())
            out += key + "=" + to_json(value) + "\n";
    }
    return out;
}

// On failure the values held before the call stay as they were.
bool ConfigFile::parse(const std::string& text, std::string* error) {
    Dict parsed;
    std::string current;
    // A flag of its own is needed because an empty section name is valid, so an empty `current`
    // does not show that no header has been read.
    bool have_section = false;
    std::istringstream in(text);
    std::string raw;
    int line_no = 0;
    while (std::getline(in, raw)) {
        ++line_no;
        std::string line = trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            current = line.substr(1, line.size() - 2);
            // Creates the section even if no key follows, so empty sections survive a round trip.
            // A header that appears twice continues the same section.
            parsed[current].dict();
            have_section = true;
            continue;
        }
        // Splits at the first '=', so a value may contain more of them: name="a=b" gives the key
        // name and the text a=b.
        size_t eq = line.find('=');
        if (eq == std::string::npos || !have_section) {
            if (error) *error = "line " + std::to_string(line_no) + ": expected [section] or key=value";
            return false;
        }
        std::string key = trim(line.substr(0, eq));
        JsonParseResult value = parse_json(trim(line.substr(eq + 1)));
        if (key.empty() || !value.ok) {
            if (error) *error = "line " + std::to_string(line_no) + ": malformed value";
            return false;
        }
        parsed[current].dict().set(key, std::move(value.value));
    }
    _sections = std::move(parsed);
    return true;
}

// A file that cannot be read leaves the current values untouched, so defaults set beforehand
// remain. A successful load replaces them all instead of merging.
bool ConfigFile::load(const std::string& path, std::string* error) {
    auto text = UserDir::read_text(path);
    if (!text) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    return parse(*text, error);
}

bool ConfigFile::save(const std::string& path, std::string* error) const {
    return UserDir::write_atomic(path, to_text(), error);
}

} // namespace vordane
