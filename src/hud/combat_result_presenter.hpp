// Turns the game server's results of an online match into combat-log blocks and plays the short effects
// on the units concerned: a red flash on a hit, a fade on a destruction. Its input is the server's result
// records as they arrive (the weapon results of a volley, a physical attack's result, each unit's heat
// phase, the end of the match), read leniently: a missing field takes its default. In single-player and
// tutorial battles the local combat components write their own lines and the presenter stays idle.
#pragma once

#include "engine/core/math_types.hpp"
#include "engine/core/object.hpp"
#include "engine/core/value.hpp"

#include <functional>
#include <string>

namespace vordane {

class CanvasItem;

class CombatResultPresenter : public Object {
  public:
    // Where the lines go: the HUD's add_combat_message.
    using LineSink = std::function<void(const std::string& text, const Color& color)>;

    static constexpr Color YELLOW{1.0f, 1.0f, 0.0f, 1.0f};
    static constexpr Color MAGENTA{1.0f, 0.0f, 1.0f, 1.0f};
    static constexpr Color CYAN{0.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Color GREEN{0.0f, 1.0f, 0.0f, 1.0f};
    static constexpr Color RED{1.0f, 0.0f, 0.0f, 1.0f};
    static constexpr Color GREY{0.75f, 0.75f, 0.75f, 1.0f};
    static constexpr Color ORANGE{1.0f, 0.65f, 0.0f, 1.0f};
    static constexpr Color GOLD{1.0f, 0.84f, 0.0f, 1.0f};
    static constexpr double HIT_FLASH_IN = 0.05;
    static constexpr double HIT_FLASH_OUT = 0.15;
    static constexpr double DESTRUCTION_FADE = 1.0;

    explicit CombatResultPresenter(LineSink hud);

    // One volley: `weapon_results` holds one weapon result per resolved weapon, in firing order.
    void present_weapon_fire_result(const std::string& attacker_name, const std::string& target_name,
                                    const Array& weapon_results, int total_heat, int attacker_heat,
                                    bool target_destroyed, CanvasItem* target_node = nullptr);
    void present_physical_attack_result(const std::string& attacker_name, const std::string& target_name,
                                        const std::string& attack_type, const Dict& attack_result,
                                        bool target_destroyed, CanvasItem* target_node = nullptr);
    // One unit's heat phase; `shutdown` is its state after the phase.
    void present_heat_phase_result(const std::string& mech_name, int initial_heat, int final_heat,
                                   int dissipated, bool shutdown);
    // After the last unit of a heat phase.
    void present_heat_phase_separator();
    void present_battle_end(bool i_won, const std::string& reason);

    // A red flash: 0.05 s to red, 0.15 s back to the colour it had. A unit's own tinting keeps off its
    // colour meanwhile.
    void show_hit_effect(CanvasItem* target);
    // Fades the node out in 1.0 s; it stays in the tree.
    void show_destruction_effect(CanvasItem* target);

    // "punch_left" -> "Punch (Left)", "punch_right" -> "Punch (Right)", "kick", "charge"; any other kind
    // capitalised word by word with underscores as spaces ("death_from_above" -> "Death From Above").
    static std::string attack_type_name(const std::string& attack_type);
    // 31 double lines.
    static std::string separator();

  private:
    void line(const std::string& text, const Color& color) const;
    void weapon_block(const Dict& result, CanvasItem* target_node);

    LineSink _hud;
};

} // namespace vordane
