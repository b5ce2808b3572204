// The battle state coordinator: one of the battle components. It listens to the turn sequencer, turns each
// phase name into the battle's game state, relays the turn, phase and unit signals to the integrator, and
// decides whether a local battle has ended. It holds references to the battle scene's unit lists and to
// the sequencer and owns nothing else.
#pragma once

#include "engine/core/math_types.hpp"
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"
#include "foundation/game_enums.hpp"

#include <memory>
#include <string>
#include <vector>

namespace vordane {

class Mech;
class TurnManager;

// The end check's verdict. While both sides keep a living mech only `ended` (false) means anything.
struct BattleEndCheckResult {
    bool ended = false;
    // The first mech of the winning side's list, alive or not; "Enemy" or "Player" for an empty list.
    std::string winner;
    // The first destroyed mech of the losing side's list; "" for an empty list.
    std::string loser;
    // The loser's death text; "" for an empty list.
    std::string reason;
    bool player_won = false;

    // {"ended": false} alone while the battle goes on; all five keys once it has ended.
    Dict to_dict() const;
};

class BattleStateCoordinator : public Object {
  public:
    BattleStateCoordinator() = default;

    GameEnums::GameState current_state = GameEnums::GameState::MOVING;
    Mech* selected_unit = nullptr;
    bool is_my_turn = false;
    int current_turn = 0;
    std::string current_phase;
    bool is_multiplayer_mode = false;
    std::string my_team;

    Signal<GameEnums::GameState> state_changed;
    Signal<std::string> phase_changed;
    Signal<std::string, int> turn_changed; // team, turn_number
    Signal<Mech*> unit_activated;
    Signal<> battle_started; // part of the component's interface; nothing emits it
    Signal<std::string, std::string, std::string> battle_ended; // winner, loser, reason
    Signal<std::string, Color> combat_message;

    // Subscribes to the sequencer's phase, turn and unit signals (nothing without a sequencer). A second
    // setup replaces the first subscriptions.
    void setup(TurnManager* p_turn_manager, bool p_is_multiplayer = false, const std::string& p_my_team = "");
    // Keeps both vectors by reference; they must outlive the coordinator's use of them.
    void set_mechs(std::vector<Mech*>& p_player_mechs, std::vector<Mech*>& p_enemy_mechs);
    void set_state(GameEnums::GameState new_state);
    BattleEndCheckResult check_battle_end();
    // `data`: "player_dice" and "enemy_dice" (two ints each), "player_total", "enemy_total" and an
    // optional "winner". Missing dice or totals read as 0.
    void emit_initiative_messages(const Dict& data);

    bool is_player_unit(const Mech* unit) const;
    bool is_enemy_unit(const Mech* unit) const;
    bool can_player_act() const;
    void end_current_activation();
    void advance_phase();

    void set_selected_unit(Mech* unit) { selected_unit = unit; }
    void set_my_turn(bool value) { is_my_turn = value; }
    GameEnums::GameState get_current_state() const { return current_state; }
    const std::string& get_current_phase() const { return current_phase; }
    int get_current_turn() const { return current_turn; }
    Mech* get_selected_unit() const { return selected_unit; }
    bool is_in_state(GameEnums::GameState state) const { return current_state == state; }
    bool is_in_phase(const std::string& phase) const { return current_phase == phase; }
    // {"player": living player mechs, "enemy": living enemy mechs}.
    Dict get_alive_count() const;

    // The sequencer given to setup; nullptr when none was given or it has been freed since.
    TurnManager* turn_manager() const;
    const std::vector<Mech*>& player_mechs() const;
    const std::vector<Mech*>& enemy_mechs() const;

    // "<name> destroyed by <destroyer>" (or just the name), then a line break and the death reason with
    // every word capitalised when the mech has one.
    static std::string death_text(const Mech& mech);
    // "MOVING", "TARGETING", ...
    static std::string state_name(GameEnums::GameState state);

  private:
    void _on_phase_changed(const std::string& phase_name);
    void _on_turn_changed(const std::string& team, int turn_number);
    void _on_unit_activated(Mech* unit);
    void _disconnect_turn_manager();

    TurnManager* _turn_manager = nullptr;
    std::weak_ptr<const void> _turn_manager_life;
    ConnectionId _phase_connection = 0;
    ConnectionId _turn_connection = 0;
    ConnectionId _unit_connection = 0;
    std::vector<Mech*>* _player_mechs = nullptr;
    std::vector<Mech*>* _enemy_mechs = nullptr;
};

} // namespace vordane
