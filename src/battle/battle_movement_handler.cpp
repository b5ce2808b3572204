// The movement component: type choice, reach, preview and confirmation, and the local move with its log
// lines and piloting roll.
#include "battle/battle_movement_handler.hpp"

#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "foundation/game_enums.hpp"
#include "foundation/log.hpp"
#include "rules/facing_system.hpp"
#include "rules/movement_restrictions.hpp"
#include "rules/text_format.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

namespace vordane {

namespace {

constexpr int JUMP = static_cast<int>(GameEnums::MovementType::JUMP);

// A leg counts as damaged only when the unit's armor map holds it at 0 or below.
bool leg_armor_gone(const Mech& unit, const char* location) {
    // A leg that the armor map doesn't list counts as sound, while an entry without a "current"
    // value reads as 0 and counts as damaged.
    const Value* entry = unit.armor.find(location);
    return entry != nullptr && entry->get_int("current", 0) <= 0;
}

// Meant for a unit whose can_act has just failed. Shutdown is tested first, so a unit that is both
// shut down and destroyed reads "shutdown".
const char* inability_word(const Mech& unit) {
    return unit.is_shutdown() ? "shutdown" : "destroyed";
}

// Tests in the same order as inability_word, so the log line and the movement_blocked reason name
// the same cause.
const char* inability_reason(const Mech& unit) {
    return unit.is_shutdown() ? BattleMovementHandler::BLOCKED_SHUTDOWN
                              : BattleMovementHandler::BLOCKED_DESTROYED;
}

} // namespace

std::string BattleMovementHandler::movement_type_name(int movement_type) {
    return GameEnums::movement_type_to_string(movement_type);
}

std::string BattleMovementHandler::movement_verb(int movement_type) {
    switch (static_cast<GameEnums::MovementType>(movement_type)) {
    case GameEnums::MovementType::WALK:
        return "Walking";
    case GameEnums::MovementType::RUN:
        return "Running";
    case GameEnums::MovementType::JUMP:
        return "Jumping";
    default:
        return "Moving";
    }
}

void BattleMovementHandler::setup(HexGrid* p_hex_grid, bool p_is_multiplayer) {
    hex_grid = p_hex_grid;
    is_multiplayer_mode = p_is_multiplayer;
}

void BattleMovementHandler::set_selected_unit(Mech* unit) {
    _selected_unit = unit;
    // The token is taken while the unit still exists; get_selected_unit later asks it whether the
    // stored pointer may be used. With no unit, an empty weak_ptr counts as expired.
    _selected_unit_life = unit != nullptr ? unit->life_token() : std::weak_ptr<const void>();
    // Reach and preview belong to the previous unit, so they go even when the same unit is
    // selected again. This also requests a redraw, which is why the new unit is stored first.
    clear_movement_state();
}

Mech* BattleMovementHandler::get_selected_unit() const {
    // The scene owns its units; one freed since its activation must not be touched.
    if (_selected_unit == nullptr || _selected_unit_life.expired()) return nullptr;
    return _selected_unit;
}

// Online the unit's own flag decides; otherwise membership in the scene's list does, compared by
// pointer. Until set_player_mechs has been called, no unit can be controlled in a local battle.
bool BattleMovementHandler::_can_control_unit(const Mech& unit) const {
    if (is_multiplayer_mode) return unit.is_player_controlled;
    if (player_mechs == nullptr) return false;
    return std::find(player_mechs->begin(), player_mechs->end(), &unit) != player_mechs->end();
}

BattleTutorial* BattleMovementHandler::_tutorial() const {
    BattleTutorial* tutorial = _tutorial_source ? _tutorial_source->active_tutorial() : nullptr;
    return tutorial && tutorial->is_tutorial_active() ? tutorial : nullptr;
}

// Searches the plain list, which is filled for jumps as well; the detailed reach stays empty for
// them.
bool BattleMovementHandler::_is_reachable(HexCoord hex) const {
    return std::find(reachable_hexes.begin(), reachable_hexes.end(), hex) != reachable_hexes.end();
}

// --- Type choice ---

void BattleMovementHandler::select_movement_type(int movement_type) {
    Mech* unit = get_selected_unit();
    if (unit == nullptr || !_can_control_unit(*unit)) return;
    // Cleared ahead of the checks below, so a unit that turns out to be blocked doesn't leave map
    // taps refused.
    pending_movement_selection = false;

    const std::string& name = unit->mech_name;
    if (!unit->can_act()) {
        _message(format_text("%s: Cannot move - mech is %s!", name.c_str(), inability_word(*unit)),
                 colors::RED);
        movement_blocked.emit(unit, inability_reason(*unit));
        return;
    }
    // Must come before the points are read and the reach is searched: legal_reach takes the
    // movement type and the points from the unit, not from arguments.
    if (!unit->start_movement(movement_type)) {
        _message(format_text("%s: Cannot initiate movement!", name.c_str()), colors::RED);
        movement_blocked.emit(unit, BLOCKED_CANNOT_INITIATE);
        return;
    }

    const std::string type_name = movement_type_name(movement_type);
    const int mp = unit->current_movement;
    // The type has been started by now, but without points there is nothing to search. The penalty
    // line tells the player what may have used them up.
    if (mp <= 0) {
        _message(format_text("%s: Cannot move (%s) - 0 MP available", name.c_str(), type_name.c_str()),
                 colors::RED);
        _emit_penalty_line(*unit);
        _message("  Skipping movement phase...", colors::GRAY);
        movement_blocked.emit(unit, BLOCKED_NO_MP);
        return;
    }

    if (hex_grid == nullptr) {
        // Without a board nothing is reachable.
        log_warning(LOG_CATEGORY, "Movement type chosen without a board", Dict{{"mech", name}});
        reachable_hexes.clear();
        reachable_hexes_details = {};
    } else if (movement_type == JUMP) {
        // Jumps keep just the list of hexes. The details are emptied so that no walking path from
        // an earlier choice survives; compute_movement_path builds the two-hex jump path itself.
        reachable_hexes = MovementSystem::get_jump_hexes(unit->hex_position, mp, *hex_grid, unit);
        reachable_hexes_details = {};
    } else {
        // The list is taken from the details' keys, so each hex offered for a walk or run has an
        // entry from the same search.
        reachable_hexes_details = legal_reach(*unit, *hex_grid);
        reachable_hexes = reachable_hexes_details.keys();
    }

    // Also catches the case without a board, whose lists were emptied above.
    if (reachable_hexes.empty()) {
        _message(format_text("%s: No reachable hexes (%s, %d MP)", name.c_str(), type_name.c_str(), mp),
                 colors::ORANGE);
        _message("  Surrounded or blocked. Skipping movement...", colors::GRAY);
        movement_blocked.emit(unit, BLOCKED_SURROUNDED);
        return;
    }

    _message(format_text("%s selected: %s (%d MP, %d hexes)", name.c_str(), type_name.c_str(), mp,
                         static_cast<int>(reachable_hexes.size())),
             colors::CYAN);
    // Sent after the reach is stored, so a listener that reads reachable_hexes finds the hexes of
    // the new type.
    movement_type_selected.emit(unit, movement_type);
    overlays_update_requested.emit();
}

// Names the causes of lost movement, joined by commas, as in "Penalties: Heat: -2 MP, Leg damage".
// One damaged leg or two give the same single item, and with no cause found no line is written.
void BattleMovementHandler::_emit_penalty_line(const Mech& unit) {
    std::vector<std::string> items;
    const int heat_penalty = unit.get_heat_movement_penalty();
    if (unit.heat > 0 && heat_penalty > 0) items.push_back(format_text("Heat: -%d MP", heat_penalty));
    if (leg_armor_gone(unit, "left_leg") || leg_armor_gone(unit, "right_leg"))
        items.emplace_back("Leg damage");
    if (items.empty()) return;
    std::string joined;
    for (const std::string& item : items)
        joined += (joined.empty() ? "" : ", ") + item;
    _message("  Penalties: " + joined, colors::YELLOW);
}

void BattleMovementHandler::select_turn_only() {
    Mech* unit = get_selected_unit();
    if (unit == nullptr || !_can_control_unit(*unit)) return;
    if (!unit->can_act()) {
        _message(format_text("%s: Cannot turn - mech is %s!", unit->mech_name.c_str(), inability_word(*unit)),
                 colors::RED);
        movement_blocked.emit(unit, inability_reason(*unit));
        return;
    }
    pending_movement_selection = false;
    // Stays set until clear_turn_only or clear_movement_state. No movement type is started here;
    // the line below shows the points the unit holds at this moment.
    pending_turn_only = true;
    _message(format_text("%s: Select new facing (Turn only - %d MP available)", unit->mech_name.c_str(),
                         unit->current_movement),
             colors::CYAN);
    turn_only_selected.emit(unit);
}

void BattleMovementHandler::cancel_movement_selection() {
    // Drops the whole reach along with the preview, so a type has to be chosen again before taps
    // find a hex. cancel_movement, by contrast, keeps the reach and lets the player tap another
    // hex.
    clear_movement_state();
    _message("Movement cancelled - select new movement type", colors::GRAY);
    movement_cancelled.emit();
}

// --- Taps, preview and confirmation ---

bool BattleMovementHandler::handle_movement_click(HexCoord hex) {
    Mech* unit = get_selected_unit();
    // False leaves the tap to the caller: there is no usable unit, the type choice is still open,
    // or the unit isn't the player's.
    if (unit == nullptr || pending_movement_selection || !_can_control_unit(*unit)) return false;

    // The tutorial is asked before anything changes, so a refused tap leaves an open preview as it
    // was. It returns true because the tap has been answered with a message.
    if (BattleTutorial* tutorial = _tutorial(); tutorial && !tutorial->is_hex_allowed(hex)) {
        _message("Move to the highlighted hex", colors::YELLOW);
        return true;
    }

    if (pending_move_confirmation) {
        // The open dialog decides about the previewed hex.
        if (hex == preview_destination) return true;
        // A tap elsewhere withdraws the old preview even if the new hex proves unreachable. The
        // redraw is requested here because the check below may return without another one.
        _clear_preview();
        overlays_update_requested.emit();
    }

    if (!_is_reachable(hex)) return false;
    preview_movement_path(hex);
    return true;
}

ReachableHexDetails BattleMovementHandler::legal_reach(const Mech& unit, const HexGrid& board) {
    const int mp = unit.current_movement;
    // A unit without points reaches nothing, so the searches below run with a positive limit.
    if (mp <= 0) return {};
    if (unit.movement_type_used != JUMP)
        return MovementSystem::get_reachable_hexes_with_details(unit.hex_position, mp,
                                                                unit.movement_type_used, board, &unit);
    // A jump goes straight and turns freely: its cost is the distance.
    ReachableHexDetails reach;
    // Each entry holds the distance as its cost, the two-hex path and the unchanged facing: a
    // landing hex three away costs 3, whatever lies between.
    for (HexCoord hex : MovementSystem::get_jump_hexes(unit.hex_position, mp, board, &unit))
        reach.add(hex,
                  ReachEntry{hex_distance(unit.hex_position, hex), {unit.hex_position, hex}, unit.facing});
    return reach;
}

std::vector<HexCoord> BattleMovementHandler::compute_movement_path(const Mech& unit,
                                                                   HexCoord destination) const {
    if (unit.movement_type_used == JUMP) return {unit.hex_position, destination};
    // The stored reach belongs to the selected unit only.
    if (&unit == get_selected_unit()) {
        // Reusing the stored path keeps the preview in line with the reach that was offered. A hex
        // missing there falls through to the board's own search.
        if (const ReachEntry* entry = reachable_hexes_details.find(destination))
            if (!entry->path.empty()) return entry->path;
    }
    // The board's search reads a limit of 0 or less as none; a unit without points has no path.
    if (hex_grid == nullptr || unit.current_movement <= 0) return {};
    return hex_grid->find_path(unit.hex_position, destination, unit.current_movement);
}

MovementPathCost BattleMovementHandler::calculate_path_cost(const Mech& unit,
                                                            const std::vector<HexCoord>& path) const {
    MovementPathCost cost;
    // An empty path or a jump keeps this facing, so final_facing is valid on every return.
    cost.final_facing = unit.facing;
    if (path.empty()) return cost;
    if (unit.movement_type_used == JUMP) {
        cost.movement = hex_distance(unit.hex_position, path.back());
    } else if (hex_grid != nullptr) {
        int current_facing = unit.facing;
        // Each step first turns the unit toward the next hex, then pays for entering it, and the
        // next step starts from that facing. Two steps with terrain costs 1 and 2 and turning
        // costs 0 and 1 give movement 3, rotation 1 and total 4. A path of one hex has no step and
        // costs nothing.
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            const int step_facing = FacingSystem::get_facing_to_hex(path[i], path[i + 1]);
            cost.rotation += MovementSystem::get_rotation_cost(current_facing, step_facing);
            cost.movement += MovementSystem::calculate_movement_cost(path[i], path[i + 1],
                                                                     unit.movement_type_used, *hex_grid);
            current_facing = step_facing;
        }
        cost.final_facing = current_facing;
    }
    cost.total = cost.movement + cost.rotation;
    return cost;
}

void BattleMovementHandler::preview_movement_path(HexCoord hex) {
    Mech* unit = get_selected_unit();
    if (unit == nullptr) return;
    std::vector<HexCoord> path = compute_movement_path(*unit, hex);
    // Without a path nothing is stored or signalled, so the confirmation flag can't be set for a
    // hex that has no route.
    if (path.empty()) return;
    const MovementPathCost cost = calculate_path_cost(*unit, path);
    // The cost was worked out first because the path is moved from here. All three fields are set
    // before the signals, so listeners that read the component see the new preview.
    preview_path = std::move(path);
    preview_destination = hex;
    pending_move_confirmation = true;
    movement_preview_shown.emit(preview_path, preview_destination, cost.total);
    overlays_update_requested.emit();
}

void BattleMovementHandler::confirm_movement() {
    if (!pending_move_confirmation || preview_destination.is_invalid()) {
        log_warning(LOG_CATEGORY, "Movement confirmation failed - invalid state");
        return;
    }
    Mech* unit = get_selected_unit();
    if (unit == nullptr) {
        log_warning(LOG_CATEGORY, "Movement confirmation failed - no unit selected");
        return;
    }
    // Lowered before the signal, so a second confirmation of the same preview ends in the warning
    // above. The previewed path and destination stay until execute_movement or another clear
    // removes them.
    pending_move_confirmation = false;
    movement_confirmed.emit(unit, preview_destination, std::vector<HexCoord>(preview_path));
}

void BattleMovementHandler::cancel_movement() {
    _clear_preview();
    overlays_update_requested.emit();
    _message("Movement cancelled", colors::GRAY);
    movement_cancelled.emit();
}

void BattleMovementHandler::_clear_preview() {
    preview_path.clear();
    preview_destination = HexCoord::invalid();
    pending_move_confirmation = false;
}

// Leaves the selected unit and pending_movement_selection alone; the latter belongs to the type
// dialog.
void BattleMovementHandler::clear_movement_state() {
    reachable_hexes.clear();
    reachable_hexes_details = {};
    _clear_preview();
    pending_turn_only = false;
    overlays_update_requested.emit();
}

// --- The local move ---

void BattleMovementHandler::execute_movement(Mech* unit, HexCoord hex, std::vector<HexCoord> path) {
    if (unit == nullptr || hex_grid == nullptr) return;
    const bool is_jump = unit->movement_type_used == JUMP;
    // Needs the unit still on its starting hex, as both the path and its cost are measured from
    // there.
    if (path.empty()) path = compute_movement_path(*unit, hex);
    if (path.empty()) return;

    // A move onto another unit or off the board would leave the board's record and the unit's hex
    // disagreeing; the rules never offer one.
    const UnitView* occupant = hex_grid->get_unit(hex);
    if (!hex_grid->is_valid_hex(hex) || (occupant != nullptr && occupant != unit)) {
        log_warning(LOG_CATEGORY, "Move refused: destination off the board or occupied",
                    Dict{{"mech", unit->mech_name}, {"q", hex.q}, {"r", hex.r}});
        return;
    }

    // Must be computed before move_to_hex: it reads the unit's present hex and facing, and after
    // the move a jump would measure a distance of 0.
    const MovementPathCost cost = calculate_path_cost(*unit, path);
    const HexCoord old_hex = unit->hex_position;
    // A walking path of four hexes enters three. A jump's path holds just its two ends, so its
    // length is the hex distance instead.
    const int hexes_moved = is_jump ? hex_distance(old_hex, hex) : static_cast<int>(path.size()) - 1;

    // Clears the old hex only if the board records this unit there, so another unit's record is
    // not wiped.
    if (hex_grid->get_unit(old_hex) == unit) hex_grid->set_unit(old_hex, nullptr);
    // move_to_hex counts one hex per call; the to-hit and charge rules read the hexes entered, so the
    // count is brought up to them first.
    unit->hexes_moved_this_turn += std::max(0, hexes_moved - 1);
    // For three hexes entered, 2 were added above and this call counts the third. The cost passed
    // on includes turning.
    unit->move_to_hex(hex, cost.total);
    hex_grid->set_unit(hex, unit);

    // A walk or run ends facing along its last step; a jump keeps its facing. It is set before the
    // sprite is refreshed.
    if (!is_jump) unit->facing = cost.final_facing;
    unit->update_visual_position(hex_grid);
    unit->_update_sprite();

    // Written ahead of the piloting roll, so the log tells of the move before any fall. During an
    // active tutorial there is no roll.
    _write_movement_log(*unit, old_hex, hex, hexes_moved, cost);
    if (!_tutorial()) _roll_piloting_check(*unit, old_hex, hex);

    _clear_preview();
    reachable_hexes.clear();
    reachable_hexes_details = {};

    // Follows the roll, so listeners see the unit as any fall has left it.
    movement_executed.emit(unit, old_hex, hex, cost.total);

    // A unit its fall destroyed has no facing left to choose: its activation ends without one.
    if (_can_control_unit(*unit) && !unit->is_destroyed) {
        // Adds the board's own position to turn the hex's place on the board into a world position
        // for the facing selector.
        const Vector2 world = hex_grid->hex_to_pixel(hex, true) + hex_grid->get_global_position();
        facing_adjustment_requested.emit(unit, world, unit->facing, unit->current_movement);
    }
}

void BattleMovementHandler::_write_movement_log(const Mech& unit, HexCoord from, HexCoord to, int hexes_moved,
                                                const MovementPathCost& cost) {
    _message(format_text("%s %s from [%d,%d] to [%d,%d]", unit.mech_name.c_str(),
                         movement_verb(unit.movement_type_used).c_str(), from.q, from.r, to.q, to.r),
             colors::WHITE);
    std::string line =
        format_text("  → Moved %d hex%s, Cost: %d MP", hexes_moved, hexes_moved == 1 ? "" : "es", cost.total);
    // The split appears only when turning cost something, as in "Cost: 4 MP (Terrain: 3 MP,
    // Rotation: 1 MP)".
    if (cost.rotation > 0)
        line += format_text(" (Terrain: %d MP, Rotation: %d MP)", cost.movement, cost.rotation);
    const int elevation_change = hex_grid->get_elevation(to) - hex_grid->get_elevation(from);
    // A climb of 2 prints "+2". A descent brings its own minus sign from the number, so its format
    // has none, and level moves add nothing.
    if (elevation_change != 0)
        line += format_text(elevation_change > 0 ? ", Elevation: +%d" : ", Elevation: %d", elevation_change);
    _message(line, colors::CYAN);
}

void BattleMovementHandler::_roll_piloting_check(Mech& unit, HexCoord from, HexCoord to) {
    // Dereferences the board without a test; execute_movement, its caller, has already returned if
    // there is none.
    const PilotingCheck check =
        MovementRestrictions::requires_piloting_check(from, to, *hex_grid, unit.movement_type_used, &unit);
    if (!check.required) return;
    if (unit.check_piloting_skill_roll(check.difficulty)) {
        _message(format_text("  ✓ Piloting check passed (%s)", check.reason.c_str()), colors::GRAY);
        return;
    }
    _message(format_text("  ✗ Piloting check FAILED (%s) - %s FALLS DOWN!", check.reason.c_str(),
                         unit.mech_name.c_str()),
             colors::RED);
    // The fall comes after its log line, so any destruction message follows the failure it results
    // from. It may move or change the unit's picture, hence the refresh.
    unit.fall_prone();
    unit.update_visual_position(hex_grid);
    unit._update_sprite();
    // The fall's one-point hits can take the last leg or reach the center torso.
    if (unit.needs_destruction_announcement()) _announce_fall_destruction(unit);
}

void BattleMovementHandler::_announce_fall_destruction(Mech& unit) {
    // A reason already set by the damage handling is kept; the general one fills an empty field.
    if (unit.death_reason.empty()) unit.death_reason = FALL_DEATH_REASON;
    // Marked before the signals go out, so listeners find the destruction already recorded as
    // announced.
    unit.mark_destruction_announced();
    _message(format_text("    ☠ %s DESTROYED! ☠", upper_case(unit.mech_name).c_str()), colors::RED);
    log_info(LOG_CATEGORY, unit.mech_name + " destroyed by its fall",
             Dict{{"mech", unit.mech_name}, {"reason", unit.death_reason}});
    mech_destroyed.emit(&unit, unit.death_reason);
    // Follows mech_destroyed, so the destruction has been reported by the time the scene is asked
    // whether the battle is over.
    battle_end_check_requested.emit();
}

} // namespace vordane
