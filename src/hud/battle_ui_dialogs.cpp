// BattleUI's dialogs, pause menu, end of battle, announcements and inspector doorway (the rest of the
// class is in battle_ui.cpp).
#include "battle/battle_hud_host.hpp"
#include "battle/turn_manager.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/core/viewport.hpp"
#include "foundation/log.hpp"
#include "hud/battle_ui.hpp"
#include "hud/hud_services.hpp"

#include <algorithm>

namespace vordane {

// ---------------------------------------------------------------- movement type

void BattleUI::show_movement_type_selector(Mech* unit) {
    // The unit is dereferenced below, so a null one ends the call here.
    if (!movement_selector_panel || !unit) return;
    // A null result means no tutorial is active. The same pointer later tells fill whether the
    // choices are being offered within a tutorial.
    HudTutorialService* tutorial = active_hud_tutorial(get_tree());
    if (tutorial && tutorial->is_movement_selector_blocked()) {
        log_debug("Tutorial", "Movement selector blocked by tutorial");
        return;
    }
    // Filled before it is shown, so the dialog never appears with the previous unit's content.
    movement_selector_panel->fill(*unit, tutorial != nullptr);
    movement_selector_panel->show();
}

void BattleUI::hide_movement_type_selector() {
    if (movement_selector_panel) movement_selector_panel->hide();
    // The scene hears of the interaction even if the panel was absent.
    if (_scene) _scene->notify_ui_interaction();
}

// ---------------------------------------------------------------- facing

void BattleUI::show_facing_selector(Vector2 screen_position, HexCoord hex) {
    if (!facing_selector) return;
    // An invalid hex leaves the selector's target as it was.
    if (hex != HexCoord::invalid()) facing_selector->set_target_hex(hex, _scene);
    // Passes -1 where the variant below passes the current facing, and 99 where it passes the
    // available movement points.
    facing_selector->show_at_position(screen_position, -1, 99);
}

void BattleUI::show_facing_selector_with_current(Vector2 screen_position, int current_facing,
                                                 int available_mp, HexCoord hex) {
    if (!facing_selector) return;
    if (hex != HexCoord::invalid()) {
        facing_selector->set_target_hex(hex, _scene);
        // Unlike the other two variants, this one replaces the caller's position with the one the
        // scene computes for the hex. The passed position counts only when the hex is invalid or
        // no scene is attached.
        if (_scene) screen_position = _scene->get_screen_position_for_hex(hex);
    }
    facing_selector->show_at_position(screen_position, current_facing, available_mp);
}

void BattleUI::show_facing_selector_tutorial(Vector2 screen_position, int allowed_facing, HexCoord hex) {
    if (!facing_selector) return;
    if (hex != HexCoord::invalid()) facing_selector->set_target_hex(hex, _scene);
    facing_selector->show_tutorial_facing(screen_position, allowed_facing, hex);
}

void BattleUI::hide_facing_selector() {
    if (facing_selector) facing_selector->hide();
}

// A coroutine that hands the chosen facing to the scene in a fixed order: start the click guard,
// hide the selector, wait, then deliver. The guard starts before the wait so that it already runs
// while the selector is gone and the order is still pending.
Task<> BattleUI::deliver_facing_after_pause(int facing) {
    log_debug("UI", "_on_facing_selected called", Dict{{"facing", facing}});
    if (_scene) _scene->start_ignore_click_timer(200);
    hide_facing_selector();
    // Outside a tree there is nothing to wait on, so the facing is delivered at once.
    if (SceneTree* tree = get_tree()) co_await tree->wait(0.1);
    log_debug("UI", "Calling battle_scene.on_facing_selected");
    // The scene is checked again because it may have changed during the wait.
    if (scene_or_error("on_facing_selected")) _scene->on_facing_selected(facing);
}

// ---------------------------------------------------------------- physical attack

void BattleUI::show_physical_attack_options(Mech* attacker, Mech* target) {
    if (!physical_attack_panel) return;
    physical_attack_panel->fill(attacker, target);
    physical_attack_panel->show();
}

void BattleUI::hide_physical_attack_options() {
    if (physical_attack_panel) physical_attack_panel->hide();
    if (_scene) _scene->notify_ui_interaction();
}

bool BattleUI::is_physical_attack_panel_visible() const {
    return physical_attack_panel && physical_attack_panel->is_visible();
}

// ---------------------------------------------------------------- weapons

void BattleUI::show_weapon_selector(Mech* attacker, Mech* target, int range_hexes) {
    // The selector shows and hides itself through its own calls, so this panel needs no separate
    // fill and show.
    if (weapon_selector) weapon_selector->show_selector(attacker, target, range_hexes);
}

void BattleUI::hide_weapon_selector() {
    if (weapon_selector) weapon_selector->hide_selector();
    if (_scene) _scene->notify_ui_interaction();
}

bool BattleUI::is_weapon_selector_visible() const {
    return weapon_selector && weapon_selector->is_visible_panel();
}

// ---------------------------------------------------------------- confirmation

void BattleUI::show_confirmation_dialog(const std::string& title, const std::string& message,
                                        std::function<void()> on_confirm, std::function<void()> on_cancel) {
    log_debug("UI", "Showing confirmation dialog", Dict{{"title", title}});
    if (!confirmation_panel) {
        // Without the panel neither callback is run, so the caller gets no answer, only this log
        // entry.
        log_error("UI", "confirmation_panel is null!");
        return;
    }
    confirmation_panel->open(title, message, std::move(on_confirm), std::move(on_cancel));
}

void BattleUI::hide_confirmation_dialog() {
    if (confirmation_panel) confirmation_panel->close();
}

// Expects confirmation_panel to exist. The scene's input guards are set first, so they are already
// active when the callback runs.
void BattleUI::on_confirmation_answered(bool confirmed) {
    if (_scene) {
        _scene->set_ui_interaction_cooldown(0.3);
        _scene->start_ignore_click_timer(300);
    }
    // The tap itself was taken by the button, so it never reaches the map.
    std::function<void()> callback = confirmation_panel->take_callback(confirmed);
    // The callback is already held in a local and the dialog closes before the call. A callback
    // that opens another confirmation therefore does not have it closed again.
    hide_confirmation_dialog();
    if (callback) {
        log_debug("UI", confirmed ? "Calling confirm callback" : "Calling cancel callback");
        callback();
    } else {
        log_debug("UI", confirmed ? "No valid confirm callback" : "No valid cancel callback");
    }
}

// ---------------------------------------------------------------- pause menu

bool BattleUI::is_pause_menu_open() const {
    return pause_menu_panel && pause_menu_panel->is_visible();
}

void BattleUI::toggle_pause_menu() {
    if (is_pause_menu_open())
        close_pause_menu();
    else
        open_pause_menu();
}

void BattleUI::open_pause_menu() {
    if (!pause_menu_panel) return;
    pause_menu_panel->show();
    // An online match never pauses: the menu lies over the running match.
    bool online = _scene && _scene->is_multiplayer_mode();
    // Without an attached scene the battle counts as offline, so the tree is paused.
    if (!online && get_tree()) get_tree()->set_pause(true);
}

void BattleUI::close_pause_menu() {
    if (pause_menu_panel) pause_menu_panel->hide();
    // Lifts whatever pause the tree has, not just one set by open_pause_menu.
    if (get_tree() && get_tree()->is_paused()) get_tree()->set_pause(false);
}

void BattleUI::leave_to_main_menu() {
    SceneTree* tree = get_tree();
    if (!tree) return;
    // The pause belongs to the tree, not to the battle scene, so it would otherwise carry over
    // into the main menu.
    if (tree->is_paused()) tree->set_pause(false);
    if (HudNetworkService* net = find_hud_network(tree); net && net->is_in_match())
        net->disconnect_from_server();
    // If the change fails, the pause is already lifted and the match already left; the battle
    // scene stays.
    if (!tree->change_scene_to_file(MAIN_MENU_SCENE)) log_error("UI", "No main menu scene to return to");
}

// ---------------------------------------------------------------- end of battle

void BattleUI::show_game_over(const std::string& winner_name, const std::string& loser_name,
                              const std::string& loser_death_reason) {
    // The coordinator announces the end at every check; the first call's texts stay.
    if (game_over_visible) return;
    game_over_visible = true;
    // The texts are fixed when the panel is constructed. _factory must exist by now.
    auto panel = std::make_unique<GameOverPanel>(*_factory, layout, Viewport::main().get_size(), winner_name,
                                                 loser_name, loser_death_reason);
    panel->return_pressed.connect([this] { leave_to_main_menu(); }, this);
    game_over_panel = add_child_as(std::move(panel));
}

// Turns the local player's result into the winner and loser names: won = false gives winner
// "OPPONENT" and loser "YOU". The reason is always passed as the loser's, and a call after the
// first changes nothing.
void BattleUI::show_battle_end(bool won, const std::string& reason) {
    if (won)
        show_game_over("YOU", "OPPONENT", reason);
    else
        show_game_over("OPPONENT", "YOU", reason);
}

// ---------------------------------------------------------------- announcements

void BattleUI::show_dramatic_announcement(const std::string& text, Color color, double duration) {
    // The label is made on first use and then reused, so this styling is applied once, while text,
    // colour, font size and position are set again on each call.
    if (!announcement_label) {
        auto label = std::make_unique<Label>("DramaticAnnouncementLabel");
        label->set_horizontal_alignment(HorizontalAlignment::CENTER);
        label->set_vertical_alignment(VerticalAlignment::CENTER);
        label->add_theme_font_size_override("font_size", static_cast<int>(48 * scale_factor));
        label->add_theme_color_override("font_color", colors::WHITE);
        label->add_theme_color_override("font_shadow_color", Color{0, 0, 0, 0.8f});
        label->add_theme_constant_override("shadow_offset_x", 3);
        label->add_theme_constant_override("shadow_offset_y", 3);
        label->add_theme_constant_override("outline_size", static_cast<int>(4 * scale_factor));
        label->add_theme_color_override("font_outline_color", colors::BLACK);
        label->set_mouse_filter(Control::MouseFilter::IGNORE);
        announcement_label = add_child_as(std::move(label));
    }
    // A new announcement replaces the running one at once.
    if (_announcement_tween) _announcement_tween->kill();
    Label* label = announcement_label;
    label->set_text(text);
    // The font is white, so the modulate colour gives the text its tint. Alpha starts at 0 for the
    // fade-in.
    label->set_modulate(color.with_alpha(0));
    label->show();
    // 48 f, smaller when the line would run off a narrow screen (a long name in portrait).
    Vector2 view = Viewport::main().get_size();
    int font = static_cast<int>(48 * scale_factor);
    // Restores the full size first, since an earlier long text may have left a smaller one, and
    // the measurement below must start from 48 f.
    label->add_theme_font_size_override("font_size", font);
    Vector2 size = label->get_combined_minimum_size();
    if (size.x > 0.95f * view.x && size.x > 0.0f) {
        font = std::max(8, static_cast<int>(static_cast<float>(font) * 0.95f * view.x / size.x));
        label->add_theme_font_size_override("font_size", font);
        size = label->get_combined_minimum_size();
    }
    Vector2 centre = view * 0.5f;
    label->set_size(size);
    label->set_position(centre - size * 0.5f);
    // The pivot in the middle makes the label grow from half size around the screen centre instead
    // of from its top left corner.
    label->set_pivot_offset(size * 0.5f);
    label->set_scale({0.5f, 0.5f});

    auto tween = label->create_tween();
    auto get_alpha = [label] { return label->get_modulate().a; };
    // The overshooting curve would take the alpha past 1 for a moment.
    auto set_alpha = [label](const float& a) {
        label->set_modulate(label->get_modulate().with_alpha(std::clamp(a, 0.0f, 1.0f)));
    };
    auto get_scale = [label] { return label->get_scale(); };
    auto set_scale = [label](const Vector2& s) { label->set_scale(s); };
    tween->tween_property<float>(get_alpha, set_alpha, 1.0f, 0.3)
        .set_trans(TransitionType::BACK)
        .set_ease(EaseType::OUT);
    // Makes the scale step run together with the fade-in; the steps after it follow one by one.
    tween->parallel();
    tween->tween_property<Vector2>(get_scale, set_scale, Vector2{1.0f, 1.0f}, 0.3)
        .set_trans(TransitionType::BACK)
        .set_ease(EaseType::OUT);
    // The 0.8 is the 0.3 fade-in plus the 0.5 fade-out, so the whole run lasts the given duration:
    // 2.5 leaves a hold of 1.7. Under 0.8 the hold is zero and the run still takes 0.8.
    tween->tween_interval(std::max(0.0, duration - 0.8));
    tween->tween_property<float>(get_alpha, set_alpha, 0.0f, 0.5)
        .set_trans(TransitionType::SINE)
        .set_ease(EaseType::IN);
    tween->tween_callback([label] { label->hide(); });
    // Kept so that the next announcement can stop this one.
    _announcement_tween = tween;
}

void BattleUI::show_shutdown_announcement(const std::string& mech_name) {
    show_dramatic_announcement("⚡ " + mech_name + " SHUTDOWN! ⚡", Color{1.0f, 0.3f, 0.1f, 1.0f}, 3.0);
}

void BattleUI::show_ammo_explosion_announcement(const std::string& mech_name) {
    show_dramatic_announcement("💥 " + mech_name + " AMMO EXPLOSION! 💥", Color{1.0f, 0.5f, 0.0f, 1.0f}, 3.5);
}

void BattleUI::show_mech_destroyed_announcement(const std::string& mech_name) {
    // U+FE0F asks for the emoji form of the skull, which may otherwise be drawn as a plain text
    // glyph. All announcements share one label, so this one cuts short an ammo explosion text that
    // is still showing.
    show_dramatic_announcement("☠\uFE0F " + mech_name + " DESTROYED! ☠\uFE0F", Color{1.0f, 0.2f, 0.2f, 1.0f},
                               4.0);
}

void BattleUI::show_restart_announcement(const std::string& mech_name) {
    show_dramatic_announcement("🔄 " + mech_name + " RESTARTING... 🔄", Color{0.3f, 1.0f, 0.5f, 1.0f}, 2.0);
}

// ---------------------------------------------------------------- inspector

void BattleUI::show_mech_inspector(Mech* mech) {
    // Makes the inspector if there is none yet and keeps it for later calls. Without a factory the
    // request does nothing.
    if (!_inspector && _widgets.make_inspector)
        _inspector = _widgets.make_inspector(this, theme, scale_factor, margin);
    if (_inspector) _inspector->show_inspector(mech);
}

void BattleUI::show_mech_paper_doll_dialog(Mech* mech) {
    // Uses the same inspector object as show_mech_inspector, so whichever of the two is called
    // first creates it.
    if (!_inspector && _widgets.make_inspector)
        _inspector = _widgets.make_inspector(this, theme, scale_factor, margin);
    if (_inspector) _inspector->show_paper_doll_dialog(mech);
}

void BattleUI::hide_mech_inspector() {
    // Hiding never creates an inspector.
    if (_inspector) _inspector->hide_inspector();
}

} // namespace vordane
