// What the battle HUD asks of global services that later layers provide: the guided tutorial
// ("TutorialManager") and the online client ("NetworkManager") implement these interfaces, and the HUD
// finds them among the scene tree's services by name, using one only when the cast succeeds. A tree
// without them (single player, tests) simply has no tutorial and no match. Also the scenes the HUD
// leaves the battle for.
#pragma once

#include "engine/core/signal.hpp"

#include <string>

namespace vordane {

class AudioManager;
class SceneTree;

inline constexpr const char* TUTORIAL_MANAGER_SERVICE = "TutorialManager";
inline constexpr const char* MAIN_MENU_SCENE = "scenes/main_menu";
inline constexpr const char* TEAM_SETUP_SCENE = "scenes/team_setup";

class HudTutorialService {
  public:
    virtual ~HudTutorialService() = default;
    // A tutorial battle is running.
    virtual bool is_tutorial_active() const = 0;
    // The current step keeps the movement-type dialog closed.
    virtual bool is_movement_selector_blocked() const = 0;
    virtual void notify_end_turn_pressed() = 0;
    virtual void notify_weapons_selected() = 0;
};

class HudNetworkService {
  public:
    virtual ~HudNetworkService() = default;
    virtual bool is_in_match() const = 0;
    virtual void disconnect_from_server() = 0;
    // The name chat lines are sent under.
    virtual std::string get_local_player_name() const = 0;
    virtual void send_chat_message(const std::string& text) = 0;
    // (sender name, message) of the opponent's chat lines.
    virtual Signal<std::string, std::string>& chat_message_received() = 0;
};

// nullptr when the tree, the service or the interface is missing.
HudTutorialService* find_hud_tutorial(const SceneTree* tree);
HudNetworkService* find_hud_network(const SceneTree* tree);
AudioManager* find_audio_manager(const SceneTree* tree);

// The tutorial service when it reports a running tutorial; nullptr otherwise.
HudTutorialService* active_hud_tutorial(const SceneTree* tree);

} // namespace vordane
