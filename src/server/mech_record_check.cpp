// The catalogue check of deployed mechs.
#include "server/mech_record_check.hpp"

#include "battlefield/mech.hpp"
#include "battlefield/mech_factory.hpp"
#include "foundation/log.hpp"
#include "frontend/loadout_conversion.hpp"
#include "frontend/mech_bay_ui.hpp"
#include "frontend/mech_library.hpp"
#include "online/player_text.hpp"
#include "rules/component_database.hpp"
#include "rules/equipment_database.hpp"
#include "rules/lance_data.hpp"
#include "rules/mech_loadout.hpp"
#include "rules/weapon_ranges.hpp"
#include "rules/weapons_database.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace vordane {

namespace {

constexpr size_t MAX_TEXT = 64;
constexpr size_t MAX_ENTRY_KEYS = 24;
constexpr size_t MAX_SLOT_ENTRIES = 16;

MechRecordCheckResult fail(const std::string& reason, Dict context = {}) {
    MechRecordCheckResult r;
    r.reason = reason;
    r.context = std::move(context);
    return r;
}

// A whole number (an integer, or a real without a fraction as a JSON round trip leaves it).
std::optional<int64_t> whole(const Value& v) {
    if (v.is_int()) return v.as_int();
    if (v.is_float()) {
        const double d = v.as_float();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

// The key's whole number within [lo, hi]; the fallback when absent; nullopt when present but not fitting.
std::optional<int64_t> bounded(const Dict& d, const char* key, int64_t fallback, int64_t lo, int64_t hi) {
    const Value* v = d.find(key);
    if (!v) return fallback;
    auto n = whole(*v);
    if (!n || *n < lo || *n > hi) return std::nullopt;
    return n;
}

bool is_location(const std::string& key) {
    return std::find(LOCATION_NAMES.begin(), LOCATION_NAMES.end(), key) != LOCATION_NAMES.end();
}
bool is_armor_location(const std::string& key) {
    return std::find(ARMOR_LOCATION_NAMES.begin(), ARMOR_LOCATION_NAMES.end(), key) !=
           ARMOR_LOCATION_NAMES.end();
}

// The structure location an armor key covers ("center_torso_rear" -> "center_torso").
std::string body_location(const std::string& armor_key) {
    const std::string suffix = "_rear";
    if (armor_key.size() > suffix.size() &&
        armor_key.compare(armor_key.size() - suffix.size(), suffix.size(), suffix) == 0)
        return armor_key.substr(0, armor_key.size() - suffix.size());
    return armor_key;
}

// Scalars only, texts cleaned: what an entry may carry besides its checked fields.
Dict scalars_of(const Dict& entry) {
    Dict out;
    out.reserve(std::min(entry.size(), MAX_ENTRY_KEYS));
    for (const auto& [key, value] : entry) {
        if (out.size() >= MAX_ENTRY_KEYS) break;
        const std::string k = sanitize_player_text(key, MAX_TEXT);
        if (k.empty()) continue;
        if (value.is_bool() || value.is_int()) {
            out.set(k, value);
        } else if (value.is_float() && std::isfinite(value.as_float())) {
            out.set(k, value);
        } else if (value.is_string()) {
            out.set(k, sanitize_player_text(value.as_string_view(), MAX_TEXT));
        }
    }
    return out;
}

// A points map: known keys only, whole numbers with 0 <= current <= max <= cap (max == cap when exact).
bool check_points(const Value& value, bool armor, const std::function<int(const std::string&)>& cap,
                  bool exact, Dict& out, std::string& bad_location) {
    if (!value.is_dict()) {
        bad_location = "(not a map)";
        return false;
    }
    out.reserve(std::min(value.dict().size(), armor ? ARMOR_LOCATION_NAMES.size() : LOCATION_NAMES.size()));
    for (const auto& [key, points] : value.dict()) {
        if (!(armor ? is_armor_location(key) : is_location(key)) || !points.is_dict()) {
            bad_location = sanitize_player_text(key, MAX_TEXT);
            return false;
        }
        auto current = whole(points["current"]);
        auto max = whole(points["max"]);
        const int64_t most = cap(key);
        if (!current || !max || *current < 0 || *max < 0 || *current > *max || *max > most ||
            (exact && *max != most)) {
            bad_location = key;
            return false;
        }
        out.set(key, location_points(static_cast<int>(*current), static_cast<int>(*max)));
    }
    return true;
}

// The tables by tonnage (20 to 100, bounded before the check), built once.
const Dict& structure_table(int tonnage) {
    static const std::vector<Dict> tables = [] {
        std::vector<Dict> t;
        for (int tons = 0; tons <= 100; ++tons)
            t.push_back(MechFactory::generate_default_structure(tons));
        return t;
    }();
    return tables[static_cast<size_t>(std::clamp(tonnage, 0, 100))];
}
const Dict& builder_armor_table(int tonnage) {
    static const std::vector<Dict> tables = [] {
        std::vector<Dict> t;
        for (int tons = 0; tons <= 100; ++tons)
            t.push_back(MechFactory::generate_default_armor(tons));
        return t;
    }();
    return tables[static_cast<size_t>(std::clamp(tonnage, 0, 100))];
}
// The same band, the same numbers: a real without a fraction counts as its integer.
bool same_whole(const Value& a, const Value& b) {
    auto x = whole(a);
    auto y = whole(b);
    return x && y && *x == *y;
}

// Every variant of the mech library, the rows the mech bay and team setup hand to a battle (with the
// tonnage of their chassis, as the mech bay adds it).
std::vector<MechData> mech_library_rows() {
    std::vector<MechData> rows;
    for (const auto& [chassis, entry] : MechLibraryData::mech_library()) {
        for (const auto& [variant, row] : entry["variants"].dict_or_empty()) {
            MechData handed = row.dict_or_empty();
            handed.set("tonnage", entry.get_int("tonnage", 0));
            rows.push_back(std::move(handed));
        }
    }
    return rows;
}

// Calls fn(tonnage, row) for every catalogue mech: the library's variants and the built-in lances.
template <class Fn> void for_each_catalogue_mech(Fn&& fn) {
    for (const auto& [chassis, entry] : MechLibraryData::mech_library()) {
        (void)chassis;
        for (const auto& [variant, row] : entry["variants"].dict_or_empty()) {
            (void)variant;
            fn(entry.get_int("tonnage", 0), row.dict_or_empty());
        }
    }
    for (const std::vector<MechData>& lance : {LanceData::get_player_lance(), LanceData::get_enemy_lance()})
        for (const MechData& row : lance)
            fn(row.get_int("tonnage", 0), row);
}

struct HeatBounds {
    int dissipation = 0;
    int capacity = 0;
};

constexpr double WEIGHT_TOLERANCE = 1e-9;

// The loadout the editor starts a chassis with.
MechLoadout chassis_loadout(const MechBayUI::Chassis& chassis) {
    MechLoadout loadout;
    loadout.mech_name = chassis.name;
    loadout.mech_tonnage = chassis.tonnage;
    loadout.engine_rating = chassis.engine_rating;
    loadout._recalculate_weight();
    return loadout;
}

bool is_jump_jet(const Dict& record) {
    // Team setup counts components named "jump jet", the unit builder the "jump_jet" id.
    std::string name = record.get_string("name", "");
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return record.get_int("type", -1) == ComponentTypes::EQUIPMENT_JUMPJET ||
           name.find("jump jet") != std::string::npos || record.get_string("id", "") == "jump_jet";
}

// The most jump jets the editor can mount on the chassis, as a bound: in each location as many of the
// smallest jump jet as its free slots take. Weight is left out (one kind of jump jet weighs nothing), so
// this is never less than the editor allows; the unit builder's jump range caps it.
int most_jump_jets(const MechBayUI::Chassis& chassis) {
    const MechLoadout empty = chassis_loadout(chassis);
    std::vector<Dict> jets;
    for (Dict& record : ComponentDatabase::get_all_equipment())
        if (is_jump_jet(record)) jets.push_back(std::move(record));
    int64_t count = 0;
    for (int location = 0; location < MechLoadout::LOCATION_COUNT; ++location) {
        int64_t smallest = 0;
        for (const Dict& jet : jets) {
            if (!MechLoadout::can_mount_in_location(jet, location)) continue;
            const int64_t slots = std::max<int64_t>(0, jet.get_int("slots", 0));
            if (slots == 0) return MECH_JUMP_POINTS_RANGE.max;
            smallest = smallest == 0 ? slots : std::min(smallest, slots);
        }
        if (smallest > 0) count += std::max(0, empty.get_available_slots(location)) / smallest;
    }
    return MECH_JUMP_POINTS_RANGE.clamp(count);
}

// The chassis's loadout carrying the most heat-sink dissipation the editor lets it mount: its add list
// offers a component only while the component fits the location's free slots, its mount rule and the
// loadout's free weight, so the sinks of every location together weigh at most the free weight. Each
// sink's slots, weight and dissipation are what the loadout model counts once it is mounted. None when a
// sink takes no slot (only the unit builder's range would bound it then).
std::optional<MechLoadout> heaviest_sinked_loadout(const MechBayUI::Chassis& chassis) {
    const MechLoadout empty = chassis_loadout(chassis);
    const double free_weight = empty.get_available_weight();
    const int base_dissipation = empty.get_total_heat_sinks();

    struct Sink {
        size_t record = 0;
        int slots = 0;
        int dissipation = 0;
        double weight = 0.0;
    };
    constexpr double NONE = std::numeric_limits<double>::infinity();
    struct Choice {
        std::vector<double> weight;          // extra dissipation -> least weight
        std::vector<std::vector<int>> sinks; // the sinks (indices) that reach it
    };
    std::vector<Dict> records;
    for (Dict& record : ComponentDatabase::get_all_equipment())
        if (record.get_int("type", -1) == ComponentTypes::EQUIPMENT_HEATSINK)
            records.push_back(std::move(record));

    std::array<Choice, MechLoadout::LOCATION_COUNT> locations;
    for (int location = 0; location < MechLoadout::LOCATION_COUNT; ++location) {
        const int free_slots = empty.get_available_slots(location);
        std::vector<Sink> sinks;
        for (size_t index = 0; index < records.size(); ++index) {
            const Dict& record = records[index];
            MechLoadout probe = empty;
            if (!probe.add_component(location, record)) continue;
            Sink sink{index, free_slots - probe.get_available_slots(location),
                      probe.get_total_heat_sinks() - base_dissipation,
                      probe.current_weight - empty.current_weight};
            if (sink.dissipation <= 0) continue;
            if (sink.slots <= 0) {
                // Nothing but weight would bound such a sink.
                log_warning("Server", "A heat sink takes no slot; dissipation bounded by the unit range only",
                            Dict{{"id", record.get_string("id", "")}});
                return std::nullopt;
            }
            sinks.push_back(std::move(sink));
        }
        // by_slots[k][d]: the least weight that k slots of sinks dissipating d extra weigh.
        int most_per_slot = 0;
        for (const Sink& sink : sinks)
            most_per_slot = std::max(most_per_slot, (sink.dissipation + sink.slots - 1) / sink.slots);
        const size_t span = static_cast<size_t>(free_slots * most_per_slot) + 1;
        std::vector<std::vector<double>> by_slots(static_cast<size_t>(free_slots) + 1,
                                                  std::vector<double>(span, NONE));
        std::vector<std::vector<int>> last(by_slots.size(), std::vector<int>(span, -1));
        by_slots[0][0] = 0.0;
        for (size_t k = 1; k < by_slots.size(); ++k) {
            for (size_t d = 0; d < span; ++d) {
                for (size_t j = 0; j < sinks.size(); ++j) {
                    const Sink& sink = sinks[j];
                    const size_t slots = static_cast<size_t>(sink.slots);
                    const size_t dissipation = static_cast<size_t>(sink.dissipation);
                    if (slots > k || dissipation > d) continue;
                    const double weight = by_slots[k - slots][d - dissipation] + sink.weight;
                    if (weight < by_slots[k][d]) {
                        by_slots[k][d] = weight;
                        last[k][d] = static_cast<int>(j);
                    }
                }
            }
        }
        Choice& choice = locations[static_cast<size_t>(location)];
        choice.weight.assign(span, NONE);
        choice.sinks.assign(span, {});
        for (size_t k = 0; k < by_slots.size(); ++k) {
            for (size_t d = 0; d < span; ++d) {
                if (!(by_slots[k][d] < choice.weight[d])) continue;
                choice.weight[d] = by_slots[k][d];
                std::vector<int> picked;
                for (size_t kk = k, dd = d; last[kk][dd] >= 0;) {
                    const Sink& sink = sinks[static_cast<size_t>(last[kk][dd])];
                    picked.push_back(static_cast<int>(sink.record));
                    kk -= static_cast<size_t>(sink.slots);
                    dd -= static_cast<size_t>(sink.dissipation);
                }
                choice.sinks[d] = std::move(picked);
            }
        }
    }

    // Over the locations in turn: total extra dissipation -> least weight, and each location's share.
    std::vector<double> total{0.0};
    std::vector<std::vector<int>> shares{std::vector<int>{}};
    for (const Choice& choice : locations) {
        std::vector<double> next(total.size() + choice.weight.size() - 1, NONE);
        std::vector<std::vector<int>> next_shares(next.size());
        for (size_t d = 0; d < total.size(); ++d) {
            if (total[d] == NONE) continue;
            for (size_t e = 0; e < choice.weight.size(); ++e) {
                const double weight = total[d] + choice.weight[e];
                if (!(weight < next[d + e]) || weight > free_weight + WEIGHT_TOLERANCE) continue;
                next[d + e] = weight;
                next_shares[d + e] = shares[d];
                next_shares[d + e].push_back(static_cast<int>(e));
            }
        }
        total = std::move(next);
        shares = std::move(next_shares);
    }
    size_t best = 0;
    for (size_t d = 0; d < total.size(); ++d)
        if (total[d] != NONE) best = d;

    MechLoadout loadout = empty;
    for (size_t location = 0; location < locations.size(); ++location) {
        const size_t share = static_cast<size_t>(shares[best][location]);
        for (int index : locations[location].sinks[share]) {
            const Dict& record = records[static_cast<size_t>(index)];
            if (!loadout.add_component(static_cast<int>(location), record))
                log_error("Server", "Heat-sink bound: a sink the editor offers did not mount",
                          Dict{{"chassis", chassis.name}, {"id", record.get_string("id", "")}});
        }
    }
    return loadout;
}

// Per tonnage: the most heat either of the client's loadout conversions (team setup's and the unit
// builder's, for the loadout Apply hands to the next battle) gives the editor's heaviest-sinked
// loadout of a chassis of that tonnage. Tonnages without an editor chassis are all zero.
const std::vector<HeatBounds>& saved_loadout_heat_table() {
    static const std::vector<HeatBounds> table = [] {
        std::vector<HeatBounds> t(101);
        MechFactory factory;
        for (const MechBayUI::Chassis& chassis : MechBayUI::chassis_list()) {
            if (chassis.tonnage < 0 || chassis.tonnage > 100) continue;
            const std::optional<MechLoadout> loadout = heaviest_sinked_loadout(chassis);
            HeatBounds& most = t[static_cast<size_t>(chassis.tonnage)];
            if (!loadout) {
                most.dissipation = std::max(most.dissipation, MECH_HEAT_DISSIPATION_RANGE.max);
                most.capacity = std::max(most.capacity, MECH_HEAT_CAPACITY_RANGE.max);
                continue;
            }
            Dict entry = loadout->to_dict();
            entry.set("name", chassis.name);
            std::vector<Dict> fielded{LoadoutConversion::convert(chassis.name, entry)};
            if (std::optional<Dict> built = factory.convert_loadout_to_mech_data(entry))
                fielded.push_back(*built);
            for (const Dict& row : fielded) {
                most.dissipation =
                    std::max(most.dissipation, static_cast<int>(row.get_int("heat_dissipation", 0)));
                most.capacity = std::max(most.capacity, static_cast<int>(row.get_int("heat_capacity", 0)));
            }
        }
        return t;
    }();
    return table;
}

// Per tonnage: the most heat capacity a catalogue mech of that tonnage carries, and never less than a
// unit built from a row without one holds.
const std::vector<int>& catalogue_heat_capacity_table() {
    static const std::vector<int> table = [] {
        MechFactory factory;
        const std::unique_ptr<Mech> plain = factory.create_for_deployment(Dict{}, "player");
        std::vector<int> t(101, plain ? plain->heat_capacity : 0);
        for_each_catalogue_mech([&](int64_t tons, const Dict& row) {
            if (tons < 0 || tons > 100) return;
            int& most = t[static_cast<size_t>(tons)];
            most = std::max(most, static_cast<int>(std::clamp<int64_t>(row.get_int("heat_capacity", 0), 0,
                                                                       MECH_HEAT_CAPACITY_RANGE.max)));
        });
        return t;
    }();
    return table;
}

} // namespace

MechRecordCheck::MechRecordCheck() {
    for (const Dict& row : WeaponsDatabase::get_all()) {
        Dict weapon = row;
        // The table gives missile damage per missile; lance rows give the whole salvo.
        const int64_t missiles = row.get_int("missiles_per_salvo", 0);
        if (missiles > 1) weapon.set("damage", row.get_int("damage") * missiles);
        _learn_weapon(weapon);
    }
    for (const std::string& id : EquipmentDatabase::get_all_ids()) {
        // Equipment listed among the weapons (CASE is looked for there) fires nothing.
        WeaponBounds none;
        none.min_heat = 0;
        none.max_short = DEFAULT_SHORT_RANGE;
        none.max_medium = DEFAULT_MEDIUM_RANGE;
        none.max_long = DEFAULT_LONG_RANGE;
        _learn(normalize_weapon_key(id), none);
        const Dict& row = EquipmentDatabase::get_equipment(id);
        if (row.has("name")) _learn(normalize_weapon_key(row.get_string("name")), none);
    }
    std::vector<MechData> lances = LanceData::get_player_lance();
    for (MechData& row : LanceData::get_enemy_lance())
        lances.push_back(std::move(row));
    learn_rows(lances);
}

MechRecordCheck& MechRecordCheck::standard() {
    static MechRecordCheck check = [] {
        MechRecordCheck built;
        built.learn_rows(mech_library_rows());
        built.learn_saved_loadouts();
        return built;
    }();
    return check;
}

void MechRecordCheck::learn_saved_loadouts() {
    // Team setup turns every mounted component of a ranged weapon type into an entry by its name; the
    // editor mounts only catalogue records, so these names are all it can meet.
    auto learn = [&](const std::vector<Dict>& records) {
        for (const Dict& record : records) {
            const int type = static_cast<int>(record.get_int("type", -1));
            if (!ComponentTypes::is_ranged_weapon_type(type) || !record.get("name").is_string()) continue;
            const std::string name = record.get_string("name");
            _saved_loadout_weapons[name].push_back(LoadoutConversion::weapon_entry(name, type));
        }
    };
    learn(ComponentDatabase::get_all_weapons());
    learn(ComponentDatabase::get_all_ammo());
    learn(ComponentDatabase::get_all_equipment());
    // The editor gives each chassis its own engine: walk and run follow from it as both conversions
    // compute them (the same whole numbers); jump from the jump jets mounted.
    for (const MechBayUI::Chassis& chassis : MechBayUI::chassis_list()) {
        const int tonnage = MECH_TONNAGE_RANGE.clamp(chassis.tonnage);
        const int walk =
            MECH_MOVEMENT_POINTS_RANGE.clamp(LoadoutConversion::walk_mp(chassis.engine_rating, tonnage));
        _learn_profile({tonnage, walk, MECH_MOVEMENT_POINTS_RANGE.clamp(LoadoutConversion::run_mp(walk)),
                        most_jump_jets(chassis)});
    }
    _saved_loadout_forms = true;
}

void MechRecordCheck::_learn_profile(const UnitProfile& profile) {
    for (const UnitProfile& known : _profiles) {
        if (known.tonnage == profile.tonnage && known.walk >= profile.walk && known.run >= profile.run &&
            known.jump >= profile.jump)
            return;
    }
    _profiles.push_back(profile);
}

std::optional<MechRecordCheckResult> MechRecordCheck::_check_movement(const UnitProfile& record) const {
    std::vector<const UnitProfile*> fielded;
    for (const UnitProfile& profile : _profiles)
        if (profile.tonnage == record.tonnage) fielded.push_back(&profile);
    if (fielded.empty()) return fail("Invalid tonnage", {{"value", record.tonnage}, {"fielded", false}});
    // Narrowed key by key, so the reason names the first number no unit of that tonnage reaches.
    struct Key {
        const char* reason;
        int UnitProfile::*field;
    };
    const Key keys[] = {{"Invalid walk_mp", &UnitProfile::walk},
                        {"Invalid run_mp", &UnitProfile::run},
                        {"Invalid jump_mp", &UnitProfile::jump}};
    for (const Key& key : keys) {
        int most = -1;
        for (const UnitProfile* profile : fielded)
            most = std::max(most, profile->*key.field);
        if (record.*key.field > most)
            return fail(key.reason,
                        {{"value", record.*key.field}, {"max", most}, {"tonnage", record.tonnage}});
        fielded.erase(std::remove_if(fielded.begin(), fielded.end(),
                                     [&](const UnitProfile* p) { return p->*key.field < record.*key.field; }),
                      fielded.end());
    }
    return std::nullopt;
}

int MechRecordCheck::catalogue_armor_cap(int tonnage, const std::string& armor_key) {
    const int doubled =
        2 * static_cast<int>(structure_table(tonnage).get(body_location(armor_key)).get_int("max", 0));
    const int builder = static_cast<int>(builder_armor_table(tonnage).get(armor_key).get_int("max", 0));
    // The head carries at most 9 in the table of every tonnage.
    const int head = armor_key == "head" ? 9 : 0;
    return std::max({doubled, builder, head});
}

const Dict& MechRecordCheck::saved_loadout_armor_caps(int tonnage) {
    static const std::vector<Dict> tables = [] {
        // The most armour points any catalogue mech of a tonnage carries (the library's variants and the
        // built-in lances).
        std::vector<int> catalogue_most(101, 0);
        for_each_catalogue_mech([&](int64_t tons, const Dict& row) {
            if (tons < 0 || tons > 100) return;
            int total = 0;
            for (const auto& [location, points] : row.get("armor").dict_or_empty()) {
                (void)location;
                total += static_cast<int>(points.is_dict() ? points.get_int("max", 0) : points.as_int(0));
            }
            int& most = catalogue_most[static_cast<size_t>(tons)];
            most = std::max(most, total);
        });
        std::vector<Dict> t;
        for (int tons = 0; tons <= 100; ++tons) {
            // The loadout editor never sets a loadout's armour weight, so team setup gives every saved
            // loadout the armour points of its tonnage; a stored file may hold any weight, so the bound is
            // the larger of those points and the most a catalogue mech of that tonnage carries.
            const int tonnage_points = LoadoutConversion::armor_points(Dict{{"mech_tonnage", tons}});
            t.push_back(LoadoutConversion::armor_split(
                std::max(tonnage_points, catalogue_most[static_cast<size_t>(tons)])));
        }
        return t;
    }();
    return tables[static_cast<size_t>(std::clamp(tonnage, 0, 100))];
}

int MechRecordCheck::max_heat_dissipation(int tonnage) const {
    const int catalogue = catalogue_heat_dissipation(tonnage);
    if (!_saved_loadout_forms) return catalogue;
    return std::max(catalogue,
                    saved_loadout_heat_table()[static_cast<size_t>(std::clamp(tonnage, 0, 100))].dissipation);
}

int MechRecordCheck::max_heat_capacity(int tonnage) const {
    const size_t tons = static_cast<size_t>(std::clamp(tonnage, 0, 100));
    const int catalogue = catalogue_heat_capacity_table()[tons];
    if (!_saved_loadout_forms) return catalogue;
    return std::max(catalogue, saved_loadout_heat_table()[tons].capacity);
}

std::string MechRecordCheck::normalize_weapon_key(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c)) out.push_back(static_cast<char>(std::tolower(c)));
    }
    return out;
}

void MechRecordCheck::learn_rows(const std::vector<MechData>& rows) {
    for (const MechData& row : rows) {
        for (const Value& weapon : row.get("weapons").array_or_empty()) {
            if (weapon.is_dict()) _learn_weapon(weapon.dict());
        }
        // The numbers as the unit builder reads them.
        if (row.has("tonnage"))
            _learn_profile({MECH_TONNAGE_RANGE.clamp(row.get_int("tonnage", 50)),
                            MECH_MOVEMENT_POINTS_RANGE.clamp(row.get_int("walk_mp", 4)),
                            MECH_MOVEMENT_POINTS_RANGE.clamp(row.get_int("run_mp", 6)),
                            MECH_JUMP_POINTS_RANGE.clamp(row.get_int("jump_mp", 0))});
    }
}

void MechRecordCheck::_learn_weapon(const Dict& weapon) {
    WeaponBounds b;
    b.max_damage = static_cast<int>(std::clamp<int64_t>(weapon.get_int("damage", 0), 0, 1000));
    b.min_heat = static_cast<int>(std::clamp<int64_t>(weapon.get_int("heat", 0), 0, MAX_WEAPON_HEAT));
    const WeaponRanges r = weapon_ranges(weapon);
    b.max_short = r.short_range;
    b.max_medium = r.medium_range;
    b.max_long = r.long_range;
    if (weapon.has("id")) _learn(normalize_weapon_key(weapon.get_string("id")), b);
    if (weapon.has("name")) _learn(normalize_weapon_key(weapon.get_string("name")), b);
}

void MechRecordCheck::_learn(const std::string& key, const WeaponBounds& bounds) {
    if (key.empty()) return;
    auto [it, added] = _weapons.emplace(key, bounds);
    if (added) return;
    WeaponBounds& b = it->second;
    b.max_damage = std::max(b.max_damage, bounds.max_damage);
    b.min_heat = std::min(b.min_heat, bounds.min_heat);
    b.max_short = std::max(b.max_short, bounds.max_short);
    b.max_medium = std::max(b.max_medium, bounds.max_medium);
    b.max_long = std::max(b.max_long, bounds.max_long);
}

bool MechRecordCheck::_is_saved_loadout_entry(const Dict& weapon) const {
    const Value* name = weapon.find("name");
    if (!name || !name->is_string()) return false;
    auto it = _saved_loadout_weapons.find(name->as_string());
    if (it == _saved_loadout_weapons.end()) return false;
    const WeaponRanges ranges = weapon_ranges(weapon);
    for (const Dict& made : it->second) {
        const WeaponRanges made_ranges = weapon_ranges(made);
        const Value* type = weapon.find("type");
        if (same_whole(weapon.get("damage"), made.get("damage")) &&
            same_whole(weapon.get("heat"), made.get("heat")) &&
            ranges.short_range == made_ranges.short_range &&
            ranges.medium_range == made_ranges.medium_range && ranges.long_range == made_ranges.long_range &&
            ranges.min_range == made_ranges.min_range && (!type || *type == made.get("type")))
            return true;
    }
    return false;
}

const MechRecordCheck::WeaponBounds* MechRecordCheck::_find(const Dict& weapon) const {
    for (const char* key : {"id", "name"}) {
        const Value* v = weapon.find(key);
        if (!v || !v->is_string()) continue;
        auto it = _weapons.find(normalize_weapon_key(v->as_string()));
        if (it != _weapons.end()) return &it->second;
    }
    return nullptr;
}

MechRecordCheckResult MechRecordCheck::check(const Dict& data) const {
    MechData out;

    const Value& name = data.get("name");
    if (!name.is_null() && !name.is_string()) return fail("Invalid mech name");
    std::string clean_name = sanitize_player_text(name.as_string("Unknown"), MAX_NAME_LENGTH);
    out.set("name", clean_name.empty() ? "Unknown" : clean_name);

    // What every unit the client builds carries; the damage rules need each location to hit.
    const Value* structure = data.find("internal_structure");
    if (!structure) structure = data.find("structure");
    for (const auto& [key, present] : {std::pair<const char*, bool>{"armor", data.has("armor")},
                                       {"internal_structure", structure != nullptr},
                                       {"weapons", data.has("weapons")}}) {
        if (!present) return fail("Incomplete unit record", {{"missing", key}});
    }

    // Scalars left out take the unit builder's defaults; the checked record carries them all.
    struct Bound {
        const char* key;
        int64_t fallback, lo, hi;
        const char* reason;
    };
    UnitProfile unit;
    const std::pair<Bound, int*> movement[] = {
        {{"tonnage", 50, MECH_TONNAGE_RANGE.min, MECH_TONNAGE_RANGE.max, "Invalid tonnage"}, &unit.tonnage},
        {{"walk_mp", 4, 0, MECH_MOVEMENT_POINTS_RANGE.max, "Invalid walk_mp"}, &unit.walk},
        {{"run_mp", 6, 0, MECH_MOVEMENT_POINTS_RANGE.max, "Invalid run_mp"}, &unit.run},
        {{"jump_mp", 0, 0, MECH_JUMP_POINTS_RANGE.max, "Invalid jump_mp"}, &unit.jump},
    };
    for (const auto& [b, field] : movement) {
        auto v = bounded(data, b.key, b.fallback, b.lo, b.hi);
        if (!v) return fail(b.reason, {{"value", data.get(b.key)}, {"min", b.lo}, {"max", b.hi}});
        *field = static_cast<int>(*v);
        out.set(b.key, *v);
    }
    if (auto refused = _check_movement(unit)) return *refused;
    const int tonnage = unit.tonnage;

    const Bound bounds[] = {
        {"heat_capacity", 30, 0, max_heat_capacity(tonnage), "Invalid heat capacity"},
        {"heat_dissipation", 10, 0, max_heat_dissipation(tonnage), "Invalid heat dissipation"},
        {"gunnery_skill", 4, MIN_GUNNERY_SKILL, MAX_SKILL, "Invalid gunnery skill"},
        {"piloting_skill", 5, MIN_PILOTING_SKILL, MAX_SKILL, "Invalid piloting skill"},
    };
    for (const Bound& b : bounds) {
        auto v = bounded(data, b.key, b.fallback, b.lo, b.hi);
        if (!v) return fail(b.reason, {{"value", data.get(b.key)}, {"min", b.lo}, {"max", b.hi}});
        out.set(b.key, *v);
    }

    const Dict& table = structure_table(tonnage);
    auto table_structure = [&](const std::string& location) {
        return static_cast<int>(table.get(location).get_int("max", 0));
    };

    {
        Dict checked;
        std::string bad;
        if (!check_points(*structure, false, table_structure, true, checked, bad))
            return fail("Invalid internal structure", {{"location", bad}, {"tonnage", tonnage}});
        for (std::string_view location : LOCATION_NAMES)
            if (!checked.has(location))
                return fail("Incomplete unit record",
                            {{"missing", "internal_structure"}, {"location", std::string(location)}});
        out.set("internal_structure", std::move(checked));
    }

    {
        const Value* armor = data.find("armor");
        Dict checked;
        std::string bad;
        const Dict& saved_caps = saved_loadout_armor_caps(tonnage);
        auto cap = [&](const std::string& key) {
            const int catalogue = catalogue_armor_cap(tonnage, key);
            if (!_saved_loadout_forms) return catalogue;
            return std::max(catalogue, static_cast<int>(saved_caps.get(key).get_int("max", 0)));
        };
        if (!check_points(*armor, true, cap, false, checked, bad))
            return fail("Invalid armor", {{"location", bad}, {"tonnage", tonnage}});
        for (std::string_view location : ARMOR_LOCATION_NAMES)
            if (!checked.has(location))
                return fail("Incomplete unit record",
                            {{"missing", "armor"}, {"location", std::string(location)}});
        out.set("armor", std::move(checked));
    }

    {
        const Value* weapons = data.find("weapons");
        if (!weapons->is_array()) return fail("Invalid weapon data", {{"field", "weapons"}});
        if (weapons->array().size() > static_cast<size_t>(MAX_WEAPONS))
            return fail("Too many weapons",
                        {{"count", static_cast<int64_t>(weapons->array().size())}, {"max", MAX_WEAPONS}});
        Array checked;
        for (const Value& entry : weapons->array()) {
            if (!entry.is_dict()) return fail("Invalid weapon data", {{"field", "entry"}});
            const Dict& w = entry.dict();
            const std::string weapon_name = sanitize_player_text(w.get_string("name", "Unknown"), MAX_TEXT);
            std::optional<int64_t> damage;
            std::optional<int64_t> heat;
            if (_is_saved_loadout_entry(w)) {
                damage = whole(w.get("damage"));
                heat = whole(w.get("heat"));
            } else {
                const WeaponBounds* ref = _find(w);
                if (!ref) return fail("Unknown weapon", {{"weapon", weapon_name}});
                damage = bounded(w, "damage", 0, 0, ref->max_damage);
                if (!damage)
                    return fail("Invalid weapon data", {{"weapon", weapon_name}, {"field", "damage"}});
                heat = bounded(w, "heat", 0, ref->min_heat, MAX_WEAPON_HEAT);
                if (!heat || (!w.has("heat") && ref->min_heat > 0))
                    return fail("Invalid weapon data", {{"weapon", weapon_name}, {"field", "heat"}});
                const WeaponRanges r = weapon_ranges(w);
                if (r.short_range > ref->max_short || r.medium_range > ref->max_medium ||
                    r.long_range > ref->max_long || r.min_range < 0)
                    return fail("Invalid weapon data", {{"weapon", weapon_name}, {"field", "range"}});
            }
            if (w.has("location") &&
                !(w.get("location").is_string() && is_location(w.get_string("location"))))
                return fail("Invalid weapon data", {{"weapon", weapon_name}, {"field", "location"}});
            if (!bounded(w, "ammo", -1, -1, MAX_AMMO_SHOTS) ||
                !bounded(w, "current_ammo", 0, 0, MAX_AMMO_SHOTS))
                return fail("Invalid weapon data", {{"weapon", weapon_name}, {"field", "ammo"}});
            Dict clean = scalars_of(w);
            clean.set("name", weapon_name);
            clean.set("damage", *damage);
            clean.set("heat", *heat);
            checked.push_back(std::move(clean));
        }
        out.set("weapons", std::move(checked));
    }

    if (const Value* equipment = data.find("equipment")) {
        if (!equipment->is_array() || equipment->array().size() > static_cast<size_t>(MAX_EQUIPMENT))
            return fail("Invalid equipment", {{"max", MAX_EQUIPMENT}});
        Array checked;
        for (const Value& entry : equipment->array()) {
            if (!entry.is_dict()) return fail("Invalid equipment");
            if (entry.dict().has("location") && !(entry.dict().get("location").is_string() &&
                                                  is_location(entry.dict().get_string("location"))))
                return fail("Invalid equipment", {{"field", "location"}});
            checked.push_back(scalars_of(entry.dict()));
        }
        out.set("equipment", std::move(checked));
    }

    if (const Value* slots = data.find("critical_slots")) {
        // Carried for the opponent's display only: known locations, a few short texts each.
        Dict checked;
        for (const auto& [location, list] : slots->dict_or_empty()) {
            if (!is_location(location)) continue;
            Array kept;
            for (const Value& item : list.array_or_empty()) {
                if (kept.size() >= MAX_SLOT_ENTRIES) break;
                if (item.is_string())
                    kept.push_back(sanitize_player_text(item.as_string(), MAX_TEXT));
                else if (item.is_dict())
                    kept.push_back(scalars_of(item.dict()));
            }
            checked.set(location, std::move(kept));
        }
        out.set("critical_slots", std::move(checked));
    }

    MechRecordCheckResult result;
    result.valid = true;
    result.record = std::move(out);
    return result;
}

} // namespace vordane
