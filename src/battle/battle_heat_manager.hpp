// The heat phase of a local battle (single player and tutorial): every living mech in turn, the player's
// first, rolls the shutdown and ammunition-explosion checks of the heat rules when it runs hot, then
// dissipates heat and may restart. Each mech is preceded by a one-shot timer so the player can follow the
// combat log mech by mech; the outcome is announced through signals that the battle components
// integrator wires to the camera, the HUD, the turn sequencer and the end-of-battle check.
//
// The dice are rolled by the heat rules themselves, so the number of draws per mech is exactly theirs.
// Any destruction during the phase is announced once (mech_destroyed_by_heat, then
// battle_end_check_requested), so the battle's end is never missed.
#pragma once

#include "battle/battle_tutorial.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/math_types.hpp"
#include "engine/core/object.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/task.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vordane {

class BattleHeatManager : public Object {
  public:
    static constexpr double HEAT_PROCESS_DELAY = 1.2;
    static constexpr double TUTORIAL_HEAT_PROCESS_DELAY = 2.8;
    static constexpr double TUTORIAL_BLOCK_POLL_INTERVAL = 0.1;
    // Shutdown and ammunition checks are rolled only from this heat up.
    static constexpr int HEAT_CHECK_THRESHOLD = 19;
    static constexpr int CASE_EXPLOSION_DAMAGE = 10;
    static constexpr int UNCONTAINED_EXPLOSION_DAMAGE = 20;
    static constexpr const char* UNCONTAINED_EXPLOSION_LOCATION = "center_torso";
    static constexpr const char* AMMO_EXPLOSION_REASON = "Ammo explosion";
    static constexpr const char* SEPARATOR_LINE = "═══════════════════════════════";
    static constexpr const char* LOG_CATEGORY = "Heat";

    BattleHeatManager() = default;
    ~BattleHeatManager() override = default;

    Signal<> heat_phase_started;
    Signal<> heat_phase_completed;
    Signal<Mech*> mech_heat_processing_started;
    // (mech, heat before, heat after, heat removed)
    Signal<Mech*, int, int, int> mech_heat_processed;
    // (mech, automatic)
    Signal<Mech*, bool> mech_shutdown;
    Signal<Mech*> mech_restarted;
    // (mech, location, has_case): before the explosion's damage.
    Signal<Mech*, std::string, bool> ammo_explosion;
    // (mech, reason)
    Signal<Mech*, std::string> mech_destroyed_by_heat;
    Signal<std::string, Color> combat_message;
    Signal<Mech*> unit_info_update_requested;
    Signal<> battle_end_check_requested;

    // True from the phase's start (after any tutorial hold) until its completion.
    bool processing_heat = false;
    // The battle scene's two lists, shared: the scene owns them and outlives this manager.
    const std::vector<Mech*>* player_mechs = nullptr;
    const std::vector<Mech*>* enemy_mechs = nullptr;

    void set_mechs(const std::vector<Mech*>& p_player_mechs, const std::vector<Mech*>& p_enemy_mechs);
    // Without a tree the phase runs through at once, with no pauses.
    void set_scene_tree(SceneTree* tree) { _scene_tree = tree; }
    SceneTree* get_scene_tree() const { return _scene_tree; }
    // Who tells the running tutorial (the battle scene, which outlives this manager), asked at every
    // start and every poll of the hold; nullptr: never a tutorial.
    void set_tutorial_source(const BattleTutorialSource* source) { _tutorial_source = source; }

    // Starts the timed phase and returns at its first wait. A call while a phase is still running (held
    // by the tutorial or processing) is refused with a warning: the round must not be advanced twice.
    Task<> process_heat_phase();
    bool is_processing() const { return processing_heat; }
    // Whether a phase has been started and not finished yet (also while the tutorial holds it).
    bool is_phase_running() const { return _phase_running; }

    // The heat-scale row of the mech's heat; a null mech reads as heat 0.
    static int get_heat_movement_penalty(const Mech* mech);
    static int get_heat_attack_penalty(const Mech* mech);
    static std::string get_heat_status_description(const Mech* mech);
    static Color get_heat_status_color(const Mech* mech);

  private:
    double _process_delay() const;
    void _message(const std::string& text, Color color) { combat_message.emit(text, color); }
    void _write_header();
    void _collect_mechs();
    // A collected mech that has since been freed or destroyed is passed over.
    Mech* _mech_at(size_t index) const;
    void _process_mech(Mech& mech);
    void _resolve_ammo_explosion(Mech& mech, int roll, int target);
    void _announce_destruction(Mech& mech);
    void _finish();

    SceneTree* _scene_tree = nullptr;
    // The tutorial while one is active; nullptr otherwise.
    BattleTutorial* _tutorial() const;

    const BattleTutorialSource* _tutorial_source = nullptr;
    bool _phase_running = false;
    bool _is_tutorial = false;
    size_t _current_mech_index = 0;
    std::vector<Mech*> _mechs_to_process;
    std::vector<std::weak_ptr<const void>> _mech_lives;
};

} // namespace vordane
