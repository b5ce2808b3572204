/*
 * Converts the progress, inventory and settings records to dictionaries and back, stamps new
 * records with the host's clock, and derives levels, percentages and the player's error texts.
 * Progress and inventory spell out their keys in both to_dict and from_dict, so the two lists must
 * stay in step. Settings go through one table instead, which pairs each key with its member and
 * serves writing, reading and set_field. Level and experience are stored separately, and the
 * figures computed from them rely on the two agreeing.
 */
#include "account/player_records.hpp"

#include "engine/core/host.hpp"

#include <variant>

namespace vordane {

namespace {

int64_t now_seconds() {
    return Host::get().unix_time();
}

Array to_array(const std::vector<std::string>& items) {
    Array out;
    for (const std::string& item : items)
        out.push_back(item);
    return out;
}

// Every element as text, whatever kind it was stored as.
std::vector<std::string> text_list(const Dict& data, const char* key) {
    // A null element becomes the text "<null>" instead of being skipped, so the list keeps its
    // length and positions; to_array later writes it back as an ordinary string.
    std::vector<std::string> out;
    for (const Value& item : data.get(key).array_or_empty())
        out.push_back(item.is_null() ? std::string("<null>") : item.to_string());
    return out;
}

// The settings fields in their file order, each with its member.
using SettingsMember = std::variant<double SettingsData::*, bool SettingsData::*, int64_t SettingsData::*,
                                    std::string SettingsData::*>;
// One row can read or write its field on whichever SettingsData object is given, since it holds a
// pointer to member and not an address. A field of a fifth kind needs an alternative in
// SettingsMember and a branch in read_setting.
struct SettingsField {
    const char* key;
    SettingsMember member;
};
// Built on the first call and shared afterwards. A field missing from this table would be neither
// saved, loaded nor reachable through set_field. The keys are the names in the settings file, so
// renaming one leaves the value stored under the old name unread.
const std::vector<SettingsField>& settings_fields() {
    static const std::vector<SettingsField> fields = {
        {"version", &SettingsData::version},
        {"master_volume", &SettingsData::master_volume},
        {"music_volume", &SettingsData::music_volume},
        {"sfx_volume", &SettingsData::sfx_volume},
        {"voice_volume", &SettingsData::voice_volume},
        {"mute_all", &SettingsData::mute_all},
        {"quality_preset", &SettingsData::quality_preset},
        {"vsync_enabled", &SettingsData::vsync_enabled},
        {"show_fps", &SettingsData::show_fps},
        {"screen_shake", &SettingsData::screen_shake},
        {"particle_effects", &SettingsData::particle_effects},
        {"touch_sensitivity", &SettingsData::touch_sensitivity},
        {"invert_pan", &SettingsData::invert_pan},
        {"confirm_end_turn", &SettingsData::confirm_end_turn},
        {"show_move_preview", &SettingsData::show_move_preview},
        {"show_attack_preview", &SettingsData::show_attack_preview},
        {"colorblind_mode", &SettingsData::colorblind_mode},
        {"large_text", &SettingsData::large_text},
        {"reduce_motion", &SettingsData::reduce_motion},
        {"language", &SettingsData::language},
        {"push_notifications", &SettingsData::push_notifications},
        {"sound_notifications", &SettingsData::sound_notifications},
    };
    return fields;
}

// The field's current value is handed to each conversion as the fallback. For from_dict that is
// the class default, for set_field the setting in use. Text is stricter: only a string value
// replaces it.
void read_setting(SettingsData& s, const SettingsMember& member, const Value& value) {
    std::visit(
        [&](auto ptr) {
            using T = std::decay_t<decltype(s.*ptr)>;
            // The branches must be if constexpr, because assigning a string to a double or a bool
            // would not compile. T needs the decay because decltype(s.*ptr) is a reference, which
            // would match none of the plain types.
            if constexpr (std::is_same_v<T, double>)
                s.*ptr = value.as_float(s.*ptr);
            else if constexpr (std::is_same_v<T, bool>)
                s.*ptr = value.as_bool(s.*ptr);
            else if constexpr (std::is_same_v<T, int64_t>)
                s.*ptr = value.as_int(s.*ptr);
            else
                s.*ptr = value.is_string() ? value.as_string() : s.*ptr;
        },
        member);
}

} // namespace

// Chosen from the type alone; message and details do not reach this text. The switch has no
// default label, so a compiler can warn when a new DataErrorType gets no case.
std::string DataError::get_user_message() const {
    switch (type) {
    case DataErrorType::LOAD_FAILED:
        return "No se pudieron cargar los datos";
    case DataErrorType::SAVE_FAILED:
        return "No se pudieron guardar los datos";
    case DataErrorType::SYNC_FAILED:
        return "Error al sincronizar con el servidor";
    case DataErrorType::NETWORK_ERROR:
        return "Error de conexión";
    case DataErrorType::INVALID_DATA:
        return "Datos corruptos";
    case DataErrorType::VERSION_MISMATCH:
        return "Versión incompatible, actualiza el juego";
    case DataErrorType::PERMISSION_DENIED:
        return "Acceso denegado";
    case DataErrorType::CHECKSUM_FAILED:
        return "Los datos están corruptos y no pueden cargarse";
    case DataErrorType::NONE:
        break;
    }
    return "Error desconocido";
}

// --- Progress ---

std::shared_ptr<ProgressData> ProgressData::create(const std::string& user_id) {
    auto p = std::make_shared<ProgressData>();
    p->user_id = user_id;
    p->created_at = now_seconds();
    // Copied, not read from the clock again: a second reading could fall in the next second and
    // make a new record look changed since its creation.
    p->last_updated = p->created_at;
    return p;
}

// Leaving level L costs L * 100 experience, and the loop pays for one level at a time. With 350,
// the steps 100 and 200 fit, giving level 3 with 300 accounted; the next step would need 600, so
// it stops. An exact total counts: 300 is level 3, 299 still level 2. Zero or less gives level 1.
int64_t ProgressData::calculate_level(int64_t total_xp) {
    int64_t level = 1, accounted = 0, step = 100;
    while (accounted + step <= total_xp) {
        accounted += step;
        ++level;
        step = level * 100;
    }
    return level;
}

// Subtracts the cost of the levels below the stored one: at level 3 with 350 experience, 350 -
// (100 + 200) = 50. Code that changes xp must update level too, or the result can turn negative or
// exceed the step.
int64_t ProgressData::xp_in_current_level() const {
    int64_t below = 0;
    for (int64_t i = 1; i < level; ++i)
        below += i * 100;
    return xp - below;
}

double ProgressData::level_progress_percent() const {
    const int64_t step = xp_for_next_level();
    // from_dict takes the level as stored, so a level of 0, and with it a step of 0, is possible;
    // the division below would then give no usable number.
    if (step == 0) return 0.0;
    return static_cast<double>(xp_in_current_level()) / static_cast<double>(step) * 100.0;
}

// The casts keep the fraction that integer division would drop: 3 wins in 8 matches give 37.5, not
// 0.
double ProgressData::win_rate() const {
    if (total_matches == 0) return 0.0;
    return static_cast<double>(wins) / static_cast<double>(total_matches) * 100.0;
}

// duplicate() copies through this dictionary and from_dict, so a field missing from either one
// falls back to its default in copies as well as in loaded saves.
Dict ProgressData::to_dict() const {
    return Dict{{"version", version},
                {"user_id", user_id},
                {"xp", xp},
                {"level", level},
                {"wins", wins},
                {"losses", losses},
                {"draws", draws},
                {"total_matches", total_matches},
                {"credits", credits},
                {"premium_credits", premium_credits},
                {"elo_rating", elo_rating},
                {"rank_tier", rank_tier},
                {"season_wins", season_wins},
                {"created_at", created_at},
                {"last_updated", last_updated},
                {"last_match_at", last_match_at},
                {"achievements", to_array(achievements)},
                {"tutorial_completed", tutorial_completed}};
}

// Values are not checked against each other: level is not recomputed from xp, nor total_matches
// from the results. The fallbacks repeat the member defaults, such as 1000 credits, and must
// change together with them.
std::shared_ptr<ProgressData> ProgressData::from_dict(const Dict& d) {
    auto p = std::make_shared<ProgressData>();
    p->version = d.get_int("version", SAVE_VERSION);
    p->user_id = d.get_string("user_id");
    p->xp = d.get_int("xp", 0);
    p->level = d.get_int("level", 1);
    p->wins = d.get_int("wins", 0);
    p->losses = d.get_int("losses", 0);
    p->draws = d.get_int("draws", 0);
    p->total_matches = d.get_int("total_matches", 0);
    p->credits = d.get_int("credits", 1000);
    p->premium_credits = d.get_int("premium_credits", 0);
    p->elo_rating = d.get_int("elo_rating", 1000);
    p->rank_tier = d.get_int("rank_tier", 0);
    p->season_wins = d.get_int("season_wins", 0);
    p->created_at = d.get_int("created_at", 0);
    p->last_updated = d.get_int("last_updated", 0);
    p->last_match_at = d.get_int("last_match_at", 0);
    p->achievements = text_list(d, "achievements");
    p->tutorial_completed = d.get_bool("tutorial_completed", false);
    return p;
}

// --- Inventory ---

std::shared_ptr<InventoryData> InventoryData::create(const std::string& user_id) {
    auto inv = std::make_shared<InventoryData>();
    inv->user_id = user_id;
    // Granted here and not in from_dict, so a loaded inventory holds just the mechs its dictionary
    // lists.
    inv->owned_mechs = {"locust", "commando", "jenner"};
    inv->last_updated = now_seconds();
    return inv;
}

Dict InventoryData::to_dict() const {
    return Dict{{"version", version},
                {"user_id", user_id},
                {"owned_mechs", to_array(owned_mechs)},
                {"saved_loadouts", saved_loadouts},
                {"owned_skins", to_array(owned_skins)},
                {"owned_camos", to_array(owned_camos)},
                {"owned_emblems", to_array(owned_emblems)},
                {"active_loadout_per_mech", active_loadout_per_mech},
                {"last_updated", last_updated},
                {"favorite_mechs", to_array(favorite_mechs)}};
}

std::shared_ptr<InventoryData> InventoryData::from_dict(const Dict& d) {
    auto inv = std::make_shared<InventoryData>();
    inv->version = d.get_int("version", SAVE_VERSION);
    inv->user_id = d.get_string("user_id");
    inv->owned_mechs = text_list(d, "owned_mechs");
    // The contents of this dictionary and of active_loadout_per_mech are not examined while
    // reading, so code that uses an entry has to check its shape.
    inv->saved_loadouts = d.get("saved_loadouts").dict_or_empty();
    inv->owned_skins = text_list(d, "owned_skins");
    inv->owned_camos = text_list(d, "owned_camos");
    inv->owned_emblems = text_list(d, "owned_emblems");
    inv->active_loadout_per_mech = d.get("active_loadout_per_mech").dict_or_empty();
    inv->last_updated = d.get_int("last_updated", 0);
    inv->favorite_mechs = text_list(d, "favorite_mechs");
    return inv;
}

// --- Settings ---

Dict SettingsData::to_dict() const {
    Dict out;
    for (const SettingsField& field : settings_fields())
        std::visit([&](auto ptr) { out.set(field.key, Value(this->*ptr)); }, field.member);
    return out;
}

// Starts from the class defaults and overwrites only the keys present, so a file from before a
// setting existed loads with that setting's default. Keys unknown to the table are dropped and do
// not return in to_dict.
std::shared_ptr<SettingsData> SettingsData::from_dict(const Dict& data) {
    auto s = std::make_shared<SettingsData>();
    for (const SettingsField& field : settings_fields())
        if (const Value* v = data.find(field.key)) read_setting(*s, field.member, *v);
    return s;
}

// True means that the key names a field, not that the value was taken: a number given for
// "language" returns true and leaves the language as it was.
bool SettingsData::set_field(const std::string& key, const Value& value) {
    for (const SettingsField& field : settings_fields()) {
        if (key != field.key) continue;
        read_setting(*this, field.member, value);
        return true;
    }
    return false;
}

} // namespace vordane
