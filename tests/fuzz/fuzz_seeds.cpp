// Writes the seed corpus of every fuzz target, each input made by the project's own encoders from the
// data those parsers meet in play: the built-in lances' unit records, remote calls, the audio settings
// file, and values at the edges of the binary format's size classes. Run by the build:
//   fuzz_seeds <folder>     (writes <folder>/<target>/<seed>, replacing what was there)
#include "engine/core/config_file.hpp"
#include "engine/core/json.hpp"
#include "engine/core/value_codec.hpp"
#include "engine/net/multiplayer_api.hpp"
#include "foundation/audio_manager.hpp"
#include "remote_call_table.hpp"
#include "rules/lance_data.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace vordane;
namespace fs = std::filesystem;

namespace {

// Turns values into seed files, one folder per fuzz target. For each row of its table, main builds
// a CorpusWriter, which empties that target's folder, and passes it to the row's write function.
// Those functions take shared sample values from unit_records and edge_values or build their own,
// run them through the project's encoders and hand the bytes to add. A write error doesn't stop
// the run: the writer remembers it, and main turns it into exit code 1.
class CorpusWriter {
  public:
    CorpusWriter(const fs::path& root, const std::string& target) : _dir(root / target) {
        // Clearing comes before creating, so a seed that was renamed or dropped doesn't linger
        // from an earlier run. Both calls throw on a file system error, which therefore doesn't
        // pass through failed().
        fs::remove_all(_dir);
        fs::create_directories(_dir);
    }
    void add(const std::string& name, const std::string& bytes) {
        // Binary mode matters: a text stream on Windows would write each newline byte as two bytes
        // and change the seed. Opening also truncates, so two seeds with the same name in one
        // target would leave just the later one.
        std::ofstream out(_dir / name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // A file that couldn't be opened ends up here too, because writing to a failed stream
        // leaves it failed. The flag is never reset, and later seeds are still tried.
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", (_dir / name).c_str());
            _failed = true;
        }
    }
    void add(const std::string& name, const Bytes& bytes) {
        // The string is built from a byte range, not a C string, so zero bytes inside an encoding
        // are kept.
        add(name, std::string(bytes.begin(), bytes.end()));
    }
    bool failed() const { return _failed; }

  private:
    fs::path _dir;
    bool _failed = false;
};

// The names become file names, so the prefixes keep the two lances apart when the counter restarts
// at 0. Callers take front() of the result, so at least one lance must have a unit.
std::vector<std::pair<std::string, Value>> unit_records() {
    std::vector<std::pair<std::string, Value>> out;
    int i = 0;
    for (const MechData& m : LanceData::get_player_lance())
        out.emplace_back("player_unit_" + std::to_string(i++), Value(m));
    i = 0;
    for (const MechData& m : LanceData::get_enemy_lance())
        out.emplace_back("enemy_unit_" + std::to_string(i++), Value(m));
    return out;
}

// Values at the edges of MessagePack's size classes (fixint / 8 / 16 / 32 / 64 bits, fixstr / str8 /
// str16 / str32, fixarray / array16, fixmap / map16) and nesting. The long strings only for the binary
// format, where their size class matters: seeds that long slow every run of a text target.
std::vector<std::pair<std::string, Value>> edge_values(bool binary) {
    std::vector<std::pair<std::string, Value>> out;
    Array ints;
    // Neighbours sit on both sides of a size limit: 127 is MessagePack's last one-byte positive
    // integer and 128 the first that needs more, as -32 and -33 are on the negative side.
    for (int64_t v : {int64_t{0}, int64_t{127}, int64_t{128}, int64_t{255}, int64_t{256}, int64_t{65535},
                      int64_t{65536}, int64_t{4294967295LL}, int64_t{4294967296LL}, int64_t{-1}, int64_t{-32},
                      int64_t{-33}, int64_t{-128}, int64_t{-129}, int64_t{-32768}, int64_t{-32769},
                      std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()})
        ints.push_back(v);
    out.emplace_back("integers", Value(ints));
    // These are reals that are easy to lose in a round trip: a negative zero, a value near the
    // smallest normal double, and 3.0, which could be read back as an integer.
    out.emplace_back("reals", Value(Array{0.5, -0.0, 1e300, -2.25e-308, 3.0}));
    out.emplace_back("scalars", Value(Array{Value(), true, false, "", "é ✓ \"quoted\" \\ \n\t"}));
    Array strings;
    // 31 bytes is the longest fixstr and 32 the first str8; 255 is the longest str8 and 256 the
    // first str16.
    for (size_t n : {31, 32, 255, 256})
        strings.push_back(std::string(n, 'x'));
    if (binary) {
        strings.push_back(std::string(65535, 'y'));
        strings.push_back(std::string(65536, 'z'));
    }
    out.emplace_back("strings", Value(strings));
    Array wide;
    Dict wide_dict;
    // 20 entries exceed the 15 that fixarray and fixmap can hold, so both containers need a 16-bit
    // count.
    for (int k = 0; k < 20; ++k) {
        wide.push_back(k);
        wide_dict.set("key_" + std::to_string(k), k);
    }
    out.emplace_back("wide_array", Value(wide));
    out.emplace_back("wide_dict", Value(wide_dict));
    Value nested = Dict{{"leaf", 1}};
    // Wraps from the inside out, a dictionary at even depths and an array at odd ones. With the
    // leaf dictionary that makes 21 containers, the outermost an array (depth 19).
    for (int depth = 0; depth < 20; ++depth)
        nested = (depth % 2) ? Value(Array{nested}) : Value(Dict{{"next", nested}});
    out.emplace_back("nested", nested);
    return out;
}

void write_value_codec(CorpusWriter& w) {
    for (const auto& [name, v] : unit_records())
        w.add(name, ValueCodec::encode(v));
    for (const auto& [name, v] : edge_values(true))
        w.add(name, ValueCodec::encode(v));
}

void write_json(CorpusWriter& w) {
    for (const auto& [name, v] : unit_records()) {
        w.add(name, to_json(v));
        w.add(name + "_indented", to_json(v, JsonOptions{false, "\t"}));
    }
    for (const auto& [name, v] : edge_values(false))
        w.add(name, to_json(v));
}

void write_config_file(CorpusWriter& w) {
    // What the audio manager saves.
    ConfigFile audio;
    // The section and the volumes come from AudioManager's constants, so this seed follows them
    // when they change.
    audio.set_value(AudioManager::SETTINGS_SECTION, "music_volume", AudioManager::DEFAULT_MUSIC_VOLUME);
    audio.set_value(AudioManager::SETTINGS_SECTION, "sfx_volume", AudioManager::DEFAULT_SFX_VOLUME);
    audio.set_value(AudioManager::SETTINGS_SECTION, "master_volume", AudioManager::DEFAULT_MASTER_VOLUME);
    w.add("audio_settings", audio.to_text());
    // Several sections holding every kind of value.
    ConfigFile kinds;
    kinds.set_value("display", "resolution", Array{1280, 720});
    kinds.set_value("display", "fullscreen", false);
    kinds.set_value("player", "name", "Ana \"Ghost\" Ruiz");
    kinds.set_value("player", "last_unit", unit_records().front().second);
    kinds.set_value("network", "port", 7777);
    kinds.set_value("network", "timeout", 2.5);
    kinds.set_value("network", "server", Value());
    w.add("every_kind", kinds.to_text());
}

void write_remote_call(CorpusWriter& w) {
    // The sender is an index into fuzz::SENDERS, not a peer id: index 1 means peer 2. For the
    // server and index 2 the header byte is 1 | (2 << 1) = 5, and the payload follows it.
    auto add = [&](const std::string& name, bool at_server, int sender, const Bytes& payload) {
        // Braces make a buffer holding this one byte; parentheses would take the header as a
        // length.
        Bytes input{fuzz::remote_call_header(at_server, sender)};
        input.insert(input.end(), payload.begin(), payload.end());
        w.add(name, input);
    };
    Value unit = unit_records().front().second;
    // Calls each side accepts, from a client (sender index 1) to the server and from the server (0).
    add("join_match", true, 1, MultiplayerApi::encode_call("join_match", {"Ana", 3}));
    add("move_unit", true, 1, MultiplayerApi::encode_call("move_unit", {0, 5, 7, 2.0}));
    add("submit_orders", true, 2, MultiplayerApi::encode_call("submit_orders", {Array{unit, unit}, true}));
    add("chat", true, 3, MultiplayerApi::encode_call("chat", {Dict{{"text", "gg"}, {"to", Array{2, 3}}}}));
    add("match_state", false, 0,
        MultiplayerApi::encode_call("match_state", {Dict{{"round", 2}}, Array{unit}}));
    add("roll_result", false, 0, MultiplayerApi::encode_call("roll_result", {4, 3}));
    // Calls each check refuses.
    add("unhandled", true, 1, MultiplayerApi::encode_call("unhandled", {}));
    add("unknown_name", true, 1, MultiplayerApi::encode_call("explode", {}));
    add("wrong_direction", true, 1, MultiplayerApi::encode_call("roll_result", {4, 3}));
    // The call reaches the right side, a client, but comes from peer 2 instead of the server, peer
    // 1.
    add("client_call_from_a_client", false, 1, MultiplayerApi::encode_call("roll_result", {4, 3}));
    add("wrong_arity", true, 1, MultiplayerApi::encode_call("join_match", {"Ana"}));
    add("wrong_type", true, 1, MultiplayerApi::encode_call("move_unit", {0, "5", 7, 2.0}));
    // The bytes are a well-formed encoded value, so what is wrong is the shape of the message, not
    // its encoding.
    add("not_a_call", true, 1, ValueCodec::encode(Value(Dict{{"join_match", Array{"Ana", 3}}})));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    fs::path root = argv[1];
    // The first entry is the folder name under the root. A new target needs one row here and one
    // write function.
    std::vector<std::pair<const char*, void (*)(CorpusWriter&)>> targets = {
        {"value_codec", write_value_codec},
        {"json", write_json},
        {"config_file", write_config_file},
        {"remote_call", write_remote_call},
    };
    bool failed = false;
    for (const auto& [target, write] : targets) {
        CorpusWriter w(root, target);
        write(w);
        // The seeds are already written at this point, so the short circuit skips no work and an
        // earlier failure stays recorded.
        failed = failed || w.failed();
    }
    return failed ? 1 : 0;
}
