/*
 * Creates the HUD's controls by one pattern: construct a node under a fixed name, lay theme
 * overrides on it, connect the callback if there is one, and hand over the unique_ptr. The factory
 * keeps no pointer to what it built, so showing, filling and placing a control is up to the
 * caller. Style boxes come from _styles, and fixed design sizes go through scaled(). Widths,
 * heights and button or dot sizes passed in as floats are used as they are, so the caller scales
 * those first.
 */
#include "hud/battle_ui_factory.hpp"

#include "engine/core/resource_cache.hpp"

#include <algorithm>

namespace vordane {

namespace {

constexpr Color TURN_TEXT{0.7f, 0.9f, 1.0f, 1.0f};

// An empty callback is skipped, because calling an empty std::function throws
// std::bad_function_call. A button made without one still draws and takes presses, but nothing is
// connected to it here.
void connect_press(Button& button, BattleUIFactory::Callback callback) {
    if (callback) button.pressed.connect(std::move(callback), &button);
}

// Width and colour are set together, so an outlined label does not depend on the theme for either.
// The size is not multiplied by the scale factor: the labels here keep 1 to 3 at every HUD scale.
void outline(Control& c, int size) {
    c.add_theme_constant_override("outline_size", size);
    c.add_theme_color_override("font_outline_color", VordaneStyles::get_outline_color());
}

} // namespace

// The disc's radius is 0.4 of the shorter side, so a 20 x 30 control gets a disc of radius 8
// around (10, 15). It is drawn white because a tint multiplies the colour: white comes out as
// exactly the tint.
void MpDot::_draw() {
    if (get_texture()) {
        TextureRect::_draw();
        return;
    }
    Vector2 s = get_size();
    draw_circle(s * 0.5f, std::min(s.x, s.y) * 0.4f, colors::WHITE, true, -1.0f, true);
}

// Each call makes a new box, so changing the one set on a control does not alter another control.
StyleBoxHandle make_empty_style_box() {
    auto box = std::make_shared<StyleBoxFlat>();
    box->draw_center = false;
    box->bg_color = colors::TRANSPARENT;
    box->border_color = colors::TRANSPARENT;
    return box;
}

// _styles receives the factor once, here. scale_factor is a public field, but a later write to it
// reaches only scaled(); the style boxes keep the scale given at construction.
BattleUIFactory::BattleUIFactory(float p_scale_factor, float p_margin, ThemeHandle theme)
    : scale_factor(p_scale_factor), margin(p_margin), _styles(p_scale_factor), _theme(std::move(theme)) {}

std::unique_ptr<Label> BattleUIFactory::create_turn_label(const std::string& text) const {
    auto l = std::make_unique<Label>("TurnLabel", text);
    // scaled() cuts off the fraction and does not round: at a factor of 1.3 the 22 becomes 28.6
    // and then 28.
    l->add_theme_font_size_override("font_size", scaled(22));
    l->add_theme_color_override("font_color", TURN_TEXT);
    outline(*l, 3);
    return l;
}

std::unique_ptr<Label> BattleUIFactory::create_phase_label(const std::string& text) const {
    auto l = std::make_unique<Label>("PhaseLabel", text);
    l->add_theme_font_size_override("font_size", scaled(14));
    l->add_theme_color_override("font_color", colors::CYAN);
    outline(*l, 2);
    return l;
}

// font_size is a design size and is scaled here, so pass it unscaled. At a factor of 1.5 the
// default 22 gives 33; handing in 33 would scale it again, to 49.
std::unique_ptr<Label> BattleUIFactory::create_title_label(const std::string& text, int font_size) const {
    auto l = std::make_unique<Label>("TitleLabel", text);
    l->set_horizontal_alignment(HorizontalAlignment::CENTER);
    l->add_theme_font_size_override("font_size", scaled(static_cast<float>(font_size)));
    l->add_theme_color_override("font_color", VordaneStyles::get_cyan_text_color());
    outline(*l, 2);
    return l;
}

// Made without text, so the caller sets the name later. A size that should follow the HUD's scale
// has to go through scaled() before the call.
std::unique_ptr<Label> BattleUIFactory::create_mech_name_label(int font_size) const {
    auto l = std::make_unique<Label>("MechNameLabel");
    l->set_horizontal_alignment(HorizontalAlignment::CENTER);
    l->add_theme_font_size_override("font_size", font_size);
    l->add_theme_color_override("font_color", Color{1.0f, 0.9f, 0.6f, 1.0f});
    outline(*l, 1);
    return l;
}

// Hover and pressed use the same look. The empty focus box keeps a frame from staying around the
// button after a click gives it focus. At a factor of 1.5 the minimum size is 150 x 57.
std::unique_ptr<Button> BattleUIFactory::create_end_turn_button(Callback callback) const {
    auto b = std::make_unique<Button>("EndTurnButton", "END ▶");
    b->set_custom_minimum_size({static_cast<float>(scaled(100)), static_cast<float>(scaled(38))});
    b->add_theme_font_size_override("font_size", scaled(16));
    b->add_theme_stylebox_override("normal", _styles.create_end_turn_button_style());
    b->add_theme_stylebox_override("hover", _styles.create_end_turn_button_hover_style());
    b->add_theme_stylebox_override("pressed", _styles.create_end_turn_button_hover_style());
    b->add_theme_stylebox_override("focus", make_empty_style_box());
    b->add_theme_color_override("font_color", Color{0.8f, 1.0f, 0.8f, 1.0f});
    connect_press(*b, std::move(callback));
    return b;
}

// Comes back hidden, so the caller shows it when there is something to cancel. Its node name is
// the same as that of create_cancel_icon_button, so a lookup by name cannot tell the two apart
// under one parent.
std::unique_ptr<Button> BattleUIFactory::create_cancel_button(Callback callback,
                                                              const std::string& text) const {
    auto b = std::make_unique<Button>("CancelButton", text);
    b->hide();
    b->set_custom_minimum_size({static_cast<float>(scaled(120)), static_cast<float>(scaled(35))});
    b->add_theme_font_size_override("font_size", scaled(14));
    b->add_theme_stylebox_override("normal", _styles.create_cancel_movement_button_style());
    b->add_theme_stylebox_override("hover", _styles.create_cancel_movement_button_hover_style());
    b->add_theme_stylebox_override("pressed", _styles.create_cancel_movement_button_hover_style());
    b->add_theme_stylebox_override("focus", make_empty_style_box());
    b->add_theme_color_override("font_color", Color{1.0f, 0.7f, 0.7f, 1.0f});
    connect_press(*b, std::move(callback));
    return b;
}

// Sets no style boxes of its own: the button's look comes from the factory's theme, or from the
// control's defaults when the theme is null. The font size is an override on this button, so the
// theme shared with other buttons stays unchanged.
std::unique_ptr<Button> BattleUIFactory::themed_button(const std::string& text, int font_size,
                                                       Callback callback) const {
    auto b = std::make_unique<Button>("Button", text);
    if (_theme) b->set_theme(_theme);
    b->add_theme_font_size_override("font_size", scaled(static_cast<float>(font_size)));
    connect_press(*b, std::move(callback));
    return b;
}

// Passes the design size 26, against 22 for the physical attack buttons; themed_button scales it,
// so it must not be scaled here as well.
std::unique_ptr<Button> BattleUIFactory::create_movement_button(const std::string& text,
                                                                Callback callback) const {
    return themed_button(text, 26, std::move(callback));
}

std::unique_ptr<Button> BattleUIFactory::create_physical_attack_button(const std::string& text,
                                                                       Callback callback) const {
    return themed_button(text, 22, std::move(callback));
}

// btn_size is used unscaled for both the button and its icon, so the two keep their proportions at
// any size.
std::unique_ptr<Button> BattleUIFactory::create_eye_button(float btn_size, Callback callback) const {
    auto b = std::make_unique<Button>("EyeButton", "");
    b->set_custom_minimum_size({btn_size, btn_size});
    b->set_mouse_filter(Control::MouseFilter::STOP);
    b->add_theme_stylebox_override("normal", _styles.create_eye_button_style());
    b->add_theme_stylebox_override("hover", _styles.create_eye_button_hover_style());
    b->add_theme_stylebox_override("pressed", _styles.create_eye_button_hover_style());
    b->add_theme_stylebox_override("focus", make_empty_style_box());
    ResourceCache& cache = ResourceCache::get();
    // Checked before loading because the icon is optional: without the asset the button stays
    // blank but keeps its frame and its callback.
    if (cache.exists(EYE_ICON_PATH)) {
        auto icon = std::make_unique<TextureRect>("EyeIcon");
        icon->set_texture(cache.load_texture(EYE_ICON_PATH));
        icon->set_ignore_texture_size(true);
        icon->set_stretch_mode(TextureRect::StretchMode::KEEP_ASPECT_CENTERED);
        // The icon covers the middle of the button, so it must ignore the mouse; otherwise it
        // would take the presses meant for the button under it.
        icon->set_mouse_filter(Control::MouseFilter::IGNORE);
        // A margin of 0.15 on each side and 0.7 for the icon add up to the full size: a 40 wide
        // button has its icon at 6, 28 wide, with 6 left on the far side.
        icon->set_position({btn_size * 0.15f, btn_size * 0.15f});
        icon->set_size({btn_size * 0.7f, btn_size * 0.7f});
        b->add_child(std::move(icon));
    }
    connect_press(*b, std::move(callback));
    return b;
}

// The scale runs from 0 to 30, so a value of 15 fills half the bar. The percentage is off because
// the number has its own label, made by create_heat_label. No size is set here; the caller gives
// one.
std::unique_ptr<ProgressBar> BattleUIFactory::create_heat_bar() const {
    auto bar = std::make_unique<ProgressBar>("HeatBar");
    bar->set_min(0);
    bar->set_max(30);
    bar->set_value(0);
    bar->set_show_percentage(false);
    bar->add_theme_stylebox_override("background", _styles.create_heat_bar_background_style());
    bar->add_theme_stylebox_override("fill", _styles.create_heat_bar_fill_style());
    return bar;
}

// Starts at "0" to agree with the heat bar's starting value. The font size is taken unscaled, as
// in create_mech_name_label.
std::unique_ptr<Label> BattleUIFactory::create_heat_label(int font_size) const {
    auto l = std::make_unique<Label>("HeatLabel", "0");
    l->add_theme_font_size_override("font_size", font_size);
    l->add_theme_color_override("font_color", Color{0.8f, 0.9f, 0.8f, 1.0f});
    l->set_vertical_alignment(VerticalAlignment::CENTER);
    l->set_horizontal_alignment(HorizontalAlignment::LEFT);
    return l;
}

// With a separation of 0 the dots touch, and the gap seen between them comes from MpDot's drawing:
// a disc fills 0.8 of its control, so dots of 10 show discs 8 wide with 2 between them.
std::unique_ptr<VBoxContainer> BattleUIFactory::create_mp_container() const {
    auto box = std::make_unique<VBoxContainer>("MpContainer");
    box->add_theme_constant_override("separation", 0);
    box->set_alignment(BoxContainer::Alignment::CENTER);
    return box;
}

// A null texture is valid: MpDot then draws its disc. Ignoring the texture's own size lets
// dot_size alone set the minimum, and shrinking to the centre keeps the dot from being stretched
// across the column. The dot starts hidden until the caller shows it.
std::unique_ptr<MpDot> BattleUIFactory::create_mp_dot(float dot_size, TextureHandle texture) const {
    auto dot = std::make_unique<MpDot>();
    dot->hide();
    dot->set_custom_minimum_size({dot_size, dot_size});
    dot->set_texture(std::move(texture));
    dot->set_ignore_texture_size(true);
    dot->set_stretch_mode(TextureRect::StretchMode::KEEP_ASPECT_CENTERED);
    dot->set_h_size_flags(Control::SIZE_SHRINK_CENTER);
    return dot;
}

// Uses a black outline set directly, not the kit's colour that outline() would apply. Wrapped text
// needs a width to break at, which the minimum of 200 (scaled) provides.
std::unique_ptr<Label> BattleUIFactory::create_help_label() const {
    auto l = std::make_unique<Label>("HelpLabel");
    l->add_theme_font_size_override("font_size", scaled(11));
    l->add_theme_color_override("font_color", colors::YELLOW);
    l->add_theme_constant_override("outline_size", 2);
    l->add_theme_color_override("font_outline_color", colors::BLACK);
    l->set_autowrap(true);
    l->set_custom_minimum_size({static_cast<float>(scaled(200)), static_cast<float>(scaled(40))});
    return l;
}

// The size is also set as the minimum, so layout cannot shrink the panel below it. The z index of
// 200 draws it over HUD controls with a lower one, whatever the order in which they were added.
std::unique_ptr<Panel> BattleUIFactory::create_confirmation_panel(float width, float height) const {
    auto p = std::make_unique<Panel>("ConfirmationPanel");
    p->hide();
    p->set_size({width, height});
    p->set_custom_minimum_size({width, height});
    p->set_z_index(200);
    p->add_theme_stylebox_override("panel", _styles.create_confirmation_panel_style());
    return p;
}

// The text is a default for the caller to replace. The label wraps but has no minimum size, so it
// needs a width from the caller before its lines can break sensibly.
std::unique_ptr<Label> BattleUIFactory::create_confirmation_message() const {
    auto l = std::make_unique<Label>("ConfirmationMessage", "Confirm action?");
    l->add_theme_font_size_override("font_size", scaled(13));
    l->add_theme_color_override("font_color", Color{0.85f, 0.85f, 0.9f, 1.0f});
    l->set_autowrap(true);
    l->set_horizontal_alignment(HorizontalAlignment::CENTER);
    l->set_vertical_alignment(VerticalAlignment::CENTER);
    return l;
}

std::unique_ptr<Button> BattleUIFactory::create_confirm_icon_button(float btn_size, Callback callback) const {
    auto b = std::make_unique<Button>("ConfirmButton", "✓");
    b->set_custom_minimum_size({btn_size, btn_size});
    b->add_theme_font_size_override("font_size", scaled(28));
    b->add_theme_color_override("font_color", VordaneStyles::get_positive_color());
    b->add_theme_color_override("font_hover_color", Color{0.2f, 1.0f, 0.2f, 1.0f});
    b->add_theme_color_override("font_pressed_color", Color{0.0f, 0.7f, 0.0f, 1.0f});
    b->add_theme_stylebox_override("normal", _styles.create_confirm_tick_button_style());
    // The style is requested a second time for hover: recolouring the box already set as "normal"
    // would change the resting look too. The pressed state gets only a font colour here, no box of
    // its own.
    auto hover = _styles.create_confirm_tick_button_style();
    hover->bg_color = {0.1f, 0.4f, 0.1f, 0.9f};
    b->add_theme_stylebox_override("hover", hover);
    connect_press(*b, std::move(callback));
    return b;
}

// Built like create_confirm_icon_button, in red: hover again takes a second box, with only its
// background changed.
std::unique_ptr<Button> BattleUIFactory::create_cancel_icon_button(float btn_size, Callback callback) const {
    auto b = std::make_unique<Button>("CancelButton", "✗");
    b->set_custom_minimum_size({btn_size, btn_size});
    b->add_theme_font_size_override("font_size", scaled(28));
    b->add_theme_color_override("font_color", VordaneStyles::get_negative_color());
    b->add_theme_color_override("font_hover_color", Color{1.0f, 0.25f, 0.25f, 1.0f});
    b->add_theme_color_override("font_pressed_color", Color{0.7f, 0.0f, 0.0f, 1.0f});
    b->add_theme_stylebox_override("normal", _styles.create_cancel_cross_button_style());
    auto hover = _styles.create_cancel_cross_button_style();
    hover->bg_color = {0.4f, 0.1f, 0.1f, 0.9f};
    b->add_theme_stylebox_override("hover", hover);
    connect_press(*b, std::move(callback));
    return b;
}

std::unique_ptr<Label> BattleUIFactory::create_info_label(const std::string& text, int font_size,
                                                          Color color) const {
    auto l = std::make_unique<Label>("InfoLabel", text);
    l->add_theme_font_size_override("font_size", scaled(static_cast<float>(font_size)));
    l->add_theme_color_override("font_color", color);
    outline(*l, 2);
    return l;
}

std::unique_ptr<Button> BattleUIFactory::create_icon_button(const std::string& icon_text, float btn_size,
                                                            Color color, StyleBoxHandle style,
                                                            Callback callback) const {
    auto b = std::make_unique<Button>("IconButton", icon_text);
    b->set_custom_minimum_size({btn_size, btn_size});
    b->add_theme_font_size_override("font_size", scaled(28));
    b->add_theme_color_override("font_color", color);
    // A null style is allowed and leaves the button with its default boxes for both states.
    if (style) {
        b->add_theme_stylebox_override("normal", style);
        // The caller's box is already in use as the normal state and may be shared, so the lighter
        // hover colour goes on a copy.
        auto hover = style->copy();
        // Each channel moves a fifth of its distance to 1: 0 becomes 0.2, 0.5 becomes 0.6, and 1
        // stays 1, so no channel can pass 1. Alpha is kept, so hovering does not change the
        // transparency.
        hover->bg_color = {hover->bg_color.r + (1.0f - hover->bg_color.r) * 0.2f,
                           hover->bg_color.g + (1.0f - hover->bg_color.g) * 0.2f,
                           hover->bg_color.b + (1.0f - hover->bg_color.b) * 0.2f, hover->bg_color.a};
        b->add_theme_stylebox_override("hover", hover);
    }
    connect_press(*b, std::move(callback));
    return b;
}

std::unique_ptr<Panel> BattleUIFactory::create_info_panel(float box_width, float box_height) const {
    auto p = std::make_unique<Panel>("InfoPanel");
    p->hide();
    p->set_size({box_width, box_height});
    p->add_theme_stylebox_override("panel", _styles.create_info_panel_style());
    return p;
}

std::unique_ptr<Panel> BattleUIFactory::create_movement_selector_panel(float width, float height) const {
    auto p = std::make_unique<Panel>("MovementSelector");
    p->hide();
    p->set_size({width, height});
    p->add_theme_stylebox_override("panel", _styles.create_main_panel_style());
    return p;
}

// The empty box replaces the panel's default background, so the panel only groups its children and
// the buttons seem to float.
std::unique_ptr<Panel> BattleUIFactory::create_physical_attack_panel(float width, float height) const {
    auto p = std::make_unique<Panel>("PhysicalAttackPanel");
    p->hide();
    p->set_size({width, height});
    p->add_theme_stylebox_override("panel", make_empty_style_box());
    return p;
}

// Not hidden, unlike the other panels made here: it shows as soon as it is added to a visible
// parent.
std::unique_ptr<Panel> BattleUIFactory::create_game_over_panel(float width, float height) const {
    auto p = std::make_unique<Panel>("GameOverPanel");
    p->set_size({width, height});
    p->add_theme_stylebox_override("panel", _styles.create_game_over_panel_style());
    return p;
}

// The label grows with its text and does not scroll, so the scaled 100 is only its least height.
// The width leaves eight margins free: a panel of 400 with a margin of 10 gives 320, or 40 on each
// side when centred.
std::unique_ptr<RichTextLabel> BattleUIFactory::create_death_label(float panel_width) const {
    auto r = std::make_unique<RichTextLabel>("DeathLabel");
    r->set_fit_content(true);
    r->set_scroll_active(false);
    r->set_custom_minimum_size({panel_width - 8.0f * margin, static_cast<float>(scaled(100))});
    r->add_theme_font_size_override("font_size", scaled(24));
    return r;
}

} // namespace vordane
