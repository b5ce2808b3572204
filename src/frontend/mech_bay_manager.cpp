// The catalogue look-ups, the hangar and its file, and the scene hand-over values.
#include "frontend/mech_bay_manager.hpp"

#include "engine/core/json.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/user_dir.hpp"
#include "foundation/log.hpp"
#include "frontend/mech_library.hpp"

namespace vordane {

namespace {

// A hangar file is a handful of rows; anything far larger is not ours.
constexpr size_t MAX_HANGAR_FILE_BYTES = 4 * 1024 * 1024;
// Tested before the rows are validated, so an oversized list is refused without walking through
// it.
constexpr size_t MAX_HANGAR_ROWS = 256;

int64_t sum_armor(const Value& armor) {
    int64_t total = 0;
    for (const auto& [key, points] : armor.dict_or_empty()) {
        (void)key;
        // Armour comes in two forms: a dictionary with a "max" per location, or a bare number. A
        // head with "max" 9 and a left arm given as 20 add up to 29. Current damage is not
        // considered.
        total += points.is_dict() ? points.get_int("max", 0) : points.as_int(0);
    }
    return total;
}

} // namespace

MechBayManager::MechBayManager() : Node(SERVICE_NAME) {}

MechBayManager* MechBayManager::find(const SceneTree* tree) {
    return tree != nullptr ? tree->get_service_as<MechBayManager>(SERVICE_NAME) : nullptr;
}

// Leaves a usable hangar in every case. A false from load_hangar_from_file(), whatever its reason,
// leads to the default hangar, which is written out at once so that the next start finds a file.
void MechBayManager::_enter_tree() {
    if (force_regenerate_hangar) {
        log_info("Mech", "Force regenerate enabled - clearing hangar");
        // _initialize_default_hangar() appends, so the list has to be emptied first or the
        // defaults would be added to what is there.
        _player_hangar.clear();
        _initialize_default_hangar();
        save_hangar_to_file();
    } else if (!load_hangar_from_file()) {
        _player_hangar.clear();
        _initialize_default_hangar();
        save_hangar_to_file();
    }
    log_info("Mech", "Hangar ready", Dict{{"mech_count", static_cast<int64_t>(_player_hangar.size())}});
}

Dict MechBayManager::get_mech_data(const std::string& mech_type, const std::string& variant) {
    return library_row(mech_type, variant);
}

// Gives an empty dictionary for an unknown chassis or one without variants, so callers must expect
// a row without a name. An unknown or empty variant is not an error here; compare
// add_mech_to_hangar(), which refuses it.
Dict MechBayManager::library_row(const std::string& mech_type, const std::string& variant) {
    const Value* chassis = MechLibraryData::mech_library().find(mech_type);
    if (chassis == nullptr) {
        log_warning("Mech", "Mech type not found in library", Dict{{"type", mech_type}});
        return {};
    }
    const Dict& variants = chassis->dict_or_empty().get("variants").dict_or_empty();
    std::string used = variant;
    if (used.empty() || !variants.has(used)) {
        if (variants.empty()) {
            log_warning("Mech", "No variants available", Dict{{"mech", mech_type}});
            return {};
        }
        // The fallback is the first variant in the map's own order.
        used = variants.begin()->first;
        log_debug("Mech", "Using default variant", Dict{{"variant", used}, {"mech", mech_type}});
    }
    // The row is a copy, so the library stays as it is. It gets the type, the tonnage kept on the
    // chassis, and the variant really used, which may differ from the one asked for.
    Dict row = variants.get(used).dict_or_empty();
    row.set("mech_type", mech_type);
    row.set("variant", used);
    row.set("tonnage", chassis->get_int("tonnage", 0));
    log_debug("Mech", "get_mech_data returning",
              Dict{{"name", row.get_string("name")},
                   {"weapons", static_cast<int64_t>(row.get("weapons").array_or_empty().size())}});
    return row;
}

std::vector<std::string> MechBayManager::get_available_mech_types() const {
    return MechLibraryData::mech_library().keys();
}

std::vector<std::string> MechBayManager::get_variants_for_mech(const std::string& mech_type) const {
    const Value* chassis = MechLibraryData::mech_library().find(mech_type);
    if (chassis == nullptr) return {};
    return chassis->dict_or_empty().get("variants").dict_or_empty().keys();
}

// The name is wrapped in [b] tags, so the text is meant for a control that reads them. Movement is
// walk/run/jump: 3, 5 and 0 give "3/5/0". Missing figures show as 0.
std::string MechBayManager::get_mech_info_summary(const Dict& mech_data) {
    std::string out = "[b]" + mech_data.get_string("name", "Unknown") + "[/b]\n";
    out += "Tonnage: " + std::to_string(mech_data.get_int("tonnage", 0)) + " tons\n";
    out += "Movement: " + std::to_string(mech_data.get_int("walk_mp", 0)) + "/" +
           std::to_string(mech_data.get_int("run_mp", 0)) + "/" +
           std::to_string(mech_data.get_int("jump_mp", 0)) + "\n";
    out += "Total Armor: " + std::to_string(sum_armor(mech_data.get("armor"))) + "\n";
    out += "Heat Capacity: " + std::to_string(mech_data.get_int("heat_capacity", 0)) + "\n";
    out += "\n";
    out += "Weapons: " + std::to_string(mech_data.get("weapons").array_or_empty().size()) + "\n";
    return out;
}

bool MechBayManager::add_mech_to_hangar(const std::string& mech_type, const std::string& variant) {
    const Value* chassis = MechLibraryData::mech_library().find(mech_type);
    if (chassis == nullptr) {
        log_error("Mech", "Mech type not found: " + mech_type);
        return false;
    }
    // Checked here because library_row() would quietly replace an unknown variant with the first
    // one, and the hangar would then hold a machine nobody asked for.
    if (variant.empty() || !chassis->dict_or_empty().get("variants").has(variant)) {
        log_error("Mech", "Variant not found: " + variant);
        return false;
    }
    // Duplicates are allowed, and the change stays in memory until save_hangar_to_file() is
    // called.
    _player_hangar.push_back(get_mech_data(mech_type, variant));
    return true;
}

bool MechBayManager::remove_mech_from_hangar(int index) {
    if (index < 0 || index >= static_cast<int>(_player_hangar.size())) return false;
    // The rows behind the removed one move down by one place, so indices a caller holds for them
    // no longer match. Nothing is written to the file here.
    _player_hangar.erase(_player_hangar.begin() + index);
    return true;
}

// Returns the live list, not a copy: edits through it change the hangar directly but reach the
// file only with save_hangar_to_file(). References to single rows must not be kept across adding,
// removing or regenerating.
Array& MechBayManager::get_player_hangar() {
    log_debug("Mech", "get_player_hangar called",
              Dict{{"mech_count", static_cast<int64_t>(_player_hangar.size())}});
    return _player_hangar;
}

// Falls back in steps so that a caller gets a machine to field: the selected row, then the first
// row, then a stock Atlas from the library when the hangar is empty.
Dict MechBayManager::get_selected_player_mech() const {
    // The index is tested at each use because load_hangar_from_file() takes it from the file
    // without comparing it to the number of rows.
    if (_selected_mech_index >= 0 && _selected_mech_index < static_cast<int>(_player_hangar.size()))
        return _player_hangar[static_cast<size_t>(_selected_mech_index)].dict_or_empty();
    if (!_player_hangar.empty()) return _player_hangar.front().dict_or_empty();
    return library_row("Atlas", "AS7-D");
}

void MechBayManager::set_selected_mech(int index) {
    // An index out of range is ignored and the previous selection stays. The new one reaches the
    // file only with the next save.
    if (index < 0 || index >= static_cast<int>(_player_hangar.size())) return;
    _selected_mech_index = index;
    log_debug("Mech", "Selected mech for battle",
              Dict{{"name", _player_hangar[static_cast<size_t>(index)].get_string("name")}});
}

void MechBayManager::_initialize_default_hangar() {
    log_debug("Mech", "Initializing default hangar...");
    // A pair the library does not know is logged by add_mech_to_hangar() and left out; the others
    // are still added.
    for (const auto& [chassis, variant] : MechLibraryData::default_hangar())
        add_mech_to_hangar(chassis, variant);
    log_info("Mech", "Default hangar initialized",
             Dict{{"mech_count", static_cast<int64_t>(_player_hangar.size())}});
}

// Throws away the player's present hangar, in memory and then in the file. The selected index is
// kept and saved along with the new rows.
bool MechBayManager::force_regenerate() {
    log_info("Mech", "=== FORCE REGENERATING HANGAR ===");
    _player_hangar.clear();
    _initialize_default_hangar();
    save_hangar_to_file();
    log_info("Mech", "=== REGENERATION COMPLETE ===");
    return true;
}

bool MechBayManager::save_hangar_to_file() {
    // The loader reads "hangar" and "selected_mech_index" back under these same names, so they
    // must change together. It does not look at "version". The battle lance, the difficulty and
    // the tutorial flag are not part of the file.
    Dict file{{"version", "1.0"}, {"hangar", _player_hangar}, {"selected_mech_index", _selected_mech_index}};
    JsonOptions options;
    options.indent = "\t";
    std::string error;
    if (!UserDir::write_atomic(SAVE_FILE_PATH, to_json(Value(std::move(file)), options), &error)) {
        log_error("Save",
                  std::string("Cannot open save file for writing: ") + UserDir::resolve(SAVE_FILE_PATH),
                  Dict{{"error", error}});
        return false;
    }
    log_info("Save", "Hangar saved", Dict{{"path", UserDir::resolve(SAVE_FILE_PATH)}});
    return true;
}

// Checks one row before the loader accepts it, so later code can rely on the keys tested here. The
// reason is filled in only when the result is false.
bool MechBayManager::_is_valid_row(const Value& row, std::string& why) {
    if (!row.is_dict()) {
        why = "a row is not a dictionary";
        return false;
    }
    // The name is checked first because the later messages use it to say which row failed.
    if (!row.dict_or_empty().get("name").is_string() || row.get_string("name").empty()) {
        why = "a row has no name";
        return false;
    }
    const Value& tonnage = row.dict_or_empty().get("tonnage");
    // Zero is refused and 200 is still accepted; the value may be a whole number or a float.
    if (!tonnage.is_number() || tonnage.as_float() <= 0.0 || tonnage.as_float() > 200.0) {
        why = "row '" + row.get_string("name") + "' has no usable tonnage";
        return false;
    }
    for (const char* key : {"walk_mp", "run_mp", "jump_mp"}) {
        const Value& mp = row.dict_or_empty().get(key);
        // Zero is valid here, as a machine without jump jets has "jump_mp" 0; 30 is the highest
        // value accepted. A missing key fails, since it is no number.
        if (!mp.is_number() || mp.as_float() < 0.0 || mp.as_float() > 30.0) {
            why = "row '" + row.get_string("name") + "' has no usable " + key;
            return false;
        }
    }
    if (!row.dict_or_empty().get("armor").is_dict()) {
        why = "row '" + row.get_string("name") + "' has no armor map";
        return false;
    }
    for (const auto& [location, points] : row.dict_or_empty().get("armor").dict()) {
        // Each location needs both "current" and "max". The bare number that sum_armor() can also
        // read is refused in a file. Which locations are present is not checked.
        if (!points.is_dict() || !points.dict_or_empty().get("current").is_number() ||
            !points.dict_or_empty().get("max").is_number()) {
            why = "row '" + row.get_string("name") + "' has unusable armor at " + location;
            return false;
        }
    }
    if (!row.dict_or_empty().get("weapons").is_array()) {
        why = "row '" + row.get_string("name") + "' has no weapon list";
        return false;
    }
    // An empty weapon list passes. For each weapon only the name is required; its damage, heat and
    // ranges are not checked.
    for (const Value& w : row.dict_or_empty().get("weapons").array()) {
        if (!w.is_dict() || !w.dict_or_empty().get("name").is_string()) {
            why = "row '" + row.get_string("name") + "' has an unusable weapon";
            return false;
        }
    }
    return true;
}

// Takes the file as a whole or not at all: the hangar in memory is replaced only after every row
// has passed, so a false return leaves it untouched.
bool MechBayManager::load_hangar_from_file() {
    const std::string path = UserDir::resolve(SAVE_FILE_PATH);
    if (!UserDir::exists(SAVE_FILE_PATH)) {
        log_debug("Save", "No save file found, using default hangar");
        return false;
    }
    // Moves the file away before _enter_tree() writes the default hangar to the same path, so the
    // player's damaged data is kept for recovery. It returns false so that each failed check can
    // report and leave in one statement.
    auto set_aside = [&](const std::string& reason) {
        log_error("Save", reason);
        if (auto moved = UserDir::set_aside(SAVE_FILE_PATH))
            log_warning("Save", "Damaged hangar file set aside", Dict{{"path", *moved}});
        return false;
    };
    std::optional<std::string> text = UserDir::read_text(SAVE_FILE_PATH);
    // A file that cannot be read is not set aside, as its contents have not been shown to be
    // damaged.
    if (!text) {
        log_error("Save", "Cannot open save file for reading: " + path);
        return false;
    }
    // The size is tested before parsing, so the parser is never run on an oversized text.
    if (text->size() > MAX_HANGAR_FILE_BYTES) return set_aside("Save file is too large: " + path);
    JsonParseResult parsed = parse_json(*text);
    if (!parsed.ok) return set_aside("Failed to parse save file: " + parsed.error_message);
    if (!parsed.value.is_dict()) return set_aside("Save data is not a dictionary");
    const Dict& data = parsed.value.dict();
    const Value* hangar = data.find("hangar");
    if (hangar == nullptr || !hangar->is_array()) return set_aside("Save data holds no hangar");
    if (hangar->array().size() > MAX_HANGAR_ROWS) return set_aside("Save data holds too many hangar rows");
    for (const Value& row : hangar->array()) {
        std::string why;
        if (!_is_valid_row(row, why)) return set_aside("Save data is not a usable hangar: " + why);
    }
    _player_hangar = hangar->array();
    log_info("Save", "Hangar loaded from file",
             Dict{{"mech_count", static_cast<int64_t>(_player_hangar.size())}});
    for (size_t i = 0; i < _player_hangar.size(); ++i)
        log_debug("Save", "Loaded mech",
                  Dict{{"index", static_cast<int64_t>(i)},
                       {"name", _player_hangar[i].get_string("name")},
                       {"weapons_count",
                        static_cast<int64_t>(
                            _player_hangar[i].dict_or_empty().get("weapons").array_or_empty().size())}});
    // The selection is optional: when it is missing or no number, the current index stays and the
    // file still counts as loaded.
    if (const Value* index = data.find("selected_mech_index"); index != nullptr && index->is_number())
        _selected_mech_index = static_cast<int>(index->as_int(0));
    return true;
}

// Kept as metadata on this node, which carries it from team setup to the battle scene. It is not
// written to the hangar file.
void MechBayManager::set_battle_lance(const Array& lance_data) {
    set_meta(BATTLE_LANCE_KEY, lance_data);
    log_info("Match", "Battle lance configured",
             Dict{{"mech_count", static_cast<int64_t>(lance_data.size())}});
}

Array MechBayManager::get_player_lance() {
    const Value& lance = get_meta(BATTLE_LANCE_KEY);
    // An empty configured lance counts as none, so the battle does not start with nobody to field.
    if (lance.is_array() && !lance.array().empty()) {
        log_debug("Match", "Using configured battle lance",
                  Dict{{"mech_count", static_cast<int64_t>(lance.array().size())}});
        return lance.array();
    }
    Array out;
    // Without a configured lance the first four rows are fielded in hangar order: six rows give
    // rows 0 to 3, two rows give both. The selected index plays no part here.
    for (size_t i = 0; i < _player_hangar.size() && i < 4; ++i)
        out.push_back(_player_hangar[i]);
    if (out.empty()) out.push_back(library_row("Atlas", "AS7-D"));
    return out;
}

void MechBayManager::clear_battle_lance() {
    if (!has_meta(BATTLE_LANCE_KEY)) return;
    remove_meta(BATTLE_LANCE_KEY);
    log_debug("Match", "Battle lance configuration cleared");
}

void MechBayManager::set_ai_difficulty(int difficulty) {
    set_meta(AI_DIFFICULTY_KEY, difficulty);
}

// Switching off removes the key instead of storing false; is_tutorial() reads a missing key as
// false, so both states stay unambiguous.
void MechBayManager::set_tutorial_flag(bool on) {
    if (on)
        set_meta(IS_TUTORIAL_KEY, true);
    else
        remove_meta(IS_TUTORIAL_KEY);
}

bool MechBayManager::is_tutorial() const {
    return get_meta(IS_TUTORIAL_KEY).as_bool(false);
}

// Gives only what was set, without the fallbacks of get_player_lance(): an empty result tells the
// caller that no lance was chosen.
Array MechBayManager::chosen_battle_lance() const {
    return get_meta(BATTLE_LANCE_KEY).array_or_empty();
}

// An absent value stays distinct from a difficulty of 0, so the caller can apply its own default
// when nothing was chosen.
std::optional<int> MechBayManager::chosen_ai_difficulty() const {
    const Value& value = get_meta(AI_DIFFICULTY_KEY);
    if (!value.is_number()) return std::nullopt;
    return static_cast<int>(value.as_int(1));
}

} // namespace vordane
