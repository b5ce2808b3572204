// Movement restrictions and piloting checks.
#include "rules/movement_restrictions.hpp"

#include "foundation/game_enums.hpp"
#include "rules/board_view.hpp"
#include "rules/terrain_type.hpp"
#include "rules/unit_view.hpp"

namespace vordane {

namespace {

// Judges a move from the terrain, elevation and occupancy read through BoardView, and keeps no
// state between calls. is_hex_accessible looks at the target hex alone and
// is_elevation_change_valid at the height difference, so a full test of a step needs both.
// Piloting checks and penalties are only reported; nothing here rolls for them or moves a unit.
constexpr int WALK = static_cast<int>(GameEnums::MovementType::WALK);
constexpr int RUN = static_cast<int>(GameEnums::MovementType::RUN);
constexpr int JUMP = static_cast<int>(GameEnums::MovementType::JUMP);

bool can_walk_on(int terrain) {
    return TerrainType::get_water_depth(terrain) < 2;
}

bool can_run_on(int terrain) {
    return can_walk_on(terrain) && !TerrainType::prohibits_running(terrain);
}

// Water of depth 2 stops walking and running but can still be jumped into; depth 3 is closed to
// all three.
bool can_jump_to(int terrain) {
    return TerrainType::get_water_depth(terrain) < 3;
}

} // namespace

bool MovementRestrictions::is_hex_accessible(HexCoord hex, const UnitView* unit, const BoardView& hex_grid,
                                             int movement_type) {
    if (!hex_grid.is_valid_hex(hex)) return false;
    const void* occupant = hex_grid.get_occupant(hex);
    // A unit does not block its own hex. Without a unit to compare, any occupant blocks.
    if (occupant != nullptr && (unit == nullptr || occupant != unit->occupant_identity())) return false;
    // No terrain kind is banned outright.
    const int terrain = hex_grid.get_terrain(hex);
    switch (movement_type) {
    case WALK:
        return can_walk_on(terrain);
    case RUN:
        return can_run_on(terrain);
    case JUMP:
        return can_jump_to(terrain);
    default:
        return false;
    }
}

bool MovementRestrictions::is_elevation_change_valid(HexCoord from_hex, HexCoord to_hex,
                                                     const BoardView& hex_grid, int movement_type) {
    if (movement_type == JUMP) return true;
    // Only climbing is limited: going from level 3 to level 0 gives -3 and passes. Steep descents
    // are met by requires_piloting_check instead.
    return hex_grid.get_elevation(to_hex) - hex_grid.get_elevation(from_hex) <= MAX_ELEVATION_CLIMB;
}

PilotingCheck MovementRestrictions::requires_piloting_check(HexCoord from_hex, HexCoord to_hex,
                                                            const BoardView& hex_grid, int movement_type,
                                                            const UnitView* unit) {
    PilotingCheck check;
    // Each call overwrites the reason and difficulty, so when several cases match the last one is
    // reported, and the order of the tests below is their precedence.
    auto apply = [&](const char* reason, int difficulty) {
        check.required = true;
        check.reason = reason;
        check.difficulty = difficulty;
    };
    if (TerrainType::requires_piloting_check(hex_grid.get_terrain(to_hex))) apply("Terreno peligroso", 4);
    if (movement_type == JUMP) apply("Aterrizaje de salto", 3);
    const int descent = hex_grid.get_elevation(from_hex) - hex_grid.get_elevation(to_hex);
    // A drop of one level is free; a drop of three gives 4 + (3 - 1) = 6.
    if (descent > 1) apply("Descenso pronunciado", 4 + (descent - 1));
    // The distance test keeps a unit that stays in its hex from counting as leaving an enemy.
    if (unit != nullptr && _has_adjacent_enemy(from_hex, hex_grid, *unit) &&
        hex_distance(from_hex, to_hex) > 0)
        apply("Salir de hex adyacente a enemigo", 4);
    return check;
}

// Lists the hexes can_walk_on refuses. Those of depth 2 are still valid jump targets, so this is
// no filter for jumps.
std::vector<HexCoord> MovementRestrictions::get_prohibited_hexes(const BoardView& hex_grid) {
    std::vector<HexCoord> out;
    for (int q = 0; q < hex_grid.get_grid_width(); ++q) {
        for (int r = 0; r < hex_grid.get_grid_height(); ++r) {
            if (TerrainType::get_water_depth(hex_grid.get_terrain({q, r})) >= 2) out.push_back({q, r});
        }
    }
    return out;
}

// The movement modifiers are added to the terrain's own, and an unknown movement type leaves just
// the terrain values.
MovementPenalties MovementRestrictions::get_movement_penalties(HexCoord hex, int movement_type,
                                                               const BoardView& hex_grid) {
    const int terrain = hex_grid.get_terrain(hex);
    MovementPenalties p;
    p.to_hit_modifier = TerrainType::get_to_hit_modifier(terrain);
    p.defense_modifier = TerrainType::get_defense_bonus(terrain);
    switch (movement_type) {
    case WALK:
        p.to_hit_modifier += 1;
        break;
    case RUN:
        p.to_hit_modifier += 2;
        p.defense_modifier += 2;
        break;
    case JUMP:
        p.to_hit_modifier += 3;
        p.defense_modifier += 2;
        p.piloting_check = true;
        break;
    default:
        break;
    }
    return p;
}

bool MovementRestrictions::_has_adjacent_enemy(HexCoord hex, const BoardView& hex_grid,
                                               const UnitView& unit) {
    const auto own_side = unit.get_is_player_controlled();
    for (HexCoord n : hex_grid.get_neighbors(hex)) {
        const UnitView* other = hex_grid.get_unit(n);
        if (other == nullptr || other->occupant_identity() == unit.occupant_identity()) continue;
        const auto other_side = other->get_is_player_controlled();
        // A neighbour without a side is never an enemy. If the unit itself has no side, every
        // neighbour that has one counts as an enemy, because an empty optional differs from any
        // value.
        if (other_side.has_value() && other_side != own_side) return true;
    }
    return false;
}

} // namespace vordane
