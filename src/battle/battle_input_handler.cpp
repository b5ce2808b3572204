// The legacy map input node (see the header).
#include "battle/battle_input_handler.hpp"

#include "battlefield/hex_grid.hpp"

namespace vordane {

// Turns a press on the board into hex_clicked. The grid is held as a raw pointer beside a weak
// life token, so hex_grid() answers nullptr once the board is gone. Without a living grid, or
// while input is disabled, events return false and emit nothing.
void BattleInputHandler::setup(HexGrid* grid) {
    _hex_grid = grid;
    _hex_grid_life = grid ? grid->life_token() : std::weak_ptr<const void>{};
}

HexGrid* BattleInputHandler::hex_grid() const {
    return _hex_grid && !_hex_grid_life.expired() ? _hex_grid : nullptr;
}

bool BattleInputHandler::handle_input_event(const InputEvent& event) {
    HexGrid* grid = hex_grid();
    if (!is_input_enabled || !grid) return false;
    bool is_press = event.type == InputEvent::Type::TOUCH ||
                    (event.type == InputEvent::Type::MOUSE_BUTTON && event.pressed);
    if (!is_press) return false;
    HexCoord hex = grid->pixel_to_hex(event.position - grid->get_global_position());
    if (!grid->is_valid_hex(hex)) return false;
    hex_clicked.emit(hex);
    return true;
}

} // namespace vordane
