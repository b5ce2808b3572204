// The weapons table. The rows are typed constants; the dictionary form callers receive is built from
// them once, with the optional keys present only on the rows that have them.
#include "rules/weapons_database.hpp"

#include "rules/catalogue_index.hpp"
#include "rules/component_types.hpp"

namespace vordane {

namespace {

using CT = ComponentTypes;

// One bit per feature, so a row can combine several with |. A new flag needs an unused bit here
// and a matching line in to_record, without which it never reaches the dictionary.
enum WeaponFlag : unsigned {
    NONE = 0,
    EXPLOSIVE = 1u << 0,
    CLUSTER = 1u << 1,
    ULTRA = 1u << 2,
    ROTARY = 1u << 3,
    STREAK = 1u << 4,
    MULTI_MISSILE = 1u << 5,
    ONE_SHOT = 1u << 6,
};

// Negative, so that it cannot be mistaken for a real distance. A 0 would be stored as an actual
// band.
constexpr int NO_RANGE = -1;

// Rows are initialized by position, so the member order is part of the table's format. Inserting a
// member in the middle shifts the values of all the rows, so new ones belong at the end with a
// default. The text members are views of string literals, which live as long as the program.
// Adding or removing a row also means changing ROW_COUNT, or the static_assert after the table
// stops the build.
struct WeaponRow {
    std::string_view id;
    std::string_view name;
    int category;
    double weight;
    int slots;
    // Damage of one missile when missiles_per_salvo is set, otherwise of the whole shot. lrm20
    // holds 1 with a salvo of 20, while thunderbolt20 holds 20 with no salvo.
    int damage;
    int missiles_per_salvo; // 0: key absent
    int heat;
    int range_minimum; // 0: key absent
    // to_record tests this member alone to decide about all three bands, so a row without bands
    // has to put NO_RANGE here. The MML rows repeat it in the other two for clarity.
    int range_short;   // NO_RANGE: the three band keys absent
    int range_medium;
    int range_long;
    // Launchers of one family share an ammo type: srm2, srm4 and srm6 all use "srm_ammo", while
    // the streak launchers have their own "streak_srm_ammo".
    std::string_view ammo_type; // empty: key absent (and "requires_ammo" false)
    std::string_view tech_base;
    unsigned flags = NONE;
    // May be negative: the pulse laser rows carry -2.
    int to_hit_modifier = 0; // 0: key absent
    int heat_damage = 0;     // 0: key absent
    // Set on narc and tag, which keep the missile and energy categories but are typed as special
    // weapons.
    int type = -1;           // -1: the category's own weapon type
    // An empty view leaves the key out. In the table, narc and tag are the rows that name an
    // effect.
    std::string_view special_effect = {};
    std::string_view description = {};
};

// Short names for the category column, so that a row fits on few lines. They must stay plain int
// constants, since the table is constexpr and the column is an int.
constexpr int E = CT::ENERGY;
constexpr int B = CT::BALLISTIC;
constexpr int M = CT::MISSILE;

// Catalogue order.
// clang-format off
constexpr WeaponRow ROWS[] = {
    // 1 - 5
    {"small_laser", "Small Laser", E, 0.5, 1, 3, 0, 1, 0, 1, 2, 3, "", "IS", NONE, 0, 0, -1, {},
        "Laser básico de corto alcance"},
    {"medium_laser", "Medium Laser", E, 1.0, 1, 5, 0, 5, 0, 3, 6, 9, "", "IS", NONE, 0, 0, -1, {},
        "El arma estándar más equilibrada"},
    {"large_laser", "Large Laser", E, 5.0, 2, 8, 0, 8, 0, 5, 10, 15, "", "IS", NONE, 0, 0, -1, {},
        "Laser pesado de largo alcance"},
    {"medium_pulse_laser", "Medium Pulse Laser", E, 2.0, 1, 6, 0, 4, 0, 2, 4, 6,
        "", "IS", NONE, -2, 0, -1, {},
        "Versión pulse con mayor precisión"},
    {"ppc", "PPC", E, 7.0, 3, 10, 0, 10, 3, 6, 12, 18, "", "IS", NONE, 0, 0, -1, {},
        "Particle Projection Cannon - Alto daño y calor"},
    // 6 - 11
    {"ac2", "Autocannon/2", B, 6.0, 1, 2, 0, 1, 0, 8, 16, 24, "ac2_ammo", "IS", NONE, 0, 0, -1, {},
        "Autocañón ligero de largo alcance"},
    {"ac5", "Autocannon/5", B, 8.0, 4, 5, 0, 1, 0, 6, 12, 18, "ac5_ammo", "IS", NONE, 0, 0, -1, {},
        "Autocañón medio versátil"},
    {"ac10", "Autocannon/10", B, 12.0, 7, 10, 0, 3, 0, 5, 10, 15, "ac10_ammo", "IS", NONE, 0, 0, -1, {},
        "Autocañón pesado equilibrado"},
    {"ac20", "Autocannon/20", B, 14.0, 10, 20, 0, 7, 0, 3, 6, 9, "ac20_ammo", "IS", NONE, 0, 0, -1, {},
        "El autocañón más devastador"},
    {"gauss_rifle", "Gauss Rifle", B, 15.0, 7, 15, 0, 1, 0, 7, 15, 22,
        "gauss_ammo", "IS", EXPLOSIVE, 0, 0, -1, {},
        "Rifle magnético de alta energía"},
    {"machine_gun", "Machine Gun", B, 0.5, 1, 2, 0, 0, 0, 1, 2, 3, "mg_ammo", "IS", NONE, 0, 0, -1, {},
        "Arma antipersonal ligera"},
    // 12 - 18
    {"srm2", "SRM-2", M, 1.0, 1, 2, 2, 2, 0, 3, 6, 9, "srm_ammo", "IS", NONE, 0, 0, -1, {},
        "Lanzador de misiles de corto alcance"},
    {"srm4", "SRM-4", M, 2.0, 1, 2, 4, 3, 0, 3, 6, 9, "srm_ammo", "IS", NONE, 0, 0, -1, {},
        "Lanzador medio de corto alcance"},
    {"srm6", "SRM-6", M, 3.0, 2, 2, 6, 4, 0, 3, 6, 9, "srm_ammo", "IS", NONE, 0, 0, -1, {},
        "Lanzador pesado de corto alcance"},
    {"lrm5", "LRM-5", M, 2.0, 1, 1, 5, 2, 6, 6, 14, 21, "lrm_ammo", "IS", NONE, 0, 0, -1, {},
        "Lanzador ligero de largo alcance"},
    {"lrm10", "LRM-10", M, 5.0, 2, 1, 10, 4, 6, 6, 14, 21, "lrm_ammo", "IS", NONE, 0, 0, -1, {},
        "Lanzador medio de largo alcance"},
    {"lrm15", "LRM-15", M, 7.0, 3, 1, 15, 5, 6, 6, 14, 21, "lrm_ammo", "IS", NONE, 0, 0, -1, {},
        "Lanzador pesado de largo alcance"},
    {"lrm20", "LRM-20", M, 10.0, 5, 1, 20, 6, 6, 6, 14, 21, "lrm_ammo", "IS", NONE, 0, 0, -1, {},
        "El mayor lanzador estándar"},
    // 19 - 28
    {"small_pulse_laser", "Small Pulse Laser", E, 1.0, 1, 3, 0, 2, 0, 1, 2, 3, "", "IS", NONE, -2, 0, -1, {},
        "Pulse laser ligero con mejor precisión"},
    {"large_pulse_laser", "Large Pulse Laser", E, 7.0, 2, 9, 0, 10, 0, 3, 7, 10,
        "", "IS", NONE, -2, 0, -1, {},
        "Pulse laser pesado de alta precisión"},
    {"er_small_laser", "ER Small Laser", E, 0.5, 1, 3, 0, 2, 0, 2, 4, 5, "", "Clan", NONE, 0, 0, -1, {},
        "Extended Range Small Laser Clan"},
    {"er_medium_laser", "ER Medium Laser", E, 1.0, 1, 5, 0, 5, 0, 4, 8, 12, "", "Clan", NONE, 0, 0, -1, {},
        "Extended Range Medium Laser Clan"},
    {"er_large_laser", "ER Large Laser", E, 4.0, 2, 10, 0, 12, 0, 8, 15, 19, "", "Clan", NONE, 0, 0, -1, {},
        "Extended Range Large Laser Clan"},
    {"er_ppc", "ER PPC", E, 7.0, 2, 10, 0, 15, 0, 7, 14, 23, "", "IS", NONE, 0, 0, -1, {},
        "Extended Range PPC - Mayor alcance, más calor"},
    {"heavy_ppc", "Heavy PPC", E, 10.0, 4, 15, 0, 15, 0, 6, 12, 18, "", "IS", NONE, 0, 0, -1, {},
        "PPC pesado con daño masivo"},
    {"light_ppc", "Light PPC", E, 3.0, 2, 10, 0, 5, 0, 6, 12, 18, "", "IS", NONE, 0, 0, -1, {},
        "PPC ligero de menor potencia"},
    {"flamer", "Flamer", E, 1.0, 1, 2, 0, 3, 0, 1, 2, 3, "", "IS", NONE, 0, 2, -1, {},
        "Arma de calor - añade calor al objetivo"},
    {"plasma_cannon", "Plasma Cannon", E, 6.0, 1, 10, 0, 10, 0, 6, 12, 18, "", "IS", NONE, 0, 5, -1, {},
        "Plasma de alto daño y calor"},
    // 29 - 42
    {"lb2x", "LB 2-X AC", B, 6.0, 4, 2, 0, 1, 0, 9, 18, 27, "lb2x_ammo", "IS", CLUSTER, 0, 0, -1, {},
        "Autocañón cluster ligero"},
    {"lb5x", "LB 5-X AC", B, 8.0, 5, 5, 0, 1, 0, 7, 14, 20, "lb5x_ammo", "IS", CLUSTER, 0, 0, -1, {},
        "Autocañón cluster medio"},
    {"lb10x", "LB 10-X AC", B, 11.0, 6, 10, 0, 2, 0, 6, 12, 18, "lb10x_ammo", "IS", CLUSTER, 0, 0, -1, {},
        "Autocañón cluster pesado"},
    {"lb20x", "LB 20-X AC", B, 14.0, 11, 20, 0, 6, 0, 4, 8, 12, "lb20x_ammo", "IS", CLUSTER, 0, 0, -1, {},
        "Autocañón cluster devastador"},
    {"uac2", "Ultra AC/2", B, 7.0, 3, 2, 0, 1, 0, 9, 18, 27, "uac2_ammo", "IS", ULTRA, 0, 0, -1, {},
        "Ultra Autocannon - puede disparar doble"},
    {"uac5", "Ultra AC/5", B, 9.0, 5, 5, 0, 1, 0, 7, 14, 21, "uac5_ammo", "IS", ULTRA, 0, 0, -1, {},
        "Ultra Autocannon medio"},
    {"uac10", "Ultra AC/10", B, 13.0, 7, 10, 0, 3, 0, 6, 12, 18, "uac10_ammo", "IS", ULTRA, 0, 0, -1, {},
        "Ultra Autocannon pesado"},
    {"uac20", "Ultra AC/20", B, 15.0, 10, 20, 0, 7, 0, 3, 7, 10, "uac20_ammo", "IS", ULTRA, 0, 0, -1, {},
        "Ultra Autocannon devastador"},
    {"rac2", "Rotary AC/2", B, 8.0, 3, 2, 0, 1, 0, 6, 12, 18, "rac2_ammo", "IS", ROTARY, 0, 0, -1, {},
        "Rotary AC - ráfaga rápida"},
    {"rac5", "Rotary AC/5", B, 10.0, 6, 5, 0, 1, 0, 5, 10, 15, "rac5_ammo", "IS", ROTARY, 0, 0, -1, {},
        "Rotary AC medio"},
    {"light_gauss", "Light Gauss Rifle", B, 12.0, 5, 8, 0, 1, 0, 8, 17, 25,
        "light_gauss_ammo", "IS", EXPLOSIVE, 0, 0, -1, {},
        "Gauss rifle ligero"},
    {"heavy_gauss", "Heavy Gauss Rifle", B, 18.0, 11, 25, 0, 2, 0, 6, 13, 20,
        "heavy_gauss_ammo", "IS", EXPLOSIVE, 0, 0, -1, {},
        "Gauss rifle pesado devastador"},
    {"light_mg", "Light Machine Gun", B, 0.25, 1, 1, 0, 0, 0, 1, 2, 2,
        "light_mg_ammo", "IS", NONE, 0, 0, -1, {},
        "Ametralladora ligera antipersonal"},
    {"heavy_mg", "Heavy Machine Gun", B, 1.0, 1, 3, 0, 0, 0, 1, 2, 3,
        "heavy_mg_ammo", "IS", NONE, 0, 0, -1, {},
        "Ametralladora pesada"},
    // 43 - 54
    {"streak_srm2", "Streak SRM-2", M, 1.5, 1, 2, 2, 2, 0, 3, 6, 9,
        "streak_srm_ammo", "IS", STREAK, 0, 0, -1, {},
        "SRM que solo dispara si impacta"},
    {"streak_srm4", "Streak SRM-4", M, 3.0, 1, 2, 4, 3, 0, 3, 6, 9,
        "streak_srm_ammo", "IS", STREAK, 0, 0, -1, {},
        "Streak SRM medio"},
    {"streak_srm6", "Streak SRM-6", M, 4.5, 2, 2, 6, 4, 0, 3, 6, 9,
        "streak_srm_ammo", "IS", STREAK, 0, 0, -1, {},
        "Streak SRM pesado"},
    {"mml3", "MML-3", M, 1.5, 2, 1, 3, 2, 0, NO_RANGE, NO_RANGE, NO_RANGE,
        "mml_ammo", "IS", MULTI_MISSILE, 0, 0, -1, {},
        "Multi-Missile Launcher - dispara LRM o SRM"},
    {"mml5", "MML-5", M, 3.0, 3, 1, 5, 3, 0, NO_RANGE, NO_RANGE, NO_RANGE,
        "mml_ammo", "IS", MULTI_MISSILE, 0, 0, -1, {},
        "Multi-Missile Launcher medio"},
    {"mml7", "MML-7", M, 4.5, 4, 1, 7, 4, 0, NO_RANGE, NO_RANGE, NO_RANGE,
        "mml_ammo", "IS", MULTI_MISSILE, 0, 0, -1, {},
        "Multi-Missile Launcher pesado"},
    {"mml9", "MML-9", M, 6.0, 5, 1, 9, 5, 0, NO_RANGE, NO_RANGE, NO_RANGE,
        "mml_ammo", "IS", MULTI_MISSILE, 0, 0, -1, {},
        "Multi-Missile Launcher avanzado"},
    {"mrm10", "MRM-10", M, 3.0, 2, 1, 10, 4, 0, 3, 8, 15, "mrm_ammo", "IS", NONE, 0, 0, -1, {},
        "Medium Range Missile"},
    {"mrm20", "MRM-20", M, 7.0, 3, 1, 20, 6, 0, 3, 8, 15, "mrm_ammo", "IS", NONE, 0, 0, -1, {}, "MRM pesado"},
    {"mrm30", "MRM-30", M, 10.0, 5, 1, 30, 10, 0, 3, 8, 15, "mrm_ammo", "IS", NONE, 0, 0, -1, {},
        "MRM muy pesado"},
    {"mrm40", "MRM-40", M, 12.0, 7, 1, 40, 12, 0, 3, 8, 15, "mrm_ammo", "IS", NONE, 0, 0, -1, {},
        "MRM máximo"},
    {"narc", "NARC Missile Beacon", M, 3.0, 2, 0, 0, 0, 0, 3, 6, 9,
        "narc_ammo", "IS", NONE, 0, 0, CT::WEAPON_SPECIAL, "narc_beacon",
        "Beacon para mejorar misiles aliados"},
    // 55
    {"tag", "TAG", E, 1.0, 1, 0, 0, 0, 0, 5, 9, 15,
        "", "IS", NONE, 0, 0, CT::WEAPON_SPECIAL, "artillery_designator",
        "Target Acquisition Gear - designador de artillería"},
    // 56 - 62
    {"rocket_launcher_10", "Rocket Launcher 10", M, 0.5, 1, 1, 10, 3, 0, 5, 11, 18,
        "", "IS", ONE_SHOT, 0, 0, -1, {},
        "Lanzacohetes desechable"},
    {"rocket_launcher_15", "Rocket Launcher 15", M, 1.0, 2, 1, 15, 4, 0, 4, 9, 15,
        "", "IS", ONE_SHOT, 0, 0, -1, {},
        "Lanzacohetes medio desechable"},
    {"rocket_launcher_20", "Rocket Launcher 20", M, 1.5, 3, 1, 20, 5, 0, 3, 7, 12,
        "", "IS", ONE_SHOT, 0, 0, -1, {},
        "Lanzacohetes pesado desechable"},
    {"thunderbolt5", "Thunderbolt 5", M, 3.0, 1, 5, 0, 3, 0, 5, 10, 15,
        "thunderbolt_ammo", "IS", NONE, 0, 0, -1, {},
        "Misil guiado de precisión"},
    {"thunderbolt10", "Thunderbolt 10", M, 7.0, 2, 10, 0, 5, 0, 5, 10, 15,
        "thunderbolt_ammo", "IS", NONE, 0, 0, -1, {},
        "Misil guiado medio"},
    {"thunderbolt15", "Thunderbolt 15", M, 11.0, 3, 15, 0, 7, 0, 5, 10, 15,
        "thunderbolt_ammo", "IS", NONE, 0, 0, -1, {},
        "Misil guiado pesado"},
    {"thunderbolt20", "Thunderbolt 20", M, 15.0, 5, 20, 0, 8, 0, 5, 10, 15,
        "thunderbolt_ammo", "IS", NONE, 0, 0, -1, {},
        "Misil guiado devastador"},
};
// clang-format on
static_assert(std::size(ROWS) == WeaponsDatabase::ROW_COUNT);

// Gives the weapon type for rows that leave their type at -1. Category and type are separate
// numberings, so the category value must not be stored as the type directly. The table's rows use
// the three named cases, and any other category would come out as physical.
int category_weapon_type(int category) {
    switch (category) {
    case CT::ENERGY:
        return CT::WEAPON_ENERGY;
    case CT::BALLISTIC:
        return CT::WEAPON_BALLISTIC;
    case CT::MISSILE:
        return CT::WEAPON_MISSILE;
    default:
        return CT::WEAPON_PHYSICAL;
    }
}

// Turns one typed row into the dictionary form readers work with. Optional keys are left out
// rather than stored as 0 or false, so readers must supply a default, as feature_list in the
// balance table does. For lrm5 the result has damage 1, missiles_per_salvo 5, bands 6 / 14 / 21,
// range_minimum 6 and ammo_type "lrm_ammo", but no flag keys, to_hit_modifier or heat_damage.
Dict to_record(const WeaponRow& row) {
    Dict d;
    d.set("id", row.id);
    d.set("name", row.name);
    // An explicit type wins over the category. narc therefore gets the special weapon type, yet
    // get_by_category still returns it among the missiles, because the category is stored
    // unchanged.
    d.set("type", row.type >= 0 ? row.type : category_weapon_type(row.category));
    d.set("category", row.category);
    d.set("weight", row.weight);
    d.set("slots", row.slots);
    d.set("damage", row.damage);
    // The presence of this key tells readers that damage is per missile. The balance table
    // multiplies by it, so a weapon firing a single projectile must not carry a 0 or a made-up
    // count.
    if (row.missiles_per_salvo > 0) d.set("missiles_per_salvo", row.missiles_per_salvo);
    d.set("heat", row.heat);
    // The three bands are written together or not at all, so a reader never meets a partial set.
    // The MML rows have none, and a reader's own defaults then apply: the balance table, for one,
    // takes 0 for each band.
    if (row.range_short != NO_RANGE) {
        d.set("range_short", row.range_short);
        d.set("range_medium", row.range_medium);
        d.set("range_long", row.range_long);
    }
    // Checked apart from the bands. ppc gets 3 and the LRM rows get 6, and the key is missing
    // where the row holds 0.
    if (row.range_minimum > 0) d.set("range_minimum", row.range_minimum);
    // Always present and derived from the ammo type, so the two keys cannot contradict each other.
    // Rocket launchers are missile weapons without an ammo type, so they come out as false.
    d.set("requires_ammo", !row.ammo_type.empty());
    if (!row.ammo_type.empty()) d.set("ammo_type", row.ammo_type);
    // Flag keys are only ever stored as true. A reader has to treat a missing key as false.
    if (row.flags & EXPLOSIVE) d.set("explosive", true);
    // Compared with zero instead of tested for a positive value, or the -2 of the pulse lasers
    // would be lost.
    if (row.to_hit_modifier != 0) d.set("to_hit_modifier", row.to_hit_modifier);
    // Extra heat for the target, kept apart from "heat", which the weapon's own row sets. flamer
    // has heat 3 and heat_damage 2.
    if (row.heat_damage > 0) d.set("heat_damage", row.heat_damage);
    if (row.flags & CLUSTER) d.set("cluster", true);
    if (row.flags & ULTRA) d.set("ultra", true);
    if (row.flags & ROTARY) d.set("rotary", true);
    if (row.flags & STREAK) d.set("streak", true);
    if (row.flags & MULTI_MISSILE) d.set("multi_missile", true);
    if (row.flags & ONE_SHOT) d.set("one_shot", true);
    if (!row.special_effect.empty()) d.set("special_effect", row.special_effect);
    // Stored for every row, as is the description, so readers need no fallback for these two keys.
    d.set("tech_base", row.tech_base);
    d.set("description", row.description);
    return d;
}

// Built on the first call, by passing the rows through to_record, and kept until the program ends.
// The public methods all read this single index, so the references and pointers some of them
// return stay valid between calls.
const CatalogueIndex& table() {
    static const CatalogueIndex index = CatalogueIndex::from_rows(ROWS, to_record);
    return index;
}

} // namespace

// Gives the shared dictionary itself without copying it. WeaponsBalanceTable::initialize walks it
// to compute its metrics, so the order of the rows here decides how ties are listed there.
const Dict& WeaponsDatabase::database() {
    return table().database();
}

// The pointer refers to the shared table, so it must not be deleted. Check it for nullptr before
// use, as get_weapon does.
const Dict* WeaponsDatabase::find(std::string_view weapon_id) {
    return table().find(weapon_id);
}

// An unknown id is not an error here: the caller gets an empty dictionary, and later reads from it
// fall back to their defaults. Use has_weapon or find where a missing weapon has to be noticed.
Dict WeaponsDatabase::get_weapon(std::string_view weapon_id) {
    const Dict* row = find(weapon_id);
    return row != nullptr ? *row : Dict{};
}

// The index holds pointers to its rows, so each one is dereferenced to copy the dictionary. That
// copies the whole catalogue on every call, so database() suits code that only reads.
std::vector<Dict> WeaponsDatabase::get_all() {
    std::vector<Dict> out;
    out.reserve(table().rows().size());
    for (const Dict* row : table().rows())
        out.push_back(*row);
    return out;
}

// Filters by the category key, not by the weapon type, so tag appears among the energy weapons. A
// category without rows gives an empty vector. The -1 is only a fallback for a missing key, which
// to_record always writes.
std::vector<Dict> WeaponsDatabase::get_by_category(int category) {
    std::vector<Dict> out;
    for (const Dict* row : table().rows())
        if (row->get_int("category", -1) == category) out.push_back(*row);
    return out;
}

// Answers from the index without copying a row, which makes it cheaper than testing whether
// get_weapon came back empty.
bool WeaponsDatabase::has_weapon(std::string_view weapon_id) {
    return table().contains(weapon_id);
}

} // namespace vordane
