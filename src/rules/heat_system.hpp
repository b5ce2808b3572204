// The heat scale of a mech and the rules that follow from it: effects of a heat level, the shutdown and
// ammunition-explosion rolls, dissipation with restart, and the texts and colours of the heat state.
// Stateless; the two checks draw from the generator passed in (the global one by default) only when a
// roll is actually due, because the game server reseeds its match's generator per heat step and relies on
// the exact number of draws.
#pragma once

#include "engine/core/math_types.hpp"
#include "engine/core/random.hpp"
#include "engine/core/value.hpp"

#include <optional>
#include <string>
#include <vector>

namespace vordane {

class UnitView;

// One row of the heat scale.
struct HeatEffects {
    std::string name;
    int movement_penalty = 0;
    int to_hit_penalty = 0;
    // The 2d6 sum needed to stay running; 0: no risk; 100: automatic shutdown.
    int shutdown_risk = 0;
    // The highest 2d6 sum at which ammunition explodes; 0: no risk.
    int ammo_explosion_risk = 0;

    bool operator==(const HeatEffects&) const = default;
    Dict to_dict() const;
};

struct ShutdownCheck {
    bool must_shutdown = false;
    int roll = 0;   // 0 when nothing was rolled
    int target = 0; // the risk rolled against; 0 when nothing was rolled
    // True for an automatic shutdown, false after a roll, absent when there was no risk.
    std::optional<bool> automatic;

    Dict to_dict() const;
};

struct AmmoExplosionCheck {
    bool explodes = false;
    int roll = 0;
    int target = 0;

    Dict to_dict() const;
};

struct HeatDissipationResult {
    int initial_heat = 0;
    int heat_removed = 0;
    int current_heat = 0;
    bool restarted = false;

    Dict to_dict() const;
};

class HeatSystem {
  public:
    struct Threshold {
        int heat;
        HeatEffects effects;
    };
    // Ascending by threshold; a heat value falls under the highest threshold not above it.
    static const std::vector<Threshold>& heat_effects_table();

    static HeatEffects get_heat_effects(int current_heat);
    static ShutdownCheck check_shutdown(int current_heat, Random& dice = Random::global());
    static AmmoExplosionCheck check_ammo_explosion(int current_heat, Random& dice = Random::global());
    // Lowers the unit's heat by its dissipation (not below 0); a unit that was shut down before this heat
    // phase restarts when its heat is now below 30. Reads `heat` and `heat_dissipation` (10 when absent).
    static HeatDissipationResult apply_heat_dissipation(UnitView& mech,
                                                        bool was_shutdown_before_this_phase = false);
    static std::string get_heat_description(int current_heat);
    static Color get_heat_status_color(int current_heat, int max_heat);
    // 0 walking, 2 running, the hexes moved when jumping, 0 otherwise.
    static int calculate_movement_heat(int movement_type, int hexes_moved);

    static constexpr int SHUTDOWN_HEAT = 30;
};

} // namespace vordane
