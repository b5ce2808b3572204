// The turn and phase sequencer of a local battle: walks each round through INITIATIVE, MOVEMENT,
// WEAPON_ATTACK, PHYSICAL_ATTACK, HEAT and END, builds the order in which the living units act in each
// activation phase, hands out one activation at a time and announces every step by signals. It holds no
// rules: whoever handles an activation (the scene, the computer opponent, the components) reports its end
// with complete_unit_activation().
//
// The node is the battle scene's child "TurnManager". What it needs of the scene it reaches through
// `owner_calls`; a missing operation is skipped. The unit lists are the scene's own vectors, kept by
// reference, so units the scene appends later are seen. In an online battle the scene writes
// `current_phase` directly so that readers see the server's phase.
#pragma once

#include "battle/battle_scene_calls.hpp"
#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/task.hpp"
#include "engine/core/value.hpp"
#include "foundation/game_enums.hpp"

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

    BattleSceneCalls owner_calls;

    Signal<std::string, int> turn_changed; // team, turn_number
    Signal<std::string> phase_changed;     // GameEnums::phase_to_string name
    Signal<Mech*> unit_activated;
    Signal<std::string> battle_ended; // "defeat" or "victory"

    // Keeps both vectors by reference (they must outlive this node's use of them), turn 1, then either
    // the stored initiative of the owner or a fresh round with the initiative screen.
    void start_battle(std::vector<Mech*>& player_mechs, std::vector<Mech*>& enemy_mechs);
    void start_turn();
    // The initiative values are already on the units; `data` is not read.
    void use_precalculated_initiative(const Dict& data);
    void advance_phase();
    void complete_unit_activation();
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
