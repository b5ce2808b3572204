// The order dialogs of the battle HUD: the movement-type dialog, the physical-attack dialog and the
// generic confirmation. Each only shows choices and reports the one made; BattleUI hands it to the battle
// scene. Built once, hidden, with the sizes of the HUD layout; texts are rewritten at each opening.
// Button texts shrink to fit their buttons where the layout's font would not (two-line texts at 26 f in
// buttons a quarter of 0.45 H high).
#pragma once

#include "engine/core/ui/basic_controls.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/label.hpp"
#include "hud/battle_ui_factory.hpp"
#include "hud/hud_layout.hpp"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace vordane {

class Mech;

class MovementTypeDialog : public Panel {
  public:
    // What `chosen` carries for a turn in place; 1, 2, 3 are walk, run and jump.
    static constexpr int TURN_IN_PLACE = 0;
    // Between two buttons, in plain pixels at every scale.
    static constexpr float BUTTON_GAP = 5.0f;

    MovementTypeDialog(const BattleUIFactory& factory, const HudLayout& layout);

    // Title and button texts for the unit; in the tutorial only WALK can be chosen.
    void fill(const Mech& unit, bool tutorial);

    Label* title = nullptr;
    Button* walk_button = nullptr;
    Button* run_button = nullptr;
    Button* jump_button = nullptr;
    Button* turn_button = nullptr;

    Signal<int> chosen;
};

class PhysicalAttackDialog : public Panel {
  public:
    static constexpr float BUTTON_GAP = 5.0f;

    PhysicalAttackDialog(const BattleUIFactory& factory, const HudLayout& layout);

    // Keeps the two units (until the next opening) and writes each attack's verdict: a refused attack is
    // disabled and shows why, an allowed one its damage.
    void fill(Mech* attacker, Mech* target);
    // The units of the last opening; nullptr once freed.
    Mech* get_attacker() const;
    Mech* get_target() const;

    Label* title = nullptr;
    Button* punch_left_button = nullptr;
    Button* punch_right_button = nullptr;
    Button* kick_button = nullptr;
    Button* charge_button = nullptr;
    Button* cancel_button = nullptr;

    // "punch_left", "punch_right", "kick" or "charge".
    Signal<std::string> attack_chosen;
    Signal<> cancelled;

  private:
    Mech* _attacker = nullptr;
    Mech* _target = nullptr;
    std::weak_ptr<const void> _attacker_token;
    std::weak_ptr<const void> _target_token;
};

// The ✓ / ✗ question. It keeps running while the game is paused (the pause menu asks through it) and
// is drawn above the other HUD widgets. Only the message is shown; the title is kept beside it.
class ConfirmationDialog : public Panel {
  public:
    ConfirmationDialog(const BattleUIFactory& factory, const HudLayout& layout);

    // Replaces any earlier pair of callables, which is then never called.
    void open(const std::string& title, const std::string& message, std::function<void()> on_confirm,
              std::function<void()> on_cancel);
    // Hides it and forgets both callables.
    void close();
    // The callable of that answer, taken out (the dialog keeps none afterwards).
    std::function<void()> take_callback(bool confirmed);

    bool confirmation_visible = false;
    Label* message_label = nullptr;
    Label* title_label = nullptr;
    Button* confirm_button = nullptr;
    Button* cancel_button = nullptr;

    // A button was pressed (true for ✓); BattleUI answers it.
    Signal<bool> answered;

  private:
    std::function<void()> _on_confirm;
    std::function<void()> _on_cancel;
};

} // namespace vordane
