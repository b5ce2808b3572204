// Rules of a weapon attack: the to-hit number of one weapon against one target with each modifier named
// and a readable breakdown, the 2d6 roll and hit check, the hit-location tables, the missile cluster table;
// then how damage reaches armor and internal structure, how the rest of a destroyed location moves
// inward, and the critical hits that structure damage causes.
//
// Stateless. Units come through UnitView, so the client's battle unit and the game server's mech record
// run the same code. Every roll draws from the generator passed in (the global one by default): the
// server gives each match its own and reseeds it per weapon it resolves, so the number and order of
// draws stated on each operation are part of its contract.
#pragma once

#include "engine/core/random.hpp"
#include "engine/core/value.hpp"
#include "rules/damage_result.hpp"

#include <array>
#include <string>
#include <vector>

namespace vordane {

class UnitView;
class BoardView;
struct WeaponRanges;

struct ToHitResult {
    // The number the 2d6 roll must reach; 999 when line of sight is blocked, 999 or more beyond long range.
    int target_number = 0;
    // The terms that apply, in their fixed order (see calculate_to_hit).
    Dict modifiers;
    // One line per term, then a separator and the two summary lines.
    std::string breakdown;
    // False when line of sight is blocked or the target lies beyond long range.
    bool can_shoot = true;
    // Only when line of sight is blocked: the line-of-sight message.
    std::string los_message;

    Dict to_dict() const;
};

struct CriticalHit {
    std::string location;
    int roll = 0;
    std::string description;   // "Single Critical", "Double Critical", "Triple Critical"
    std::string component_hit; // the last component destroyed; "none" with no intact component; ""
    std::string effect;
    // Whether an ammunition bin exploded in this critical, and whether this critical destroyed the unit
    // (by an explosion or the engine), so callers can announce the destruction.
    bool ammo_explosion = false;
    bool mech_destroyed = false;

    Dict to_dict() const;
};

struct CriticalHitResult {
    std::vector<CriticalHit> criticals; // one per roll of 8 or more, in roll order
    std::string message;
    // Some critical of this call destroyed the unit.
    bool mech_destroyed = false;

    Dict to_dict() const;
};

class WeaponAttackSystem {
  public:
    static constexpr int REAR_ARC_MODIFIER = -1;
    // A target number that no roll reaches (blocked line of sight, target beyond long range).
    static constexpr int IMPOSSIBLE_TARGET_NUMBER = 999;

    // Indexed by 2d6 sum - 2.
    static const std::array<const char*, 11> HIT_LOCATION_TABLE;
    static const std::array<const char*, 11> UPPER_HIT_LOCATION_TABLE;
    struct ClusterRow {
        int missiles;
        std::array<int, 11> hits; // by 2d6 sum - 2
    };
    static const std::array<ClusterRow, 7> CLUSTER_TABLE;

    // Draws nothing. The line-of-sight terms arise only with a board; the game's callers pass none.
    static ToHitResult calculate_to_hit(const UnitView& attacker, const UnitView& target, const Dict& weapon,
                                        int range_hexes, int terrain_modifier = 0,
                                        const BoardView* hex_grid = nullptr);
    // The target's movement term by the hexes it moved: 3-4 +1, 5-6 +2, 7-9 +3, 10 or more +4.
    static int get_target_movement_modifier(int hexes_moved);
    // The range term of a weapon: up to short 0, up to medium +2, up to long +4, beyond it 999.
    static int get_range_modifier(int range_hexes, const WeaponRanges& ranges);
    // A 2d6 roll: two draws.
    static int roll_to_hit(Random& dice = Random::global());
    // 2 always misses, 12 always hits, otherwise roll >= target number. A target number of 999 or more
    // (no line of sight, beyond long range) is never hit.
    static bool check_hit(int roll, int target_number);
    static bool check_hit(int roll, const ToHitResult& to_hit);
    // Two draws each.
    static std::string roll_hit_location(Random& dice = Random::global());
    static std::string roll_hit_location_upper_only(Random& dice = Random::global());
    // Draws nothing. Salvo sizes without a row hit in full; a roll outside 2..12 hits in full.
    static int get_cluster_hits(int missiles_fired, int roll);
    // Groups of five, then the remainder: 12 -> [5, 5, 2].
    static std::vector<int> group_missiles(int missile_hits);

    // Damage to one location of a unit, with transfer. A unit that applies damage itself (the battle
    // unit) does so; a mech record goes through the record rules; anything else gets the failure form.
    // Draws nothing. Negative damage counts as 0.
    static DamageResult apply_damage(UnitView& target, const std::string& location, int damage);
    static DamageResult apply_damage(Dict& record, const std::string& location, int damage);
    // The damage chain itself, shared by the record rules and the battle unit's own take_damage; the
    // unit's hooks decide the wording of its causes of destruction.
    static DamageResult damage_location(UnitView& unit, const std::string& location, int damage);
    // Where the rest of a destroyed location goes: arms and legs to their side torso, side torsos to the
    // center torso, otherwise "" (lost).
    static std::string get_damage_transfer_location(const std::string& location);

    // One 2d6 per point of structure damage; each 8 or more picks its slots, one draw per pick. Callers
    // call it once per location of a transfer chain, outermost first, with that location's own damage.
    static CriticalHitResult roll_critical_hits(UnitView& target, const std::string& location,
                                                int structure_damage, Random& dice = Random::global());
    static CriticalHitResult roll_critical_hits(Dict& record, const std::string& location,
                                                int structure_damage, Random& dice = Random::global());

  private:
    static CriticalHit _apply_critical_hit(UnitView& target, const std::string& location, int roll,
                                           Random& dice);
    static void _handle_ammo_explosion(UnitView& target, const Dict& ammo, const std::string& location);
};

} // namespace vordane
