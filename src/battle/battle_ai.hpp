// The computer opponent of a single-player battle: for one activation of a computer mech it decides where
// the mech moves, whom it fires at and with which weapons, and which physical attack it makes. It keeps
// no state between activations beyond its references and the table of its difficulty level, and it acts
// only through the battle scene's entry points (BattleAIHost), so its moves and attacks take the
// player's road. An activation ends in exactly one way: an entry point that completes it, an immediate
// completion here when the unit does nothing, or nothing at all for a phase without a decision. The
// completion here names the activation it belongs to, so it can never end a later unit's activation.
//
// EASY plays by simple nearest-target rules; NORMAL and HARD score targets and hexes with the weights of
// their table rows. No decision draws random numbers, so a battle's dice are the rules' alone.
#pragma once

#include "battle/battle_ai_host.hpp"
#include "engine/core/node.hpp"
#include "engine/core/task.hpp"
#include "engine/core/value.hpp"
#include "foundation/game_enums.hpp"
#include "rules/hex_coord.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vordane {

class HexGrid;
class Mech;

class BattleAI : public Node {
  public:
    enum class Difficulty : int { EASY = 0, NORMAL = 1, HARD = 2 };

    static constexpr const char* NODE_NAME = "BattleAI";
    static constexpr const char* LOG_CATEGORY = "AI";
    static constexpr int HEAT_DANGER_THRESHOLD = 20;
    static constexpr double OPTIMAL_RANGE_BONUS = 100.0;
    // Retreat threshold of a table row without "retreat_threshold".
    static constexpr double SURVIVAL_THRESHOLD = 0.3;
    // Declared weights that no decision reads.
    static constexpr double THREAT_WEIGHT_DAMAGE = 1.5;
    static constexpr double THREAT_WEIGHT_DISTANCE = 1.0;
    // Optimal range of a unit whose weapons give no damage-weighted mean.
    static constexpr int DEFAULT_OPTIMAL_RANGE = 6;

    BattleAI();

    // The board, the player's own mech list (shared with the scene, which only ever appends to it) and
    // the scene's entry points; all absent until setup. The scene owns this node and outlives it.
    HexGrid* hex_grid = nullptr;
    const std::vector<Mech*>* player_mechs = nullptr;
    BattleAIHost* battle_scene = nullptr;
    Difficulty difficulty = Difficulty::NORMAL;

    // The table row of a level, with every key of the table.
    static Dict difficulty_config(Difficulty level);
    // "EASY", "NORMAL", "HARD"; "UNKNOWN" for a value outside the enumeration.
    static std::string difficulty_name(Difficulty level);
    static bool is_valid_difficulty(int level) { return level >= 0 && level <= 2; }

    void setup(HexGrid* grid, const std::vector<Mech*>& players, BattleAIHost* scene);
    // Stores the level and installs its row. A value outside the three levels is refused with a warning
    // and the current level stays: there is no row to install for it.
    void set_difficulty(Difficulty new_difficulty);
    const Dict& get_config() const { return _config; }

    // One activation of a computer unit in `phase`. Returns at its think-delay wait; the battle scene
    // awaits it.
    Task<> execute_ai_turn(Mech* unit, GameEnums::TurnPhase phase);

    // --- The decisions and their measures (the turn above is built from these alone) ---

    // What a movement decision settles before its wait: the target, the movement type (already started on
    // the unit) and the destination (the unit's own hex when it stays). No target: the unit is left
    // untouched and `movement_type` is NONE.
    struct MovementPlan {
        Mech* target = nullptr;
        int movement_type = 0;
        HexCoord destination;
        bool critical = false;
    };
    MovementPlan plan_movement(Mech& unit);

    // Sight from one unit to another (CLEAR and PARTIAL both count); true without a board.
    bool has_line_of_sight(const Mech& from, const Mech& to) const;
    // The same with `from` standing on `from_hex` instead of its own hex: the hex it would leave does not
    // block the sight line (the board itself is not changed).
    bool has_line_of_sight_from(const Mech& from, HexCoord from_hex, const Mech& to) const;
    // Current over maximum points of every armor and structure location; 1.0 for a unit without the
    // maps, 0.0 when the maxima sum to 0.
    static double health_fraction(const Mech& mech);
    // Damage-weighted mean of the medium bands of the weapons not destroyed, truncated.
    static int optimal_range(const Mech& mech);
    // Damage of the target's weapons not destroyed that reach `distance`.
    static double threat_at(const Mech& target, int distance);
    static double weapon_effectiveness(const Dict& weapon, int distance);

    Mech* find_closest_visible_target(const Mech& unit) const;
    Mech* find_closest_adjacent_target(const Mech& unit) const;
    // NORMAL and HARD: highest priority among the living visible player mechs; ties go to the earlier.
    Mech* find_best_target(const Mech& unit) const;
    double target_priority(const Mech& unit, const Mech& target) const;
    int choose_movement_type(const Mech& unit, const Mech& target, bool critical) const;
    bool is_critical(const Mech& unit) const;
    // NORMAL and HARD: the score of standing on `hex`, or none when the hex is rejected.
    std::optional<double> score_hex(const Mech& unit, HexCoord hex, const Mech& target, bool critical) const;
    // Among the hexes the unit's current movement points reach; its own hex when none is better.
    HexCoord choose_destination(const Mech& unit, const Mech& target, bool critical) const;
    std::vector<int> choose_weapons(const Mech& unit, int distance) const;
    static std::vector<int> fire_all_weapons(const Mech& unit, int distance);
    static std::vector<int> heat_managed_weapons(const Mech& unit, int distance);
    std::string choose_physical_attack(const Mech& unit, const Mech& target) const;

  protected:
    void _enter_tree() override;

  private:
    Task<> _execute_movement(Mech* unit, uint64_t activation);
    Task<> _execute_weapon_attack(Mech* unit, uint64_t activation);
    Task<> _execute_physical_attack(Mech* unit, uint64_t activation);
    Task<> _think();
    // The sequencer's open activation when the turn began (0 without a sequencer).
    uint64_t _open_activation() const;
    void _complete_activation(uint64_t activation);
    double _config_float(const char* key, double fallback) const;
    bool _config_bool(const char* key, bool fallback) const;

    Dict _config;
};

} // namespace vordane
