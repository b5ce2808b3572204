/*
 * Builds the movement, physical attack and confirmation dialogs of the battle screen. Each one is
 * laid out and hidden in its constructor, then given its texts by a fill or open call for the case
 * at hand. Button clicks are reported through signals, and the dialogs carry out no move or attack
 * themselves. The confirmation dialog also holds the two callbacks of the current question until
 * they are taken out or dropped.
 */
#include "hud/battle_dialogs.hpp"

#include "battlefield/mech.hpp"
#include "rules/physical_attack_system.hpp"

#include <algorithm>
#include <cctype>

namespace vordane {

namespace {

// Changes ASCII letters and leaves the bytes of multi-byte UTF-8 characters alone, so an accented
// letter keeps its case and stays intact. The cast is needed because std::toupper is undefined for
// negative char values.
std::string upper(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x80)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void place(Control& c, Vector2 position, Vector2 size) {
    c.set_position(position);
    c.set_size(size);
}

} // namespace

// ---------------------------------------------------------------- movement type

MovementTypeDialog::MovementTypeDialog(const BattleUIFactory& factory, const HudLayout& layout)
    : Panel("MovementSelector") {
    hide();
    Rect2 r = layout.movement_dialog();
    place(*this, r.position, r.size);
    add_theme_stylebox_override("panel", factory.get_styles().create_main_panel_style());
    float m = layout.m;
    float w = r.size.x, h = r.size.y;
    title = add_child_as(factory.create_title_label("SELECT MOVEMENT TYPE"));
    place(*title, {2 * m, 2 * m}, {w - 4 * m, layout.s(30)});
    title->set_clip_contents(true);
    // The unit's name is part of the title: a long one wraps and shrinks inside the dialog.
    title->set_autowrap(true);
    title->set_text_fit(true);
    // The buttons start at 55, so of the 100 taken off here 45 are left for the three gaps and the
    // bottom edge. With h = 300 and a scale of 1 each button is 50 high.
    float bh = (h - layout.s(100)) / 4;
    const std::array<std::pair<const char*, int>, 4> buttons = {
        {{"WALK", 1}, {"RUN", 2}, {"JUMP", 3}, {"TURN", TURN_IN_PLACE}}};
    // Same order as the button list above: entry k says which member receives button k. A new
    // button needs an entry in both.
    std::array<Button**, 4> fields = {&walk_button, &run_button, &jump_button, &turn_button};
    for (size_t k = 0; k < buttons.size(); ++k) {
        // Copied into the handler by value, since the loop variable is gone by the time the button
        // is pressed.
        int choice = buttons[k].second;
        auto b = factory.create_movement_button(buttons[k].first, [this, choice] { chosen.emit(choice); });
        b->set_name(std::string(buttons[k].first) + "Button");
        b->set_text_fit(true);
        place(*b, {2 * m, layout.s(55) + static_cast<float>(k) * (bh + BUTTON_GAP)}, {w - 4 * m, bh});
        *fields[k] = add_child_as(std::move(b));
    }
}

// Sets the text and the disabled state of all four buttons on both paths. The dialog is reused, so
// anything left out would keep its state from the unit or the tutorial shown before.
void MovementTypeDialog::fill(const Mech& unit, bool tutorial) {
    title->set_text("★ SELECT MOVEMENT TYPE - " + upper(unit.mech_name) + " ★");
    walk_button->set_text("WALK (" + std::to_string(unit.walk_mp) + " MP)\nNo penalty");
    walk_button->set_disabled(false);
    if (tutorial) {
        run_button->set_text("RUN (" + std::to_string(unit.run_mp) + " MP)\n🔒 Not in tutorial");
        jump_button->set_text("JUMP\n🔒 Not in tutorial");
        turn_button->set_text("TURN IN PLACE\n🔒 Not in tutorial");
        run_button->set_disabled(true);
        jump_button->set_disabled(true);
        turn_button->set_disabled(true);
        // The tutorial leaves walking as the one choice; the normal texts below must not overwrite
        // the locked ones.
        return;
    }
    run_button->set_text("RUN (" + std::to_string(unit.run_mp) + " MP)\n+1 defense, +2 to fire");
    run_button->set_disabled(false);
    // A unit with 5 jump points gets "JUMP (5 MP)" and an enabled button, and one with 0 gets a
    // disabled button that gives the reason.
    if (unit.jump_mp > 0) {
        jump_button->set_text("JUMP (" + std::to_string(unit.jump_mp) + " MP)\n+2 defense, +3 to fire");
        jump_button->set_disabled(false);
    } else {
        jump_button->set_text("JUMP (No Jets)");
        jump_button->set_disabled(true);
    }
    turn_button->set_text("TURN IN PLACE\nChange facing only");
    turn_button->set_disabled(false);
}

// ---------------------------------------------------------------- physical attack

PhysicalAttackDialog::PhysicalAttackDialog(const BattleUIFactory& factory, const HudLayout& layout)
    : Panel("PhysicalAttackPanel") {
    hide();
    Rect2 r = layout.physical_attack_dialog();
    place(*this, r.position, r.size);
    add_theme_stylebox_override("panel", factory.get_styles().create_main_panel_style());
    float m = layout.m;
    float w = r.size.x, h = r.size.y;
    title = add_child_as(factory.create_title_label("SELECT PHYSICAL ATTACK"));
    place(*title, {2 * m, 2 * m}, {w - 4 * m, layout.s(30)});
    title->set_autowrap(true);
    title->set_text_fit(true);
    // The same layout with five buttons: they start at 50, which leaves 30 of the 80 for four gaps
    // and the bottom edge. With h = 330 and a scale of 1 each is 50 high.
    float bh = (h - layout.s(80)) / 5;
    const std::array<std::pair<const char*, const char*>, 5> buttons = {{{"PUNCH (Left Arm)", "punch_left"},
                                                                         {"PUNCH (Right Arm)", "punch_right"},
                                                                         {"KICK", "kick"},
                                                                         {"CHARGE", "charge"},
                                                                         {"CANCEL", ""}}};
    std::array<Button**, 5> fields = {&punch_left_button, &punch_right_button, &kick_button, &charge_button,
                                      &cancel_button};
    for (size_t k = 0; k < buttons.size(); ++k) {
        // Decides which signal a press sends: an empty kind emits cancelled, any other is passed
        // on through attack_chosen. It is also the base of the node name, as in "kick_button".
        std::string kind = buttons[k].second;
        auto b = factory.create_physical_attack_button(buttons[k].first, [this, kind] {
            if (kind.empty())
                cancelled.emit();
            else
                attack_chosen.emit(kind);
        });
        b->set_name(kind.empty() ? "CancelButton" : kind + "_button");
        b->set_text_fit(true);
        place(*b, {m, layout.s(50) + static_cast<float>(k) * (bh + BUTTON_GAP)}, {w - 2 * m, bh});
        *fields[k] = add_child_as(std::move(b));
    }
}

// Hands out the raw pointer just as long as its token lives, so a unit that has gone while the
// dialog was open gives null. Callers have to test the result each time and should not keep it.
Mech* PhysicalAttackDialog::get_attacker() const {
    return _attacker_token.expired() ? nullptr : _attacker;
}

Mech* PhysicalAttackDialog::get_target() const {
    return _target_token.expired() ? nullptr : _target;
}

void PhysicalAttackDialog::fill(Mech* attacker, Mech* target) {
    _attacker = attacker;
    _target = target;
    // Each token is replaced together with its pointer, as the getters judge one by the other. A
    // null unit gets an empty token, which counts as expired.
    _attacker_token = attacker ? attacker->life_token() : std::weak_ptr<const void>();
    _target_token = target ? target->life_token() : std::weak_ptr<const void>();
    // Without an attacker the buttons keep their earlier texts and states; the stored pair has
    // been updated by then.
    if (!attacker) return;
    const int tonnage = attacker->tonnage;
    // Shows either the attack with its damage or the refusal with its reason, and keeps the
    // disabled state in line with the text. The checks look at the attacker alone, so a null
    // target is accepted here.
    auto set = [](Button* b, const PhysicalAttackCheck& check, const std::string& refused,
                  const std::string& allowed) {
        b->set_disabled(!check.allowed);
        b->set_text(check.allowed ? allowed : refused + check.reason);
    };
    std::string punch = std::to_string(PhysicalAttackSystem::calculate_punch_damage(tonnage));
    set(punch_left_button, PhysicalAttackSystem::can_punch(*attacker, "left"), "PUNCH (Left) - ",
        "PUNCH (Left Arm) - Dmg: " + punch);
    set(punch_right_button, PhysicalAttackSystem::can_punch(*attacker, "right"), "PUNCH (Right) - ",
        "PUNCH (Right Arm) - Dmg: " + punch);
    set(kick_button, PhysicalAttackSystem::can_kick(*attacker), "KICK - ",
        "KICK - Dmg: " + std::to_string(PhysicalAttackSystem::calculate_kick_damage(tonnage)) +
            " (Risk: Fall)");
    // Depends on the hexes moved so far this turn, so the figure holds for the moment of the call;
    // fill again after the unit has moved.
    int charge = PhysicalAttackSystem::calculate_charge_damage(tonnage, attacker->hexes_moved_this_turn);
    set(charge_button, PhysicalAttackSystem::can_charge(*attacker), "CHARGE - ",
        "CHARGE - Dmg: " + std::to_string(charge) + " (Self: " +
            std::to_string(PhysicalAttackSystem::apply_charge_self_damage(*attacker, charge)) + ")");
    cancel_button->set_disabled(false);
}

// ---------------------------------------------------------------- confirmation

ConfirmationDialog::ConfirmationDialog(const BattleUIFactory& factory, const HudLayout& layout)
    : Panel("ConfirmationPanel") {
    Rect2 r = layout.confirmation_dialog();
    hide();
    place(*this, r.position, r.size);
    set_custom_minimum_size(r.size);
    set_z_index(200);
    add_theme_stylebox_override("panel", factory.get_styles().create_confirmation_panel_style());
    set_process_mode(ProcessMode::ALWAYS);
    float m = layout.m;
    message_label = add_child_as(factory.create_confirmation_message());
    place(*message_label, {m, m}, {r.size.x - 2 * m, layout.s(30)});
    title_label = add_child_as(std::make_unique<Label>("ConfirmationTitle"));
    // The title is stored but not displayed, so whatever the player has to read belongs in the
    // message.
    title_label->hide();
    float side = layout.s(45), gap = layout.s(30);
    // Centres the two buttons as a pair. With a width of 300 and a scale of 1 the pair takes 2 *
    // 45 + 30 = 120, so the buttons start at 90 and 165 and the second ends at 210, again 90 from
    // the edge.
    float x0 = (r.size.x - (2 * side + gap)) / 2;
    // A press emits the answer and neither runs a callback nor hides the dialog; whoever handles
    // the signal does that with take_callback and close.
    confirm_button = add_child_as(factory.create_confirm_icon_button(side, [this] { answered.emit(true); }));
    place(*confirm_button, {x0, layout.s(40)}, {side, side});
    cancel_button = add_child_as(factory.create_cancel_icon_button(side, [this] { answered.emit(false); }));
    place(*cancel_button, {x0 + side + gap, layout.s(40)}, {side, side});
}

void ConfirmationDialog::open(const std::string& title, const std::string& message,
                              std::function<void()> on_confirm, std::function<void()> on_cancel) {
    title_label->set_text(title);
    message_label->set_text(message);
    // Replaces both callbacks of an earlier question without running them, so a question opened
    // over another one discards it.
    _on_confirm = std::move(on_confirm);
    _on_cancel = std::move(on_cancel);
    show();
    confirmation_visible = true;
}

void ConfirmationDialog::close() {
    hide();
    confirmation_visible = false;
    // Dropping the callbacks also releases what they captured. Take the chosen one out before
    // closing, because afterwards it is gone.
    _on_confirm = nullptr;
    _on_cancel = nullptr;
}

std::function<void()> ConfirmationDialog::take_callback(bool confirmed) {
    // Moves the callback out, so it can run once at most and stays valid if it closes this dialog
    // or opens a new question. The slot is then set to null, since a moved-from std::function has
    // no specified content. The result is empty when none was given or it was already taken, so
    // test it before calling.
    std::function<void()> taken = std::move(confirmed ? _on_confirm : _on_cancel);
    (confirmed ? _on_confirm : _on_cancel) = nullptr;
    return taken;
}

} // namespace vordane
