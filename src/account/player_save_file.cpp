/*
 * Turns a save dictionary into file text with a checksum, verifies that checksum, names each
 * account's file and upgrades older data. The hash covers a normalised form and not the text
 * written, so indentation and key order do not affect it. Verification belongs before
 * migrate_data, on the data as read, because a migration changes the content and the stored
 * checksum would no longer match.
 */
#include "account/player_save_file.hpp"

#include "account/player_records.hpp"
#include "engine/core/hashing.hpp"
#include "engine/core/json.hpp"

#include <cmath>
#include <functional>
#include <map>

namespace vordane {

namespace {

// Steps keyed by their target version; each works on a copy and returns {} when it cannot.
const std::map<int64_t, std::function<Dict(Dict)>>& migrations() {
    // A step adds only absent keys, so existing values survive, and a section that is not a
    // dictionary passes through untouched. Raising SAVE_VERSION requires a step for the new number
    // here, or migrate_data refuses every older save.
    static const std::map<int64_t, std::function<Dict(Dict)>> steps = {
        {2,
         [](Dict data) {
             if (Value* progress = data.find("progress"); progress && progress->is_dict()) {
                 Dict& p = progress->dict();
                 if (!p.has("achievements")) p.set("achievements", Array{});
                 if (!p.has("tutorial_completed")) p.set("tutorial_completed", false);
             }
             if (Value* inventory = data.find("inventory"); inventory && inventory->is_dict()) {
                 Dict& inv = inventory->dict();
                 if (!inv.has("favorite_mechs")) inv.set("favorite_mechs", Array{});
             }
             return data;
         }},
    };
    return steps;
}

std::string fill(std::string text, int64_t value) {
    const size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(value));
    return text;
}

} // namespace

MigrationResult MigrationResult::ok(Dict data, int64_t from, int64_t to, std::vector<int64_t> applied) {
    MigrationResult r;
    r.success = true;
    r.data = std::move(data);
    r.from_version = from;
    r.to_version = to;
    r.migrations_applied = std::move(applied);
    return r;
}

// Leaves success false, data empty and to_version 0, so a caller never receives partly migrated
// records.
MigrationResult MigrationResult::fail(std::string message, int64_t from) {
    MigrationResult r;
    r.error_message = std::move(message);
    r.from_version = from;
    return r;
}

// The digest is cut from 64 hex digits to 32. Changing the hash or this length would give existing
// accounts new file names, and their saves would not be found under them.
std::string PlayerSaveFile::account_save_path(const std::string& user_id) {
    return "player_data_" + sha256_hex(user_id).substr(0, 32) + ".save";
}

Value PlayerSaveFile::_normalize_for_checksum(const Value& value) {
    if (value.is_dict()) {
        // The JSON writer sorts keys by byte, which for UTF-8 is code-point order.
        Dict out;
        for (const auto& [key, item] : value.dict())
            out.set(key, _normalize_for_checksum(item));
        return out;
    }
    if (value.is_array()) {
        Array out;
        for (const Value& item : value.array())
            out.push_back(_normalize_for_checksum(item));
        return out;
    }
    if (value.is_float()) {
        // Below 9.0e15 a double still holds every whole number exactly (the limit is 2^53, about
        // 9.007e15), so the cast loses nothing; larger reals and fractions stay as they are.
        const double d = value.as_float();
        // A whole real prints as the integer it equals, so 2.0 read back hashes like the 2 written.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15) return static_cast<int64_t>(d);
    }
    return value;
}

// The checksum cannot cover itself, so the key is removed from a copy first. This lets serialize
// pass data without the key and verification pass data that still has it, with the same result.
std::string PlayerSaveFile::_calculate_checksum(const Dict& data) {
    Dict without = data;
    without.erase("checksum");
    return sha256_hex(to_json_sorted(_normalize_for_checksum(Value(without))));
}

bool PlayerSaveFile::_verify_checksum(const Dict& data, const std::string& stored_checksum) {
    if (stored_checksum.empty()) return true;
    return _calculate_checksum(data) == stored_checksum;
}

MigrationResult PlayerSaveFile::migrate_data(const Dict& data) {
    // Data without a version counts as version 1 and takes the step to 2. A stored 0 would look
    // for a step to 1, find none and fail.
    const int64_t saved = data.get_int("version", 1);
    if (saved > SAVE_VERSION)
        return MigrationResult::fail("Los datos son de una versión más nueva (" + std::to_string(saved) +
                                         ") que el juego (" + std::to_string(SAVE_VERSION) + ")",
                                     saved);
    if (saved == SAVE_VERSION) return MigrationResult::ok(data, saved, saved, {});
    Dict current = data;
    std::vector<int64_t> applied;
    for (int64_t target = saved + 1; target <= SAVE_VERSION; ++target) {
        auto step = migrations().find(target);
        if (step == migrations().end())
            return MigrationResult::fail(fill("No existe migración para versión %d", target), saved);
        Dict next = step->second(current);
        // An empty result is how a step reports failure, so an empty dictionary passed in fails
        // here too.
        if (next.empty()) return MigrationResult::fail(fill("Migración a v%d falló", target), saved);
        // Set after the step, so that steps need not do it themselves and the result carries the
        // version it has reached.
        next.set("version", target);
        current = std::move(next);
        applied.push_back(target);
    }
    return MigrationResult::ok(std::move(current), saved, SAVE_VERSION, std::move(applied));
}

std::string PlayerSaveFile::pretty(const Dict& data) {
    return to_json(Value(data), JsonOptions{true, "\t"});
}

std::string PlayerSaveFile::serialize(const Dict& save_without_checksum) {
    Dict save = save_without_checksum;
    save.set("checksum", _calculate_checksum(save_without_checksum));
    return pretty(save);
}

} // namespace vordane
