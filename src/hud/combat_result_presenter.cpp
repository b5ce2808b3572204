/*
 * Turns combat outcomes that are already resolved into coloured text lines, and animates the
 * target's node to match. Nothing here rolls dice or changes damage or heat; values are printed as
 * passed in, with defaults for missing keys. The present methods pass their text through line() to
 * one sink, the sole state held, so call order is display order. Weapon fire hands each result to
 * weapon_block(), which starts the hit flash, and the destruction fade follows after the whole
 * volley.
 */
#include "hud/combat_result_presenter.hpp"

#include "battlefield/mech.hpp"
#include "engine/core/canvas_item.hpp"
#include "engine/core/tween.hpp"
#include "rules/text_format.hpp"

#include <cctype>

namespace vordane {

CombatResultPresenter::CombatResultPresenter(LineSink hud) : _hud(std::move(hud)) {}

// With an empty sink the text is dropped, yet the visual effects of the calling method still run.
void CombatResultPresenter::line(const std::string& text, const Color& color) const {
    if (_hud) _hud(text, color);
}

// The bar is appended as a string because it takes several bytes in UTF-8 and does not fit a char;
// the result is 31 characters wide but longer in size().
std::string CombatResultPresenter::separator() {
    std::string s;
    for (int i = 0; i < 31; ++i)
        s += "═";
    return s;
}

// Four types have fixed names; others are title-cased at underscores, so "jump_KICK" becomes "Jump
// Kick". An empty type gives an empty name.
std::string CombatResultPresenter::attack_type_name(const std::string& attack_type) {
    if (attack_type == "punch_left") return "Punch (Left)";
    if (attack_type == "punch_right") return "Punch (Right)";
    if (attack_type == "kick") return "Kick";
    if (attack_type == "charge") return "Charge";
    std::string out;
    bool start = true;
    for (char c : attack_type) {
        if (c == '_') {
            out += ' ';
            start = true;
            continue;
        }
        // The cast to unsigned char is required: passing a negative char to toupper or tolower is
        // undefined behaviour.
        out += start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                     : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        start = false;
    }
    return out;
}

// An empty result still prints: "Unknown", roll 0 vs TN 0, then a miss.
void CombatResultPresenter::weapon_block(const Dict& r, CanvasItem* target_node) {
    const int roll = static_cast<int>(r.get_int("roll", 0));
    line(format_text("→ %s (Roll: %d vs TN: %d)", r.get_string("weapon_name", "Unknown").c_str(), roll,
                     static_cast<int>(r.get_int("target_number", 0))),
         CYAN);
    // The "hit" flag alone decides the branch; roll and target number are display values and are
    // not compared here.
    if (r.get_bool("hit", false)) {
        show_hit_effect(target_node);
        const std::string location = r.get_string("location", "unknown");
        line(format_text("  ✓ HIT! Location: %s, Damage: %d", location.c_str(),
                         static_cast<int>(r.get_int("damage", 0))),
             GREEN);
        // Static, so the reference below has a lasting empty Dict to bind to when "damage_result"
        // is absent; both flags then read false.
        static const Dict no_damage_result;
        const Value* damage = r.find("damage_result");
        const Dict& damage_result = damage ? damage->dict_or_empty() : no_damage_result;
        if (damage_result.get_bool("critical_hit", false)) line("    ⚠ CRITICAL HIT!", RED);
        if (damage_result.get_bool("location_destroyed", false))
            line("    ⚠ " + upper_case(location) + " DESTROYED!", RED);
    } else {
        // Reached on a miss only, so a roll of 2 flagged as a hit prints as a hit.
        line(roll == 2 ? "  ✗ CRITICAL MISS!" : "  ✗ MISS", GREY);
    }
}

void CombatResultPresenter::present_weapon_fire_result(const std::string& attacker_name,
                                                       const std::string& target_name,
                                                       const Array& weapon_results, int total_heat,
                                                       int attacker_heat, bool target_destroyed,
                                                       CanvasItem* target_node) {
    line("", colors::WHITE);
    line(separator(), YELLOW);
    line(upper_case(attacker_name) + " FIRES AT " + upper_case(target_name), YELLOW);
    line(separator(), YELLOW);
    for (const Value& result : weapon_results)
        weapon_block(result.dict_or_empty(), target_node);
    // attacker_heat is shown unchanged, not added to: 8 and 12 print "+8 (Current: 12)". A total
    // of zero or less prints no line.
    if (total_heat > 0)
        line(format_text("Heat generated: +%d (Current: %d)", total_heat, attacker_heat), ORANGE);
    if (target_destroyed) {
        show_destruction_effect(target_node);
        line("☠ " + upper_case(target_name) + " DESTROYED! ☠", RED);
    }
    line(separator(), YELLOW);
}

void CombatResultPresenter::present_physical_attack_result(const std::string& attacker_name,
                                                           const std::string& target_name,
                                                           const std::string& attack_type, const Dict& r,
                                                           bool target_destroyed, CanvasItem* target_node) {
    line("", colors::WHITE);
    line(separator(), MAGENTA);
    line(upper_case(attacker_name) + " PHYSICAL ATTACK vs " + upper_case(target_name), MAGENTA);
    line(separator(), MAGENTA);
    line(format_text("→ %s (Roll: %d vs TN: %d)", attack_type_name(attack_type).c_str(),
                     static_cast<int>(r.get_int("roll", 0)), static_cast<int>(r.get_int("target_number", 0))),
         CYAN);
    if (r.get_bool("hit", false)) {
        show_hit_effect(target_node);
        line(format_text("  ✓ HIT! Location: %s, Damage: %d", r.get_string("location", "unknown").c_str(),
                         static_cast<int>(r.get_int("damage", 0))),
             GREEN);
        // Nested under the hit, unlike weapon fire: target_destroyed passed with a miss shows
        // neither text nor fade.
        if (target_destroyed) {
            show_destruction_effect(target_node);
            line("  ☠ " + upper_case(target_name) + " DESTROYED! ☠", RED);
        }
    } else {
        line("  ✗ MISS", GREY);
    }
    line(separator(), MAGENTA);
}

// The three numbers are not checked against each other. No separator is written here;
// present_heat_phase_separator() does that.
void CombatResultPresenter::present_heat_phase_result(const std::string& mech_name, int initial_heat,
                                                      int final_heat, int dissipated, bool shutdown) {
    line(format_text("%s: %d → %d heat (dissipated: %d)", mech_name.c_str(), initial_heat, final_heat,
                     dissipated),
         CYAN);
    if (shutdown) line("  ☠ " + upper_case(mech_name) + " SHUTDOWN!", RED);
}

void CombatResultPresenter::present_heat_phase_separator() {
    line(separator(), ORANGE);
}

void CombatResultPresenter::present_battle_end(bool i_won, const std::string& reason) {
    std::string rule;
    // The VICTORY and DEFEAT lines are padded by hand to suit this width, so changing 42 means
    // re-spacing both.
    for (int i = 0; i < 42; ++i)
        rule += "═";
    line("", colors::WHITE);
    line("╔" + rule + "╗", GOLD);
    if (i_won)
        line("║          🏆 VICTORY! 🏆                 ║", GREEN);
    else
        line("║          💀 DEFEAT 💀                   ║", RED);
    line("╚" + rule + "╝", GOLD);
    line(reason, colors::WHITE);
}

void CombatResultPresenter::show_hit_effect(CanvasItem* target) {
    if (!target) return;
    Mech* unit = dynamic_cast<Mech*>(target);
    // Set before the tween starts and cleared by its last step. A target that is not a Mech still
    // flashes, but has no flag to maintain.
    if (unit) unit->is_in_visual_effect = true;
    // Copied before the flash begins, since the second step needs the colour from before the red.
    const Color original = target->get_modulate();
    auto tween = target->create_tween();
    // The pointer is captured by value because these lambdas run after this function has returned.
    auto get = [target] { return target->get_modulate(); };
    auto set = [target](const Color& c) { target->set_modulate(c); };
    tween->tween_property<Color>(get, set, colors::RED, HIT_FLASH_IN);
    tween->tween_property<Color>(get, set, original, HIT_FLASH_OUT);
    // The tween dies with its node, so the callback only ever sees a living unit.
    if (unit) tween->tween_callback([unit] { unit->is_in_visual_effect = false; });
}

// Fades alpha to 0 and leaves the node in place; neither removal nor restoring the alpha happens
// here.
void CombatResultPresenter::show_destruction_effect(CanvasItem* target) {
    if (!target) return;
    auto tween = target->create_tween();
    tween->tween_property<float>(
        [target] { return target->get_modulate().a; },
        [target](const float& a) { target->set_modulate(target->get_modulate().with_alpha(a)); }, 0.0f,
        DESTRUCTION_FADE);
}

} // namespace vordane
