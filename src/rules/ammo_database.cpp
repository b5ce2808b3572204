// The ammunition table. Every bin weighs one ton, takes one slot and names itself as its "ammo_type";
// only the id, name, shots and explosive flag differ from row to row.
#include "rules/ammo_database.hpp"

#include "rules/catalogue_index.hpp"
#include "rules/component_types.hpp"

namespace vordane {

namespace {

// Holds only what differs between rows; to_record adds the shared fields. The views point at
// string literals, which live as long as the program.
struct AmmoRow {
    std::string_view id;
    std::string_view name;
    // Also the full load of one bin, since each record weighs 1.0 ton.
    int shots_per_ton;
    bool explosive;
};

// Catalogue order.
constexpr AmmoRow ROWS[] = {
    {"ac2_ammo", "AC/2 Ammo", 45, true},
    {"ac5_ammo", "AC/5 Ammo", 20, true},
    {"ac10_ammo", "AC/10 Ammo", 10, true},
    {"ac20_ammo", "AC/20 Ammo", 5, true},
    {"gauss_ammo", "Gauss Ammo", 8, true},
    {"mg_ammo", "Machine Gun Ammo", 200, true},
    {"srm_ammo", "SRM Ammo", 100, true},
    {"lrm_ammo", "LRM Ammo", 120, true},
    {"lb2x_ammo", "LB 2-X Ammo", 45, true},
    {"lb5x_ammo", "LB 5-X Ammo", 20, true},
    {"lb10x_ammo", "LB 10-X Ammo", 10, true},
    {"lb20x_ammo", "LB 20-X Ammo", 5, true},
    {"uac2_ammo", "Ultra AC/2 Ammo", 45, true},
    {"uac5_ammo", "Ultra AC/5 Ammo", 20, true},
    {"uac10_ammo", "Ultra AC/10 Ammo", 10, true},
    {"uac20_ammo", "Ultra AC/20 Ammo", 5, true},
    {"rac2_ammo", "Rotary AC/2 Ammo", 45, true},
    {"rac5_ammo", "Rotary AC/5 Ammo", 20, true},
    {"light_gauss_ammo", "Light Gauss Ammo", 16, true},
    {"heavy_gauss_ammo", "Heavy Gauss Ammo", 4, true},
    {"light_mg_ammo", "Light MG Ammo", 200, true},
    {"heavy_mg_ammo", "Heavy MG Ammo", 100, true},
    {"streak_srm_ammo", "Streak SRM Ammo", 100, true},
    {"mml_ammo", "MML Ammo (LRM/SRM)", 120, true},
    {"mrm_ammo", "MRM Ammo", 240, true},
    {"narc_ammo", "NARC Ammo", 6, false},
    {"thunderbolt_ammo", "Thunderbolt Ammo", 4, true},
};
// Adding or removing a row without changing ROW_COUNT stops the build.
static_assert(std::size(ROWS) == AmmoDatabase::ROW_COUNT);

// The component type is stored as a plain int, so readers must compare it with the enum value cast
// the same way. The id is written twice, as "id" and as "ammo_type".
Dict to_record(const AmmoRow& row) {
    return Dict{
        {"id", row.id},
        {"name", row.name},
        {"type", static_cast<int>(ComponentTypes::EQUIPMENT_AMMO)},
        {"weight", 1.0},
        {"slots", 1},
        {"shots_per_ton", row.shots_per_ton},
        {"ammo_type", row.id},
        {"explosive", row.explosive},
        {"tech_base", "IS"},
    };
}

const CatalogueIndex& table() {
    // Built on the first call and then shared; the language guarantees a single initialisation
    // even when threads race for it. The methods below read this one index, so the table is never
    // built twice.
    static const CatalogueIndex index = CatalogueIndex::from_rows(ROWS, to_record);
    return index;
}

} // namespace

const Dict& AmmoDatabase::database() {
    return table().database();
}

const Dict* AmmoDatabase::find(std::string_view ammo_id) {
    return table().find(ammo_id);
}

const Dict& AmmoDatabase::get_ammo(std::string_view ammo_id) {
    return table().get(ammo_id);
}

std::vector<std::string> AmmoDatabase::get_all_ids() {
    return table().ids();
}

// Walks the rows in order and returns the first whose "ammo_type" equals the argument: "ac5_ammo"
// passes over the AC/2 row and returns the one with 20 shots. Without a match the result is the
// shared empty record, so callers test for emptiness, not for null.
const Dict& AmmoDatabase::get_ammo_for_weapon(std::string_view weapon_ammo_type) {
    for (const Dict* row : table().rows()) {
        const Value* type = row->find("ammo_type");
        // The type is checked before as_string, so a row with a missing or non-text field is
        // passed over.
        if (type != nullptr && type->is_string() && type->as_string() == weapon_ammo_type) return *row;
    }
    return CatalogueIndex::empty_record();
}

bool AmmoDatabase::has_ammo(std::string_view ammo_id) {
    return table().contains(ammo_id);
}

// With the present rows this gives 26 of the 27, leaving out only "narc_ammo". The pointers refer
// to records that the caller does not own.
std::vector<const Dict*> AmmoDatabase::get_explosive_ammo() {
    return table().rows_where([](const Dict& row) { return row.get_bool("explosive"); });
}

int AmmoDatabase::get_shots_per_ton(std::string_view ammo_id) {
    const Dict* row = find(ammo_id);
    // An unknown id gives 0 and a known one its row's count, such as 8 for "gauss_ammo". Every row
    // has at least 4 shots, so 0 means that the id was not found; check for it before dividing.
    return row != nullptr ? static_cast<int>(row->get_int("shots_per_ton", 0)) : 0;
}

} // namespace vordane
