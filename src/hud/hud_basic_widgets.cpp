#include "hud/hud_basic_widgets.hpp"

#include "battle/battle_hud_host.hpp"
#include "battle/battle_input_router.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/canvas_layer.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/core/ui/basic_controls.hpp"
#include "engine/core/viewport.hpp"
#include "rules/weapon_attack_system.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vordane {

std::string color_to_markup(const Color& c) {
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    return buf;
}

BattleUIWidgetFactories BattleUIWidgetFactories::defaults() {
    BattleUIWidgetFactories w;
    w.make_facing_selector = [](Vector2 size) { return std::make_unique<BasicFacingSelector>(size); };
    w.make_weapon_selector = [] { return std::make_unique<BasicWeaponSelector>(); };
    w.make_combat_log = [] { return std::make_unique<BasicCombatLog>(); };
    w.make_overlay_menu = []() -> std::unique_ptr<OverlayMenuBase> { return nullptr; };
    w.make_inspector = [](CanvasLayer* layer, ThemeHandle theme, float f, float m) {
        return std::make_unique<BasicMechInspector>(layer, std::move(theme), f, m);
    };
    w.make_paper_doll = []() -> std::unique_ptr<PaperDollBase> { return nullptr; };
    w.make_active_mech_indicator = [] { return std::make_unique<ActiveMechIndicator>(); };
    w.make_long_press_indicator = [](BattleHudHost* scene) {
        return std::make_unique<LongPressIndicator>(scene);
    };
    return w;
}

// ---------------------------------------------------------------- facing

const std::array<const char*, 6> BasicFacingSelector::DIRECTION_NAMES = {"N", "NE", "SE", "S", "SW", "NW"};

BasicFacingSelector::BasicFacingSelector(Vector2 size) : FacingSelectorBase("FacingSelector") {
    hide();
    set_size(size);
    set_mouse_filter(MouseFilter::STOP);
    float k = size.x / 300.0f;
    auto* title = add_child_as(std::make_unique<Label>("Title", "SELECT FACING"));
    title->set_horizontal_alignment(HorizontalAlignment::CENTER);
    title->add_theme_font_size_override("font_size", std::max(8, static_cast<int>(18 * k)));
    title->add_theme_color_override("font_color", Color{0.3f, 0.7f, 1.0f, 1.0f});
    title->set_position({0, 8 * k});
    title->set_size({size.x, 25 * k});
    _info = add_child_as(std::make_unique<Label>("Info", "Available MPs: --"));
    _info->set_horizontal_alignment(HorizontalAlignment::CENTER);
    _info->add_theme_font_size_override("font_size", std::max(8, static_cast<int>(12 * k)));
    _info->set_position({0, 33 * k});
    _info->set_size({size.x, 20 * k});
    Vector2 centre{size.x * 0.5f, size.y * 0.5f + 20 * k};
    Vector2 button{76 * k, 44 * k};
    for (int i = 0; i < 6; ++i) {
        double a = (60.0 * i - 90.0) * PI / 180.0;
        Vector2 c{centre.x + static_cast<float>(std::cos(a)) * 88 * k,
                  centre.y + static_cast<float>(std::sin(a)) * 88 * k};
        auto* b = add_child_as(std::make_unique<Button>(std::string("Facing") + DIRECTION_NAMES[i]));
        b->set_text_fit(true);
        b->add_theme_font_size_override("font_size", std::max(8, static_cast<int>(13 * k)));
        b->set_position(c - button * 0.5f);
        b->set_size(button);
        b->pressed.connect([this, i] { choose(i); }, this);
        _buttons[static_cast<size_t>(i)] = b;
    }
    _cancel = add_child_as(std::make_unique<Button>("Cancel", "✗"));
    _cancel->add_theme_font_size_override("font_size", std::max(8, static_cast<int>(20 * k)));
    _cancel->add_theme_color_override("font_color", Color{1.0f, 0.4f, 0.4f, 1.0f});
    _cancel->set_position(centre - Vector2{25 * k, 25 * k});
    _cancel->set_size({50 * k, 50 * k});
    _cancel->pressed.connect([this] { choose(-1); }, this);
}

int BasicFacingSelector::rotation_cost(int from_facing, int to_facing) {
    if (from_facing < 0) return 0;
    int d = ((to_facing - from_facing) % 6 + 6) % 6;
    return std::min(d, 6 - d);
}

void BasicFacingSelector::show_at_position(Vector2 screen_position, int current_facing, int available_mp) {
    bool free = available_mp >= 99;
    _info->set_text(free ? "Deployment - No MP cost" : "Available MPs: " + std::to_string(available_mp));
    _info->add_theme_color_override("font_color",
                                    free ? Color{0.3f, 1.0f, 0.3f, 1.0f} : Color{1.0f, 0.6f, 0.2f, 1.0f});
    for (int i = 0; i < 6; ++i) {
        int cost = rotation_cost(current_facing, i);
        Button* b = _buttons[static_cast<size_t>(i)];
        std::string name = DIRECTION_NAMES[static_cast<size_t>(i)];
        bool disabled = !free && cost > available_mp;
        b->set_disabled(disabled);
        if (i == current_facing)
            b->set_text(name + "\nCURRENT");
        else if (disabled)
            b->set_text(name + "\n✗ " + std::to_string(cost) + " MP");
        else if (cost == 0)
            b->set_text(name + "\nFREE");
        else
            b->set_text(name + "\n" + std::to_string(cost) + " MP");
    }
    place_at(screen_position);
    show();
}

void BasicFacingSelector::set_target_hex(HexCoord hex, BattleHudHost* scene) {
    _target_hex = hex;
    _scene = scene;
    _frames = 0;
}

void BasicFacingSelector::show_tutorial_facing(Vector2 screen_position, int allowed_facing, HexCoord hex) {
    if (hex != HexCoord::invalid() && _scene) {
        _target_hex = hex;
        screen_position = _scene->get_screen_position_for_hex(hex);
    }
    _info->set_text("Select NORTH");
    _info->add_theme_color_override("font_color", Color{0.2f, 0.8f, 1.0f, 1.0f});
    for (int i = 0; i < 6; ++i) {
        Button* b = _buttons[static_cast<size_t>(i)];
        bool allowed = i == allowed_facing;
        b->set_disabled(!allowed);
        b->set_text(allowed ? DIRECTION_NAMES[static_cast<size_t>(i)] : "✗");
    }
    place_at(screen_position);
    show();
}

void BasicFacingSelector::place_at(Vector2 screen_position) {
    _last_screen_pos = screen_position;
    Vector2 size = get_size();
    Vector2 view = get_viewport_rect().size;
    Vector2 p = screen_position - size * 0.5f;
    if (p.x < EDGE_MARGIN)
        p.x = EDGE_MARGIN;
    else if (p.x + size.x > view.x - EDGE_MARGIN)
        p.x = view.x - EDGE_MARGIN - size.x;
    if (p.y < EDGE_MARGIN)
        p.y = EDGE_MARGIN;
    else if (p.y + size.y > view.y - EDGE_MARGIN)
        p.y = view.y - EDGE_MARGIN - size.y;
    set_position(p);
}

void BasicFacingSelector::choose(int facing) {
    hide();
    _target_hex = HexCoord::invalid();
    _frames = 0;
    facing_selected.emit(facing);
}

void BasicFacingSelector::_process(double) {
    if (!is_visible() || !_scene || _target_hex == HexCoord::invalid()) return;
    if (++_frames < 3) return;
    _frames = 0;
    Vector2 p = _scene->get_screen_position_for_hex(_target_hex);
    if ((p - _last_screen_pos).length() > 2.0f) place_at(p);
}

void BasicFacingSelector::_draw() {
    auto box = make_style_box({0.08f, 0.08f, 0.12f, 0.7f}, 8, 3, {0.3f, 0.6f, 1.0f, 1.0f});
    box->shadow_size = 10;
    box->shadow_color = {0, 0, 0, 0.5f};
    box->draw(*this, {Vector2{}, get_size()});
}

// ---------------------------------------------------------------- weapons

BasicWeaponSelector::BasicWeaponSelector() : WeaponSelectorBase("WeaponSelector") {
    hide();
    set_mouse_filter(MouseFilter::STOP);
}

void BasicWeaponSelector::setup(float scale_factor, Vector2 screen) {
    _f = scale_factor;
    _styles = VordaneStyles(scale_factor);
    float m = 10 * _f;
    Vector2 size{screen.x * 0.85f, screen.y * 0.5f};
    set_position({(screen.x - size.x) / 2, (screen.y - size.y) / 2 - 60 * _f});
    set_size(size);
    _title = add_child_as(std::make_unique<Label>("Title", "SELECT WEAPONS TO FIRE"));
    _title->set_horizontal_alignment(HorizontalAlignment::CENTER);
    _title->add_theme_font_size_override("font_size", static_cast<int>(20 * _f));
    _title->add_theme_color_override("font_color", VordaneStyles::get_cyan_text_color());
    _title->add_theme_constant_override("outline_size", 2);
    _title->add_theme_color_override("font_outline_color", VordaneStyles::get_outline_color());
    _title->set_position({m, m});
    _title->set_size({size.x - 2 * m, 30 * _f});
    float button_h = 50 * _f;
    _list = add_child_as(std::make_unique<Control>("Rows"));
    _list->set_mouse_filter(MouseFilter::PASS);
    _list->set_position({1.5f * m, m + 34 * _f});
    _list->set_size({size.x - 3 * m, size.y - (2 * button_h + 8 * _f + m) - (m + 40 * _f)});
    _fire = add_child_as(std::make_unique<Button>("Fire", "FIRE SELECTED WEAPONS"));
    _fire->add_theme_font_size_override("font_size", static_cast<int>(22 * _f));
    _fire->add_theme_stylebox_override("normal", _styles.create_positive_button_style());
    _fire->add_theme_stylebox_override("hover", _styles.create_positive_button_hover_style());
    _fire->add_theme_stylebox_override("pressed", _styles.create_positive_button_hover_style());
    _fire->set_text_fit(true);
    _fire->set_position({1.5f * m, size.y - (2 * button_h + 8 * _f + m)});
    _fire->set_size({size.x - 3 * m, button_h});
    _fire->set_disabled(true);
    _fire->pressed.connect(
        [this] {
            std::vector<int> chosen = _selected;
            Mech* attacker = _attacker;
            Mech* target = _target;
            int range = _range;
            weapons_confirmed.emit(attacker, target, chosen, range);
            hide_selector();
        },
        this);
    _cancel_button = add_child_as(std::make_unique<Button>("Cancel", "CANCEL"));
    _cancel_button->add_theme_font_size_override("font_size", static_cast<int>(22 * _f));
    _cancel_button->add_theme_stylebox_override("normal", _styles.create_negative_button_style());
    _cancel_button->add_theme_stylebox_override("hover", _styles.create_negative_button_hover_style());
    _cancel_button->add_theme_stylebox_override("pressed", _styles.create_negative_button_hover_style());
    _cancel_button->set_text_fit(true);
    _cancel_button->set_position({1.5f * m, size.y - (button_h + m)});
    _cancel_button->set_size({size.x - 3 * m, button_h});
    _cancel_button->pressed.connect(
        [this] {
            selection_cancelled.emit();
            hide_selector();
        },
        this);
}

void BasicWeaponSelector::show_selector(Mech* attacker, Mech* target, int range_hexes) {
    if (!attacker || !_list) return;
    _attacker = attacker;
    _target = target;
    _range = range_hexes;
    _title->set_text(attacker->mech_name + " attacking " + (target ? target->mech_name : std::string("?")) +
                     " - SELECT WEAPONS");
    for (Button* row : _rows)
        row->queue_free();
    _rows.clear();
    _selected.clear();
    _fire->set_disabled(true);
    int count = static_cast<int>(attacker->weapons.size());
    float row_h = count > 0 ? std::min(40 * _f, _list->get_size().y / static_cast<float>(count)) : 0.0f;
    for (int i = 0; i < count; ++i) {
        const Dict& w = attacker->weapons[static_cast<size_t>(i)].dict_or_empty();
        int target_number = 0;
        if (target)
            target_number =
                WeaponAttackSystem::calculate_to_hit(*attacker, *target, w, range_hexes).target_number;
        bool in_range = w.get_int("min_range", 0) <= range_hexes && range_hexes <= w.get_int("long_range", 9);
        std::string text =
            w.get_string("name", "Unknown") + " (Dmg:" + std::to_string(w.get_int("damage", 0)) +
            " Heat:" + std::to_string(w.get_int("heat", 0)) + ")  To-Hit: " + std::to_string(target_number);
        if (!in_range) text += "  [OUT OF RANGE]";
        auto* row = _list->add_child_as(std::make_unique<Button>("Weapon" + std::to_string(i), text));
        row->set_toggle_mode(true);
        row->set_text_fit(true);
        row->set_text_alignment(HorizontalAlignment::LEFT);
        row->add_theme_font_size_override("font_size", static_cast<int>(14 * _f));
        row->set_position({0, static_cast<float>(i) * row_h});
        row->set_size({_list->get_size().x, std::max(1.0f, row_h - 4 * _f)});
        row->set_disabled(!in_range);
        row->toggled.connect(
            [this, i](bool on) {
                auto it = std::find(_selected.begin(), _selected.end(), i);
                if (on && it == _selected.end()) _selected.push_back(i);
                if (!on && it != _selected.end()) _selected.erase(it);
                _fire->set_disabled(_selected.empty());
            },
            this);
        _rows.push_back(row);
    }
    show();
}

void BasicWeaponSelector::hide_selector() {
    hide();
    _selected.clear();
    for (Button* row : _rows)
        row->set_pressed_no_signal(false);
    if (_fire) _fire->set_disabled(true);
}

bool BasicWeaponSelector::is_point_over_panel(Vector2 screen_position) const {
    return is_visible_in_tree() && get_global_rect().has_point(screen_position);
}

void BasicWeaponSelector::_gui_input(InputEvent& event) {
    // Nothing under the panel reacts to a press on it.
    if (event.type != InputEvent::Type::KEY && event.type != InputEvent::Type::TEXT) accept_event();
}

void BasicWeaponSelector::_draw() {
    _styles.create_main_panel_style(0.3f)->draw(*this, {Vector2{}, get_size()});
}

// ---------------------------------------------------------------- log

BasicCombatLog::BasicCombatLog() : CombatLogBase("CombatLog") {
    set_mouse_filter(MouseFilter::STOP);
}

void BasicCombatLog::setup(float scale_factor, float margin, ThemeHandle theme) {
    float f = scale_factor;
    _styles = VordaneStyles(f);
    Vector2 size = get_size();
    auto* title = add_child_as(std::make_unique<Label>("Title", "Log"));
    title->add_theme_font_size_override("font_size", static_cast<int>(16 * f));
    title->add_theme_color_override("font_color", VordaneStyles::get_cyan_text_color());
    title->set_position({margin + 8 * f, 6 * f});
    float top = 30 * f;
    float input_h = 28 * f;
    _text = add_child_as(std::make_unique<RichTextLabel>("Text"));
    _text->set_scroll_following(true);
    _text->add_theme_font_size_override("font_size", static_cast<int>(13 * f));
    _text->add_theme_color_override("default_color", VordaneStyles::get_white_text_color());
    _text->add_theme_stylebox_override("normal", _styles.create_combat_log_text_style());
    _text->set_position({margin, top});
    _text->set_size({size.x - 2 * margin, std::max(1.0f, size.y - top - input_h - 2 * margin)});
    _input = add_child_as(std::make_unique<LineEdit>("ChatInput"));
    if (theme) _input->set_theme(theme);
    _input->set_placeholder("Escribe un mensaje...");
    _input->set_max_length(200);
    _input->add_theme_font_size_override("font_size", static_cast<int>(12 * f));
    _input->add_theme_stylebox_override("normal", _styles.create_text_input_style());
    float send_w = 40 * f;
    _input->set_position({margin, size.y - input_h - margin * 0.5f});
    _input->set_size({size.x - 2 * margin - send_w - 5 * f, input_h});
    _send = add_child_as(std::make_unique<Button>("Send", "➤"));
    if (theme) _send->set_theme(theme);
    _send->add_theme_font_size_override("font_size", static_cast<int>(14 * f));
    _send->set_position({size.x - margin - send_w, size.y - input_h - margin * 0.5f});
    _send->set_size({send_w, input_h});
    auto submit = [this] {
        std::string text = _input->get_text();
        if (text.find_first_not_of(" \t") == std::string::npos) return;
        _input->clear();
        chat_message_sent.emit(text);
    };
    _input->text_submitted.connect([submit](const std::string&) { submit(); }, this);
    _send->pressed.connect(submit, this);
}

void BasicCombatLog::write(const CombatLogEntry& entry) {
    if (!_text) return;
    std::string line = entry.sender.empty() ? entry.text : "[" + entry.sender + "]: " + entry.text;
    _text->append_text("[color=" + color_to_markup(entry.color) + "]" + escape_bbcode(line) + "[/color]\n");
}

void BasicCombatLog::add_combat_message(const std::string& message, Color color) {
    _messages.push_back({"", message, color});
    write(_messages.back());
}

void BasicCombatLog::add_chat_message(const std::string& sender, const std::string& message, Color color) {
    _chat.push_back({sender, message, color});
    write(_chat.back());
}

void BasicCombatLog::refresh_log() {
    if (!_text) return;
    _text->clear();
    for (const CombatLogEntry& e : _messages)
        write(e);
}

void BasicCombatLog::set_expanded_height(float height) {
    set_size({get_size().x, height});
}

void BasicCombatLog::_gui_input(InputEvent& event) {
    // Presses, motion and drags on the log never reach the map.
    if (event.type != InputEvent::Type::KEY && event.type != InputEvent::Type::TEXT) accept_event();
}

void BasicCombatLog::_draw() {
    _styles.create_log_panel_style()->draw(*this, {Vector2{}, get_size()});
}

// ---------------------------------------------------------------- inspector

BasicMechInspector::BasicMechInspector(CanvasLayer* layer, ThemeHandle theme, float scale_factor,
                                       float margin)
    : _layer(layer), _layer_token(layer ? layer->life_token() : std::weak_ptr<const void>()),
      _theme(std::move(theme)), _f(scale_factor), _m(margin) {}

Panel* BasicMechInspector::get_popup() const {
    return _popup_token.expired() ? nullptr : _popup;
}

bool BasicMechInspector::is_inspector_visible() const {
    return get_popup() != nullptr;
}

void BasicMechInspector::hide_inspector() {
    if (Panel* p = get_popup()) p->queue_free();
    _popup = nullptr;
    _popup_token.reset();
}

void BasicMechInspector::show_inspector(Mech* mech) {
    if (is_inspector_visible()) {
        hide_inspector();
        return;
    }
    if (!mech || _layer_token.expired()) return;
    Vector2 view = Viewport::main().get_size();
    Vector2 size{0.5f * view.x, 0.35f * view.y};
    auto popup = std::make_unique<Panel>("MechInspector");
    popup->add_theme_stylebox_override("panel", VordaneStyles(_f).create_mech_inspector_panel_style());
    popup->set_position((view - size) * 0.5f);
    popup->set_size(size);
    auto* title = popup->add_child_as(std::make_unique<Label>("Name", mech->mech_name));
    title->set_horizontal_alignment(HorizontalAlignment::CENTER);
    title->add_theme_font_size_override("font_size", static_cast<int>(18 * _f));
    title->add_theme_color_override("font_color", colors::CYAN);
    title->set_position({_m, _m});
    title->set_size({size.x - 2 * _m, 24 * _f});
    std::string status = std::string(mech->is_destroyed    ? "DESTROYED"
                                     : mech->is_shutdown() ? "SHUTDOWN"
                                                           : "OPERATIONAL") +
                         "   Heat " + std::to_string(mech->heat) + "/" + std::to_string(mech->heat_capacity) +
                         "   MP " + std::to_string(mech->current_movement) + "/" +
                         std::to_string(mech->walk_mp);
    std::string armor;
    for (const auto& [location, points] : mech->get_all_locations_status())
        armor +=
            location + " " + std::to_string(points.armor) + "/" + std::to_string(points.max_armor) + "   ";
    auto* body = popup->add_child_as(std::make_unique<Label>("Status", status + "\n" + armor));
    body->set_autowrap(true);
    body->add_theme_font_size_override("font_size", static_cast<int>(12 * _f));
    body->set_position({_m, _m + 30 * _f});
    body->set_size({size.x - 2 * _m, size.y - 2 * _m - 30 * _f - 40 * _f});
    body->set_clip_contents(true);
    auto* close = popup->add_child_as(std::make_unique<Button>("Close", "CLOSE"));
    if (_theme) close->set_theme(_theme);
    close->set_position({(size.x - 120 * _f) / 2, size.y - _m - 34 * _f});
    close->set_size({120 * _f, 34 * _f});
    close->pressed.connect([this] { hide_inspector(); });
    _popup = popup.get();
    _popup_token = popup->life_token();
    _layer->add_child(std::move(popup));
}

// ---------------------------------------------------------------- banner

ActiveMechIndicator::ActiveMechIndicator() : ActiveMechIndicatorBase("ActiveMechIndicator") {
    set_z_index(150);
    set_mouse_filter(MouseFilter::IGNORE);
    set_size({INDICATOR_WIDTH, INDICATOR_HEIGHT});
    _label = add_child_as(std::make_unique<Label>("Label"));
    _label->set_horizontal_alignment(HorizontalAlignment::CENTER);
    _label->set_vertical_alignment(VerticalAlignment::CENTER);
    _label->add_theme_font_size_override("font_size", 20);
    _label->add_theme_color_override("font_color", colors::WHITE);
    _label->set_size({INDICATOR_WIDTH, INDICATOR_HEIGHT});
    hide();
}

void ActiveMechIndicator::_draw() {
    make_style_box({0.1f, 0.3f, 0.6f, 0.9f}, 8, 3, colors::CYAN)->draw(*this, {Vector2{}, get_size()});
}

void ActiveMechIndicator::show_for_unit(const std::string& unit_name, bool auto_hide) {
    if (_animation) _animation->kill();
    _label->set_text("► " + unit_name + " ACTIVE ◄");
    _is_showing = true;
    float width = is_inside_tree() ? get_viewport_rect().size.x : Viewport::main().get_size().x;
    set_position({(width - INDICATOR_WIDTH) / 2, -INDICATOR_HEIGHT});
    set_modulate(colors::WHITE.with_alpha(0));
    show();
    if (!is_inside_tree()) return;
    auto tween = create_tween();
    tween->set_parallel(true);
    tween
        ->tween_property<float>([this] { return get_position().y; },
                                [this](const float& y) {
                                    set_position({get_position().x, y});
                                },
                                20.0f, SLIDE_DURATION)
        .set_trans(TransitionType::BACK)
        .set_ease(EaseType::OUT);
    tween->tween_property<float>([this] { return get_modulate().a; },
                                 [this](const float& a) { set_modulate(get_modulate().with_alpha(a)); }, 1.0f,
                                 FADE_DURATION);
    _animation = tween;
    if (auto_hide) auto_hide_after(tween);
}

Task<> ActiveMechIndicator::auto_hide_after(std::shared_ptr<Tween> slide) {
    co_await slide->finished;
    if (!_is_showing || !get_tree()) co_return;
    co_await get_tree()->wait(AUTO_HIDE_DELAY);
    if (_is_showing) hide_indicator();
}

void ActiveMechIndicator::hide_indicator() {
    if (!_is_showing) return;
    _is_showing = false;
    if (_animation) _animation->kill();
    if (!is_inside_tree()) {
        hide();
        return;
    }
    auto tween = create_tween();
    tween->set_parallel(true);
    tween
        ->tween_property<float>([this] { return get_position().y; },
                                [this](const float& y) {
                                    set_position({get_position().x, y});
                                },
                                -100.0f, FADE_DURATION)
        .set_trans(TransitionType::BACK)
        .set_ease(EaseType::IN);
    tween->tween_property<float>([this] { return get_modulate().a; },
                                 [this](const float& a) { set_modulate(get_modulate().with_alpha(a)); }, 0.0f,
                                 FADE_DURATION);
    tween->chain();
    tween->tween_callback([this] { hide(); });
    _animation = tween;
}

// ---------------------------------------------------------------- ring

LongPressIndicator::LongPressIndicator(BattleHudHost* scene) : Node2D("LongPressIndicator"), _scene(scene) {
    hide();
}

const BattleInputRouter* LongPressIndicator::router() const {
    return _scene ? _scene->get_input_router() : nullptr;
}

double LongPressIndicator::get_progress() const {
    const BattleInputRouter* r = router();
    if (!r || !r->is_long_press_active()) return 0.0;
    return std::min(std::max(0.0, r->long_press_timer - VISUAL_DELAY) / (DURATION - VISUAL_DELAY), 1.0);
}

void LongPressIndicator::_process(double) {
    const BattleInputRouter* r = router();
    if (!r || !r->is_long_press_active()) {
        hide();
        return;
    }
    set_position(r->get_long_press_start_pos());
    set_visible(r->long_press_timer >= VISUAL_DELAY);
    queue_redraw();
}

void LongPressIndicator::_draw() {
    if (!router()) return;
    double progress = get_progress();
    draw_circle({}, RADIUS, Color{0.2f, 0.2f, 0.2f, 0.5f});
    draw_arc({}, RADIUS, 0.0f, static_cast<float>(2 * PI), 32, colors::WHITE, 2.0f, true);
    if (progress > 0.0) {
        float start = static_cast<float>(-PI / 2);
        draw_arc({}, 25.0f, start, start + static_cast<float>(progress * 2 * PI), 32, colors::CYAN, 6.0f,
                 true);
    }
    if (progress > 0.8) draw_circle({}, 5.0f, colors::CYAN);
}

} // namespace vordane
