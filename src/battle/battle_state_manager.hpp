// An older, stand-alone holder of the battle's interaction state: a phase name sets the game state and
// phase, and the selection (unit, hex, attack target, a pending movement choice) decides whether the
// player may act. Nothing in the battle creates it (BattleStateCoordinator does this work in the
// running game); it stays for tools and scenes built around it.
#pragma once

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "foundation/game_enums.hpp"
#include "rules/hex_coord.hpp"

#include <memory>
#include <string>

namespace vordane {

class Mech;

class BattleStateManager : public Node {
  public:
    explicit BattleStateManager(std::string name = "BattleStateManager") : Node(std::move(name)) {}

    // The new GameEnums::GameState as its integer value.
    Signal<int> state_changed;

    GameEnums::GameState current_state = GameEnums::GameState::MOVING;
    GameEnums::TurnPhase current_phase = GameEnums::TurnPhase::INITIATIVE;
    HexCoord selected_hex = HexCoord::invalid();
    bool pending_movement_selection = false;

    // "Movement", "Weapon Attack", "Physical Attack", "Heat" and "Initiative" set the state and phase
    // they stand for; any name announces the (possibly unchanged) state.
    void update_state_for_phase(const std::string& phase_name);

    // Kept only while the unit lives; a freed unit reads as none.
    void set_selected_unit(Mech* unit);
    Mech* get_selected_unit() const;
    void set_current_attack_target(Mech* target);
    Mech* get_current_attack_target() const;
    void clear_selection();

    bool is_player_input_allowed() const;
    void start_movement_selection() { pending_movement_selection = true; }
    void end_movement_selection() { pending_movement_selection = false; }

    GameEnums::GameState get_current_state() const { return current_state; }
    GameEnums::TurnPhase get_current_phase() const { return current_phase; }
    bool is_movement_selection_pending() const { return pending_movement_selection; }

  private:
    Mech* _selected_unit = nullptr;
    std::weak_ptr<const void> _selected_unit_life;
    Mech* _current_attack_target = nullptr;
    std::weak_ptr<const void> _current_attack_target_life;
};

} // namespace vordane
