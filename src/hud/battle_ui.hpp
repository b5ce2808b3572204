// The battle's screen layer "UI": a canvas layer, child of the battle scene, that builds every widget of
// the battle interface in code when it enters the tree (sized once from the viewport, see hud_layout.hpp)
// and then serves as a passive facade. The battle scene, the components, the initiative presenter, the
// input router and the tutorial call its operations; it calls the battle scene back through
// BattleHudHost and emits nothing itself.
//
// Own parts: the top bar (turn, phase, END, help text, menu button), the unit panel (name, movement
// dots, heat), the cancel-movement button, the order dialogs, the pause menu, the game-over panel, the
// announcements and the toasts. The facing and weapon selectors, the combat log, the overlay menu, the
// inspector and the paper doll come from BattleUIWidgetFactories (hud_widgets.hpp).
//
// Pause: the pause menu pauses the whole game outside an online match; then only the pause menu and the
// confirmation dialog run (both are ALWAYS), every other widget and tween of the HUD waits.
#pragma once

#include "battle/battle_hud.hpp"
#include "battle/battle_hud_host.hpp"
#include "engine/core/canvas_layer.hpp"
#include "engine/core/task.hpp"
#include "engine/core/ui/basic_controls.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/label.hpp"
#include "foundation/game_enums.hpp"
#include "hud/battle_dialogs.hpp"
#include "hud/battle_menus.hpp"
#include "hud/battle_ui_factory.hpp"
#include "hud/combat_result_presenter.hpp"
#include "hud/hud_layout.hpp"
#include "hud/hud_widgets.hpp"
#include "hud/vordane_styles.hpp"
#include "rules/hex_coord.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vordane {

class Mech;
class Tween;

class BattleUI : public CanvasLayer, public BattleHud {
  public:
    static constexpr const char* NODE_NAME = "UI";
    static constexpr int LAYER = 1;
    static constexpr const char* THEME_PATH = "assets/themes/vordane_theme";
    static constexpr const char* MP_DOT_FILLED_PATH = "assets/ui/mp_dot_filled.svg";
    static constexpr const char* MP_DOT_EMPTY_PATH = "assets/ui/mp_dot_empty.svg";
    static constexpr const char* HEAT_ICON_PATH = "assets/ui/heat_icon.svg";
    static constexpr int MP_DOT_COUNT = 12;
    static constexpr Color MP_FILLED_TINT{0.4f, 0.9f, 0.5f, 1.0f};
    static constexpr Color MP_EMPTY_TINT{0.5f, 0.5f, 0.5f, 0.8f};
    static constexpr Color END_LOCKED_TINT{0.55f, 0.55f, 0.55f, 0.85f};
    static constexpr Color CANCELLED_LINE{0.5f, 0.5f, 0.5f, 1.0f};
    static constexpr const char* END_LOCKED_TOAST = "END is disabled during this part of the tutorial";

    BattleUI();
    ~BattleUI() override;

    // Makes BattleUI the HUD of every battle scene from now on (the client does it at start-up).
    static void install();

    // Before it enters the tree: the widgets of hud_widgets.hpp (default: the game's own).
    void set_widget_factories(BattleUIWidgetFactories factories) { _widgets = std::move(factories); }
    // The scene it calls back: the one attached, else its parent when that is a BattleHudHost.
    BattleHudHost* get_battle_scene() const { return _scene; }
    bool is_built() const { return _built; }

    // --- Scale (fixed once built) ---
    float scale_factor = 1.0f;
    float margin = 10.0f;
    HudLayout layout;
    ThemeHandle theme;

    // --- Top bar ---
    Label* turn_label = nullptr;
    Label* phase_label = nullptr;
    Button* end_turn_button = nullptr;
    Label* help_label = nullptr;
    Button* pause_menu_button = nullptr;

    // --- Unit panel ---
    Panel* info_panel = nullptr;
    Button* eye_button = nullptr;
    PaperDollBase* mech_paper_doll = nullptr; // may be absent
    Label* mech_name_label = nullptr;
    VBoxContainer* mp_container = nullptr;
    std::vector<MpDot*> mp_dots;
    TextureRect* heat_icon = nullptr;
    ProgressBar* heat_bar = nullptr;
    Label* heat_label = nullptr;

    Button* cancel_movement_button = nullptr;
    OverlayMenuBase* eye_menu_panel = nullptr; // may be absent
    CombatLogBase* log_panel = nullptr;

    // --- Dialogs and panels ---
    MovementTypeDialog* movement_selector_panel = nullptr;
    FacingSelectorBase* facing_selector = nullptr;
    WeaponSelectorBase* weapon_selector = nullptr;
    PhysicalAttackDialog* physical_attack_panel = nullptr;
    ConfirmationDialog* confirmation_panel = nullptr;
    PauseMenu* pause_menu_panel = nullptr;
    GameOverPanel* game_over_panel = nullptr;
    bool game_over_visible = false;
    Label* announcement_label = nullptr;

    bool _end_turn_locked_by_tutorial = false;
    bool _end_turn_symbolic_only = false;

    // ============ Top bar and unit panel ============
    void update_turn_info(int turn_number, const std::string& team = "") override;
    void update_phase_info(const std::string& phase) override;
    void update_phase_display(GameEnums::TurnPhase phase) override;
    // A TurnPhase number; any other number is shown as written.
    void update_phase_display(int phase);
    void update_phase_display(const std::string& phase);
    void update_unit_info(Mech* unit) override;
    void set_help_text(const std::string& text) override;
    void update_end_turn_button(bool enabled, const std::string& text = "End Activation") override;
    void set_end_turn_locked(bool locked);
    void set_end_turn_symbolic(bool symbolic);
    void enable_controls(bool enabled);
    void show_floating_message(const std::string& text);
    void show_cancel_movement_button() override;
    void hide_cancel_movement_button() override;
    void hide_main_ui() override;
    void show_main_ui() override;
    void add_combat_message(const std::string& message, Color color = colors::WHITE) override;
    void show_message(const std::string& message, Color color = colors::WHITE) override;
    void add_chat_message(const std::string& sender, const std::string& message, Color color = colors::WHITE);

    // ============ What the map input asks ============
    bool is_mouse_over_log_panel() const override;
    bool is_point_over_attack_panels(Vector2 screen_position) const override;
    bool is_facing_selector_visible() const override;
    bool is_mouse_over_eye_menu() const;
    void refresh_los_overlay();
    bool is_los_overlay_visible() const;
    // The overlay manager's questions, answered from the overlay menu (off and empty without one).
    bool get_los_overlay_visible() const override;
    std::shared_ptr<const std::vector<HexOverlayEntry>> get_los_overlay_hexes() const override;

    // ============ Dialogs ============
    void show_movement_type_selector(Mech* unit) override;
    void hide_movement_type_selector() override;
    void show_facing_selector(Vector2 screen_position, HexCoord hex = HexCoord::invalid()) override;
    void show_facing_selector_with_current(Vector2 screen_position, int current_facing, int available_mp,
                                           HexCoord hex = HexCoord::invalid()) override;
    void show_facing_selector_tutorial(Vector2 screen_position, int allowed_facing,
                                       HexCoord hex = HexCoord::invalid()) override;
    void hide_facing_selector() override;
    void show_physical_attack_options(Mech* attacker, Mech* target) override;
    void hide_physical_attack_options() override;
    bool is_physical_attack_panel_visible() const;
    void show_weapon_selector(Mech* attacker, Mech* target, int range_hexes) override;
    void hide_weapon_selector() override;
    bool is_weapon_selector_visible() const;
    void show_confirmation_dialog(const std::string& title, const std::string& message,
                                  std::function<void()> on_confirm,
                                  std::function<void()> on_cancel = {}) override;
    void hide_confirmation_dialog();

    // ============ Pause menu, end of battle, announcements, inspector ============
    void toggle_pause_menu();
    void open_pause_menu();
    void close_pause_menu();
    bool is_pause_menu_open() const;
    void show_game_over(const std::string& winner_name, const std::string& loser_name,
                        const std::string& loser_death_reason) override;
    void show_battle_end(bool won, const std::string& reason) override;
    void show_dramatic_announcement(const std::string& text, Color color = colors::WHITE,
                                    double duration = 2.5);
    void show_shutdown_announcement(const std::string& mech_name) override;
    void show_ammo_explosion_announcement(const std::string& mech_name) override;
    void show_mech_destroyed_announcement(const std::string& mech_name) override;
    void show_restart_announcement(const std::string& mech_name) override;
    void show_mech_inspector(Mech* mech) override;
    void show_mech_paper_doll_dialog(Mech* mech);
    void hide_mech_inspector();
    MechInspectorBase* get_mech_inspector() const { return _inspector.get(); }
    // The presenter of an online match's results, writing into this HUD's combat log (made when the HUD
    // is built; the online battle feeds it the server's records).
    CombatResultPresenter* get_combat_result_presenter() const { return _result_presenter.get(); }

    // ============ Binding and the widgets the battle places ============
    void attach_battle_scene(BattleHudHost& scene) override;
    Node* get_hud_root() override { return this; }
    bool is_facing_selector_node(const Node& node) const override;
    std::unique_ptr<ActiveMechIndicatorBase> create_active_mech_indicator() override;
    std::unique_ptr<Node2D> create_long_press_indicator() override;
    // One per HUD, so one per battle: a second request gets nothing (the first screen stays).
    std::unique_ptr<BattleEndScreenBase> create_battle_end_screen() override;

    // The phase label's colour for a phase name (before upper-casing).
    static Color phase_color(const std::string& phase);
    // END's enabled state is kept in step with the scene's guard (outside online matches).
    bool end_turn_allowed_now() const;

  protected:
    void _enter_tree() override;
    void _process(double delta) override;

  private:
    void build();
    void build_top_bar();
    void build_unit_panel();
    void build_dialogs();
    Task<> connect_after_first_frame();
    Task<> deliver_facing_after_pause(int facing);
    void on_end_turn_pressed();
    void on_cancel_movement_pressed();
    void on_chat_message_sent(const std::string& text);
    void on_confirmation_answered(bool confirmed);
    void leave_to_main_menu();
    // An order the HUD cannot hand over without its scene.
    bool scene_or_error(const char* operation) const;

    BattleUIWidgetFactories _widgets;
    BattleHudHost* _scene = nullptr;
    std::unique_ptr<BattleUIFactory> _factory;
    VordaneStyles _styles;
    TextureHandle _dot_filled;
    TextureHandle _dot_empty;
    std::unique_ptr<MechInspectorBase> _inspector;
    std::unique_ptr<CombatResultPresenter> _result_presenter;
    std::shared_ptr<Tween> _announcement_tween;
    // The unit last shown in the unit panel, for show_main_ui.
    Mech* _shown_unit = nullptr;
    std::weak_ptr<const void> _shown_unit_token;
    bool _built = false;
    bool _subscribed = false;
    bool _end_turn_set_by_scene = false;
    bool _end_screen_created = false;
};

} // namespace vordane
