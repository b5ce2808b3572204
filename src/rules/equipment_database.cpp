// The equipment table: heat sinks, jump jets, electronics, armor and structure kinds, engines,
// gyroscopes and special systems. "weight" and "slots" are absent on some rows (readers take 0), and
// each kind carries a few keys of its own.
#include "rules/equipment_database.hpp"

#include "rules/catalogue_index.hpp"
#include "rules/component_types.hpp"

namespace vordane {

namespace {

using CT = ComponentTypes;

// Marks an absent weight. Zero could not serve, because the jump jet rows store a real 0.0 that
// must reach their records.
constexpr double NO_WEIGHT = -1.0;
// Marks absent slots. Zero is a real entry here too: "composite_structure" and "tsm" take 0 slots
// and keep the key.
constexpr int NO_SLOTS = -1;

// One additional key of a row, beyond the fields that every row has. Default initialization leaves
// the key empty, which is how the unfilled places in a row's array are recognised.
struct Extra {
    std::string_view key; // empty: unused
    int value = 0;
    bool is_flag = false; // a boolean true instead of an integer
};

constexpr Extra num(std::string_view key, int value) {
    return Extra{key, value, false};
}
// The 1 is only a filler: to_record looks at is_flag first and writes a boolean, so the number
// never reaches a record.
constexpr Extra flag(std::string_view key) {
    return Extra{key, 1, true};
}

// Compile-time form of a row, turned into a dictionary by to_record. The views point at string
// literals, which live as long as the program. Fields are filled by position, so a new field in
// the middle shifts every row of the table. There is room for three extras, as "tsm" uses; a row
// with a fourth does not compile until the array is enlarged, and places left out become empty
// extras.
struct EquipmentRow {
    std::string_view id;
    std::string_view name;
    int type;
    double weight; // NO_WEIGHT: key absent
    int slots;     // NO_SLOTS: key absent
    std::string_view tech_base;
    std::string_view description;
    Extra extras[3] = {};
};

// Catalogue order.
// clang-format off
constexpr EquipmentRow ROWS[] = {
    {"heat_sink", "Heat Sink", CT::EQUIPMENT_HEATSINK, 1.0, 1, "IS",
        "Disipa 1 punto de calor por turno", {num("heat_dissipation", 1)}},
    {"double_heat_sink", "Double Heat Sink", CT::EQUIPMENT_HEATSINK, 1.0, 3, "IS",
        "Disipa 2 puntos de calor por turno", {num("heat_dissipation", 2)}},
    {"compact_heat_sink", "Compact Heat Sink", CT::EQUIPMENT_HEATSINK, 1.0, 1, "IS",
        "Heatsink compacto - 1 slot siempre", {num("heat_dissipation", 1)}},
    {"laser_heat_sink", "Laser Heat Sink", CT::EQUIPMENT_HEATSINK, 1.0, 2, "Clan",
        "Heatsink Clan para láseres", {num("heat_dissipation", 2)}},
    {"jump_jet", "Jump Jet", CT::EQUIPMENT_JUMPJET, 0.0, 1, "IS", "Permite saltar 1 hex por jet"},
    {"improved_jump_jet", "Improved Jump Jet", CT::EQUIPMENT_JUMPJET, 0.0, 2, "IS",
        "Jump jet mejorado - +50% distancia", {num("jump_bonus_percent", 50)}},
    {"ecm_suite", "Guardian ECM Suite", CT::EQUIPMENT_ECM, 1.5, 2, "IS",
        "ECM: +1 to-hit para armas de misiles dentro de 6 hexes. BAP enemigo lo niega.",
        {num("ecm_range", 6)}},
    {"beagle_probe", "Beagle Active Probe", CT::EQUIPMENT_SENSOR, 1.5, 2, "IS",
        "BAP: Niega efectos de ECM enemigo. Mejora targeting (+1 a corto alcance).",
        {num("sensor_range", 4)}},
    {"active_probe", "Active Probe", CT::EQUIPMENT_SENSOR, 1.0, 1, "IS",
        "Sensor activo básico", {num("sensor_range", 3)}},
    {"bloodhound_probe", "Bloodhound Active Probe", CT::EQUIPMENT_SENSOR, 2.0, 3, "IS",
        "Sensor activo de largo alcance", {num("sensor_range", 8)}},
    {"light_active_probe", "Light Active Probe", CT::EQUIPMENT_SENSOR, 0.5, 1, "IS",
        "Sensor activo ligero", {num("sensor_range", 2)}},
    {"c3_master", "C3 Master Computer", CT::EQUIPMENT_SENSOR, 5.0, 5, "IS", "Red de combate C3 - maestro"},
    {"c3_slave", "C3 Slave Unit", CT::EQUIPMENT_SENSOR, 1.0, 1, "IS", "Red de combate C3 - esclavo"},
    {"c3i", "C3i Computer", CT::EQUIPMENT_SENSOR, 2.5, 2, "IS", "Red de combate C3 mejorada"},
    {"artemis_iv", "Artemis IV FCS", CT::EQUIPMENT_TARGETING, 1.0, 1, "IS",
        "Fire Control System - mejora misiles +1 cluster", {num("to_hit_bonus", -1)}},
    {"artemis_v", "Artemis V FCS", CT::EQUIPMENT_TARGETING, 1.0, 1, "Clan",
        "FCS Clan mejorado - +2 cluster, -1 to-hit", {num("to_hit_bonus", -2)}},
    {"targeting_computer", "Targeting Computer", CT::EQUIPMENT_TARGETING, 1.0, 1, "IS",
        "Mejora armas directas -1 to-hit", {num("to_hit_bonus", -1)}},
    {"light_tag", "Light TAG", CT::EQUIPMENT_TARGETING, 0.5, 1, "IS",
        "Designador de artillería ligero", {num("range", 9)}},
    {"case", "CASE", CT::EQUIPMENT_ARMOR, 0.5, 1, "IS",
        "Cellular Ammunition Storage Equipment - Previene explosión de munición"},
    {"case2", "CASE II", CT::EQUIPMENT_ARMOR, 1.0, 1, "IS",
        "CASE mejorado - elimina daño por explosión de munición"},
    {"endo_steel", "Endo-Steel Structure", CT::STRUCTURE, NO_WEIGHT, 14, "IS",
        "Estructura interna ligera - ahorra 50% peso", {num("weight_savings_percent", 50)}},
    {"endo_steel_clan", "Endo-Steel Structure (Clan)", CT::STRUCTURE, NO_WEIGHT, 7, "Clan",
        "Estructura Endo-Steel Clan - menos slots", {num("weight_savings_percent", 50)}},
    {"composite_structure", "Composite Structure", CT::STRUCTURE, NO_WEIGHT, 0, "IS",
        "Estructura compuesta - sin slots extras pero penaliza armadura",
        {num("weight_savings_percent", 50), flag("armor_penalty")}},
    {"reinforced_structure", "Reinforced Structure", CT::STRUCTURE, NO_WEIGHT, 0, "IS",
        "Estructura reforzada - doble peso pero doble resistencia",
        {num("weight_penalty_percent", 100), num("armor_bonus_percent", 100)}},
    {"ferro_fibrous", "Ferro-Fibrous Armor", CT::EQUIPMENT_ARMOR, NO_WEIGHT, 14, "IS",
        "Blindaje ligero - +12% protección", {num("armor_bonus_percent", 12)}},
    {"ferro_fibrous_clan", "Ferro-Fibrous Armor (Clan)", CT::EQUIPMENT_ARMOR, NO_WEIGHT, 7, "Clan",
        "Blindaje FF Clan - +20% protección", {num("armor_bonus_percent", 20)}},
    {"light_ferro_fibrous", "Light Ferro-Fibrous Armor", CT::EQUIPMENT_ARMOR, NO_WEIGHT, 7, "IS",
        "Blindaje FF ligero - +15% protección", {num("armor_bonus_percent", 15)}},
    {"heavy_ferro_fibrous", "Heavy Ferro-Fibrous Armor", CT::EQUIPMENT_ARMOR, NO_WEIGHT, 21, "IS",
        "Blindaje FF pesado - +24% protección", {num("armor_bonus_percent", 24)}},
    {"hardened_armor", "Hardened Armor", CT::EQUIPMENT_ARMOR, NO_WEIGHT, 0, "IS",
        "Blindaje endurecido - reduce daño recibido",
        {num("weight_penalty_percent", 100), num("damage_reduction", 2)}},
    {"reactive_armor", "Reactive Armor", CT::EQUIPMENT_ARMOR, 1.0, 1, "IS",
        "Blindaje reactivo - protección única vs misiles", {num("one_shot_protection", 10)}},
    {"reflective_armor", "Reflective Armor", CT::EQUIPMENT_ARMOR, 1.0, 10, "IS",
        "Blindaje reflectivo - reduce daño láser", {num("laser_protection", 2)}},
    {"stealth_armor", "Stealth Armor", CT::EQUIPMENT_ARMOR, 1.0, 12, "IS",
        "Blindaje stealth - ECM integrado pero genera calor", {flag("ecm_bonus"), num("heat_penalty", 10)}},
    {"xl_engine", "XL Engine", CT::ENGINE, NO_WEIGHT, NO_SLOTS, "IS",
        "Motor extraligero - ahorra 50% pero vulnerable",
        {num("weight_savings_percent", 50), flag("side_torso_critical")}},
    {"light_engine", "Light Engine", CT::ENGINE, NO_WEIGHT, NO_SLOTS, "IS",
        "Motor ligero - ahorra 25%, menos vulnerable que XL",
        {num("weight_savings_percent", 25), flag("side_torso_critical")}},
    {"compact_engine", "Compact Engine", CT::ENGINE, NO_WEIGHT, NO_SLOTS, "IS",
        "Motor compacto - más pesado pero ahorra slots",
        {num("weight_penalty_percent", 50), num("slots_savings", 3)}},
    {"xl_gyro", "XL Gyroscope", CT::GYROSCOPE, NO_WEIGHT, 6, "IS",
        "Gyro extraligero - ahorra peso", {num("weight_savings_percent", 50)}},
    {"compact_gyro", "Compact Gyroscope", CT::GYROSCOPE, NO_WEIGHT, 2, "IS",
        "Gyro compacto - ahorra slots", {num("weight_penalty_percent", 50)}},
    {"masc", "MASC", CT::EQUIPMENT_SPECIAL, NO_WEIGHT, 1, "IS",
        "Myomer Accelerator Signal Circuitry - sprint +50%",
        {num("weight_percent_of_engine", 5), num("speed_bonus_percent", 50)}},
    {"supercharger", "Supercharger", CT::EQUIPMENT_SPECIAL, NO_WEIGHT, 1, "IS",
        "Supercargador - +20% velocidad continuo",
        {num("weight_percent_of_engine", 10), num("speed_bonus_percent", 20)}},
    {"tsm", "TSM", CT::EQUIPMENT_SPECIAL, NO_WEIGHT, 0, "IS",
        "Triple-Strength Myomer - bonus cuando caliente",
        {num("weight_percent_of_structure", 100), num("strength_bonus", 2), num("speed_bonus_when_hot", 1)}},
    {"partial_wing", "Partial Wing", CT::EQUIPMENT_SPECIAL, 2.0, 6, "IS",
        "Ala parcial - mejora saltos", {num("jump_bonus", 3)}},
};
// clang-format on
static_assert(std::size(ROWS) == EquipmentDatabase::ROW_COUNT);

// Builds the dictionary that readers of the catalogue see. Only weight, slots and extras are
// conditional; the other keys are set on every record. For "xl_engine" the result holds id, name,
// type, weight_savings_percent 50, side_torso_critical true, tech_base and description, with no
// weight or slots key at all.
Dict to_record(const EquipmentRow& row) {
    Dict d;
    d.set("id", row.id);
    d.set("name", row.name);
    d.set("type", row.type);
    // Comparing doubles exactly is sound here, since the marker is copied from the constant and
    // never computed.
    if (row.weight != NO_WEIGHT) d.set("weight", row.weight);
    if (row.slots != NO_SLOTS) d.set("slots", row.slots);
    for (const Extra& extra : row.extras) {
        // Skips unfilled places; without this, a row with fewer than three extras would gain an
        // entry under an empty key.
        if (extra.key.empty()) continue;
        // The two branches store different kinds of value: "armor_penalty" becomes a boolean true,
        // "armor_bonus_percent" an integer.
        if (extra.is_flag)
            d.set(extra.key, true);
        else
            d.set(extra.key, extra.value);
    }
    d.set("tech_base", row.tech_base);
    d.set("description", row.description);
    return d;
}

// The one index behind every lookup below. It is built on the first call rather than at program
// start, so code running during static initialization elsewhere can already use it, and the
// language guarantees that concurrent first calls build it once. Because it is never rebuilt, the
// records handed out by reference or pointer keep their place until the program shuts down.
const CatalogueIndex& table() {
    static const CatalogueIndex index = CatalogueIndex::from_rows(ROWS, to_record);
    return index;
}

} // namespace

const Dict& EquipmentDatabase::database() {
    return table().database();
}

// Use this rather than get_equipment when a miss must be told apart by a null test; the pointer
// refers to the shared record and must not be deleted.
const Dict* EquipmentDatabase::find(std::string_view equipment_id) {
    return table().find(equipment_id);
}

const Dict& EquipmentDatabase::get_equipment(std::string_view equipment_id) {
    return table().get(equipment_id);
}

// The ids come back as strings of the caller's own, so the list may be sorted or changed without
// touching the index.
std::vector<std::string> EquipmentDatabase::get_all_ids() {
    return table().ids();
}

bool EquipmentDatabase::has_equipment(std::string_view equipment_id) {
    return table().contains(equipment_id);
}

// The fallback of -1 lies outside the ComponentType numbering, so a record without a type could
// not pass for WEAPON_ENERGY, which is 0. Each call returns a new vector, but its pointers lead to
// the shared records. Asking for EQUIPMENT_ECM, for example, yields just the "ecm_suite" row.
std::vector<const Dict*> EquipmentDatabase::get_equipment_by_type(int type) {
    return table().rows_where([type](const Dict& row) { return row.get_int("type", -1) == type; });
}

// Four rows, with a heat_dissipation of 1 or 2 each.
std::vector<const Dict*> EquipmentDatabase::get_heat_sinks() {
    return get_equipment_by_type(CT::EQUIPMENT_HEATSINK);
}
// Both rows carry a weight of 0.0, because a jet's tonnage depends on the mech;
// ComponentDatabase::calculate_jump_jet_weight supplies it.
std::vector<const Dict*> EquipmentDatabase::get_jump_jets() {
    return get_equipment_by_type(CT::EQUIPMENT_JUMPJET);
}
// The selection goes by type alone, so "case" and "case2" come back along with the armor kinds,
// ten rows in all. A caller that wants plating only has to filter those two out.
std::vector<const Dict*> EquipmentDatabase::get_armor_types() {
    return get_equipment_by_type(CT::EQUIPMENT_ARMOR);
}
// These rows have neither weight nor slots; they describe an engine through percentages and flags,
// such as weight_savings_percent 25 on "light_engine". Gyroscopes have a type of their own and are
// not included.
std::vector<const Dict*> EquipmentDatabase::get_engines() {
    return get_equipment_by_type(CT::ENGINE);
}
// These rows give slots but no weight, since their effect on weight is stated as a percentage.
std::vector<const Dict*> EquipmentDatabase::get_structures() {
    return get_equipment_by_type(CT::STRUCTURE);
}

// The comparison is case-sensitive: "Clan" finds four rows, among them "laser_heat_sink" and
// "artemis_v", while "clan" finds none. The argument is only viewed, not copied, so its characters
// must stay alive until the call returns.
std::vector<const Dict*> EquipmentDatabase::get_equipment_by_tech(std::string_view tech_base) {
    return table().rows_where([tech_base](const Dict& row) {
        const Value* tech = row.find("tech_base");
        // The order of the tests matters: presence, then kind, then text, so that the string is
        // read only from a value known to hold one.
        return tech != nullptr && tech->is_string() && tech->as_string() == tech_base;
    });
}

} // namespace vordane
