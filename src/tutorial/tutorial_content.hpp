// The fixed content of the guided tutorial battle: the two mechs (an Atlas for the player, a Hunchback
// for the enemy), the hints the step machine asks for, and the names of the forced actions it asks the
// tutorial service to carry out. Everything here is built anew at every call, so a caller may change
// what it gets without touching the next caller's copy.
//
// A hint (`TutorialHint`) is a dictionary: "id", "title", "content" (markup with colour tags, lines
// separated by "\r\n"), "tip" (absent on two hints), "button_text" (absent: the popup shows "GOT IT";
// "": an action-required hint without a button), "blocks_game", and on some hints "action_required",
// "highlight_hex" ([q, r]), "highlight_ui", "auto_dismiss" (seconds) and "is_final". The popup reads
// the first six; the rest describe the hint for whoever needs them.
#pragma once

#include "engine/core/value.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace vordane {

// The kinds of TutorialForcedAction (the step machine's force_action signal).
namespace forced_action {
inline constexpr const char* SET_INITIATIVE = "set_initiative";
inline constexpr const char* HIGHLIGHT_HEXES = "highlight_hexes";
inline constexpr const char* FORCE_FACING = "force_facing";
inline constexpr const char* ENEMY_DEPLOY = "enemy_deploy";
inline constexpr const char* ENEMY_MOVE = "enemy_move";
inline constexpr const char* ENEMY_ATTACK = "enemy_attack";
inline constexpr const char* ENEMY_OVERHEAT = "enemy_overheat";
inline constexpr const char* AMMO_EXPLOSION = "ammo_explosion";
inline constexpr const char* BLOCK_INITIATIVE = "block_initiative";
inline constexpr const char* UNBLOCK_INITIATIVE = "unblock_initiative";
inline constexpr const char* STOP_FORCING_INITIATIVE = "stop_forcing_initiative";
} // namespace forced_action

class TutorialContent {
  public:
    // MechData of the player's Atlas AS7-D and the enemy's Hunchback HBK-4G.
    static Dict player_mech();
    static Dict enemy_mech();

    // Every hint id, in the order of the steps that ask for them.
    static const std::vector<std::string>& hint_ids();
    // The hint of that id; "initiative_result" as for a won roll of 12 against 12. An unknown id gives
    // an empty dictionary.
    static Dict hint(std::string_view id);
    // The blocking "initiative_result" hint for these totals: a tie counts as the player's win.
    static Dict initiative_result_hint(int player_total, int enemy_total);
};

} // namespace vordane
