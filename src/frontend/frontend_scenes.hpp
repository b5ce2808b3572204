// The scene paths the front end opens, and the registration of its services and scenes with the program.
// The battle's two paths and the HUD's ways out (main menu, team setup) are named where those layers
// define them.
#pragma once

#include "battle/battle_scene_paths.hpp"
#include "hud/hud_services.hpp"

namespace vordane {

inline constexpr const char* AUTH_SCREEN_SCENE = "scenes/auth_screen";
inline constexpr const char* SERVER_MAIN_SCENE = "scenes/server_main";
inline constexpr const char* BATTLE_SCENE = BATTLE_SCENE_PATH;
inline constexpr const char* BATTLE_SCENE_SIMPLE = SINGLE_PLAYER_BATTLE_SCENE_PATH;
inline constexpr const char* MECH_BAY_SCREEN_SCENE = "scenes/mech_bay_screen";
inline constexpr const char* MECH_BAY_ADVANCED_SCENE = "scenes/mech_bay_advanced";
inline constexpr const char* MATCHMAKING_SCENE = "scenes/matchmaking_screen";

// Registers the services "MechBayManager" and "SelectedLoadoutManager" and the scenes of the main menu,
// team setup, the loadout browser and the advanced loadout editor.
void register_frontend();

} // namespace vordane
