// The scene paths the front end opens, and the registration of its services and scenes with the program.
#pragma once

namespace vordane {

inline constexpr const char* MAIN_MENU_SCENE = "scenes/main_menu";
inline constexpr const char* AUTH_SCREEN_SCENE = "scenes/auth_screen";
inline constexpr const char* SERVER_MAIN_SCENE = "scenes/server_main";
inline constexpr const char* BATTLE_SCENE = "scenes/battle_scene";
inline constexpr const char* BATTLE_SCENE_SIMPLE = "scenes/battle_scene_simple";
inline constexpr const char* TEAM_SETUP_SCENE = "scenes/team_setup";
inline constexpr const char* MECH_BAY_SCREEN_SCENE = "scenes/mech_bay_screen";
inline constexpr const char* MECH_BAY_ADVANCED_SCENE = "scenes/mech_bay_advanced";
inline constexpr const char* MATCHMAKING_SCENE = "scenes/matchmaking_screen";

// Registers the services "MechBayManager" and "SelectedLoadoutManager" and the scenes of the main menu,
// team setup, the loadout browser and the advanced loadout editor.
void register_frontend();

} // namespace vordane
