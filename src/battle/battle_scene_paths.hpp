// The paths the battle scene is opened by: the scene of every battle (the main menu's tutorial, online
// matches) and its single-player variant, which team setup opens. Both build the same BattleScene.
#pragma once

namespace vordane {

inline constexpr const char* BATTLE_SCENE_PATH = "scenes/battle_scene";
inline constexpr const char* SINGLE_PLAYER_BATTLE_SCENE_PATH = "scenes/battle_scene_simple";
// The developer name of the same scene: `--scene battle`.
inline constexpr const char* BATTLE_SCENE_DEV_NAME = "battle";

} // namespace vordane
