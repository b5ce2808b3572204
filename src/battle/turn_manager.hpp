// The turn and phase sequencer of a local battle: walks each round through INITIATIVE, MOVEMENT,
// WEAPON_ATTACK, PHYSICAL_ATTACK, HEAT and END, builds the order in which the living units act in each
// activation phase, hands out one activation at a time and announces every step by signals. It holds no
// rules: whoever handles an activation (the scene, the computer opponent, the components) reports its end
// with complete_unit_activation().
//
// The node is the battle scene's child "TurnManager". What it needs of the scene it asks its owner
// (TurnManagerOwner); without an owner (a sequencer on its own) a round passes its initiative after
// 0.5 s. The unit lists are the scene's own vectors, kept by reference, so units the scene appends later
// are seen. In an online battle the scene writes `current_phase` directly so that readers see the
// server's phase.
//
// Every activation is completed exactly once. Each one gets a number when it begins; a completion that
// names an activation (complete_activation) ends it only while it is still the open one, so a late
// completion of an earlier unit never ends the next unit's activation. A completion that names none
// (complete_unit_activation: END, the end of an attack) ends the open activation, or, in the "End"
// phase, starts the next round; at any other moment (a phase's start-up pause, the pause after
// "Initiative", the heat phase) there is nothing to complete and it is refused. A unit destroyed after
// its phase's order was built is passed over when its turn comes.
#pragma once

#include "battle/turn_manager_owner.hpp"
#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/task.hpp"
#include "engine/core/value.hpp"
#include "foundation/game_enums.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace vordane {

class Mech;

class TurnManager : public Node {
  public:
    static constexpr const char* NODE_NAME = "TurnManager";
    // Seconds between "Initiative" and "Movement" when no initiative screen holds the round.
    static constexpr double INITIATIVE_PAUSE = 0.5;

    TurnManager();

    int current_turn = 1;
    GameEnums::TurnPhase current_phase = GameEnums::TurnPhase::INITIATIVE;
    // Always "player": the local battle has one human side.
    std::string current_team = "player";
    std::vector<Mech*> units_to_activate;
    int current_unit_index = 0;
    bool is_phase_transitioning = false;

    // The battle scene; it owns this node and outlives it. nullptr: no owner.
    void set_owner(TurnManagerOwner* owner) { _owner = owner; }
    TurnManagerOwner* get_owner() const { return _owner; }

    Signal<std::string, int> turn_changed; // team, turn_number
    Signal<std::string> phase_changed;     // GameEnums::phase_to_string name
    Signal<Mech*> unit_activated;
    Signal<std::string> battle_ended; // "defeat" or "victory"
    // The activation of the unit has been completed (once per unit_activated).
    Signal<Mech*> unit_activation_completed;

    // Keeps both vectors by reference (they must outlive this node's use of them), turn 1, then either
    // the stored initiative of the owner or a fresh round with the initiative screen.
    void start_battle(std::vector<Mech*>& player_mechs, std::vector<Mech*>& enemy_mechs);
    void start_turn();
    // The initiative values are already on the units; `data` is not read.
    void use_precalculated_initiative(const Dict& data);
    void advance_phase();
    // Ends the open activation and activates the next unit at once (or advances the phase past the
    // last); in the "End" phase starts the next round. False, with a warning, when there is nothing to
    // complete.
    bool complete_unit_activation();
    // Ends the activation numbered `activation` only while it is the open one; false otherwise.
    bool complete_activation(uint64_t activation);
    // The number of the open activation; 0 when none is open.
    uint64_t get_open_activation() const { return _open_activation; }
    Mech* get_active_unit() const;
    // The round has passed its heat phase and waits for END to start the next one.
    bool is_waiting_for_next_round() const;
    // The battle is over: no activation, phase or round follows, and every completion is refused.
    void halt();
    bool is_halted() const { return _halted; }
    void activate_next_unit();
    void end_turn();
    void end_battle(const std::string& result);
    std::string get_current_phase_name() const;
    bool is_player_turn() const;

    // The scene's lists (empty before start_battle).
    const std::vector<Mech*>& player_units() const;
    const std::vector<Mech*>& enemy_units() const;

  private:
    Task<> _run_phase_transition();
    Task<> _start_activation_phase();
    Task<> _advance_after(double seconds);
    // Waits on this node's tree; outside a tree there is no clock, so it returns at once.
    Task<> _pause(double seconds);
    void _build_activation_order();

    void _close_open_activation();

    TurnManagerOwner* _owner = nullptr;
    uint64_t _activation_serial = 0;
    uint64_t _open_activation = 0;
    bool _halted = false;
    std::vector<Mech*>* _player_units = nullptr;
    std::vector<Mech*>* _enemy_units = nullptr;
    // True while a transition runs without waiting: its announcement, its start-up and its first
    // activation with whatever completes at once inside it. A request to advance made there comes from
    // the transition's own listeners (a phase with nothing left to wait for) and is carried out when the
    // transition ends; requests arriving while the transition waits are dropped.
    bool _transition_running_at_once = false;
    bool _advance_requested_by_transition = false;
};

} // namespace vordane
