// Slot, mount, weight and validation rules of a mech loadout, and its dictionary form.
#include "rules/mech_loadout.hpp"

#include "foundation/log.hpp"
#include "rules/component_database.hpp"
#include "rules/component_types.hpp"
#include "rules/text_format.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <utility>

namespace vordane {

namespace {

using CT = ComponentTypes;

// Keeps one mech's loadout consistent: mounted components sit in a dictionary of lists keyed by
// location number, and slots, heat and damage are worked out from it on every query. Only weight
// is cached. The constructor, add_component, remove_component and from_dict finish with
// _recalculate_weight, so code that writes the public fields directly must call it before
// current_weight is read. add_component refuses a mount for slots or location but not for weight;
// excess weight appears as an error in is_valid_loadout.
constexpr double FIXED_PARTS_WEIGHT = 3.0;
constexpr int BASE_HEAT_SINKS = 10;
constexpr int GYRO_SLOTS = 4;
// Tons by which current_weight may pass mech_tonnage before is_valid_loadout reports it: on a
// 50-ton mech an excess of 1e-10 is accepted, one of 0.1 is an error.
constexpr double WEIGHT_TOLERANCE = 1e-9;

struct FixedPart {
    const char* name;
    int slots;
};

constexpr FixedPart HEAD_PARTS[] = {{"Life Support", 1}, {"Sensors", 2}, {"Cockpit", 1}};
constexpr FixedPart ARM_PARTS[] = {
    {"Shoulder", 1}, {"Upper Arm Actuator", 1}, {"Lower Arm Actuator", 1}, {"Hand Actuator", 1}};
constexpr FixedPart LEG_PARTS[] = {
    {"Hip", 1}, {"Upper Leg Actuator", 1}, {"Lower Leg Actuator", 1}, {"Foot Actuator", 1}};

// Indexed directly by MechLocation, so the order must follow the enum.
constexpr const char* MEMBER_NAMES[MechLoadout::LOCATION_COUNT] = {
    "HEAD", "CENTER_TORSO", "LEFT_TORSO", "RIGHT_TORSO", "LEFT_ARM", "RIGHT_ARM", "LEFT_LEG", "RIGHT_LEG"};

// Engine tonnage by rating for the ratings the table lists.
constexpr std::pair<int, double> ENGINE_WEIGHTS[] = {
    {10, 0.5},   {20, 0.5},   {30, 0.5},   {40, 0.5},   {50, 0.5},   {60, 1.0},   {70, 1.0},   {75, 1.5},
    {80, 1.5},   {85, 1.5},   {90, 2.0},   {95, 2.0},   {100, 3.0},  {105, 3.0},  {110, 3.0},  {115, 3.5},
    {120, 4.0},  {125, 4.0},  {130, 4.5},  {135, 4.5},  {140, 5.0},  {145, 5.5},  {150, 5.5},  {155, 6.0},
    {160, 6.0},  {165, 6.5},  {170, 7.0},  {175, 7.0},  {180, 7.5},  {185, 8.0},  {190, 8.5},  {195, 8.5},
    {200, 8.5},  {205, 9.5},  {210, 10.0}, {215, 10.5}, {220, 11.0}, {225, 11.5}, {230, 12.0}, {235, 12.5},
    {240, 13.0}, {245, 13.5}, {250, 14.5}, {255, 15.0}, {260, 15.5}, {265, 16.5}, {270, 17.0}, {275, 18.0},
    {280, 18.5}, {285, 19.5}, {290, 20.5}, {295, 21.5}, {300, 22.5}, {305, 23.5}, {310, 25.0}, {315, 26.0},
    {320, 27.5}, {325, 28.5}, {330, 30.5}, {335, 31.5}, {340, 33.5}, {345, 35.0}, {350, 36.5}, {355, 38.5},
    {360, 40.5}, {365, 42.5}, {370, 44.5}, {375, 47.0}, {380, 49.5}, {385, 52.5}, {390, 55.5}, {395, 58.5},
    {400, 61.5},
};

// Has to hold before a location indexes CRITICAL_SLOTS, MEMBER_NAMES or the fixed-part tables,
// because none of those accesses checks its index.
bool valid_location(int location) {
    return location >= 0 && location < MechLoadout::LOCATION_COUNT;
}

// Saved loadouts are files a player can edit. Every number read from a component is bounded before
// it is summed, and sums are kept in 64 bits, so no record can overflow a total or wrap into a negative
// count (a wrapped slot count would free slots).
constexpr int64_t COMPONENT_NUMBER_LIMIT = 1'000'000'000;

// The fallback is clamped like a stored value. With each number held within a billion either way,
// a 64-bit sum would need over nine billion components to overflow.
int64_t bounded_number(const Dict& component, std::string_view key, int64_t fallback) {
    return std::clamp<int64_t>(component.get_int(key, fallback), -COMPONENT_NUMBER_LIMIT,
                               COMPONENT_NUMBER_LIMIT);
}

// Saturates instead of wrapping: a total of 3,000,000,000 becomes 2,147,483,647, not a negative
// number.
int clamp_to_int(int64_t value) {
    return static_cast<int>(
        std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A mounted component's slots; a damaged record with negative slots must not free slots.
int component_slots(const Dict& component) {
    // The narrowing cast cannot lose anything, since the bounded number is at most one billion. A
    // component without "slots" takes none.
    return static_cast<int>(std::max<int64_t>(0, bounded_number(component, "slots", 0)));
}

int component_type(const Dict& component) {
    return static_cast<int>(component.get_int("type", -1));
}

// The type test comes before as_string, so an id that is missing or not text simply does not
// match.
bool is_id(const Dict& component, const char* id) {
    const Value* v = component.find("id");
    return v != nullptr && v->is_string() && v->as_string() == id;
}

// One list that lives as long as the program, so functions returning a reference have something
// valid to return for a bad location or a missing list.
const Array& empty_array() {
    static const Array empty;
    return empty;
}

// Calls fn(component) for every dictionary mounted anywhere in the map, in map order.
template <class Fn> void for_each_mounted(const Dict& loadout, Fn&& fn) {
    // Keys are not checked here. A list that from_dict kept under a key naming no location still
    // counts for weight, heat and ammunition, although the per-location operations cannot reach
    // it.
    for (const auto& [key, list] : loadout) {
        if (!list.is_array()) continue;
        for (const Value& component : list.array())
            if (component.is_dict()) fn(component.dict());
    }
}

} // namespace

const Array& MechLoadout::fixed_components(int location) {
    // Built once, on the first call, and shared by all loadouts. The three torsos keep empty
    // lists; the engine and gyro slots of the center torso are added in get_available_slots, since
    // the engine's share depends on the rating.
    static const std::array<Array, LOCATION_COUNT> tables = [] {
        std::array<Array, LOCATION_COUNT> out;
        auto fill = [](Array& list, const auto& parts) {
            for (const FixedPart& p : parts)
                list.push_back(Dict{{"name", p.name}, {"slots", p.slots}});
        };
        fill(out[HEAD], HEAD_PARTS);
        fill(out[LEFT_ARM], ARM_PARTS);
        fill(out[RIGHT_ARM], ARM_PARTS);
        fill(out[LEFT_LEG], LEG_PARTS);
        fill(out[RIGHT_LEG], LEG_PARTS);
        return out;
    }();
    return valid_location(location) ? tables[static_cast<size_t>(location)] : empty_array();
}

// The head uses 1 + 2 + 1 = 4 of its 6 slots, each arm 4 of 12 and each leg 4 of 6; a torso or an
// invalid location gives 0.
int MechLoadout::fixed_slots(int location) {
    int used = 0;
    for (const Value& part : fixed_components(location))
        used += static_cast<int>(part.get_int("slots", 0));
    return used;
}

std::string MechLoadout::location_member_name(int location) {
    return valid_location(location) ? MEMBER_NAMES[location] : "UNKNOWN";
}

std::string MechLoadout::location_key(int location) {
    return std::to_string(location);
}

// Reads digits, then optionally a point followed by nothing but zeros, with white space allowed
// around the whole. "03" and "3." give 3, while "3.5", "-1" and "12" give -1.
int MechLoadout::parse_location_key(std::string_view key) {
    // The cast matters: isspace and isdigit are undefined for a negative char, which a non-ASCII
    // byte in an edited save can be.
    while (!key.empty() && std::isspace(static_cast<unsigned char>(key.front())))
        key.remove_prefix(1);
    while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back())))
        key.remove_suffix(1);
    if (key.empty()) return -1;
    size_t i = 0;
    int value = 0;
    while (i < key.size() && std::isdigit(static_cast<unsigned char>(key[i]))) {
        value = value * 10 + (key[i] - '0');
        // Stopping at the first value past 7 also keeps a long run of digits from overflowing:
        // value never exceeds 7 * 10 + 9 = 79.
        if (value >= LOCATION_COUNT) return -1;
        ++i;
    }
    if (i == 0) return -1;
    // A real written for an integer ("3.0") names the same location.
    if (i < key.size()) {
        if (key[i] != '.') return -1;
        for (++i; i < key.size(); ++i)
            if (key[i] != '0') return -1;
    }
    return value;
}

MechLoadout::MechLoadout() {
    for (int location = 0; location < LOCATION_COUNT; ++location)
        loadout.set(location_key(location), Array{});
    // With the default 50 tons and rating 200 an empty loadout weighs 5.0 structure + 8.5 engine +
    // 2 gyro + 3.0 fixed parts = 18.5 tons, leaving 31.5.
    _recalculate_weight();
}

// At rating 200 the center torso loses 6 slots to the engine and 4 to the gyro, so 2 of its 12
// remain for components.
int MechLoadout::get_available_slots(int location) const {
    if (!valid_location(location)) return 0;
    int64_t used = fixed_slots(location);
    if (location == CENTER_TORSO) used += _calculate_engine_slots() + _calculate_gyro_slots();
    for (const Value& component : components_in(location))
        if (component.is_dict()) used += component_slots(component.dict());
    // A restored loadout or a raised engine rating can use more slots than the location has; that
    // reads as 0 free, not as a negative count.
    return static_cast<int>(std::max<int64_t>(0, CRITICAL_SLOTS[static_cast<size_t>(location)] - used));
}

// Both limits are inclusive: 100 takes no slots and 400 still takes 6. Above 400 the engine alone
// fills the 12 slots of the center torso.
int MechLoadout::_calculate_engine_slots() const {
    if (engine_rating <= 100) return 0;
    if (engine_rating <= 400) return 6;
    return 12;
}

int MechLoadout::_calculate_gyro_slots() const {
    return GYRO_SLOTS;
}

// Rating 200 gives 2 tons and 205 gives 3. The division must be done in double, because an integer
// division would drop the fraction before ceil sees it.
int MechLoadout::calculate_gyro_weight() const {
    return static_cast<int>(std::ceil(static_cast<double>(engine_rating) / 100.0));
}

// An exact match in the table wins. Other ratings are estimated linearly, with 0.05 tons per point
// below 100 and 0.1 from there on: 52 gives 2.6 tons, 405 gives 40.5.
double MechLoadout::calculate_engine_weight() const {
    for (const auto& [rating, tons] : ENGINE_WEIGHTS)
        if (rating == engine_rating) return tons;
    if (engine_rating < 100) return engine_rating * 0.05;
    return engine_rating * 0.1;
}

// All checks run before the first change, so a refused component leaves the loadout as it was and
// only a debug line tells why. A component that fails both the slot and the mount rule is logged
// as lacking slots.
bool MechLoadout::add_component(int location, const Dict& component_data) {
    if (!valid_location(location)) {
        log_debug("Loadout", format_text("Ubicación inválida: %d", location));
        return false;
    }
    const int required = component_slots(component_data);
    const int available = get_available_slots(location);
    if (available < required) {
        log_debug("Loadout", format_text("No hay slots suficientes en %s (requiere %d, disponibles %d)",
                                         location_member_name(location).c_str(), required, available));
        return false;
    }
    if (!can_mount_in_location(component_data, location)) {
        log_debug("Loadout", format_text("El componente %s no se puede montar en %s",
                                         component_data.get_string("name", "Unknown").c_str(),
                                         location_member_name(location).c_str()));
        return false;
    }
    // The pointer cannot be null here: the location was checked above, and create = true supplies
    // a missing list.
    _list_for(location, true)->push_back(component_data);
    _recalculate_weight();
    return true;
}

// Removal moves the later components of the location down by one, so a caller removing several by
// index should go from the highest to the lowest.
bool MechLoadout::remove_component(int location, int component_index) {
    Array* list = _list_for(location, false);
    if (list == nullptr || component_index < 0 || component_index >= static_cast<int>(list->size()))
        return false;
    list->erase(list->begin() + component_index);
    _recalculate_weight();
    return true;
}

// Tests neither the range of the location nor its free slots. from_dict and is_valid_loadout do
// not apply this rule, so a restored loadout may hold mounts that add_component would refuse.
bool MechLoadout::can_mount_in_location(const Dict& component, int location) {
    if ((location == LEFT_LEG || location == RIGHT_LEG) &&
        CT::is_ranged_weapon_type(component_type(component)))
        return false;
    if (is_id(component, "case") && location != LEFT_TORSO && location != RIGHT_TORSO) return false;
    return true;
}

// The reference points into the loadout map, so do not hold it across add_component,
// remove_component or from_dict. An entry that is not a list reads as empty.
const Array& MechLoadout::components_in(int location) const {
    if (!valid_location(location)) return empty_array();
    const Value* list = loadout.find(location_key(location));
    return list != nullptr && list->is_array() ? list->array() : empty_array();
}

// With create set, an entry that is missing or not a list is replaced by an empty list; without it
// the map is left alone and the result is null.
Array* MechLoadout::_list_for(int location, bool create) {
    if (!valid_location(location)) return nullptr;
    const std::string key = location_key(location);
    Value* list = loadout.find(key);
    if (list != nullptr && list->is_array()) return &list->array();
    if (!create) return nullptr;
    loadout.set(key, Array{});
    // Looked up again because the earlier pointer was null or referred to the value just replaced.
    return &loadout.find(key)->array();
}

void MechLoadout::_recalculate_weight() {
    structure_weight = mech_tonnage / 10.0;
    engine_weight = calculate_engine_weight();
    const double gyro_weight = calculate_gyro_weight();
    double components = 0.0;
    const double jump_jet_weight = ComponentDatabase::calculate_jump_jet_weight(mech_tonnage);
    for_each_mounted(loadout, [&](const Dict& component) {
        // A jump jet weighs what the mech's tonnage dictates and its own "weight" is ignored, so a
        // change of mech_tonnage changes the weight of jets already mounted.
        components += is_id(component, "jump_jet") ? jump_jet_weight : component.get_float("weight", 0.0);
    });
    current_weight =
        structure_weight + engine_weight + gyro_weight + FIXED_PARTS_WEIGHT + components + armor_weight;
}

// An overweight mech also gives 0 here, so use is_valid_loadout to tell it from one that is
// exactly full.
double MechLoadout::get_available_weight() const {
    return std::max(0.0, mech_tonnage - current_weight);
}

// Only excess weight makes a loadout invalid; missing ammunition and surplus heat are warnings.
// The weight test reads the cached current_weight.
Dict MechLoadout::is_valid_loadout() const {
    Array errors;
    Array warnings;
    // A loadout filled exactly to its tonnage is not overweight, whatever the last bit of a sum of tenths.
    if (current_weight > mech_tonnage + WEIGHT_TOLERANCE)
        errors.push_back(format_text("Sobrepeso: %.1f / %d tons", current_weight, mech_tonnage));

    // Needs and bins are gathered first and compared afterwards, because a bin may be mounted in a
    // later location than the weapon it feeds. Each ammunition type is noted once, so two weapons
    // sharing it give one warning.
    std::vector<std::string> needed; // in the order first noted
    std::vector<std::string> bins;
    int64_t generated_heat = 0;
    for_each_mounted(loadout, [&](const Dict& component) {
        if (component.get_bool("requires_ammo", false)) {
            std::string type = component.get_string("ammo_type", "");
            if (std::find(needed.begin(), needed.end(), type) == needed.end())
                needed.push_back(std::move(type));
        }
        if (component_type(component) == CT::EQUIPMENT_AMMO)
            bins.push_back(component.get_string("ammo_type", ""));
        // Heat of every mounted component counts here, whereas get_loadout_summary adds up ranged
        // weapons only, so the two totals can differ.
        if (component.has("heat")) generated_heat += bounded_number(component, "heat", 0);
    });
    for (const auto& type : needed)
        if (std::find(bins.begin(), bins.end(), type) == bins.end())
            warnings.push_back(format_text("Armas de tipo %s no tienen munición", type.c_str()));

    const int dissipation = get_total_heat_sinks();
    if (generated_heat > dissipation)
        warnings.push_back(format_text("Calor generado (%d) excede disipación (%d)",
                                       clamp_to_int(generated_heat), dissipation));

    // Taken before errors is moved into the result, since a moved-from list no longer tells
    // whether it held anything.
    const bool valid = errors.empty();
    return Dict{{"valid", valid}, {"errors", std::move(errors)}, {"warnings", std::move(warnings)}};
}

Dict MechLoadout::get_loadout_summary() const {
    int weapons_count = 0;
    int64_t total_heat = 0;
    int64_t total_damage = 0;
    for_each_mounted(loadout, [&](const Dict& component) {
        if (!CT::is_ranged_weapon_type(component_type(component))) return;
        ++weapons_count;
        total_heat += bounded_number(component, "heat", 0);
        total_damage += bounded_number(component, "damage", 0);
    });
    return Dict{
        {"tonnage", mech_tonnage},
        {"current_weight", current_weight},
        {"available_weight", get_available_weight()},
        {"weapons_count", weapons_count},
        {"total_heat", clamp_to_int(total_heat)},
        {"total_damage", clamp_to_int(total_damage)},
        {"engine_rating", engine_rating},
        {"heat_sinks", get_total_heat_sinks()},
    };
}

// The base 10 count without being mounted, and a mounted sink without "heat_dissipation" adds 1.
// Two such sinks and one with 2 give 10 + 1 + 1 + 2 = 14.
int MechLoadout::get_total_heat_sinks() const {
    int64_t total = BASE_HEAT_SINKS;
    for_each_mounted(loadout, [&](const Dict& component) {
        if (component_type(component) == CT::EQUIPMENT_HEATSINK)
            total += bounded_number(component, "heat_dissipation", 1);
    });
    return clamp_to_int(total);
}

// "heat_sinks" is written as the computed total, not the field, so after a round trip through
// from_dict the field holds that total.
Dict MechLoadout::to_dict() const {
    return Dict{
        {"mech_name", mech_name},
        {"mech_tonnage", mech_tonnage},
        {"engine_rating", engine_rating},
        {"heat_sinks", get_total_heat_sinks()},
        {"armor_weight", armor_weight},
        {"current_weight", current_weight},
        {"loadout", loadout},
    };
}

// Replaces the whole state. Missing numbers fall back to the same values as the member
// initializers, and a stored "current_weight" is ignored.
void MechLoadout::from_dict(const Dict& data) {
    mech_name = data.get_string("mech_name", "");
    mech_tonnage = static_cast<int>(data.get_int("mech_tonnage", 50));
    engine_rating = static_cast<int>(data.get_int("engine_rating", 200));
    heat_sinks = static_cast<int>(data.get_int("heat_sinks", 10));
    armor_weight = data.get_float("armor_weight", 0.0);

    // Locations absent from the data have no list afterwards; components_in reads them as empty
    // and _list_for creates the list at the first mount.
    loadout.clear();
    const Value& source = data.get("loadout");
    auto put = [&](const std::string& key, const Value& list) {
        Value* existing = loadout.find(key);
        if (existing != nullptr && existing->is_array() && list.is_array()) {
            // Two spellings of one location ("3" and "3.0"): keep every component.
            for (const Value& component : list.array())
                existing->array().push_back(component);
            return;
        }
        // Also reached when the key exists but either value is not a list; the later value then
        // replaces the earlier one.
        loadout.set(key, list);
    };
    if (source.is_dict()) {
        for (const auto& [key, list] : source.dict()) {
            const int location = parse_location_key(key);
            put(location >= 0 ? location_key(location) : key, list);
        }
    } else if (source.is_array()) {
        // A map with keys 0 .. 7 written as a list by an encoder that turns integer keys into positions.
        const Array& lists = source.array();
        // Positions past the eighth name no location and are dropped.
        for (size_t i = 0; i < lists.size() && i < static_cast<size_t>(LOCATION_COUNT); ++i)
            put(location_key(static_cast<int>(i)), lists[i]);
    }
    // Has to come last, as it reads the tonnage, rating, armor weight and components restored
    // above.
    _recalculate_weight();
}

} // namespace vordane
