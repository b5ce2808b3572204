// Shared behaviour of the front-end screens.
#include "frontend/frontend_screen.hpp"

#include "engine/core/scene_tree.hpp"
#include "engine/core/viewport.hpp"
#include "foundation/audio_manager.hpp"

namespace vordane {

// Gives the front-end screens their shared base: window-filling layout, backdrop, orientation
// tracking, sounds and control builders. Each processed frame compares the window's shape with the
// last known one and calls _apply_orientation() only on a change. Sound and scene calls go through
// the scene tree and do nothing while the screen is outside it. The builders give each new control
// to its parent and return a plain pointer that the caller does not own.
FrontendScreen::FrontendScreen(std::string name) : Control(std::move(name)) {
    set_anchors_preset(LayoutPreset::FULL_RECT);
    set_mouse_filter(MouseFilter::PASS);
}

bool FrontendScreen::is_portrait() {
    const Vector2 size = Viewport::main().get_size();
    // A square window counts as landscape: 720 by 1280 is portrait, 1280 by 720 and 800 by 800 are
    // not.
    return size.y > size.x;
}

void FrontendScreen::refresh_orientation() {
    const bool portrait = is_portrait();
    // _portrait starts as false, so without the known flag a landscape window would never get its
    // first layout.
    if (_orientation_known && portrait == _portrait) return;
    _orientation_known = true;
    _portrait = portrait;
    _apply_orientation(portrait);
}

void FrontendScreen::_process(double delta) {
    (void)delta;
    refresh_orientation();
}

void FrontendScreen::_draw() {
    draw_rect({{}, get_size()}, frontend_colors::BACKDROP);
}

void FrontendScreen::play_click() const {
    // A missing tree or audio service just means silence.
    if (AudioManager* audio =
            get_tree() ? get_tree()->get_service_as<AudioManager>(AudioManager::SERVICE_NAME) : nullptr)
        audio->play_sfx(AudioManager::SFX_UI_CLICK);
}

void FrontendScreen::play_menu_music(double fade_in) const {
    if (AudioManager* audio =
            get_tree() ? get_tree()->get_service_as<AudioManager>(AudioManager::SERVICE_NAME) : nullptr)
        audio->play_music(AudioManager::MUSIC_MENU, fade_in);
}

void FrontendScreen::open_scene(const std::string& path) const {
    if (get_tree() != nullptr) get_tree()->change_scene_to_file(path);
}

Button* FrontendScreen::add_button(Node* parent, const std::string& name, const std::string& text,
                                   std::function<void()> action, Vector2 min_size) {
    auto* button = parent->add_child_as(std::make_unique<Button>(name, text));
    button->set_custom_minimum_size(min_size);
    button->pressed.connect(
        [this, action = std::move(action)] {
            play_click();
            // A button made with an empty action still clicks; calling the empty function would
            // throw.
            if (action) action();
        },
        this);
    return button;
}

Label* FrontendScreen::add_label(Node* parent, const std::string& name, const std::string& text,
                                 int font_size, HorizontalAlignment align) {
    auto* label = parent->add_child_as(std::make_unique<Label>(name, text));
    // At 16, the default argument, no override is set, so the label keeps the size its theme
    // gives.
    if (font_size != 16) label->add_theme_font_size_override("font_size", font_size);
    label->set_horizontal_alignment(align);
    return label;
}

RichTextLabel* FrontendScreen::add_rich_text(Node* parent, const std::string& name) {
    auto* label = parent->add_child_as(std::make_unique<RichTextLabel>(name));
    label->set_fit_content(true);
    return label;
}

void FrontendScreen::popup_dialog(PopupPanel* popup, Vector2 size) {
    // The first pass gives wrapped text its width; the second sizes the popup for the wrapped lines.
    popup->popup_centered(size);
    popup->update_layout();
    popup->popup_centered(size);
    popup->update_layout();
}

void FrontendScreen::make_opaque(Control* panel) {
    auto box = make_style_box({0.13f, 0.14f, 0.17f, 1.0f}, 6, 1, {0.45f, 0.48f, 0.55f, 1});
    box->set_content_margin_all(10);
    panel->add_theme_stylebox_override("panel", box);
}

VBoxContainer* FrontendScreen::add_panel_column(Node* parent, const std::string& name, int margin) {
    auto* panel = parent->add_child_as(std::make_unique<PanelContainer>(name));
    auto* inner = panel->add_child_as(std::make_unique<MarginContainer>("Margin"));
    inner->set_margin_all(margin);
    auto* column = inner->add_child_as(std::make_unique<VBoxContainer>("Column"));
    column->add_theme_constant_override("separation", 8);
    // The given name belongs to the outer panel, while the caller receives the inner column;
    // hiding or styling the whole panel means going up two parents.
    return column;
}

} // namespace vordane
