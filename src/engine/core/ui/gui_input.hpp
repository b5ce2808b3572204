// Routes input to the controls before anything else sees it. Pointer events go to the topmost visible
// control under the pointer (highest canvas layer, then highest z, then last drawn), in its own
// coordinates; a control that accepts the event, or whose mouse filter is STOP, marks it handled. PASS
// lets it bubble to the parent control; IGNORE makes the control invisible to the pointer. A pressed
// button keeps the pointer until its release. Keys and text go to the control with keyboard focus.
// An open popup takes every press: outside it, an exclusive one swallows it and another one closes.
// While the tree is paused, a control that does not run while paused swallows the pointer unread.
// Tab and Shift+Tab that the focused control leaves alone move the focus to the next or previous control
// that takes focus from the keyboard (focus mode ALL), in tree order, within the open popup or the
// top control holding the focus.
#pragma once

#include "engine/core/input_event.hpp"

namespace vordane {

class Control;
class Node;

namespace gui {

// Delivers the event to the controls under `root`; returns event.handled.
bool route_input(Node* root, InputEvent& event);
// The control a press at this window position reaches first (the topmost visible one under it that
// does not ignore the pointer), nullptr when the press would reach the nodes behind the controls.
Control* find_control_at(Node* root, Vector2 position);
Control* get_focus_owner();
Control* get_hovered();
void set_focus(Control* control); // nullptr clears
// Moves the focus as Tab (forward) or Shift+Tab does; false when there is nowhere to go.
bool focus_neighbour(bool forward);
// Whether the focus owner got the focus from the keyboard (Tab) rather than a press: buttons show a
// focus frame only then.
bool is_focus_from_keyboard();
// Internal: a control leaving the tree is forgotten by the router.
void forget(const Control* control);

} // namespace gui
} // namespace vordane
