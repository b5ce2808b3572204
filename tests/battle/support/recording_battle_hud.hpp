// A battle HUD for tests: records every call as one text line (in call order) and keeps what a test needs
// to answer the battle as a player would: the open confirmation dialog's two callables, the facing
// selector's visibility, the last weapon-selector and physical-dialog arguments. It makes no widgets
// unless a test asks for them.
#pragma once

#include "battle/battle_hud.hpp"
#include "battle/battle_hud_host.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/node.hpp"
#include "support/log_line.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vordane::test {

// Takes the battle's HUD calls, turns them into text in `calls`, and keeps arguments in public
// fields for a test to read. Log and pop-up messages go to `messages` instead, and plain queries
// are not recorded. A test plays the user through press_confirm() and press_cancel(), which run
// the callables stored by the last show_confirmation_dialog(); the host stored by
// attach_battle_scene() then gets its click guards set first. Hiding a panel does not clear the
// arguments stored when it was shown.
class RecordingBattleHud : public Node, public BattleHud {
  public:
    explicit RecordingBattleHud(std::string name = "UI") : Node(std::move(name)) {}

    // --- What a test reads ---
    std::vector<std::string> calls;
    // Kept apart from `calls`, so the order of a message relative to another HUD call cannot be
    // read back from the two lists.
    std::vector<LogLine> messages;
    BattleHudHost* scene = nullptr;
    bool facing_selector_visible = false;
    HexCoord facing_hex = HexCoord::invalid();
    // -1 when the selector was opened without a current facing. The tutorial form stores its one
    // allowed facing here.
    int facing_current = -1;
    // Stays at 99 unless show_facing_selector_with_current() passes a real number of points, so 99
    // means that no limit was given.
    int facing_available_mp = 99;
    std::function<void()> confirm_callback;
    std::function<void()> cancel_callback;
    std::string confirm_title, confirm_message;
    Mech* weapon_attacker = nullptr;
    Mech* weapon_target = nullptr;
    int weapon_range = -1;
    Mech* physical_attacker = nullptr;
    Mech* physical_target = nullptr;
    // The last unit offered a movement type. Hiding the selector leaves it set, so it does not
    // tell whether the selector is still open.
    Mech* movement_selector_unit = nullptr;
    bool game_over_shown = false;
    int game_over_calls = 0;
    bool los_visible = false;
    // Never null by default, and shared with whoever called get_los_overlay_hexes(): entries a
    // test adds to this vector show up for holders of the pointer, while assigning a new vector
    // pointer does not reach them.
    std::shared_ptr<std::vector<HexOverlayEntry>> los_hexes =
        std::make_shared<std::vector<HexOverlayEntry>>();
    // Factories of the battle's widgets; empty: no widget.
    std::function<std::unique_ptr<ActiveMechIndicatorBase>()> banner_factory;
    std::function<std::unique_ptr<Node2D>()> ring_factory;
    std::function<std::unique_ptr<BattleEndScreenBase>()> end_screen_factory;
    // Whether the pointer counts as over the log panel, and the attack panels' screen rectangle.
    bool pointer_over_log = false;
    Rect2 attack_panels;

    // Lines whose text contains `part`.
    int count_messages(const std::string& part) const {
        // An empty `part` is found in every text and so counts all messages.
        int n = 0;
        for (const LogLine& l : messages)
            if (l.text.find(part) != std::string::npos) ++n;
        return n;
    }
    // Counts lines that start with `prefix`, since rfind from position 0 can match only there.
    // "show_facing_selector" therefore also counts the _with_current and _tutorial lines; add a
    // trailing space to count the plain form alone.
    int count_calls(const std::string& prefix) const {
        int n = 0;
        for (const std::string& c : calls)
            if (c.rfind(prefix, 0) == 0) ++n;
        return n;
    }

    // --- BattleHud ---
    void attach_battle_scene(BattleHudHost& host) override {
        // The host is not owned and must outlive its use here. Until this call `scene` is null,
        // and the press functions skip the host's timers.
        scene = &host;
        log("attach_battle_scene");
    }
    Node* get_hud_root() override { return this; }
    void update_turn_info(int turn_number, const std::string& team) override {
        log("update_turn_info " + std::to_string(turn_number) + " " + team);
    }
    void update_phase_info(const std::string& phase) override { log("update_phase_info " + phase); }
    void update_phase_display(GameEnums::TurnPhase phase) override {
        // The phase is logged as its enum number, so an expected line must be built from the same
        // cast and changes if the enum is reordered.
        log("update_phase_display " + std::to_string(static_cast<int>(phase)));
    }
    void update_unit_info(Mech* unit) override { log("update_unit_info " + name_of(unit)); }
    void set_help_text(const std::string& text) override { log("set_help_text " + text); }
    void update_end_turn_button(bool enabled, const std::string& text) override {
        log(std::string("update_end_turn_button ") + (enabled ? "on " : "off ") + text);
    }
    void hide_main_ui() override { log("hide_main_ui"); }
    void show_main_ui() override { log("show_main_ui"); }
    void add_combat_message(const std::string& text, Color color) override {
        messages.push_back({text, color});
    }
    void show_message(const std::string& text, Color color) override { messages.push_back({text, color}); }
    void show_movement_type_selector(Mech* unit) override {
        movement_selector_unit = unit;
        log("show_movement_type_selector " + name_of(unit));
    }
    void hide_movement_type_selector() override { log("hide_movement_type_selector"); }
    void show_cancel_movement_button() override { log("show_cancel_movement_button"); }
    void hide_cancel_movement_button() override { log("hide_cancel_movement_button"); }
    void show_facing_selector(Vector2, HexCoord hex) override {
        open_facing(hex, -1, 99);
        log("show_facing_selector " + hex_text(hex));
    }
    void show_facing_selector_with_current(Vector2, int current_facing, int available_mp,
                                           HexCoord hex) override {
        open_facing(hex, current_facing, available_mp);
        log("show_facing_selector_with_current " + std::to_string(current_facing) + " " +
            std::to_string(available_mp) + " " + hex_text(hex));
    }
    void show_facing_selector_tutorial(Vector2, int allowed_facing, HexCoord hex) override {
        open_facing(hex, allowed_facing, 99);
        log("show_facing_selector_tutorial " + std::to_string(allowed_facing) + " " + hex_text(hex));
    }
    void hide_facing_selector() override {
        // Only the flag drops; the hex, facing and points of the last opening stay readable.
        facing_selector_visible = false;
        log("hide_facing_selector");
    }
    bool is_facing_selector_visible() const override { return facing_selector_visible; }
    // Decided by node name alone, so a test can pass any node called "FacingSelector".
    bool is_facing_selector_node(const Node& node) const override {
        return node.get_name() == "FacingSelector";
    }
    void show_confirmation_dialog(const std::string& title, const std::string& message,
                                  std::function<void()> on_confirm,
                                  std::function<void()> on_cancel) override {
        confirm_title = title;
        confirm_message = message;
        // A new dialog replaces both callables of one still open, so only the latest can be
        // answered.
        confirm_callback = std::move(on_confirm);
        cancel_callback = std::move(on_cancel);
        log("show_confirmation_dialog " + title + ": " + message);
    }
    void show_weapon_selector(Mech* attacker, Mech* target, int range_hexes) override {
        weapon_attacker = attacker;
        weapon_target = target;
        weapon_range = range_hexes;
        log("show_weapon_selector " + name_of(attacker) + " " + name_of(target) + " " +
            std::to_string(range_hexes));
    }
    void hide_weapon_selector() override { log("hide_weapon_selector"); }
    void show_physical_attack_options(Mech* attacker, Mech* target) override {
        physical_attacker = attacker;
        physical_target = target;
        log("show_physical_attack_options " + name_of(attacker) + " " + name_of(target));
    }
    void hide_physical_attack_options() override { log("hide_physical_attack_options"); }
    void show_mech_inspector(Mech* unit) override { log("show_mech_inspector " + name_of(unit)); }
    void show_game_over(const std::string& winner, const std::string& loser,
                        const std::string& reason) override {
        ++game_over_calls;
        log("show_game_over " + winner + " | " + loser + " | " + reason);
        // Stays true once set, while the counter beside it reveals a repeated announcement.
        game_over_shown = true;
    }
    void show_battle_end(bool won, const std::string& reason) override {
        log(std::string("show_battle_end ") + (won ? "won " : "lost ") + reason);
    }
    void show_shutdown_announcement(const std::string& mech_name) override { log("shutdown " + mech_name); }
    void show_restart_announcement(const std::string& mech_name) override { log("restart " + mech_name); }
    void show_mech_destroyed_announcement(const std::string& mech_name) override {
        log("destroyed " + mech_name);
    }
    void show_ammo_explosion_announcement(const std::string& mech_name) override { log("ammo " + mech_name); }
    bool is_mouse_over_log_panel() const override { return pointer_over_log; }
    bool is_point_over_attack_panels(Vector2 p) const override { return attack_panels.has_point(p); }
    std::unique_ptr<ActiveMechIndicatorBase> create_active_mech_indicator() override {
        // Without a factory the battle gets a null pointer, and the request is not logged. The
        // ring behaves the same way.
        return banner_factory ? banner_factory() : nullptr;
    }
    std::unique_ptr<Node2D> create_long_press_indicator() override {
        return ring_factory ? ring_factory() : nullptr;
    }
    std::unique_ptr<BattleEndScreenBase> create_battle_end_screen() override {
        // Logged even when no factory is set, so a test can check that the battle asked for an end
        // screen without building one.
        log("create_battle_end_screen");
        return end_screen_factory ? end_screen_factory() : nullptr;
    }

    // --- LosOverlaySource ---
    bool get_los_overlay_visible() const override { return los_visible; }
    std::shared_ptr<const std::vector<HexOverlayEntry>> get_los_overlay_hexes() const override {
        return los_hexes;
    }

    // --- Answers a test gives as the player ---
    // ✓ of the open confirmation dialog, as the HUD does it: cool-down, ignore timer, hide, then the call.
    void press_confirm() {
        // The callable is taken out of its field before it runs, because it may open another
        // dialog, which stores new callables in these same fields.
        auto callback = std::move(confirm_callback);
        // Answering one way drops the other. Done before the call, so it cannot wipe the cancel
        // callable of a dialog opened by the callback.
        cancel_callback = nullptr;
        if (scene) {
            // The guards are set before the callback, so the battle code it runs already sees them
            // in force.
            scene->set_ui_interaction_cooldown(0.3);
            scene->start_ignore_click_timer(300);
        }
        if (callback) callback();
    }
    void press_cancel() {
        // Mirrors press_confirm(), with the roles of the two callables swapped.
        auto callback = std::move(cancel_callback);
        confirm_callback = nullptr;
        if (scene) {
            scene->set_ui_interaction_cooldown(0.3);
            scene->start_ignore_click_timer(300);
        }
        if (callback) callback();
    }

    static std::string name_of(const Mech* m) { return m ? m->mech_name : std::string("null"); }
    // Bracketed form used in `calls`: q 2 and r 5 give "(2,5)".
    static std::string hex_text(HexCoord h) {
        return "(" + std::to_string(h.q) + "," + std::to_string(h.r) + ")";
    }

  private:
    void log(std::string line) { calls.push_back(std::move(line)); }
    // Shared by the three ways of showing the selector, so each one overwrites all four fields and
    // nothing lingers from an earlier opening.
    void open_facing(HexCoord hex, int current, int mp) {
        facing_selector_visible = true;
        facing_hex = hex;
        facing_current = current;
        facing_available_mp = mp;
    }
};

} // namespace vordane::test
