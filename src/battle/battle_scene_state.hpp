// The battle scene's fields that its components integrator writes or reads: the one copy of the
// selection, the input state that routes map taps, the deployment hexes and unit being placed, and the
// movement handler's reach and preview as the scene keeps them. The battle scene owns this record and the
// integrator reaches it through BattleIntegratorHost::battle_state(), so nothing keeps a second copy to
// drift from it.
#pragma once

#include "foundation/game_enums.hpp"
#include "rules/hex_coord.hpp"
#include "rules/movement_system.hpp"

#include <vector>

namespace vordane {

class Mech;
class Node;

struct BattleSceneState {
    // The hex the open facing selector belongs to (a deployment hex, or the unit's hex after a move).
    HexCoord selected_hex = HexCoord::invalid();
    GameEnums::GameState current_state = GameEnums::GameState::MOVING;
    // The unit whose activation is current; it stays set between activations.
    Mech* selected_unit = nullptr;
    std::vector<HexCoord> valid_deployment_hexes;
    Mech* current_deploying_mech = nullptr;
    std::vector<HexCoord> reachable_hexes;
    ReachableHexDetails reachable_hexes_details;
    std::vector<HexCoord> preview_path;
    HexCoord preview_destination = HexCoord::invalid();
    bool pending_move_confirmation = false;
    bool pending_movement_selection = false;
    bool pending_turn_only = false;

    bool is_tutorial_mode = false;
    bool is_multiplayer_mode = false;
    // The parent of weapon-fire effects once the scene has made it; nullptr before.
    Node* effects_layer = nullptr;
};

} // namespace vordane
