// The battle HUD as the battle sees it: every operation that the battle scene, its components integrator,
// the initiative presenter and the map input router call on the battle's user interface, one pure virtual
// method each, so a HUD that forgets one does not compile. `BattleUI` implements it; tests use fakes.
//
// A battle may run with no HUD at all (tools, headless tests): the scene then skips every HUD call and the
// battle still runs. A HUD that exists offers every operation below.
//
// The HUD is the scene's child node "UI" (or "BattleUI"). The scene finds it when it is built, hands it
// the scene's own operations (attach_battle_scene) and from then on calls it directly; the HUD calls the
// scene back through BattleHudHost. Widgets that the battle places itself (the active-unit banner, the
// long-press ring, the end-of-battle screen) are made by the HUD's factory operations, since their classes
// live in the HUD's layer.
#pragma once

#include "battle/battle_overlay_manager.hpp"
#include "battle/battle_stats_tracker.hpp"
#include "engine/core/math_types.hpp"
#include "engine/core/ui/control.hpp"
#include "foundation/game_enums.hpp"
#include "rules/hex_coord.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vordane {

class BattleHudHost;
class Mech;
class Node;
class Node2D;

// The banner "► %s ACTIVE ◄" the scene shows at each activation of an own unit. It slides in, hides
// itself 3.0 s after it appeared when auto_hide is set, and is never freed by itself: the scene frees it.
class ActiveMechIndicatorBase : public Control {
  public:
    using Control::Control;
    virtual void show_for_unit(const std::string& unit_name, bool auto_hide = true) = 0;
    // Slides out and fades (0.3 s), then hides.
    virtual void hide_indicator() = 0;
};

// The full-view end-of-battle statistics screen that the scene puts on a canvas layer at 200 when a local
// battle has ended. It takes all pointer input and offers "🔄 PLAY AGAIN" and "🏠 MAIN MENU".
class BattleEndScreenBase : public Control {
  public:
    using Control::Control;
    // `stats` is absent when the battle ended before the first initiative (no statistics were kept).
    virtual void setup(const std::optional<BattleStatsSummary>& stats, bool won, const std::string& winner,
                       const std::string& loser, const std::string& reason) = 0;
};

// The HUD also answers the overlay manager's line-of-sight questions (LosOverlaySource): whether the
// overlay menu's shading is on, and the shaded hexes, shared.
class BattleHud : public LosOverlaySource {
  public:
    ~BattleHud() override = default;

    // --- Binding ---
    // The scene, once, while it is built (before any other call); the HUD keeps it for its callbacks and
    // subscribes to the scene's TurnManager itself, one frame later (so it listens after the scene).
    virtual void attach_battle_scene(BattleHudHost& scene) = 0;
    // The HUD's node, whose subtree the map input searches for visible buttons under a tap.
    virtual Node* get_hud_root() = 0;

    // --- Turn, phase and unit panel ---
    // Shows "T%d"; the team is not shown.
    virtual void update_turn_info(int turn_number, const std::string& team) = 0;
    // The phase name ("Movement", "Weapon Attack", ...), shown in capitals.
    virtual void update_phase_info(const std::string& phase) = 0;
    // The same from the phase value (online phase changes).
    virtual void update_phase_display(GameEnums::TurnPhase phase) = 0;
    // Refreshes the unit panel: shown for the player's units, hidden for the others.
    virtual void update_unit_info(Mech* unit) = 0;
    virtual void set_help_text(const std::string& text) = 0;
    // Online only: END enabled ("END ▶") for an own unit, disabled ("WAIT...") for the opponent's.
    virtual void update_end_turn_button(bool enabled, const std::string& text) = 0;
    // Around the initiative screen: the info panel, END, the cancel button and the combat log.
    virtual void hide_main_ui() = 0;
    virtual void show_main_ui() = 0;

    // --- Combat log ---
    // One line; "" is a spacer line.
    virtual void add_combat_message(const std::string& text, Color color = colors::WHITE) = 0;
    // The same line (online messages).
    virtual void show_message(const std::string& text, Color color = colors::WHITE) = 0;

    // --- Movement ---
    // Walk, Run, Jump and Turn in place for the unit; its buttons call the scene's select_movement_type
    // or select_turn_only.
    virtual void show_movement_type_selector(Mech* unit) = 0;
    virtual void hide_movement_type_selector() = 0;
    // The top "✗ CANCEL" button, whose press calls the scene's cancel_movement_selection.
    virtual void show_cancel_movement_button() = 0;
    virtual void hide_cancel_movement_button() = 0;

    // --- Facing selector ---
    // Its choice reaches the scene's on_facing_selected 0.1 s after it (-1 when cancelled), after the HUD
    // has started the scene's ignore-click timer (200 ms) and hidden the selector. `hex` (-1, -1) = not
    // anchored to a hex.
    // Deployment: every facing free ("Deployment - No MP cost").
    virtual void show_facing_selector(Vector2 screen_position, HexCoord hex) = 0;
    // With the current facing marked and each other facing's turning cost; facings above available_mp
    // disabled. With a hex, the position is taken from the scene's get_screen_position_for_hex.
    virtual void show_facing_selector_with_current(Vector2 screen_position, int current_facing,
                                                   int available_mp, HexCoord hex) = 0;
    // Only `allowed_facing` enabled (the tutorial).
    virtual void show_facing_selector_tutorial(Vector2 screen_position, int allowed_facing, HexCoord hex) = 0;
    virtual void hide_facing_selector() = 0;
    virtual bool is_facing_selector_visible() const = 0;
    // Whether the node is (part of) the facing selector, whose controls never shield map taps.
    virtual bool is_facing_selector_node(const Node& node) const = 0;

    // --- Dialogs ---
    // The ✓/✗ dialog; either button sets the scene's click cool-down (0.3 s) and ignore-click timer
    // (300 ms), hides the dialog and then calls its callable (an empty on_cancel does nothing).
    virtual void show_confirmation_dialog(const std::string& title, const std::string& message,
                                          std::function<void()> on_confirm,
                                          std::function<void()> on_cancel) = 0;
    // FIRE calls the scene's execute_weapon_attack with the HUD's own copy of the chosen indices.
    virtual void show_weapon_selector(Mech* attacker, Mech* target, int range_hexes) = 0;
    virtual void hide_weapon_selector() = 0;
    // Its buttons call the scene's execute_physical_attack with "punch_left", "punch_right", "kick" or
    // "charge".
    virtual void show_physical_attack_options(Mech* attacker, Mech* target) = 0;
    virtual void hide_physical_attack_options() = 0;
    virtual void show_mech_inspector(Mech* unit) = 0;

    // --- End of battle and announcements ---
    // The "⚔ BATTLE ENDED ⚔" panel, shown once; later calls do nothing.
    virtual void show_game_over(const std::string& winner, const std::string& loser,
                                const std::string& reason) = 0;
    // Online: the same panel naming "YOU" or "OPPONENT".
    virtual void show_battle_end(bool won, const std::string& reason) = 0;
    virtual void show_shutdown_announcement(const std::string& mech_name) = 0;
    virtual void show_restart_announcement(const std::string& mech_name) = 0;
    virtual void show_mech_destroyed_announcement(const std::string& mech_name) = 0;
    virtual void show_ammo_explosion_announcement(const std::string& mech_name) = 0;

    // --- Input shielding (the map input router asks before a press or release is a map tap) ---
    // The pointer is over the visible combat log panel or its eye button (or the open overlay menu).
    virtual bool is_mouse_over_log_panel() const = 0;
    // The point is over the weapon selector, its info popup or the visible physical-attack panel.
    virtual bool is_point_over_attack_panels(Vector2 screen_position) const = 0;

    // --- Widgets the battle places (nullptr while the HUD has no such widget yet; the scene then logs
    // an error and goes on without it) ---
    // A fresh banner for one activation; the scene adds it on a screen layer and frees it.
    virtual std::unique_ptr<ActiveMechIndicatorBase> create_active_mech_indicator() = 0;
    // The long-press ring, drawn at the press position while the scene's input router times a long press
    // (read through BattleHudHost::get_input_router each frame). The scene adds it, hidden, on its layer
    // "LongPressIndicatorLayer" (100).
    virtual std::unique_ptr<Node2D> create_long_press_indicator() = 0;
    // The end-of-battle screen; the scene adds it on a canvas layer at 200 and calls its setup.
    virtual std::unique_ptr<BattleEndScreenBase> create_battle_end_screen() = 0;
};

// The node the battle scene builds as its child "UI": a node that implements BattleHud. Installed once at
// start-up by the HUD layer; without a factory (tools, the server, tests) a battle has no HUD.
using BattleHudFactory = std::function<std::unique_ptr<Node>()>;
void set_battle_hud_factory(BattleHudFactory factory);
const BattleHudFactory& get_battle_hud_factory();

} // namespace vordane
