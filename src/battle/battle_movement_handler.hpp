// The movement component of the battle: one unit's movement in the movement phase. It offers the choice
// of movement type (walk, run, jump, or turning in place), computes the hexes the unit can reach with the
// movement rules, previews the path to a tapped hex with its cost, and hands the confirmed move back to
// the battle scene. For single-player and tutorial battles it also carries out the move on the unit and
// the board: automatic facing, the two movement log lines and the piloting roll with its fall.
//
// A plain object created and wired by the components integrator; everything it has to say goes out by
// signals (combat-log lines, overlay redraws, the dialog and facing-selector requests). Online it stops
// at the confirmation: the server's result places the unit without this component.
#pragma once

#include "battle/battle_tutorial.hpp"
#include "engine/core/math_types.hpp"
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "rules/hex_coord.hpp"
#include "rules/movement_system.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vordane {

class HexGrid;
class Mech;

// What a path costs the unit that walks it, turning included.
struct MovementPathCost {
    int movement = 0;
    int rotation = 0;
    int total = 0;
    int final_facing = 0;

    bool operator==(const MovementPathCost&) const = default;
};

class BattleMovementHandler : public Object {
  public:
    static constexpr const char* LOG_CATEGORY = "Movement";

    // The reasons of movement_blocked.
    static constexpr const char* BLOCKED_SHUTDOWN = "Mech shutdown";
    static constexpr const char* BLOCKED_DESTROYED = "Mech destroyed";
    static constexpr const char* BLOCKED_CANNOT_INITIATE = "Cannot initiate movement";
    static constexpr const char* BLOCKED_NO_MP = "No MP available";
    static constexpr const char* BLOCKED_SURROUNDED = "Surrounded or blocked";
    // The death reason of a unit whose fall destroyed it when its own damage handling named none.
    static constexpr const char* FALL_DEATH_REASON = "Fall damage";

    BattleMovementHandler() = default;
    ~BattleMovementHandler() override = default;

    // Every hex the unit may enter with the movement type it has started and the points it has left, each
    // with its cheapest path and cost, turning included (a jump goes straight). The player is offered
    // these hexes, and the computer plans over the same ones, so neither can spend more than it has.
    static ReachableHexDetails legal_reach(const Mech& unit, const HexGrid& board);

    // --- Signals ---
    // (unit, movement type): a type was chosen and some hex is reachable.
    Signal<Mech*, int> movement_type_selected;
    // (path, destination, cost in MP with turning): the scene opens "Confirm Movement".
    Signal<std::vector<HexCoord>, HexCoord, int> movement_preview_shown;
    // (unit, destination, the previewed path)
    Signal<Mech*, HexCoord, std::vector<HexCoord>> movement_confirmed;
    Signal<> movement_cancelled;
    // (unit, from hex, to hex, cost in MP): a local move was carried out.
    Signal<Mech*, HexCoord, HexCoord, int> movement_executed;
    // (unit, reason): the unit cannot move this activation.
    Signal<Mech*, std::string> movement_blocked;
    Signal<Mech*> turn_only_selected;
    // (unit, world position of its hex, facing, movement points left): after a local move of a unit the
    // player controls.
    Signal<Mech*, Vector2, int, int> facing_adjustment_requested;
    Signal<std::string, Color> combat_message;
    Signal<> overlays_update_requested;
    // (unit, death reason): a failed piloting roll's fall destroyed the unit. Announced once, before
    // movement_executed, and followed by battle_end_check_requested, like any other destruction.
    Signal<Mech*, std::string> mech_destroyed;
    Signal<> battle_end_check_requested;

    // --- State (the integrator reads the first five directly) ---
    std::vector<HexCoord> reachable_hexes;
    // Empty for a jump.
    ReachableHexDetails reachable_hexes_details;
    // Start to destination, both included.
    std::vector<HexCoord> preview_path;
    HexCoord preview_destination = HexCoord::invalid();
    bool pending_move_confirmation = false;
    // Taps are refused while set; only set_pending_selection sets it.
    bool pending_movement_selection = false;
    bool pending_turn_only = false;
    HexGrid* hex_grid = nullptr;
    bool is_multiplayer_mode = false;
    // The battle scene's list of the local player's units, shared: the scene owns it and outlives this
    // component.
    const std::vector<Mech*>* player_mechs = nullptr;

    void setup(HexGrid* p_hex_grid, bool p_is_multiplayer = false);
    void set_player_mechs(const std::vector<Mech*>& mechs) { player_mechs = &mechs; }
    // Who tells the running tutorial (the battle scene, which outlives this component); nullptr: never a
    // tutorial (every hex allowed, piloting rolled).
    void set_tutorial_source(const BattleTutorialSource* source) { _tutorial_source = source; }
    // Stores the unit (any side) and clears the movement state.
    void set_selected_unit(Mech* unit);
    // The selected unit; nullptr when none was selected or it has been freed since.
    Mech* get_selected_unit() const;

    // --- The HUD's movement dialog, through the battle scene ---
    void select_movement_type(int movement_type);
    void select_turn_only();
    void cancel_movement_selection();

    // --- Map taps and the confirmation dialog ---
    // True when the tap was used: a preview shown, the previewed hex tapped again, or refused by the
    // tutorial.
    bool handle_movement_click(HexCoord hex);
    void preview_movement_path(HexCoord hex);
    void confirm_movement();
    void cancel_movement();

    // The local move, for the player's confirmed move and for every move of the computer opponent. An
    // empty path is computed as a preview would be.
    void execute_movement(Mech* unit, HexCoord hex, std::vector<HexCoord> path);

    // Forgets the reach, the preview and the confirmation and turn-only flags; asks for a redraw.
    void clear_movement_state();

    // The path a preview of `destination` shows for the unit: [start, destination] for a jump, the reach
    // search's path for walking and running, failing that the board's path within the unit's movement
    // points. Empty when there is none.
    std::vector<HexCoord> compute_movement_path(const Mech& unit, HexCoord destination) const;
    // The price of a path for the unit from its present hex and facing: a jump costs its straight
    // distance and keeps the facing; a walk or run pays every step's terrain and the hexsides turned
    // into it.
    MovementPathCost calculate_path_cost(const Mech& unit, const std::vector<HexCoord>& path) const;

    // --- Accessors ---
    const std::vector<HexCoord>& get_reachable_hexes() const { return reachable_hexes; }
    const std::vector<HexCoord>& get_preview_path() const { return preview_path; }
    HexCoord get_preview_destination() const { return preview_destination; }
    bool is_pending_confirmation() const { return pending_move_confirmation; }
    bool is_pending_selection() const { return pending_movement_selection; }
    void set_pending_selection(bool value) { pending_movement_selection = value; }
    bool is_turn_only_pending() const { return pending_turn_only; }
    void clear_turn_only() { pending_turn_only = false; }

    // "Walk", "Run", "Jump" ("None" and "Unknown" for the others), as the dialog lines name them.
    static std::string movement_type_name(int movement_type);
    // "Walking", "Running", "Jumping", else "Moving", as the movement log names them.
    static std::string movement_verb(int movement_type);

  private:
    bool _can_control_unit(const Mech& unit) const;
    // The tutorial while one is active; nullptr otherwise.
    BattleTutorial* _tutorial() const;
    bool _is_reachable(HexCoord hex) const;
    void _clear_preview();
    void _message(const std::string& text, Color color) { combat_message.emit(text, color); }
    void _emit_penalty_line(const Mech& unit);
    void _write_movement_log(const Mech& unit, HexCoord from, HexCoord to, int hexes_moved,
                             const MovementPathCost& cost);
    void _roll_piloting_check(Mech& unit, HexCoord from, HexCoord to);
    void _announce_fall_destruction(Mech& unit);

    Mech* _selected_unit = nullptr;
    std::weak_ptr<const void> _selected_unit_life;
    const BattleTutorialSource* _tutorial_source = nullptr;
};

} // namespace vordane
