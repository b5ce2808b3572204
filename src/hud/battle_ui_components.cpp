/*
 * Builds the combat log and the overlay menu on request, hands both to the parent canvas layer as
 * child nodes, and forwards calls to them through plain pointers; the inspector is made with the
 * facade and owned by it. The setup calls come first: until one has succeeded, the calls meant for
 * its widget do nothing or return a default. Text typed in the log comes back as a signal, is
 * written into the log under the local player's name and goes to the network during a match.
 */
#include "hud/battle_ui_components.hpp"

#include "battle/battle_hud_host.hpp"
#include "engine/core/canvas_layer.hpp"
#include "hud/hud_services.hpp"

namespace vordane {

BattleUIComponents::BattleUIComponents(CanvasLayer* parent, ThemeHandle theme, float scale_factor,
                                       float margin, BattleUIWidgetFactories widgets)
    : styles(scale_factor), _parent(parent), _theme(std::move(theme)), _f(scale_factor), _m(margin),
      _widgets(std::move(widgets)) {
    // Reads the members because the theme and widgets parameters have already been moved from.
    // With an empty factory the inspector stays null.
    if (_widgets.make_inspector) _inspector = _widgets.make_inspector(_parent, _theme, _f, _m);
}

CombatLogBase* BattleUIComponents::setup_combat_log(Vector2 position, Vector2 size, BattleHudHost*) {
    if (!_parent || !_widgets.make_combat_log) return nullptr;
    auto log = _widgets.make_combat_log();
    log->set_position(position);
    log->set_size(size);
    // The parent takes ownership here and _log only points at the node. A second call would add
    // another log and redirect _log to it.
    _log = _parent->add_child_as(std::move(log));
    _log->setup(_f, _m, _theme);
    // The lambda captures this, while the log belongs to the parent and may outlive the facade.
    // Tying the connection to _lifetime ends it before this dangles.
    _log->chat_message_sent.connect([this](const std::string& text) { on_chat(text); }, _lifetime.get());
    return _log;
}

OverlayMenuBase* BattleUIComponents::setup_overlay_menu(const Control& info_panel,
                                                        BattleHudHost* battle_scene) {
    if (!_parent || !_widgets.make_overlay_menu) return nullptr;
    auto menu = _widgets.make_overlay_menu();
    if (!menu) return nullptr;
    menu->setup(_f);
    menu->set_battle_scene(battle_scene);
    // Offsets are cut to whole pixels. With _f = 1.5 and a panel ending at (400, 120), they are
    // 270 and 7, so the menu goes to (130, 127).
    Rect2 panel = info_panel.get_rect();
    menu->set_position({panel.end().x - static_cast<float>(static_cast<int>(180 * _f)),
                        panel.end().y + static_cast<float>(static_cast<int>(5 * _f))});
    if (battle_scene) {
        // The hexes carried by the signal are ignored; the scene is only told to update its
        // overlays. It is captured as a plain pointer, so it must outlive these connections.
        menu->los_overlay_requested.connect(
            [battle_scene](const std::vector<HexOverlayEntry>&) { battle_scene->update_overlays(); },
            _lifetime.get());
        menu->los_overlay_cleared.connect([battle_scene] { battle_scene->update_overlays(); },
                                          _lifetime.get());
    }
    _overlay = _parent->add_child_as(std::move(menu));
    return _overlay;
}

void BattleUIComponents::on_chat(const std::string& text) {
    // The line is shown locally even when offline or without a network service, which is when the
    // fallback name is used. Sending happens only inside a match.
    HudNetworkService* net = _parent ? find_hud_network(_parent->get_tree()) : nullptr;
    add_chat_message(net ? net->get_local_player_name() : "Jugador", text, Color{0.7f, 0.9f, 1.0f, 1.0f});
    if (net && net->is_in_match()) net->send_chat_message(text);
}

void BattleUIComponents::add_combat_message(const std::string& message, Color color) {
    if (_log) _log->add_combat_message(message, color);
}
void BattleUIComponents::add_chat_message(const std::string& sender, const std::string& message,
                                          Color color) {
    if (_log) _log->add_chat_message(sender, message, color);
}
void BattleUIComponents::refresh_combat_log() {
    if (_log) _log->refresh_log();
}
bool BattleUIComponents::is_log_collapsed() const {
    return _log && _log->is_collapsed();
}
float BattleUIComponents::get_log_expanded_height() const {
    return _log ? _log->get_expanded_height() : 0.0f;
}
void BattleUIComponents::toggle_overlay_menu() {
    if (_overlay) _overlay->toggle_visibility();
}
bool BattleUIComponents::is_overlay_active(const std::string& key) const {
    return _overlay && _overlay->is_overlay_active(key);
}
void BattleUIComponents::refresh_los_overlay() {
    if (_overlay) _overlay->refresh_los_overlay();
}
bool BattleUIComponents::is_mouse_over_overlay_menu() const {
    return _overlay && _overlay->is_mouse_over();
}
void BattleUIComponents::show_mech_inspector(Mech* mech) {
    if (_inspector) _inspector->show_inspector(mech);
}
void BattleUIComponents::hide_mech_inspector() {
    if (_inspector) _inspector->hide_inspector();
}
bool BattleUIComponents::is_mech_inspector_visible() const {
    return _inspector && _inspector->is_inspector_visible();
}
void BattleUIComponents::show_paper_doll_dialog(Mech* mech) {
    if (_inspector) _inspector->show_paper_doll_dialog(mech);
}
std::vector<CombatLogEntry> BattleUIComponents::message_history() const {
    return _log ? _log->get_message_history() : std::vector<CombatLogEntry>{};
}
std::vector<CombatLogEntry> BattleUIComponents::chat_history() const {
    return _log ? _log->get_chat_history() : std::vector<CombatLogEntry>{};
}
std::string BattleUIComponents::combat_log_mode() const {
    return _log ? _log->get_log_mode() : "full";
}
bool BattleUIComponents::los_overlay_visible() const {
    return _overlay && _overlay->get_los_overlay_visible();
}
std::vector<HexOverlayEntry> BattleUIComponents::los_overlay_hexes() const {
    if (!_overlay) return {};
    // The menu returns a shared pointer that may be null. The caller gets its own copy of the
    // list, or an empty one.
    auto hexes = _overlay->get_los_overlay_hexes();
    return hexes ? *hexes : std::vector<HexOverlayEntry>{};
}

} // namespace vordane
