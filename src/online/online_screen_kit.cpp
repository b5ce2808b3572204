/*
 * Builds the shared widgets of the online screens and wires their buttons. A screen calls
 * build_card once, fills the returned column through add_label and add_button, and calls fit_card
 * each frame so that the card follows the window size. The functions keep no state of their own:
 * each widget is handed to its parent as a unique_ptr, and the raw pointers returned are only for
 * further set-up.
 */
#include "online/online_screen_kit.hpp"

#include "engine/core/scene_tree.hpp"
#include "engine/core/ui/basic_controls.hpp"
#include "engine/core/ui/style_box_flat.hpp"
#include "foundation/audio_manager.hpp"
#include "hud/hud_services.hpp"

#include <algorithm>

namespace vordane::online_ui {

namespace {
constexpr float CARD_MAX_WIDTH = 520.0f;
constexpr float CARD_MAX_WIDTH_UPRIGHT = 660.0f;
constexpr float CARD_MIN_WIDTH = 300.0f;
} // namespace

// The nesting is screen, centre container, card, margin, column, so callers add rows to the column
// and never to the card itself. `card_out` may be null when the caller has no use for the card.
VBoxContainer* build_card(Control& screen, PanelContainer** card_out) {
    screen.set_anchors_preset(Control::LayoutPreset::FULL_RECT);
    auto* backdrop = screen.add_child_as(std::make_unique<ColorRect>("Backdrop"));
    backdrop->set_color({0.035f, 0.04f, 0.06f, 0.94f});
    backdrop->set_anchors_preset(Control::LayoutPreset::FULL_RECT);
    backdrop->set_mouse_filter(Control::MouseFilter::IGNORE);
    auto* center = screen.add_child_as(std::make_unique<CenterContainer>("Center"));
    center->set_anchors_preset(Control::LayoutPreset::FULL_RECT);
    center->set_mouse_filter(Control::MouseFilter::IGNORE);
    auto* card = center->add_child_as(std::make_unique<PanelContainer>("Card"));
    card->add_theme_stylebox_override(
        "panel", make_style_box({0.11f, 0.12f, 0.16f, 1.0f}, 10, 1, Color{0.28f, 0.32f, 0.42f, 1.0f}));
    auto* margin = card->add_child_as(std::make_unique<MarginContainer>("Margin"));
    margin->set_margin_all(22);
    auto* column = margin->add_child_as(std::make_unique<VBoxContainer>("Column"));
    column->add_theme_constant_override("separation", 10);
    if (card_out) *card_out = card;
    return column;
}

void fit_card(const Control& screen, PanelContainer* card) {
    if (!card) return;
    const Vector2 size = screen.get_size();
    // A square screen counts as landscape. A 1280x720 screen gives 1232, cut to 520; a 540x960 one
    // gives 492, under the upright cap of 660; a 320 wide one gives 272, raised to 300.
    const float widest = size.y > size.x ? CARD_MAX_WIDTH_UPRIGHT : CARD_MAX_WIDTH;
    const float width = std::clamp(size.x - 48.0f, CARD_MIN_WIDTH, widest);
    // This runs every frame, so the size is set only when the width really changes.
    if (card->get_custom_minimum_size().x != width) card->set_custom_minimum_size({width, 0.0f});
}

Label* add_label(Container* parent, const std::string& name, const std::string& text, int font_size,
                 Color color) {
    auto* label = parent->add_child_as(std::make_unique<Label>(name, text));
    label->add_theme_font_size_override("font_size", font_size);
    label->add_theme_color_override("font_color", color);
    label->set_autowrap(false);
    return label;
}

Button* add_button(Container* parent, const std::string& name, const std::string& text, bool primary) {
    auto* button = parent->add_child_as(std::make_unique<Button>(name, text));
    button->set_custom_minimum_size({0.0f, 44.0f});
    button->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    if (primary) {
        button->add_theme_stylebox_override("normal", make_style_box({0.16f, 0.42f, 0.72f, 1.0f}, 6));
        button->add_theme_stylebox_override("hover", make_style_box({0.22f, 0.50f, 0.82f, 1.0f}, 6));
        button->add_theme_stylebox_override("pressed", make_style_box({0.12f, 0.33f, 0.58f, 1.0f}, 6));
        button->add_theme_stylebox_override("disabled", make_style_box({0.20f, 0.24f, 0.30f, 1.0f}, 6));
    }
    return button;
}

// The action still runs when no audio manager is found. The handler keeps a bare pointer to
// `owner`, which must therefore be alive whenever a press arrives.
void on_press(Node& owner, Button* button, std::function<void()> action) {
    Node* node = &owner;
    button->pressed.connect(
        [node, action] {
            if (AudioManager* audio = find_audio_manager(node->get_tree()))
                audio->play_sfx(AudioManager::SFX_UI_CLICK);
            action();
        },
        &owner);
}

} // namespace vordane::online_ui
