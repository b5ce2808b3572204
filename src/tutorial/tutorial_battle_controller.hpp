// The script of the guided tutorial battle: a step machine over TutorialStep. Entering a step sets what
// the player may do (allowed hexes and facings, the awaited action), asks for a hint and for forced
// actions through its signals, blocks or unblocks input, and sometimes drives the battle scene itself
// (initiative screen, facing selector, movement-type dialog, camera). A step is left on one event: the
// dismissal of its hint, a player action the battle reports, or the end of a fixed wait.
//
// The tutorial service (TutorialManager) creates one controller per tutorial battle, holds the only
// lasting reference to it, connects its signals and forwards the battle's events to it. The controller
// holds the battle scene without owning it; every use of the scene, its HUD, popup, board, camera and
// mech lists is skipped when that object is missing, so a controller also runs with no scene at all.
//
// Waits are one-shot timers that keep running while a blocking hint pauses the game. After each wait
// the controller looks again before it acts: the tutorial must still run, the step must still be the one
// that started the wait, and the scene must still exist; otherwise the wait ends quietly. A controller
// freed during a wait never resumes (its coroutines are bound to it).
#pragma once

#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/task.hpp"
#include "engine/core/value.hpp"
#include "rules/hex_cell.hpp"
#include "rules/hex_coord.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vordane {

class BattleScene;
class Mech;
class SceneTree;
class TutorialHintPopup;

// The numbers are compared as numbers (the weapon-attack-phase event acts in 7 to 11).
enum class TutorialStep : int {
    WELCOME = 0,
    DEPLOYMENT_EXPLANATION = 1,
    DEPLOYMENT_SELECT_HEX = 2,
    DEPLOYMENT_FACING = 3,
    ENEMY_DEPLOYMENT = 4,
    INITIATIVE_EXPLANATION = 5,
    INITIATIVE_ROLL = 6,
    MOVEMENT_TYPES = 7,
    MOVEMENT_SELECT_WALK = 8,
    MOVEMENT_SELECT_HEX = 9,
    FACING_EXPLANATION = 10,
    FACING_SELECT = 11,
    WEAPONS_EXPLANATION = 12,
    WEAPONS_SELECT_TARGET = 13,
    WEAPONS_SELECT_WEAPONS = 14,
    WEAPONS_FIRE = 15,
    HEAT_EXPLANATION = 16,
    ENEMY_TURN_MOVEMENT = 17,
    ENEMY_TURN_ATTACK = 18,
    DAMAGE_EXPLANATION = 19,
    END_OF_TURN = 20,
    PROMPT_END_TURN = 21,
    WAITING_ROUND2_INITIATIVE = 22,
    ROUND_2_START = 23,
    PHYSICAL_APPROACH = 24,
    PHYSICAL_EXPLANATION = 25,
    PHYSICAL_ATTACK = 26,
    ENEMY_SHUTDOWN_SETUP = 27,
    SHUTDOWN_EXPLANATION = 28,
    FINAL_ATTACK = 29,
    AMMO_EXPLOSION = 30,
    AMMO_EXPLANATION = 31,
    VICTORY = 32,
    COMPLETED = 33,
};

class TutorialBattleController : public Object,
                                 public std::enable_shared_from_this<TutorialBattleController> {
  public:
    static constexpr int64_t TUTORIAL_MAP_SEED = 42424242;
    static constexpr HexCoord PLAYER_START_HEX{6, 12};
    static constexpr int PLAYER_START_FACING = 0;
    static constexpr HexCoord ENEMY_START_HEX{6, 3};
    static constexpr int ENEMY_START_FACING = 3;
    static constexpr HexCoord ENEMY_MOVEMENT_TARGET_HEX{6, 8};
    static constexpr int ENEMY_MOVEMENT_TARGET_FACING = 3;
    static constexpr HexCoord MOVEMENT_TARGET_HEX{6, 9};

    static constexpr double START_DELAY = 0.5;
    static constexpr double MOVEMENT_SELECTOR_DELAY = 0.3;
    static constexpr double CAMERA_PAN_DURATION = 0.6;
    static constexpr double WEAPON_FIRED_DELAY = 1.5;
    static constexpr double PHYSICAL_ATTACK_DELAY = 1.0;
    static constexpr double ENEMY_MOVEMENT_DELAY = 2.5;
    static constexpr double ENEMY_ATTACK_DELAY = 2.0;
    static constexpr double ENEMY_SHUTDOWN_DELAY = 3.5;
    static constexpr double AMMO_EXPLOSION_DELAY = 3.5;
    // Where the deployment's facing selector opens when the scene cannot place the hex on screen.
    static constexpr float FALLBACK_SCREEN_X = 400.0f;
    static constexpr float FALLBACK_SCREEN_Y = 300.0f;
    static constexpr const char* TEAM_SETUP_SCENE = "scenes/team_setup";

    TutorialBattleController() = default;
    ~TutorialBattleController() override = default;

    // --- Signals (connected by the tutorial service only) ---
    Signal<> input_blocked;
    Signal<> input_unblocked;
    Signal<Dict> hint_requested;
    // (kind, data): a TutorialForcedAction.
    Signal<std::string, Dict> force_action;
    Signal<> tutorial_completed;
    // Every step entered, the first included, in order (for whoever follows the script's progress).
    Signal<TutorialStep> step_entered;

    // --- State ---
    TutorialStep current_step = TutorialStep::WELCOME;
    BattleScene* battle_scene = nullptr;
    bool is_active = false;
    // Empty: every hex / every facing.
    std::vector<HexCoord> allowed_hexes;
    std::vector<int> allowed_facings;
    std::string required_action;

    // Keeps the scene, becomes active and enters WELCOME 0.5 s later. `scene` may be nullptr.
    void start(BattleScene* scene);

    // --- Event inputs (each acts only in its steps) ---
    void on_hint_dismissed();
    void on_deployment_completed(HexCoord hex);
    void on_deployment_facing_selected(int facing);
    void on_facing_selected(int facing);
    void on_movement_type_selected(const std::string& movement_type);
    void on_movement_completed(HexCoord hex);
    // Returns at the first wait (the silent hide of a hint on show); callers may drop the task.
    Task<> on_weapon_attack_phase();
    void on_target_selected();
    void on_weapons_selected();
    Task<> on_weapon_fired();
    Task<> on_physical_attack_completed();
    void on_initiative_completed(const Dict& data);
    void on_end_turn_pressed();

    // --- Queries ---
    bool is_hex_allowed(HexCoord hex) const;
    bool is_facing_allowed(int facing) const;
    bool is_action_allowed(const std::string& action) const;
    // These four look at the step alone, not at is_active.
    bool can_select_movement_type(const std::string& movement_type) const;
    bool can_skip_movement() const;
    bool can_skip_attack() const;
    bool can_end_turn() const;
    // The hexes the current step asks the player to tap: its allowed hexes, or the enemy's hex when the
    // step asks for a target or an attack; empty when it asks for no hex.
    std::vector<HexCoord> hexes_to_tap() const;

    // --- Content ---
    static HexCellMap generate_tutorial_map_data(int width, int height);
    static Dict get_tutorial_player_mech();
    static Dict get_tutorial_enemy_mech();

  private:
    void _enter_step(TutorialStep step, bool first = false);
    void _run_entry_actions(TutorialStep step);
    Task<> _start_after_delay();
    // Step 22: the finished step's hint goes first, then the round ends and the next one's initiative
    // screen opens.
    Task<> _start_round_two();
    Task<> _open_movement_selector_after_delay();
    // Enters `next` after `seconds` when `step` is still current (and the tutorial and its scene live).
    Task<> _advance_after(double seconds, TutorialStep step, TutorialStep next);
    void _end_tutorial();

    void _block();
    void _unblock();
    void _hint(const std::string& id);
    void _force(const std::string& kind, Dict data = {});
    void _show_deployment_facing_selector();
    void _pan_camera_to_player();

    // The physical-attack step ends when no attack can come any more (see the .cpp).
    void _watch_physical_attack_phase();
    void _on_battle_phase_changed(const std::string& phase);
    bool _physical_attack_possible() const;

    // Whether the tutorial still runs on a living scene (or was started without one) in `step`.
    bool _still_in(TutorialStep step) const;
    bool _scene_alive() const;
    BattleScene* _scene() const;
    SceneTree* _tree() const;
    TutorialHintPopup* _popup() const;
    Mech* _player_mech() const;
    Mech* _enemy_mech() const;

    std::weak_ptr<const void> _scene_life;
    bool _started_with_scene = false;
    bool _physical_attack_reported = false;
    bool _watching_phases = false;
};

// "TutorialStep.NAME" style names for logs and test messages.
const char* tutorial_step_name(TutorialStep step);

} // namespace vordane
