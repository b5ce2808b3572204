// Conversion tables of team setup.
#include "frontend/loadout_conversion.hpp"

#include "rules/component_types.hpp"
#include "rules/mech_data.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace vordane {

namespace {

// Turns a loadout, a map of lists of component dictionaries, into movement, armour and weapon
// figures. The single-figure functions can be called on their own, and convert() runs most of them
// together to build one lance row. Components are reached through one shared walk that skips
// malformed entries, and weapon stats come from matching text inside the component's name. Nothing
// is stored between calls, and missing keys fall back to defaults.
std::string lower(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for bytes outside ASCII.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool contains(const std::string& text, const char* pattern) {
    return text.find(pattern) != std::string::npos;
}

// A "loadout" that is missing or not a map gives no calls at all. A value that is not a list, or a
// list entry that is not a dictionary, is passed over, so the callbacks can read keys without
// checking.
template <class Fn> void for_each_component(const Dict& data, Fn&& fn) {
    for (const auto& [key, list] : data.get("loadout").dict_or_empty()) {
        (void)key;
        for (const Value& component : list.array_or_empty())
            if (component.is_dict()) fn(component.dict());
    }
}

// Everything that is neither energy nor ballistic becomes "missile", so a caller should pass
// ranged weapon types only, as convert() does.
const char* type_name(int component_type) {
    switch (component_type) {
    case ComponentTypes::WEAPON_ENERGY:
        return "energy";
    case ComponentTypes::WEAPON_BALLISTIC:
        return "ballistic";
    default:
        return "missile";
    }
}

} // namespace

// The check also keeps a zero tonnage from reaching the integer division. 200 / 50 gives 4, and
// 260 / 75 gives 3.
int LoadoutConversion::walk_mp(int engine_rating, int tonnage) {
    if (engine_rating <= 0 || tonnage <= 0) return 0;
    return engine_rating / tonnage;
}

// The cast drops the half point of odd values: walk 5 gives 7.5 and so 7, walk 4 gives 6.
int LoadoutConversion::run_mp(int walk) {
    return static_cast<int>(walk * 1.5);
}

// Once the "loadout" key exists it decides alone, so an empty loadout gives 0 even when "jump_mp"
// is set. Names are lowered first, so the match ignores case.
int LoadoutConversion::jump_jet_count(const Dict& data) {
    if (!data.has("loadout")) return static_cast<int>(data.get_int("jump_mp", 0));
    int count = 0;
    for_each_component(data, [&](const Dict& c) {
        if (contains(lower(c.get_string("name", "")), "jump jet")) ++count;
    });
    return count;
}

int LoadoutConversion::armor_points(const Dict& data) {
    double weight = data.get_float("armor_weight", 0.0);
    // A missing, zero or negative weight is replaced by an estimate, so an unarmoured loadout
    // cannot be expressed by storing 0 here.
    if (weight <= 0.0) {
        const int64_t tonnage = data.get_int("mech_tonnage", 50);
        // Heavier machines get a larger share of their tonnage, and each upper bound belongs to
        // its own band. 50 tons takes 0.35, so 17.5 tons and 280 points; 100 tons takes 0.45, so
        // 45 tons and 720 points.
        const double share = tonnage <= 20 ? 0.25 : tonnage <= 55 ? 0.35 : tonnage <= 75 ? 0.4 : 0.45;
        weight = static_cast<double>(tonnage) * share;
    }
    return static_cast<int>(weight * 16.0);
}

int LoadoutConversion::weapon_count(const Dict& data) {
    // A present "weapons" key wins over the components, and counts as 0 when it is not a list.
    if (const Value* weapons = data.find("weapons"))
        return static_cast<int>(weapons->array_or_empty().size());
    if (!data.has("loadout")) return 0;
    int count = 0;
    for_each_component(data, [&](const Dict& c) {
        // A component without a "type" reads as -1 rather than as some valid type's number.
        if (ComponentTypes::is_ranged_weapon_type(static_cast<int>(c.get_int("type", -1)))) ++count;
    });
    return count;
}

Dict LoadoutConversion::armor_split(int total) {
    const double t = total;
    // Each share is truncated on its own, so the parts need not add up to the total. 280 gives
    // head 8, centre torso 42 and 14 rear, side torsos 33 and 11 rear each, arms 30 each and legs
    // 33 each, 278 in all.
    auto part = [&](double share) { return static_cast<int>(t * share); };
    // The head never gets fewer than 3 points: a total of 50 would give it 1, and a total of 0
    // leaves 3 on the head and 0 elsewhere.
    const std::array<std::pair<const char*, int>, 11> points = {{
        {"head", std::max(3, part(0.03))},
        {"center_torso", part(0.15)},
        {"center_torso_rear", part(0.05)},
        {"left_torso", part(0.12)},
        {"left_torso_rear", part(0.04)},
        {"right_torso", part(0.12)},
        {"right_torso_rear", part(0.04)},
        {"left_arm", part(0.11)},
        {"right_arm", part(0.11)},
        {"left_leg", part(0.12)},
        {"right_leg", part(0.12)},
    }};
    Dict out;
    for (const auto& [key, value] : points)
        out.set(key, location_points(value, value));
    return out;
}

Dict LoadoutConversion::weapon_entry(const std::string& name, int component_type) {
    // These values stand for any name that matches no branch below; they equal the Medium Laser's.
    int damage = 5, heat = 3, min_range = 0, short_range = 3, medium_range = 6, long_range = 9;
    auto set = [&](int d, int h, int s, int m, int l) {
        damage = d;
        heat = h;
        short_range = s;
        medium_range = m;
        long_range = l;
    };
    // Matching is by substring and case-sensitive, unlike the jump jet count, and the first hit
    // wins. A longer name such as "ER PPC" therefore gets the plain PPC's stats.
    if (contains(name, "AC/20") || contains(name, "AC20")) {
        set(20, 7, 3, 6, 9);
    } else if (contains(name, "AC/10") || contains(name, "AC10")) {
        set(10, 3, 5, 10, 15);
    } else if (contains(name, "AC/5") || contains(name, "AC5")) {
        set(5, 1, 6, 13, 20);
    } else if (contains(name, "PPC")) {
        set(10, 10, 6, 12, 18);
    } else if (contains(name, "Large Laser")) {
        set(8, 8, 5, 10, 15);
    } else if (contains(name, "Medium Laser")) {
        set(5, 3, 3, 6, 9);
    } else if (contains(name, "Small Laser")) {
        set(3, 1, 1, 2, 3);
    } else if (contains(name, "LRM")) {
        // The damage equals the number in the name, and a launcher without a recognised number
        // counts as 20. Heat is 0.3 of that, truncated: 20, 15, 10 and 5 give 6, 4, 3 and 1.
        int size = 20;
        if (contains(name, "LRM 20") || contains(name, "LRM-20"))
            size = 20;
        else if (contains(name, "LRM 15") || contains(name, "LRM-15"))
            size = 15;
        else if (contains(name, "LRM 10") || contains(name, "LRM-10"))
            size = 10;
        else if (contains(name, "LRM 5") || contains(name, "LRM-5"))
            size = 5;
        set(size, static_cast<int>(size * 0.3), 7, 14, 21);
        // This is the only branch that sets a minimum range; set() leaves it alone, so every other
        // weapon keeps 0.
        min_range = 6;
    } else if (contains(name, "SRM")) {
        // The damage is twice the number in the name, and an unrecognised one counts as SRM 6.
        // Heat is 0.33 of the damage, truncated: 12, 8 and 4 give 3, 2 and 1.
        int size = 12;
        if (contains(name, "SRM 6") || contains(name, "SRM-6"))
            size = 12;
        else if (contains(name, "SRM 4") || contains(name, "SRM-4"))
            size = 8;
        else if (contains(name, "SRM 2") || contains(name, "SRM-2"))
            size = 4;
        set(size, static_cast<int>(size * 0.33), 3, 6, 9);
    }
    return Dict{{"name", name},
                {"type", type_name(component_type)},
                {"damage", damage},
                {"heat", heat},
                {"min_range", min_range},
                {"short_range", short_range},
                {"medium_range", medium_range},
                {"long_range", long_range}};
}

Dict LoadoutConversion::convert(const std::string& name, const Dict& loadout) {
    // The defaults give a usable row even for an empty loadout: 50 tons with engine 200 walks 4
    // and runs 6.
    const int tonnage = static_cast<int>(loadout.get_int("mech_tonnage", 50));
    const int engine = static_cast<int>(loadout.get_int("engine_rating", 200));
    const int walk = walk_mp(engine, tonnage);
    Array weapons;
    // The weapons are built from the components alone; a "weapons" list in the loadout, which
    // weapon_count() would prefer, is not read here.
    for_each_component(loadout, [&](const Dict& c) {
        const int type = static_cast<int>(c.get_int("type", -1));
        if (ComponentTypes::is_ranged_weapon_type(type))
            weapons.push_back(weapon_entry(c.get_string("name", ""), type));
    });
    // "heat_sinks" already counts the ten built into the engine. The unit builder's own conversion and
    // every default unit hold 30 heat with 10 sinks; the fielded record keeps that scale and dissipates
    // what its sinks do.
    const int heat_sinks = static_cast<int>(loadout.get_int("heat_sinks", 10));
    return Dict{{"name", name},
                {"mech_type", loadout.get_string("mech_name", "Unknown")},
                {"tonnage", tonnage},
                {"walk_mp", walk},
                {"run_mp", run_mp(walk)},
                {"jump_mp", jump_jet_count(loadout)},
                {"armor", armor_split(armor_points(loadout))},
                {"weapons", std::move(weapons)},
                {"heat_capacity", heat_sinks + 20},
                {"heat_dissipation", heat_sinks},
                {"gunnery_skill", 4}};
}

} // namespace vordane
