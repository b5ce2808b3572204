/*
 * Lets the player switch on weapons of one mech and fire them together at a target. setup() builds
 * the fixed controls once and has to run first; show_selector() then rebuilds one row per weapon
 * for the given attacker, target and range. A row's switch reports to on_switch(), which keeps
 * selected_weapons and the FIRE button in step, while a press on the row's label opens the details
 * popup. FIRE and CANCEL each emit their signal and then hide the panel. Weapons are identified by
 * their index in the attacker's list, so that list must keep its order while the panel is open.
 */
#include "hud/battle_weapon_selector_panel.hpp"

#include "battlefield/mech.hpp"
#include "engine/core/resource_cache.hpp"
#include "engine/core/ui/basic_controls.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/containers.hpp"
#include "engine/core/ui/label.hpp"
#include "engine/core/ui/rich_text_label.hpp"
#include "hud/hud_controls.hpp"
#include "rules/text_format.hpp"
#include "rules/weapon_ranges.hpp"

#include <algorithm>
#include <cctype>

namespace vordane {

namespace {

using Type = InputEvent::Type;

// Covers touch and drag besides the mouse, so the controls here can swallow every kind of pointer
// event and let keys through.
bool is_pointer(const InputEvent& e) {
    return e.type == Type::MOUSE_BUTTON || e.type == Type::MOUSE_MOTION || e.type == Type::TOUCH ||
           e.type == Type::DRAG;
}

// A touch counts as a left click. Releases and motion do not match, so one tap toggles a switch
// once and not again when the finger lifts.
bool is_left_press(const InputEvent& e) {
    return (e.is_mouse_button(MouseButton::LEFT) && e.pressed) || (e.type == Type::TOUCH && e.pressed);
}

// These colours apply only to a switch that can be used; a disabled one keeps the colours the kit
// gives it.
constexpr Color SWITCH_ON_TRACK{0.1f, 0.4f, 0.5f, 0.9f};
constexpr Color SWITCH_ON_BORDER{0.3f, 0.7f, 1.0f, 1.0f};
constexpr Color SWITCH_ON_KNOB{0.5f, 0.9f, 1.0f, 1.0f};
constexpr Color SWITCH_ON_GLOW{0.5f, 0.9f, 1.0f, 0.8f};
constexpr Color SWITCH_OFF_TRACK{0.2f, 0.2f, 0.25f, 0.8f};
constexpr Color SWITCH_OFF_BORDER{0.3f, 0.5f, 0.7f, 0.9f};
constexpr Color SWITCH_OFF_KNOB{0.6f, 0.6f, 0.7f, 1.0f};
constexpr Color SWITCH_OFF_GLOW{0.3f, 0.5f, 0.7f, 0.5f};

// The popup's frames: 56 double lines between two corners.
std::string rule(const char* left, const char* right) {
    std::string s = left;
    // Each of these characters takes three bytes in UTF-8, so the finished line is 58 glyphs but
    // 174 bytes long: its size() says nothing about its width on screen.
    for (int i = 0; i < 56; ++i)
        s += "═";
    return s + right;
}

// Escapes the text, so brackets in it are shown and not read as tags. It therefore takes plain
// text only. To combine the two helpers, put bold() around colored(): the other way round the bold
// tags would be escaped and appear as text.
std::string colored(const std::string& color, const std::string& text) {
    return "[color=" + color + "]" + escape_bbcode(text) + "[/color]";
}

std::string bold(const std::string& markup) {
    return "[b]" + markup + "[/b]";
}

// Labels padded to one width, so the values start in one column.
std::string padded(const std::string& label, size_t width = 20) {
    size_t glyphs = 0;
    for (unsigned char c : label)
        if ((c & 0xC0) != 0x80) ++glyphs;
    // A label that already fills the width still gets one space, so it never runs into its value.
    return glyphs >= width ? label + " " : label + std::string(width - glyphs, ' ');
}

// The heading and the lines must already be markup, since they go in unescaped. There is no
// right-hand border, so lines of any length fit without being measured. A tail is set off by a
// second divider; an empty one leaves the divider out as well.
std::string framed_box(const std::string& frame, const std::string& heading,
                       const std::vector<std::string>& lines, const std::vector<std::string>& tail = {}) {
    std::string out = colored(frame, rule("╔", "╗")) + "\n";
    out += colored(frame, "║") + "  " + heading + "\n";
    out += colored(frame, rule("╠", "╣")) + "\n";
    for (const std::string& line : lines)
        out += colored(frame, "║") + "  " + line + "\n";
    if (!tail.empty()) {
        out += colored(frame, rule("╠", "╣")) + "\n";
        for (const std::string& line : tail)
            out += colored(frame, "║") + "  " + line + "\n";
    }
    out += colored(frame, rule("╚", "╝")) + "\n";
    return out;
}

// gunnery_skill -> Gunnery Skill, target_tmm -> Target Tmm.
std::string modifier_name(const std::string& key) {
    std::string out;
    bool start = true;
    for (char c : key) {
        if (c == '_') {
            out += ' ';
            start = true;
        } else {
            // The cast to unsigned char is required: toupper and tolower have undefined behaviour
            // for negative values, which a plain char can hold for non-ASCII bytes.
            out += start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                         : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            start = false;
        }
    }
    return out;
}

// Only positive values need a sign added: 2 gives "+2", 0 gives "0", and -1 brings its own minus.
std::string signed_text(int64_t v) {
    return v > 0 ? "+" + std::to_string(v) : std::to_string(v);
}

// The rules' breakdown of a weapon that cannot fire ends with their stand-in target number; the player
// sees the terms and why there is no roll instead.
std::string shown_breakdown(const ToHitResult& to_hit, bool out_of_range) {
    if (!out_of_range) return to_hit.breakdown;
    // U+2500 is the horizontal line character, and the text is cut at its first occurrence.
    // Without one, find returns npos and substr keeps the whole breakdown. Newlines left at the
    // end are then dropped, so the closing message follows directly on the last term, or stands
    // alone when there are no terms.
    const size_t rule_at = to_hit.breakdown.find("\u2500");
    std::string terms = to_hit.breakdown.substr(0, rule_at);
    while (!terms.empty() && terms.back() == '\n')
        terms.pop_back();
    return (terms.empty() ? std::string() : terms + "\n") + "No roll at this range";
}

} // namespace

// ---------------------------------------------------------------- switch

WeaponSwitch::WeaponSwitch(std::string name, bool enabled, float scale)
    : Control(std::move(name)), _enabled(enabled), _scale(scale), _styles(1.0f) {
    set_mouse_filter(MouseFilter::STOP);
    // The control is larger than what it draws: the 40 x 20 track sits in a 60 x 40 box with 10
    // free on every side, which gives a finger more room to hit.
    set_custom_minimum_size({60 * scale, 40 * scale});
}

// The knob is 16 wide, so it spans 12 to 28 when off and 32 to 48 when on. In a track from 10 to
// 50 that leaves 2 at the near end both times; a change to the track or knob in _draw has to be
// matched here.
float WeaponSwitch::get_knob_x() const {
    return (_toggled ? 32.0f : 12.0f) * _scale;
}

// The state changes before the signal goes out, so a listener that reads the switch sees the new
// value. A disabled switch neither changes nor emits.
void WeaponSwitch::toggle() {
    if (!_enabled) return;
    _toggled = !_toggled;
    queue_redraw();
    toggled.emit(_toggled);
}

void WeaponSwitch::_gui_input(InputEvent& event) {
    if (!is_pointer(event)) return;
    // A dimmed switch stops the press as well, so nothing under the row reacts to it.
    accept_event();
    if (_enabled && is_left_press(event)) toggle();
}

// The corner radii, 10 and 8, are half the heights of the track (20) and the knob (16), which
// makes a pill and a circle. _styles was made at scale 1, so the radii are scaled here by hand,
// together with the rectangles.
void WeaponSwitch::_draw() {
    const float k = _scale;
    StyleBoxHandle track = _styles.create_switch_background_style(_enabled);
    StyleBoxHandle knob = _styles.create_switch_slider_style(_enabled);
    track->set_corner_radius_all(static_cast<int>(10 * k));
    knob->set_corner_radius_all(static_cast<int>(8 * k));
    if (_enabled) {
        track->bg_color = _toggled ? SWITCH_ON_TRACK : SWITCH_OFF_TRACK;
        track->border_color = _toggled ? SWITCH_ON_BORDER : SWITCH_OFF_BORDER;
        knob->bg_color = _toggled ? SWITCH_ON_KNOB : SWITCH_OFF_KNOB;
        knob->shadow_color = _toggled ? SWITCH_ON_GLOW : SWITCH_OFF_GLOW;
        knob->shadow_size = _toggled ? 5 : 3;
        knob->shadow_offset = {0, 0};
    }
    track->draw(*this, {{10 * k, 10 * k}, {40 * k, 20 * k}});
    knob->draw(*this, {{get_knob_x(), 12 * k}, {16 * k, 16 * k}});
}

// ---------------------------------------------------------------- panel

BattleWeaponSelectorPanel::BattleWeaponSelectorPanel() : WeaponSelectorBase(NODE_NAME) {
    hide();
    set_mouse_filter(MouseFilter::STOP);
}

// Runs once: later calls return at once, even with another scale or screen size. The panel takes
// 85 % of the width and half the height, and sits 60 (scaled) above the middle: a 1920 x 1080
// screen at factor 1 gives 1632 x 540 at (144, 210).
void BattleWeaponSelectorPanel::setup(float f, Vector2 screen) {
    if (_set_up) return;
    _set_up = true;
    _f = f;
    scale_factor = f;
    _m = 10 * f;
    _screen = screen;
    // Has to come before the boxes are made below, since they take their scale from this object.
    _styles = VordaneStyles(f);
    const float m = _m;
    const Vector2 size{screen.x * 0.85f, screen.y * 0.5f};
    set_position({(screen.x - size.x) / 2, (screen.y - size.y) / 2 - 60 * f});
    set_size(size);

    title_label = add_child_as(make_hud_label("Title", "SELECT WEAPONS TO FIRE",
                                              {static_cast<int>(20 * f), VordaneStyles::get_cyan_text_color(),
                                               HorizontalAlignment::CENTER, VerticalAlignment::CENTER, 2,
                                               VordaneStyles::get_outline_color(), true}));
    place_control(*title_label, {{m, m}, {size.x - 2 * m, 30 * f}});
    // Both units' names are in the title: long ones wrap onto a second line before the font shrinks.
    title_label->set_autowrap(true);

    // The buttons are laid out from the bottom edge and the rows get what is left. With a height
    // of 540 at factor 1, CANCEL starts at 480 and FIRE at 422, 8 above it; the rows start at 50
    // and are 366 high, which leaves 6 over FIRE.
    const float button_h = 50 * f;
    const float button_w = size.x - 3 * m - 20 * f;
    const float fire_y = size.y - (2 * button_h + 8 * f + m);

    auto scroll = std::make_unique<ScrollContainer>("Rows");
    scroll->set_mouse_filter(MouseFilter::PASS);
    _row_scroll = add_child_as(std::move(scroll));
    const float rows_top = m + 30 * f + 10 * f;
    // On a very short screen the buttons and title can use up the whole height; the lower limit of
    // 1 keeps the list's height from turning negative.
    place_control(*_row_scroll,
                  {{1.5f * m, rows_top}, {button_w, std::max(1.0f, fire_y - 6 * f - rows_top)}});
    auto list = std::make_unique<Control>("RowList");
    list->set_mouse_filter(MouseFilter::PASS);
    _row_list = _row_scroll->add_child_as(std::move(list));

    auto make_button = [&](const char* name, const char* text, StyleBoxHandle normal, StyleBoxHandle hover) {
        auto b = std::make_unique<Button>(name, text);
        b->add_theme_font_size_override("font_size", static_cast<int>(22 * f));
        b->add_theme_stylebox_override("normal", normal);
        b->add_theme_stylebox_override("hover", hover);
        b->add_theme_stylebox_override("pressed", hover);
        b->set_text_fit(true);
        return b;
    };
    fire_button =
        add_child_as(make_button("Fire", "FIRE SELECTED WEAPONS", _styles.create_positive_button_style(),
                                 _styles.create_positive_button_hover_style()));
    place_control(*fire_button, {{1.5f * m, fire_y}, {button_w, button_h}});
    // Nothing is selected yet. From here on on_switch enables the button, and clear_rows and
    // hide_selector disable it again.
    fire_button->set_disabled(true);
    fire_button->pressed.connect(
        [this] {
            // The listener's own copy: hiding empties the panel's selection right after.
            std::vector<int> chosen = selected_weapons;
            // The panel closes only after the listeners have run, so a listener that calls
            // show_selector from here would see the panel hidden again straight afterwards. The
            // target may be null if the selector was opened without one.
            weapons_confirmed.emit(_current_attacker, _current_target, chosen, _current_range);
            hide_selector();
        },
        this);
    cancel_button = add_child_as(make_button("Cancel", "CANCEL", _styles.create_negative_button_style(),
                                             _styles.create_negative_button_hover_style()));
    place_control(*cancel_button, {{1.5f * m, size.y - (button_h + m)}, {button_w, button_h}});
    cancel_button->pressed.connect(
        [this] {
            selection_cancelled.emit();
            hide_selector();
        },
        this);

    // The popup lives in the panel (hidden with it) but is placed on the screen's middle.
    const Vector2 popup_size{0.75f * screen.x, 0.65f * screen.y};
    const Vector2 popup_screen{(screen.x - popup_size.x) / 2, screen.y / 2 - popup_size.y / 2 - 30 * f};
    auto popup = std::make_unique<Panel>("WeaponInfoPanel");
    popup->hide();
    popup->set_mouse_filter(MouseFilter::STOP);
    popup->add_theme_stylebox_override("panel", _styles.create_weapon_info_panel_style());
    weapon_info_panel = add_child_as(std::move(popup));
    // A child's position is relative to its parent, so the panel's own position is subtracted and
    // must be set already. At 1920 x 1080 and factor 1 the popup belongs at (240, 159), which is
    // (96, -51) inside the panel: it reaches out above and below it.
    place_control(*weapon_info_panel, {popup_screen - get_position(), popup_size});

    auto header = std::make_unique<Panel>("Header");
    header->set_mouse_filter(MouseFilter::IGNORE);
    StyleBoxHandle band = _styles.create_weapon_info_header_style();
    header->add_theme_stylebox_override("panel", band);
    // Both boxes lean about their own middles: the band moves over by the popup's lean at its height, so
    // its edges run along the popup's.
    const float lean = _styles.create_weapon_info_panel_style()->skew.x * (popup_size.y / 2 - 25 * f);
    // The shift is the skew times the distance between the two middles. With a popup 702 high at
    // factor 1 they lie at 351 and 25, so a skew of 0.1 would move the band by 32.6. A change to
    // the band's height of 50 must also change the 25 in that formula.
    place_control(*weapon_info_panel->add_child_as(std::move(header)), {{lean, 0}, {popup_size.x, 50 * f}});
    _info_name = weapon_info_panel->add_child_as(
        make_hud_label("WeaponName", "WEAPON NAME",
                       {static_cast<int>(22 * f), Color{0.9f, 0.95f, 1.0f, 1.0f}, HorizontalAlignment::CENTER,
                        VerticalAlignment::CENTER, 2, Color{0.1f, 0.2f, 0.3f, 1.0f}, true}));
    // The width stops short of the close button: in a popup 1440 wide at factor 1 the name ends at
    // 1370 and the button starts at 1392.
    place_control(*_info_name, {{2 * m, 8 * f}, {popup_size.x - 4 * m - 50 * f, 35 * f}});
    auto close = std::make_unique<Button>("Close", "✕");
    close->add_theme_font_size_override("font_size", static_cast<int>(20 * f));
    close->add_theme_color_override("font_color", colors::WHITE);
    close->add_theme_stylebox_override("normal", _styles.create_close_button_style());
    close->add_theme_stylebox_override("hover", _styles.create_close_button_hover_style());
    close->add_theme_stylebox_override("pressed", _styles.create_close_button_hover_style());
    close->set_text_fit(true);
    _info_close = weapon_info_panel->add_child_as(std::move(close));
    place_control(*_info_close, {{popup_size.x - 48 * f, 8 * f}, {38 * f, 34 * f}});
    // Closes the popup alone; the panel and the weapons already switched on stay as they are.
    _info_close->pressed.connect([this] { weapon_info_panel->hide(); }, this);
    _info_kind = weapon_info_panel->add_child_as(
        make_hud_label("WeaponKind", "ENERGY WEAPON",
                       {static_cast<int>(14 * f), Color{0.5f, 0.8f, 0.5f, 1.0f}, HorizontalAlignment::CENTER,
                        VerticalAlignment::CENTER, 0, colors::BLACK, true}));
    place_control(*_info_kind, {{2 * m, 42 * f}, {popup_size.x - 4 * m, 20 * f}});
    auto body_scroll = std::make_unique<ScrollContainer>("BodyScroll");
    ScrollContainer* body_area = weapon_info_panel->add_child_as(std::move(body_scroll));
    place_control(*body_area, {{m, 58 * f}, {popup_size.x - 2 * m, popup_size.y - 68 * f}});
    auto body = std::make_unique<RichTextLabel>("Body");
    // The text takes its full height and leaves scrolling to the container around it.
    // show_weapon_info relies on this when it compares the content's height with the container's.
    body->set_fit_content(true);
    body->set_scroll_active(false);
    body->add_theme_font_size_override("font_size", static_cast<int>(16 * f));
    _info_body = body_area->add_child_as(std::move(body));
}

// Gives the first reason that applies, so a destroyed weapon is reported as destroyed whatever its
// ammunition or range; an empty string means it may fire. Both range limits are inclusive: with a
// minimum of 3 and a long range of 15, 3 and 15 pass while 2 and 16 are refused. show_selector
// compares these exact texts, so a new wording has to be changed there too.
std::string BattleWeaponSelectorPanel::weapon_refusal(const Dict& weapon, int range_hexes) {
    if (weapon.get_bool("destroyed", false)) return "destroyed";
    // -1 (or no key): the weapon keeps no ammunition count.
    if (weapon.get_int("ammo", -1) == 0) return "no ammunition";
    const WeaponRanges ranges = weapon_ranges(weapon);
    if (range_hexes < ranges.min_range || range_hexes > ranges.long_range) return "out of range";
    return "";
}

// The row controls are only queued for deletion, but every pointer to them is dropped now.
// weapon_buttons points into the same rows and has to be emptied along with _rows. The selection
// goes too, because its indices refer to the previous attacker's weapons.
void BattleWeaponSelectorPanel::clear_rows() {
    for (Row& r : _rows)
        if (r.row) r.row->queue_free();
    _rows.clear();
    weapon_buttons.clear();
    selected_weapons.clear();
    if (fire_button) fire_button->set_disabled(true);
}

// Does nothing without an attacker or before setup(). A null target is accepted: the title then
// has no target name and each row keeps a default to-hit result. The two mechs are kept as plain
// pointers and handed out again by FIRE, so they must outlive the open panel.
void BattleWeaponSelectorPanel::show_selector(Mech* attacker, Mech* target, int range_hexes) {
    if (!attacker || !_set_up) return;
    _current_attacker = attacker;
    _current_target = target;
    _current_range = range_hexes;
    title_label->set_text(attacker->mech_name + " attacking " + (target ? target->mech_name : std::string()) +
                          " - SELECT WEAPONS");
    clear_rows();
    weapon_info_panel->hide();

    const float f = _f;
    const int count = static_cast<int>(attacker->weapons.size());
    const float area_h = _row_scroll->get_size().y;
    const float width = _row_scroll->get_size().x;
    // 45 per row as laid out for one screen width, closer together when many rows must fit, never
    // closer than a finger can tell apart; the list scrolls beyond that.
    float pitch = 45 * f;
    // With 366 of height at factor 1, 8 rows need 360 and keep the pitch of 45. Ten rows are
    // squeezed to 36.6. Fifteen would need 24.4, so they stop at 30 and make a list 450 high that
    // scrolls.
    if (count > 0 && pitch * static_cast<float>(count) > area_h)
        pitch = std::max(30 * f, area_h / static_cast<float>(count));
    // A ninth of the pitch stays free as the gap between rows: 45 gives rows of 40, and 30 gives
    // about 26.7. The switch, 40 high at scale 1, shrinks with a tight row but never grows beyond
    // the HUD's scale.
    const float row_h = pitch * (40.0f / 45.0f);
    const float switch_scale = std::min(f, row_h / 40.0f);
    // The list states its full height, as the scroll container needs it to know how far it can
    // scroll. The scroll position is then reset, since it may be left over from an earlier, longer
    // list.
    _row_list->set_custom_minimum_size({width, pitch * static_cast<float>(count)});
    _row_scroll->set_scroll_vertical(0);

    for (int i = 0; i < count; ++i) {
        // Every weapon gets a row, including those that cannot fire, so a row's position, its
        // weapon_index and its place in weapon_buttons are the same number.
        const Dict& w = attacker->weapons[static_cast<size_t>(i)].dict_or_empty();
        Row r;
        r.weapon_index = i;
        if (target) r.to_hit = WeaponAttackSystem::calculate_to_hit(*attacker, *target, w, range_hexes);
        r.refusal = weapon_refusal(w, range_hexes);
        // True only when there is no refusal at all, so it is false for a destroyed or empty
        // weapon as well as for one out of range. It decides both the text colour and whether the
        // switch works.
        r.in_range = r.refusal.empty();
        std::string text = w.get_string("name", "Unknown") +
                           " (Dmg:" + std::to_string(w.get_int("damage", 0)) +
                           " Heat:" + std::to_string(w.get_int("heat", 0)) + ")";
        // Out of range there is no number to roll for: the rules' stand-in would read as a real target.
        if (r.refusal == "out of range")
            text += OUT_OF_RANGE_MARK;
        else
            text += "  To-Hit: " + std::to_string(r.to_hit.target_number);
        if (r.refusal == "destroyed") text += DESTROYED_MARK;
        if (r.refusal == "no ammunition") text += NO_AMMO_MARK;

        auto row = std::make_unique<Control>("Weapon" + std::to_string(i));
        row->set_mouse_filter(MouseFilter::STOP);
        place_control(*row, {{0, pitch * static_cast<float>(i)}, {width, row_h}});
        r.row = _row_list->add_child_as(std::move(row));

        const float switch_w = 60 * switch_scale;
        auto label =
            make_hud_label("Label", text,
                           {static_cast<int>(14 * f), r.in_range ? colors::WHITE : Color{0.6f, 0.6f, 0.6f},
                            HorizontalAlignment::LEFT, VerticalAlignment::CENTER, 0, colors::BLACK, true});
        label->set_mouse_filter(MouseFilter::STOP);
        label->set_tooltip_text(shown_breakdown(r.to_hit, r.refusal == "out of range"));
        r.label = r.row->add_child_as(std::move(label));
        place_control(*r.label, {{0, 0}, {width - switch_w - 4 * f, row_h}});
        // The handler gets its own copies because r is moved into _rows at the end of this pass
        // and w refers to the attacker's data. The popup thus shows the values as they were when
        // the selector opened.
        ToHitResult to_hit = r.to_hit;
        Dict weapon = w;
        const bool out_of_range = r.refusal == "out of range";
        r.label->gui_input.connect(
            [this, weapon, to_hit, out_of_range, label = r.label](const InputEvent& e) {
                // Every pointer event on the label is consumed, but only a left press or a tap
                // opens the popup.
                if (!is_pointer(e)) return;
                label->accept_event();
                if (is_left_press(e)) show_weapon_info(weapon, to_hit, out_of_range);
            },
            this);

        r.weapon_switch =
            r.row->add_child_as(std::make_unique<WeaponSwitch>("Switch", r.in_range, switch_scale));
        place_control(*r.weapon_switch,
                      {{width - switch_w, (row_h - 40 * switch_scale) / 2}, {switch_w, 40 * switch_scale}});
        // Captures the index by value, as the loop variable is gone by the time the switch is
        // used.
        r.weapon_switch->toggled.connect([this, i](bool on) { on_switch(i, on); }, this);
        weapon_buttons.push_back(r.weapon_switch);
        // Has to stay last in the loop, since r must not be read after the move.
        _rows.push_back(std::move(r));
    }
    show();
}

// Keeps the order in which weapons were switched on, not their order in the list: turning on 2 and
// then 0 gives {2, 0}, and FIRE passes it on like that. Adding an index already present or
// removing a missing one changes nothing, so no weapon can be listed twice.
void BattleWeaponSelectorPanel::on_switch(int weapon_index, bool on) {
    auto it = std::find(selected_weapons.begin(), selected_weapons.end(), weapon_index);
    if (on && it == selected_weapons.end()) selected_weapons.push_back(weapon_index);
    if (!on && it != selected_weapons.end()) selected_weapons.erase(it);
    fire_button->set_disabled(selected_weapons.empty());
}

// The rows and the current attacker and target stay in place until show_selector replaces them;
// only the selection is emptied. The null checks let it be called before setup().
void BattleWeaponSelectorPanel::hide_selector() {
    hide();
    selected_weapons.clear();
    if (fire_button) fire_button->set_disabled(true);
    if (weapon_info_panel) weapon_info_panel->hide();
}

// The popup needs a test of its own because it reaches beyond the panel's rectangle. Its own
// visibility flag is enough there, since the panel is already known to be visible in the tree.
bool BattleWeaponSelectorPanel::is_point_over_panel(Vector2 screen_position) const {
    if (!is_visible_in_tree()) return false;
    if (get_global_rect().has_point(screen_position)) return true;
    return weapon_info_panel && weapon_info_panel->is_visible() &&
           weapon_info_panel->get_global_rect().has_point(screen_position);
}

// Accepts a number (0, 1 or 2) or a name in any letter case; a value that is neither counts as
// energy. An unknown name is still shown, so "plasma" gives a grey diamond with "PLASMA", while an
// unknown number gives "UNKNOWN".
BattleWeaponSelectorPanel::WeaponKind BattleWeaponSelectorPanel::weapon_kind(const Value& type) {
    std::string name;
    if (type.is_int() || type.is_float()) {
        switch (type.as_int(-1)) {
        case 0:
            name = "energy";
            break;
        case 1:
            name = "ballistic";
            break;
        case 2:
            name = "missile";
            break;
        default:
            return {"◆", "UNKNOWN", "#C0C0C0"};
        }
    } else {
        name = type.is_string() ? type.as_string() : std::string("energy");
    }
    std::string lower, upper;
    for (char c : name) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (lower == "energy") return {"⚡", "ENERGY", "#40D0FF"};
    if (lower == "ballistic") return {"●", "BALLISTIC", "#FFD040"};
    if (lower == "missile") return {"▲", "MISSILE", "#FF6060"};
    return {"◆", upper, "#C0C0C0"};
}

// Up to 6 is easy, 7 to 9 moderate, and 10 or more difficult. weapon_info_markup picks the grade's
// colour by the same limits, so the two must change together.
std::string BattleWeaponSelectorPanel::difficulty(int target_number) {
    if (target_number <= 6) return "Easy";
    if (target_number <= 9) return "Moderate";
    return "Difficult";
}

std::string BattleWeaponSelectorPanel::weapon_info_markup(const Dict& w, const ToHitResult& to_hit,
                                                          bool out_of_range) {
    out_of_range = out_of_range || to_hit.target_number >= WeaponAttackSystem::IMPOSSIBLE_TARGET_NUMBER;
    const int64_t damage = w.get_int("damage", 0);
    const int64_t heat = w.get_int("heat", 0);
    const WeaponRanges bands = weapon_ranges(w);
    const int64_t min_range = bands.min_range;
    const int64_t short_range = bands.short_range;
    const int64_t medium_range = bands.medium_range;
    const int64_t long_range = bands.long_range;
    const std::string label = "#A0A0A0", unit = "#808080";

    std::vector<std::string> combat = {
        colored(label, padded("Damage Output:")) + bold(colored("#FF5050", std::to_string(damage))) + " " +
            colored(unit, "points"),
        colored(label, padded("Heat Generated:")) + bold(colored("#FF8030", std::to_string(heat))) + " " +
            colored(unit, "heat"),
    };
    if (w.get_bool("requires_ammo", false)) {
        const int64_t ammo = w.get_int("ammo", 0);
        // Six rounds or more are green, 3 to 5 yellow, and 2 or fewer red.
        const std::string c = ammo > 5 ? "#40FF40" : ammo > 2 ? "#FFFF40" : "#FF4040";
        combat.push_back(colored(label, padded("Ammunition:")) + bold(colored(c, std::to_string(ammo))) +
                         " " + colored(unit, "rounds remaining"));
    }

    std::vector<std::string> ranges;
    if (min_range > 0)
        ranges.push_back(colored("#FF4040", padded("⊘ Minimum Range:")) +
                         bold(colored("#FF4040", std::to_string(min_range))) + " " +
                         colored("#FF4040", "hexes (cannot fire)"));
    auto band = [&](const char* name, const std::string& span, const std::string& color, const char* modifier,
                    const std::string& modifier_color) {
        ranges.push_back(colored(color, padded(name)) + bold(colored(color, span)) + " " +
                         colored(unit, "hexes") + " " + colored(modifier_color, modifier));
    };
    // Each band starts one hex after the one before it ends: limits of 3, 6 and 9 read 1-3, 4-6
    // and 7-9. The modifiers in brackets are fixed text and are not taken from the to-hit result,
    // so a change in the rules has to be repeated here.
    band("● Short Range:", "1-" + std::to_string(short_range), "#40FF40", "(+0 modifier)", "#60A060");
    band("● Medium Range:", std::to_string(short_range + 1) + "-" + std::to_string(medium_range), "#FFFF40",
         "(+2 modifier)", "#A0A040");
    band("● Long Range:", std::to_string(medium_range + 1) + "-" + std::to_string(long_range), "#FFA040",
         "(+4 modifier)", "#A06040");

    std::vector<std::string> terms;
    for (const auto& [key, value] : to_hit.modifiers) {
        const int64_t v = value.as_int(0);
        // For the range term a huge value is a marker and not a modifier, so words replace the
        // number. Other terms always show theirs: positive ones in red because they raise the
        // number to roll, zero and negative ones in green.
        const bool beyond = key == "range" && v >= WeaponAttackSystem::IMPOSSIBLE_TARGET_NUMBER;
        terms.push_back(
            colored(label, padded(modifier_name(key) + ":")) +
            colored(v <= 0 ? "#50FF80" : "#FF6060", beyond ? "beyond long range" : signed_text(v)));
    }
    const int tn = to_hit.target_number;
    std::vector<std::string> verdict;
    if (out_of_range) {
        verdict = {bold(colored("#FF4040", "OUT OF RANGE")) + " " + colored(unit, "no roll at this range"),
                   colored(unit, "Difficulty: ") + bold(colored("#FF4040", "Cannot fire"))};
    } else {
        const std::string grade = difficulty(tn);
        const std::string grade_color = tn <= 6 ? "#40FF40" : tn <= 9 ? "#FFFF40" : "#FF4040";
        verdict = {bold(colored("#FFD040", "TARGET NUMBER: " + std::to_string(tn) + "+")) + " " +
                       colored(unit, "on 2D6"),
                   colored(unit, "Difficulty: ") + bold(colored(grade_color, grade))};
    }

    // Each box already ends with a newline, so the extra one makes a blank line between boxes. The
    // verdict goes in as the tail of the last box, below its divider.
    return framed_box("#50A0D0", bold(colored("#FFB030", "⚔ COMBAT STATISTICS")), combat) + "\n" +
           framed_box("#40B0A0", bold(colored("#40E0D0", "◎ RANGE PROFILE")), ranges) + "\n" +
           framed_box("#B050D0", bold(colored("#E080FF", "⎯ TO-HIT ANALYSIS")), terms, verdict);
}

void BattleWeaponSelectorPanel::show_weapon_info(const Dict& weapon, const ToHitResult& to_hit,
                                                 bool out_of_range) {
    if (!weapon_info_panel) return;
    // A weapon without a type is treated as energy, the same default weapon_kind uses for a value
    // it cannot read.
    WeaponKind kind = weapon_kind(weapon.find("type") ? *weapon.find("type") : Value("energy"));
    _info_name->set_text(kind.icon + "  " + weapon.get_string("name", "Unknown Weapon"));
    _info_kind->set_text("▸ " + kind.name + " WEAPON ◂");
    if (auto c = parse_markup_color(kind.color)) _info_kind->add_theme_color_override("font_color", *c);
    _info_body->set_text(weapon_info_markup(weapon, to_hit, out_of_range));
    // The frames are one unbroken line each, and the verdict closes the last box: a narrow or a short
    // screen gets a smaller font rather than a broken box or a verdict below the fold. Under the smallest
    // font the body still scrolls.
    const Vector2 room = _info_body->get_parent_control()->get_size();
    // The width has to be set before the loop, since the content's height depends on where lines
    // wrap. The text must be in place by then for the same reason.
    _info_body->set_size({room.x, _info_body->get_size().y});
    const std::string frame = rule("╔", "╗");
    ResourceCache& cache = ResourceCache::get();
    // Steps down one size at a time until the frame line fits the width and the whole text fits
    // the height. A size that fits ends the loop; if none does, font arrives at MIN_INFO_FONT
    // without being measured, which is why the size is applied once more after the loop. A
    // starting size already at or below that limit skips the loop and is used as it is.
    int font = static_cast<int>(16 * _f);
    for (; font > MIN_INFO_FONT; --font) {
        _info_body->add_theme_font_size_override("font_size", font);
        if (cache.get_string_width(_info_body->get_theme_font(), frame, font) <= room.x &&
            _info_body->get_content_height() <= room.y)
            break;
    }
    _info_body->add_theme_font_size_override("font_size", font);
    // Shown last, so the popup appears with its final text and font size.
    weapon_info_panel->show();
}

void BattleWeaponSelectorPanel::_gui_input(InputEvent& event) {
    // Nothing under the panel reacts to the pointer on it.
    if (is_pointer(event)) accept_event();
}

void BattleWeaponSelectorPanel::_draw() {
    // The background is drawn in the panel's own coordinates, hence the origin at zero, and
    // follows the current size at each redraw.
    _styles.create_main_panel_style(0.3f)->draw(*this, {Vector2{}, get_size()});
}

} // namespace vordane
