// The tutorial service, the global node "TutorialManager": it owns the running tutorial. For one tutorial
// battle it creates the step machine (TutorialBattleController), relays the machine's signals to the
// battle scene (hints to the hint popup and the END lock to the HUD, input blocks to the HUD, forced
// actions to the scene's mechs and board), answers the restriction queries of the battle flow and the
// HUD, passes their events on through its notify hooks, keeps the flags the battle reads while a
// tutorial runs, and records a finished or skipped tutorial in "tutorial_completed.save".
//
// The battle reaches it through BattleTutorial (the scene and its components), the HUD through
// HudTutorialService and the main menu through FrontendTutorialService, each found by the service name. Each
// call on the scene, its HUD, popup, board, camera or mechs is skipped when that object is missing.
//
// Every tutorial starts from the same flags (dice forced, nothing blocked), whatever an earlier one of
// the run left behind, and a tutorial battle that ends in any way takes the hand-over flag "is_tutorial"
// off the MechBayManager, so the next battle is an ordinary one.
#pragma once

#include "battle/battle_tutorial.hpp"
#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/task.hpp"
#include "engine/core/value.hpp"
#include "frontend/frontend_services.hpp"
#include "frontend/mech_bay_manager.hpp"
#include "hud/hud_services.hpp"
#include "tutorial/tutorial_battle_controller.hpp"

#include <memory>
#include <string>
#include <vector>

namespace vordane {

class BattleScene;
class Mech;
class SceneTree;
class TutorialHintPopup;

class TutorialManager : public Node,
                        public BattleTutorial,
                        public HudTutorialService,
                        public FrontendTutorialService {
  public:
    static constexpr const char* NODE_NAME = "TutorialManager";
    static constexpr const char* LOG_CATEGORY = "Tutorial";
    static constexpr const char* COMPLETION_FILE = "user://tutorial_completed.save";
    // The mech bay's hand-over flag that makes the next battle the tutorial.
    static constexpr const char* TUTORIAL_FLAG = MechBayManager::IS_TUTORIAL_KEY;
    static constexpr double ENEMY_CAMERA_DELAY = 0.2;
    static constexpr double ENEMY_CAMERA_DURATION = 0.8;
    // The pan that brings a hex the player must tap out from under the HUD.
    static constexpr double OPEN_MAP_PAN_DURATION = 0.5;

    TutorialManager();
    ~TutorialManager() override;

    // The service of the tree; nullptr when absent.
    static TutorialManager* find(const SceneTree* tree);

    // --- Flags the battle reads ---
    bool movement_selector_blocked = false;
    bool heat_phase_blocked = false;
    bool initiative_roll_forced = true;
    bool _initiative_blocked = false;

    // --- Announced to whoever subscribes ---
    Signal<> tutorial_started;
    Signal<> tutorial_completed;
    Signal<Dict> hint_requested;

    // --- The tutorial's lifetime ---
    void start_tutorial(BattleScene& battle_scene) override;
    // The main menu's "Skip Tutorial": records the tutorial as completed and clears the hand-over flag.
    void skip_tutorial() override;
    // Forgets the step machine and the scene.
    void _cleanup_battle_controller();
    // The tutorial battle scene leaves the tree (the scene then also clears the active flag).
    void cleanup_battle_controller() override;
    // Deletes the completion record and forgets the running tutorial.
    void reset_tutorial();
    // False only when the completion record exists and says "completed".
    bool should_show_tutorial() const;
    bool is_tutorial_completed_state() const { return !should_show_tutorial(); }
    std::shared_ptr<TutorialBattleController> get_battle_controller() const { return battle_controller; }
    BattleScene* get_battle_scene() const { return _battle_scene; }

    bool is_tutorial_active() const override { return _is_tutorial_active; }
    void set_tutorial_active(bool active) override { _is_tutorial_active = active; }
    Dict get_tutorial_player_mech() override;
    Dict get_tutorial_enemy_mech() override;
    std::unique_ptr<Node> create_hint_popup() override;

    // --- Queries (true without a step machine, where they forward to it) ---
    bool is_hex_allowed(HexCoord hex) const override;
    bool is_facing_allowed(int facing) const override;
    bool can_select_movement_type(const std::string& movement_type) const;
    bool can_skip_movement() const override;
    bool can_skip_attack() const override;
    bool can_end_turn() const;
    bool is_initiative_blocked() const override { return _initiative_blocked; }
    bool is_initiative_roll_forced() const override { return initiative_roll_forced; }
    bool is_heat_phase_blocked() const override { return heat_phase_blocked; }
    bool is_movement_selector_blocked() const override { return movement_selector_blocked; }
    std::vector<int> allowed_facings() const override;

    // --- Hooks: each forwards to the step machine when there is one ---
    void notify_deployment_completed(HexCoord hex) override;
    void notify_deployment_facing_selected(int facing) override;
    void notify_movement_type_selected(const std::string& movement_type) override;
    void notify_movement_completed(HexCoord hex) override;
    void notify_facing_selected(int facing) override;
    void notify_weapon_attack_phase() override;
    void notify_target_selected() override;
    void notify_weapons_selected() override;
    void notify_weapon_fired() override;
    void notify_physical_attack_completed() override;
    void notify_initiative_completed(const Dict& data) override;
    void notify_end_turn_pressed() override;
    void notify_hint_dismissed();

    // --- Forced actions ---
    void force_enemy_movement_to_target() override;
    // Carries out one TutorialForcedAction on the running tutorial's scene.
    void _on_force_action(const std::string& kind, const Dict& data);

    // The completion record: {"completed": true, "timestamp": Unix seconds}, replacing the file.
    bool write_completion_file();

    std::shared_ptr<TutorialBattleController> battle_controller;

  protected:
    void _enter_tree() override;

  private:
    void _on_hint_requested(const Dict& hint);
    void _on_input_blocked();
    void _on_input_unblocked();
    void _on_tutorial_completed();
    void _remove_tutorial_flag();
    void _hide_action_hint_silently();
    void _highlight_tutorial_hexes(const Dict& data);
    void _clear_tutorial_highlight();
    void _force_enemy_deploy(const Dict& data);
    Task<> _center_camera_on_enemy(HexCoord hex);
    void _force_enemy_move(HexCoord hex, int facing);
    // Pans the camera so the hexes the step asks the player to tap lie where the HUD leaves the map
    // open, when one of them does not.
    void _bring_hexes_into_open_map(const std::vector<HexCoord>& hexes);
    // The screen rectangles an action-required hint must leave uncovered: the dialogs and buttons on
    // show that the player works with, and the hexes the step asks for.
    std::vector<Rect2> _action_targets_on_screen() const;

    BattleScene* _scene() const;
    TutorialHintPopup* _popup() const;
    Mech* _player_mech() const;
    Mech* _enemy_mech() const;

    bool _is_tutorial_active = false;
    BattleScene* _battle_scene = nullptr;
    std::weak_ptr<const void> _battle_scene_life;
};

} // namespace vordane
