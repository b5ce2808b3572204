// An older, stand-alone map input node: a press on the board becomes a hex, and the HUD's requests are
// re-emitted as signals. Nothing in the battle creates it (BattleInputRouter does this work in the
// running game); it stays for tools and scenes built around it.
#pragma once

#include "engine/core/input_event.hpp"
#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"
#include "rules/hex_coord.hpp"

#include <memory>
#include <string>

namespace vordane {

class HexGrid;

class BattleInputHandler : public Node {
  public:
    explicit BattleInputHandler(std::string name = "BattleInputHandler") : Node(std::move(name)) {}

    Signal<HexCoord> hex_clicked;
    Signal<int> movement_type_selected;
    Signal<Array> weapon_selected;
    Signal<std::string> physical_attack_selected;
    Signal<> end_turn_requested;

    bool is_input_enabled = true;

    // Keeps the board while it lives.
    void setup(HexGrid* grid);
    HexGrid* hex_grid() const;
    void enable_input() { is_input_enabled = true; }
    void disable_input() { is_input_enabled = false; }

    // A touch (down or up) or a mouse-button press on a board hex emits hex_clicked and returns true.
    // The event's window position is taken as a position on the board's canvas: no camera applies.
    bool handle_input_event(const InputEvent& event);

    void request_movement_type(int movement_type) { movement_type_selected.emit(movement_type); }
    void request_weapon_fire(const Array& weapon_indices) { weapon_selected.emit(weapon_indices); }
    void request_physical_attack(const std::string& attack_type) {
        physical_attack_selected.emit(attack_type);
    }
    void request_end_turn() { end_turn_requested.emit(); }

  private:
    HexGrid* _hex_grid = nullptr;
    std::weak_ptr<const void> _hex_grid_life;
};

} // namespace vordane
