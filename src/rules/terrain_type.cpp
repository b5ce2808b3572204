// The terrain table itself. Rows are listed in kind order, so a kind's number is its index.
#include "rules/terrain_type.hpp"

namespace vordane {

namespace {

using Row = TerrainType::Row;

// Fills the columns that every row has and leaves the optional ones unset, so build_terrain_data
// adds those by hand afterwards. The six integers are positional (general, walk, run, jump,
// defense, to-hit), and swapping two of them still compiles. The row keeps views, not copies, so
// the texts must outlive the table, as string literals do.
Row base(std::string_view name, std::string_view name_es, int movement, int walk, int run, int jump,
         int defense, int to_hit, bool blocks_los, Color color, std::string_view symbol,
         std::string_view icon, std::string_view description) {
    Row row;
    row.name = name;
    row.name_es = name_es;
    row.movement_cost = movement;
    row.walk_cost = walk;
    row.run_cost = run;
    row.jump_cost = jump;
    row.defense_bonus = defense;
    row.to_hit_modifier = to_hit;
    row.blocks_los = blocks_los;
    row.color = color;
    row.symbol = symbol;
    row.icon = icon;
    row.description = description;
    return row;
}

// Each row is stored under its kind constant, so the order of the statements does not matter. A
// kind that got no statement here would keep the Row defaults: cost 1 everywhere and no name.
std::array<Row, TerrainType::TYPE_COUNT> build_terrain_data() {
    using T = TerrainType;
    std::array<Row, T::TYPE_COUNT> t;
    // This row also answers for numbers outside the table, so a change here changes how unknown
    // terrain plays and looks.
    t[T::CLEAR] = base("Clear", "Despejado", 1, 1, 1, 1, 0, 0, false, Color(0.4f, 0.7f, 0.3f), "\u00B7", "",
                       "Terreno abierto sin obstáculos");
    t[T::FOREST] =
        base("Forest", "Bosque", 2, 2, 2, 1, 1, 2, false, Color(0.2f, 0.5f, 0.2f), "\u2663",
             "assets/sprites/terrain/tree.svg", "Bosque denso - +2 si atraviesa 1 hex, bloquea si 2+");
    t[T::FOREST].los_height = 2;
    t[T::FOREST].blocks_after_count = 2;
    t[T::WATER] = base("Water", "Agua", 2, 2, 2, 1, 0, 1, false, Color(0.2f, 0.4f, 0.8f), "\u2248",
                       "assets/sprites/terrain/water.svg",
                       "Agua poco profunda - Mechs pueden entrar, vehículos a veces no");
    // The one row with a depth; get_water_depth answers 0 for the other kinds.
    t[T::WATER].depth = 1;
    t[T::ROUGH] = base("Rough", "Difícil", 2, 2, 2, 1, 0, 0, false, Color(0.5f, 0.4f, 0.3f), "\u25C6",
                       "assets/sprites/terrain/mountain.svg", "Terreno irregular - puede prohibir correr");
    t[T::ROUGH].prohibits_running = true;
    t[T::PAVEMENT] =
        base("Pavement", "Pavimento", 1, 1, 1, 1, 0, 0, false, Color(0.4f, 0.4f, 0.4f), "\u25AC",
             "assets/sprites/terrain/pavement.svg", "Superficie pavimentada, ideal para movimiento");
    t[T::SAND] = base("Sand", "Arena", 2, 2, 2, 1, 0, 0, false, Color(0.9f, 0.8f, 0.5f), "\u2234",
                      "assets/sprites/terrain/cactus.svg", "Arena suelta que dificulta el movimiento");
    t[T::ICE] = base("Ice", "Hielo", 1, 1, 1, 1, 0, 0, false, Color(0.7f, 0.9f, 1.0f), "\u2744",
                     "assets/sprites/terrain/ice.svg", "Hielo resbaladizo - requiere chequeos de pilotaje");
    // Carried as a rule text and not as the piloting flag: requires_piloting_check answers false
    // for ICE, and a caller learns of this check through get_special_rule.
    t[T::ICE].special = "piloting_check_on_move";
    // The one row whose blocks_los is true. The woods rows leave it false and carry a count or a
    // reduction instead.
    t[T::BUILDING] =
        base("Building", "Edificio", 2, 2, 2, 1, 2, 2, true, Color(0.6f, 0.6f, 0.6f), "\u25A0",
             "assets/sprites/terrain/building.svg", "Edificio - bloquea LoS si más alto que línea de visión");
    t[T::BUILDING].los_height = 3;
    t[T::BUILDING].requires_piloting_check = true;
    // The general cost differs from the walk and run costs: get_movement_cost answers 2, while
    // get_movement_cost_by_type answers 1 for walking. The to-hit modifier is the table's one
    // negative value.
    t[T::HILL] =
        base("Hill", "Colina", 2, 1, 1, 1, 0, -1, false, Color(0.6f, 0.5f, 0.3f), "\u25B4",
             "assets/sprites/terrain/hill.svg", "Elevación - coste +1 MP por nivel al subir (bajar gratis)");
    // There is no getter for this column; it is read from the row itself or from get_row_dict.
    t[T::HILL].elevation_cost_per_level = 1;
    t[T::HILL].special = "height_advantage";
    t[T::LIGHT_WOODS] =
        base("Light Woods", "Bosque Ligero", 2, 2, 2, 1, 1, 1, false, Color(0.3f, 0.6f, 0.3f), "\u2660",
             "assets/sprites/terrain/tree.svg", "Bosque ligero - +1 por cada hex atravesado");
    t[T::LIGHT_WOODS].reduces_los = true;
    t[T::LIGHT_WOODS].los_height = 1;
    t[T::HEAVY_WOODS] =
        base("Heavy Woods", "Bosque Denso", 3, 3, 3, 1, 2, 2, false, Color(0.2f, 0.5f, 0.2f), "\u2663",
             "assets/sprites/terrain/tree.svg", "Bosque denso - +2 si atraviesa 1 hex, bloquea si 2+");
    t[T::HEAVY_WOODS].reduces_los = true;
    t[T::HEAVY_WOODS].los_height = 2;
    t[T::HEAVY_WOODS].blocks_after_count = 2;
    // An explicit false reads the same as an absent flag through prohibits_running, but it makes
    // get_row_dict write the key for this kind.
    t[T::HEAVY_WOODS].prohibits_running = false;
    t[T::BOG] =
        base("Bog/Swamp", "Pantano", 2, 2, 2, 1, 0, 0, false, Color(0.4f, 0.5f, 0.3f), "\u224B",
             "assets/sprites/terrain/water.svg", "Pantano - requiere chequeo de pilotaje o te atascas");
    t[T::BOG].requires_piloting_check = true;
    // Walking and running already cost 0 here, while the general cost is 1. A caller that adds the
    // modifier below gets 1 - 1 = 0 from the general cost but 0 - 1 = -1 from the walk cost, so
    // any minimum has to be applied after the sum.
    t[T::ROAD] =
        base("Road", "Carretera", 1, 0, 0, 1, 0, 0, false, Color(0.3f, 0.3f, 0.3f), "\u2550",
             "assets/sprites/terrain/pavement.svg", "Carretera - reduce coste de movimiento (mínimo 1)");
    t[T::ROAD].cost_modifier = -1;
    t[T::RUBBLE] = base("Rubble", "Escombros", 3, 3, 3, 1, 1, 0, false, Color(0.5f, 0.5f, 0.5f), "\u2592",
                        "assets/sprites/terrain/mountain.svg", "Escombros - coste +2 y chequeo de pilotaje");
    t[T::RUBBLE].requires_piloting_check = true;
    return t;
}

// Must follow the order of the enum, because get_type_key indexes it by kind number. The compiler
// rejects an extra entry, but not two swapped ones, and a forgotten one would leave an empty last
// key.
constexpr std::array<std::string_view, TerrainType::TYPE_COUNT> TYPE_KEYS = {
    "CLEAR",    "FOREST", "WATER",       "ROUGH",       "PAVEMENT", "SAND", "ICE",
    "BUILDING", "HILL",   "LIGHT_WOODS", "HEAVY_WOODS", "BOG",      "ROAD", "RUBBLE"};

} // namespace

// Built on the first call and kept until the process ends, so references to rows stay valid. The
// language runs the initialisation of a local static once even when several threads arrive
// together, and code that runs during static initialisation can already use the table.
const std::array<Row, TerrainType::TYPE_COUNT>& TerrainType::terrain_data() {
    static const std::array<Row, TYPE_COUNT> data = build_terrain_data();
    return data;
}

// The single range check for the getters below, which all read through this row: -1 and 14 both
// land on CLEAR. get_type_key repeats the check because it indexes a different array.
const Row& TerrainType::get_row(int terrain_type) {
    return terrain_data()[is_valid_type(terrain_type) ? terrain_type : CLEAR];
}

std::string_view TerrainType::get_type_key(int terrain_type) {
    return TYPE_KEYS[is_valid_type(terrain_type) ? terrain_type : CLEAR];
}

// The first block writes the same keys for every kind; the keys after it depend on the row, so a
// reader must expect them to be missing.
Dict TerrainType::get_row_dict(int terrain_type) {
    const Row& row = get_row(terrain_type);
    Dict d;
    d.set("name", row.name);
    d.set("name_es", row.name_es);
    d.set("movement_cost", row.movement_cost);
    d.set("walk_cost", row.walk_cost);
    d.set("run_cost", row.run_cost);
    d.set("jump_cost", row.jump_cost);
    d.set("defense_bonus", row.defense_bonus);
    d.set("to_hit_modifier", row.to_hit_modifier);
    d.set("blocks_los", row.blocks_los);
    // The colour is flattened to four numbers in the order red, green, blue, alpha.
    d.set("color", Array{row.color.r, row.color.g, row.color.b, row.color.a});
    d.set("symbol", row.symbol);
    d.set("icon", row.icon);
    d.set("description", row.description);
    // These conditions test whether the optional is set, not what it holds. HEAVY_WOODS therefore
    // gets "prohibits_running" with the value false, while FOREST gets no such key.
    if (row.reduces_los) d.set("reduces_los", *row.reduces_los);
    if (row.los_height) d.set("los_height", *row.los_height);
    if (row.blocks_after_count) d.set("blocks_after_count", *row.blocks_after_count);
    if (row.prohibits_running) d.set("prohibits_running", *row.prohibits_running);
    if (row.requires_piloting_check) d.set("requires_piloting_check", *row.requires_piloting_check);
    if (row.cost_modifier) d.set("cost_modifier", *row.cost_modifier);
    if (row.depth) d.set("depth", *row.depth);
    if (row.elevation_cost_per_level) d.set("elevation_cost_per_level", *row.elevation_cost_per_level);
    if (row.special) d.set("special", *row.special);
    return d;
}

int TerrainType::get_movement_cost(int terrain_type) {
    return get_row(terrain_type).movement_cost;
}

// Picks one column and adds nothing to it. For ROUGH, walking (1) answers 2 and jumping (3)
// answers 1; for HILL, 0 or 4 falls to the general cost, 2.
int TerrainType::get_movement_cost_by_type(int terrain_type, int movement_type) {
    const Row& row = get_row(terrain_type);
    switch (movement_type) {
    case 1:
        return row.walk_cost;
    case 2:
        return row.run_cost;
    case 3:
        return row.jump_cost;
    default:
        return row.movement_cost;
    }
}

// True for BUILDING, BOG and RUBBLE.
bool TerrainType::requires_piloting_check(int terrain_type) {
    return get_row(terrain_type).requires_piloting_check.value_or(false);
}

// True for ROUGH alone.
bool TerrainType::prohibits_running(int terrain_type) {
    return get_row(terrain_type).prohibits_running.value_or(false);
}

// An absent modifier reads as 0, so the result can be added to a cost without asking first.
int TerrainType::get_cost_modifier(int terrain_type) {
    return get_row(terrain_type).cost_modifier.value_or(0);
}

int TerrainType::get_water_depth(int terrain_type) {
    return get_row(terrain_type).depth.value_or(0);
}

int TerrainType::get_defense_bonus(int terrain_type) {
    return get_row(terrain_type).defense_bonus;
}

int TerrainType::get_to_hit_modifier(int terrain_type) {
    return get_row(terrain_type).to_hit_modifier;
}

// Reports the plain flag only. FOREST answers false although it carries a count of 2, so woods
// have to be judged through get_blocks_after_count.
bool TerrainType::blocks_line_of_sight(int terrain_type) {
    return get_row(terrain_type).blocks_los;
}

Color TerrainType::get_color(int terrain_type) {
    return get_row(terrain_type).color;
}

std::string TerrainType::get_symbol(int terrain_type) {
    return std::string(get_row(terrain_type).symbol);
}

// The header's default picks the Spanish name: kind 3 gives "Difícil", and "Rough" when spanish is
// false.
std::string TerrainType::get_name(int terrain_type, bool spanish) {
    const Row& row = get_row(terrain_type);
    return std::string(spanish ? row.name_es : row.name);
}

std::string TerrainType::get_description(int terrain_type) {
    return std::string(get_row(terrain_type).description);
}

// True for ICE and HILL, the rows that carry a rule text.
bool TerrainType::has_special_rule(int terrain_type) {
    return get_row(terrain_type).special.has_value();
}

std::string TerrainType::get_special_rule(int terrain_type) {
    return std::string(get_row(terrain_type).special.value_or(""));
}

std::string TerrainType::get_icon(int terrain_type) {
    return std::string(get_row(terrain_type).icon);
}

// Kinds without a height read as 0, HILL included; BUILDING is the tallest at 3.
int TerrainType::get_los_height(int terrain_type) {
    return get_row(terrain_type).los_height.value_or(0);
}

// True for LIGHT_WOODS and HEAVY_WOODS; FOREST does not carry the flag.
bool TerrainType::reduces_los(int terrain_type) {
    return get_row(terrain_type).reduces_los.value_or(false);
}

// The default is 1, not 0, and it also comes back for kinds that block nothing, such as CLEAR. The
// number alone does not say that a kind blocks sight.
int TerrainType::get_blocks_after_count(int terrain_type) {
    return get_row(terrain_type).blocks_after_count.value_or(1);
}

} // namespace vordane
