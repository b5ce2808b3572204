// The guided tutorial as the battle sees it: what the battle scene and its components ask of the global
// service "TutorialManager" and the events they report to it. The tutorial service implements it.
//
// A battle without a tutorial is normal (single player, online, a game built without the tutorial): the
// scene then answers "no tutorial" and every tutorial step is skipped. Components never keep the tutorial
// they were given at set-up; they ask BattleTutorialSource each time, because the tutorial starts after
// the components are set up and may end while the battle goes on.
#pragma once

#include "engine/core/value.hpp"
#include "rules/hex_coord.hpp"

#include <memory>
#include <string>
#include <vector>

namespace vordane {

class BattleScene;
class Node;

class BattleTutorial {
  public:
    static constexpr const char* SERVICE_NAME = "TutorialManager";

    virtual ~BattleTutorial() = default;

    // --- The tutorial's life in one battle ---
    // Marks the tutorial active, creates its battle controller over this scene and starts the scripted
    // steps (first step 0.5 s later).
    virtual void start_tutorial(BattleScene& scene) = 0;
    // The battle scene leaves the tree: drop the controller and every reference to the scene.
    virtual void cleanup_battle_controller() = 0;
    virtual bool is_tutorial_active() const = 0;
    virtual void set_tutorial_active(bool active) = 0;
    // The two units of the tutorial battle (an Atlas for the player, a Hunchback for the enemy).
    virtual Dict get_tutorial_player_mech() = 0;
    virtual Dict get_tutorial_enemy_mech() = 0;
    // The hint window the scene adds as its child "TutorialHintPopup" (processing while paused).
    virtual std::unique_ptr<Node> create_hint_popup() = 0;

    // --- Gates the battle asks (answers for the current step; true without a controller) ---
    virtual bool is_initiative_blocked() const = 0;
    // The initiative screen rolls fixed dice (6 and 6 for the player, 1 and 1 for the enemy).
    virtual bool is_initiative_roll_forced() const = 0;
    virtual bool is_heat_phase_blocked() const = 0;
    virtual bool is_hex_allowed(HexCoord hex) const = 0;
    virtual bool is_facing_allowed(int facing) const = 0;
    virtual bool can_skip_movement() const = 0;
    virtual bool can_skip_attack() const = 0;
    // The controller's allowed facings for the current step; empty: every facing.
    virtual std::vector<int> allowed_facings() const = 0;

    // --- Events the battle reports ---
    virtual void notify_deployment_completed(HexCoord hex) = 0;
    virtual void notify_deployment_facing_selected(int facing) = 0;
    // "walk", "run", "jump" or "".
    virtual void notify_movement_type_selected(const std::string& movement_type) = 0;
    virtual void notify_movement_completed(HexCoord hex) = 0;
    virtual void notify_facing_selected(int facing) = 0;
    virtual void notify_weapon_attack_phase() = 0;
    virtual void notify_target_selected() = 0;
    virtual void notify_weapons_selected() = 0;
    virtual void notify_weapon_fired() = 0;
    virtual void notify_physical_attack_completed() = 0;
    virtual void notify_initiative_completed(const Dict& data) = 0;

    // --- The scripted enemy ---
    // Moves the tutorial's enemy to its scripted hex and facing (the board, its drawing and the scene's
    // update_mech_visibility).
    virtual void force_enemy_movement_to_target() = 0;
};

// Who answers "which tutorial runs now": the battle scene. nullptr outside a tutorial battle or when the
// tutorial service is absent.
class BattleTutorialSource {
  public:
    virtual ~BattleTutorialSource() = default;
    virtual BattleTutorial* active_tutorial() const = 0;
};

} // namespace vordane
