// The look the online screens share: a dark backdrop, a centred card that takes most of an upright screen's
// width, titled rows of labels and buttons, and the interface click before every button's action.
#pragma once

#include "engine/core/ui/button.hpp"
#include "engine/core/ui/containers.hpp"
#include "engine/core/ui/control.hpp"
#include "engine/core/ui/label.hpp"

#include <functional>
#include <string>

namespace vordane {

namespace online_ui {

inline const Color CAPTION{0.70f, 0.73f, 0.80f};
inline const Color STATUS_GREEN{0.35f, 0.85f, 0.45f};
inline const Color STATUS_YELLOW{1.0f, 0.85f, 0.25f};
inline const Color STATUS_RED{1.0f, 0.40f, 0.35f};

// Builds backdrop, centre and card on `screen`; returns the card's column.
VBoxContainer* build_card(Control& screen, PanelContainer** card_out);
// Keeps the card's width fitted to the screen (call every frame).
void fit_card(const Control& screen, PanelContainer* card);
Label* add_label(Container* parent, const std::string& name, const std::string& text, int font_size = 18,
                 Color color = colors::WHITE);
Button* add_button(Container* parent, const std::string& name, const std::string& text, bool primary = false);
// Connects the button: the interface click first, then the action.
void on_press(Node& owner, Button* button, std::function<void()> action);

} // namespace online_ui

} // namespace vordane
