// The computer opponent's decisions: target choice, movement type and destination, weapon selection under
// a heat budget and the physical attack, each followed by the one call into the battle scene (or the
// activation's completion) that ends it.
#include "battle/battle_ai.hpp"

#include "battle/battle_movement_handler.hpp"
#include "battle/turn_manager.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/scene_tree.hpp"
#include "foundation/game_constants.hpp"
#include "foundation/log.hpp"
#include "rules/line_of_sight.hpp"
#include "rules/terrain_type.hpp"
#include "rules/weapon_ranges.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vordane {

namespace {

// Movement types are kept as plain ints because the difficulty rows and MovementPlan carry them in
// that form.
constexpr int WALK = static_cast<int>(GameEnums::MovementType::WALK);
constexpr int RUN = static_cast<int>(GameEnums::MovementType::RUN);
constexpr int JUMP = static_cast<int>(GameEnums::MovementType::JUMP);

// Beyond this many hexes a player mech adds nothing to a hex's exposure.
constexpr int EXPOSURE_RANGE = 9;
// A target below this health fraction draws the both-arms punch.
constexpr double WEAK_TARGET_HEALTH = 0.3;
// The kick also needs an attacker at least as heavy as its target, so this floor alone does not
// earn one.
constexpr int KICK_MIN_TONNAGE = 60;
// The heat-managed choice: a heavy weapon may break the budget while heat plus the running total stays
// below the cap.
constexpr int HEAT_BUDGET_CAP = 20;
// The budget works from the smaller of the cap and the heat capacity less this margin: a capacity
// of 22 gives 17, a capacity of 30 gives 20.
constexpr int HEAT_BUDGET_MARGIN = 5;
constexpr double HEAVY_WEAPON_DAMAGE = 15.0;
constexpr double HEAVY_WEAPON_HEAT_CAP = 18.0;

// Weapon lists hold generic values. An entry that is not a dictionary comes back as null, and the
// loops below skip it without disturbing the indices of the others.
const Dict* weapon_dict(const Value& entry) {
    return entry.is_dict() ? &entry.dict() : nullptr;
}

// A weapon without the flag counts as working.
bool is_destroyed_weapon(const Dict& weapon) {
    return weapon.get_bool("destroyed", false);
}

// -1 means no ammunition count; only an explicit 0 is empty.
bool is_out_of_ammo(const Dict& weapon) {
    return weapon.get_int("ammo", -1) == 0;
}

// Tells a band written in the weapon entry from one that is absent, under either of its two key
// spellings. Only a numeric value counts, so optimal_range can fall through to the next band
// otherwise.
bool has_band(const Dict& weapon, const char* catalogue_key, const char* roster_key) {
    for (const char* key : {catalogue_key, roster_key}) {
        const Value* v = weapon.find(key);
        if (v != nullptr && v->is_number()) return true;
    }
    return false;
}

// Sum of "current" and of "max" over the locations of one points map.
void add_points(const Dict& map, double& current, double& maximum) {
    // Adds to the caller's totals instead of resetting them, so armor and structure can be pooled
    // by two calls. A location lacking either number contributes 0 for it.
    for (const auto& [location, points] : map) {
        current += points.get_float("current", 0.0);
        maximum += points.get_float("max", 0.0);
    }
}

// Points for the cover of a hex, which score_hex halves before use: forest is worth 10 there. No
// board, or a hex without a cell, gives 0.
double terrain_defence(const HexGrid* grid, HexCoord hex) {
    const HexCell* cell = grid ? grid->get_cell(hex) : nullptr;
    if (cell == nullptr) return 0.0;
    switch (cell->terrain) {
    case TerrainType::FOREST:
        return 20.0;
    case TerrainType::WATER:
        return 10.0;
    case TerrainType::ICE:
        return 15.0;
    default:
        return 0.0;
    }
}

bool is_living(const Mech* mech) {
    return mech != nullptr && !mech->is_destroyed;
}

// The board as it would be with one hex emptied of its unit: the sight test of a hex the unit could move
// to, made without moving the unit.
class BoardWithoutUnitAt : public BoardView {
  public:
    // The cell is copied and only the copy loses its unit, so the real board stays as it is. The
    // copy is taken once, here, and does not follow later changes to that hex.
    BoardWithoutUnitAt(const BoardView& board, HexCoord emptied) : _board(board), _emptied(emptied) {
        if (const HexCell* cell = board.get_cell(emptied)) {
            _cell = *cell;
            _cell.unit = nullptr;
        }
    }
    int get_grid_width() const override { return _board.get_grid_width(); }
    int get_grid_height() const override { return _board.get_grid_height(); }
    const HexCell* get_cell(HexCoord hex) const override {
        // The second lookup keeps the view honest about the board's edge: an emptied hex that has
        // no cell still answers null instead of handing out the blank copy.
        return hex == _emptied && _board.get_cell(hex) ? &_cell : _board.get_cell(hex);
    }

  private:
    // Held by reference, so the view must not outlive the board it wraps.
    const BoardView& _board;
    HexCoord _emptied;
    HexCell _cell;
};

} // namespace

BattleAI::BattleAI() : Node(NODE_NAME) {
    _config = difficulty_config(difficulty);
}

// The row is built afresh on each call, so the caller owns its copy. The movement type is stored
// as an int and read back the same way by choose_movement_type.
Dict BattleAI::difficulty_config(Difficulty level) {
    switch (level) {
    case Difficulty::EASY:
        // With fire_all_weapons on, choose_weapons goes round the heat budget altogether.
        return Dict{
            {"aggression", 1.0},           {"heat_management", false},     {"use_cover", false},
            {"target_priority_weak", 0.2}, {"target_priority_close", 1.0}, {"preferred_movement", RUN},
            {"min_attack_range", 0},       {"fire_all_weapons", true},     {"retreat_threshold", 0.0},
            {"think_delay", 0.2},          {"accuracy_penalty", 0.3}};
    case Difficulty::HARD:
        // The one row with use_cover on, so terrain adds to hex scores at this level only. Its
        // retreat threshold is the lower of the two scored levels: the unit fights on until under
        // a tenth of its points.
        return Dict{
            {"aggression", 0.6},           {"heat_management", true},      {"use_cover", true},
            {"target_priority_weak", 0.8}, {"target_priority_close", 0.3}, {"preferred_movement", RUN},
            {"min_attack_range", 2},       {"fire_all_weapons", false},    {"retreat_threshold", 0.1},
            {"think_delay", 0.4},          {"accuracy_penalty", 0.0}};
    // Shares its row with the default branch, so a value outside the enumeration would quietly
    // yield the NORMAL weights. That is why set_difficulty checks the value first.
    case Difficulty::NORMAL:
    default:
        return Dict{
            {"aggression", 0.7},           {"heat_management", true},      {"use_cover", false},
            {"target_priority_weak", 0.5}, {"target_priority_close", 0.5}, {"preferred_movement", RUN},
            {"min_attack_range", 1},       {"fire_all_weapons", false},    {"retreat_threshold", 0.15},
            {"think_delay", 0.3},          {"accuracy_penalty", 0.0}};
    }
}

std::string BattleAI::difficulty_name(Difficulty level) {
    switch (level) {
    case Difficulty::EASY:
        return "EASY";
    case Difficulty::NORMAL:
        return "NORMAL";
    case Difficulty::HARD:
        return "HARD";
    }
    return "UNKNOWN";
}

void BattleAI::_enter_tree() {
    // The row of the level in force (NORMAL unless a level was set before the node entered the tree),
    // so the table never disagrees with `difficulty`.
    _config = difficulty_config(difficulty);
}

// Only addresses are stored. The list is read anew at each decision, so mechs added to it later
// are seen, and the vector passed in must be a lasting one, not a temporary.
void BattleAI::setup(HexGrid* grid, const std::vector<Mech*>& players, BattleAIHost* scene) {
    hex_grid = grid;
    player_mechs = &players;
    battle_scene = scene;
}

void BattleAI::set_difficulty(Difficulty new_difficulty) {
    // The check has to come before the row lookup, which answers any unknown level with the NORMAL
    // row and would leave `difficulty` and the table in disagreement.
    if (!is_valid_difficulty(static_cast<int>(new_difficulty))) {
        log_warning(
            LOG_CATEGORY, "Invalid difficulty ignored",
            Dict{{"difficulty", static_cast<int>(new_difficulty)}, {"current", difficulty_name(difficulty)}});
        return;
    }
    difficulty = new_difficulty;
    _config = difficulty_config(new_difficulty);
    log_info(LOG_CATEGORY, "Difficulty set to: " + difficulty_name(new_difficulty));
}

double BattleAI::_config_float(const char* key, double fallback) const {
    return _config.get_float(key, fallback);
}

bool BattleAI::_config_bool(const char* key, bool fallback) const {
    return _config.get_bool(key, fallback);
}

// --- The turn ---

Task<> BattleAI::execute_ai_turn(Mech* unit, GameEnums::TurnPhase phase) {
    if (battle_scene == nullptr) {
        // Without the scene's entry points nothing can move, fire or end the activation: the battle
        // would stall here without a word.
        log_error(LOG_CATEGORY, "Computer opponent has no battle scene: activation left open",
                  Dict{{"unit", unit ? unit->mech_name : std::string("null")},
                       {"phase", GameEnums::phase_to_string(phase)}});
        co_return;
    }
    // Read before the first wait. By the time a think delay ends, another activation may be open,
    // and the number taken here still names the one this turn belongs to.
    const uint64_t activation = _open_activation();
    switch (phase) {
    case GameEnums::TurnPhase::MOVEMENT:
        co_await _execute_movement(unit, activation);
        break;
    case GameEnums::TurnPhase::WEAPON_ATTACK:
        co_await _execute_weapon_attack(unit, activation);
        break;
    case GameEnums::TurnPhase::PHYSICAL_ATTACK:
        co_await _execute_physical_attack(unit, activation);
        break;
    default:
        break;
    }
}

// The delay comes from the difficulty row, with the game constant as fallback. When the node has
// no tree there is nothing to wait on and the turn goes straight on.
Task<> BattleAI::_think() {
    if (SceneTree* tree = get_tree())
        co_await tree->wait(_config_float("think_delay", GameConstants::AI_THINK_DELAY));
}

// Zero doubles as "no number", which _complete_activation takes as the sign to use the unnumbered
// call.
uint64_t BattleAI::_open_activation() const {
    TurnManager* turn_manager = battle_scene ? battle_scene->get_turn_manager() : nullptr;
    return turn_manager ? turn_manager->get_open_activation() : 0;
}

void BattleAI::_complete_activation(uint64_t activation) {
    TurnManager* turn_manager = battle_scene ? battle_scene->get_turn_manager() : nullptr;
    if (turn_manager == nullptr) {
        log_error(LOG_CATEGORY, "Computer opponent cannot end its activation: no turn manager");
        return;
    }
    // A numbered completion can end only the activation it names. The other call is the fallback
    // for a turn that began without a number.
    if (activation != 0)
        turn_manager->complete_activation(activation);
    else
        turn_manager->complete_unit_activation();
}

Task<> BattleAI::_execute_movement(Mech* unit, uint64_t activation) {
    if (unit == nullptr) {
        _complete_activation(activation);
        co_return;
    }
    // Planning comes before the wait and already starts the movement type on the unit. The delay
    // therefore holds back only the visible move, not the decision.
    MovementPlan plan = plan_movement(*unit);
    // The plan's destination begins as the unit's own hex, so an unchanged value means it stays.
    // Such a turn ends at once, without the think delay.
    if (plan.target == nullptr || plan.destination == unit->hex_position) {
        _complete_activation(activation);
        co_return;
    }
    co_await _think();
    battle_scene->_move_unit_to_hex(unit, plan.destination);
}

Task<> BattleAI::_execute_weapon_attack(Mech* unit, uint64_t activation) {
    if (unit == nullptr) {
        _complete_activation(activation);
        co_return;
    }
    // The nearest visible mech for EASY, the highest score for the other levels. Both searches
    // pass over destroyed mechs and those out of sight, so null means that nobody can be fired at.
    Mech* target =
        difficulty == Difficulty::EASY ? find_closest_visible_target(*unit) : find_best_target(*unit);
    if (target == nullptr) {
        log_debug(LOG_CATEGORY, "No valid targets with line of sight");
        _complete_activation(activation);
        co_return;
    }
    if (!has_line_of_sight(*unit, *target)) {
        log_debug(LOG_CATEGORY, "Lost line of sight to target, aborting attack");
        _complete_activation(activation);
        co_return;
    }
    log_info(LOG_CATEGORY, "Unit attacking target (LoS confirmed)",
             Dict{{"attacker", unit->mech_name}, {"target", target->mech_name}});
    // Measured before the wait, and the same number then goes to the weapon choice and to the
    // scene, so both work from one range. The weapons themselves are read after the wait.
    const int distance = hex_distance(unit->hex_position, target->hex_position);
    co_await _think();
    std::vector<int> indices = choose_weapons(*unit, distance);
    if (!indices.empty())
        battle_scene->execute_weapon_attack(unit, target, std::move(indices), distance);
    else
        _complete_activation(activation);
}

Task<> BattleAI::_execute_physical_attack(Mech* unit, uint64_t activation) {
    if (unit == nullptr) {
        _complete_activation(activation);
        co_return;
    }
    Mech* target = find_closest_adjacent_target(*unit);
    if (target == nullptr) {
        _complete_activation(activation);
        co_return;
    }
    // The adjacent search looks at distance alone, so sight is tested here. If the chosen
    // neighbour is hidden the activation ends; no second neighbour is tried.
    if (!has_line_of_sight(*unit, *target)) {
        log_debug(LOG_CATEGORY, "No LoS to adjacent target for physical attack");
        _complete_activation(activation);
        co_return;
    }
    co_await _think();
    battle_scene->execute_physical_attack(unit, target, choose_physical_attack(*unit, *target));
}

BattleAI::MovementPlan BattleAI::plan_movement(Mech& unit) {
    MovementPlan plan;
    plan.destination = unit.hex_position;
    // Serves as gate and as fallback: with nobody in sight the plan returns before the unit is
    // touched. Otherwise this mech stands unless a scored level finds a better one.
    Mech* closest = find_closest_visible_target(unit);
    if (closest == nullptr) return plan;
    Mech* target = closest;
    if (difficulty != Difficulty::EASY) {
        if (Mech* best = find_best_target(unit)) target = best;
    }
    plan.target = target;
    plan.critical = is_critical(unit);
    plan.movement_type = choose_movement_type(unit, *target, plan.critical);
    // The type is started whether or not the unit then moves: it sets the movement points the
    // destination search spends.
    unit.start_movement(plan.movement_type);
    // Must follow start_movement, because the search reads the movement points and the type that
    // call sets on the unit.
    plan.destination = choose_destination(unit, *target, plan.critical);
    return plan;
}

// --- Measures ---

bool BattleAI::has_line_of_sight(const Mech& from, const Mech& to) const {
    return has_line_of_sight_from(from, from.hex_position, to);
}

bool BattleAI::has_line_of_sight_from(const Mech& from, HexCoord from_hex, const Mech& to) const {
    // Without a board there is nothing to block a line, so every mech counts as visible.
    if (hex_grid == nullptr) return true;
    // From another hex the unit has left its own: that hex must not block the line it would shoot along.
    // Emptying a hex only takes a block away, so a line clear on the board itself (read from its kept
    // snapshot) is clear without the unit too; only a blocked one is asked again without it.
    const bool from_own_hex = from_hex == from.hex_position;
    if (LineOfSight::calculate_verdict(*hex_grid, from_hex, to.hex_position).result !=
        LineOfSight::Result::BLOCKED)
        return true;
    // For the unit's own hex the view empties nothing, as an invalid coordinate matches no cell.
    // It then serves only to word the reason in the log below.
    const BoardWithoutUnitAt board(*hex_grid, from_own_hex ? HexCoord::invalid() : from.hex_position);
    if (!from_own_hex && LineOfSight::calculate_verdict(board, from_hex, to.hex_position).result !=
                             LineOfSight::Result::BLOCKED)
        return true;
    if (Log* log = Log::instance()) {
        // The reason in words only for the log line.
        const LineOfSight::LoSData los = LineOfSight::calculate_los(board, from_hex, to.hex_position);
        log->debug(LOG_CATEGORY, "Unit CANNOT see target",
                   Dict{{"unit", from.mech_name}, {"target", to.mech_name}, {"reason", los.message}});
    }
    return false;
}

// Armor and structure are pooled, not averaged: 30 of 60 armor points and 10 of 40 structure
// points make 40 of 100, so 0.4. A unit without the maps reads as unhurt and is thus neither
// critical nor weak.
double BattleAI::health_fraction(const Mech& mech) {
    const Dict* armor = mech.get_armor_map();
    const Dict* structure = mech.get_structure_map();
    if (armor == nullptr || structure == nullptr) return 1.0;
    double current = 0.0;
    double maximum = 0.0;
    add_points(*armor, current, maximum);
    add_points(*structure, current, maximum);
    // Guards the division. A 0.0 here reads to the callers as a unit at the end of its strength.
    if (maximum == 0.0) return 0.0;
    return current / maximum;
}

int BattleAI::optimal_range(const Mech& mech) {
    double weighted = 0.0;
    double total_damage = 0.0;
    for (const Value& entry : mech.weapons) {
        const Dict* weapon = weapon_dict(entry);
        if (weapon == nullptr || is_destroyed_weapon(*weapon)) continue;
        const double damage = weapon->get_float("damage", 0.0);
        const WeaponRanges ranges = weapon_ranges(*weapon);
        // The medium band is preferred, then the short one, then the default of 6 for a weapon
        // that states neither.
        int band = DEFAULT_OPTIMAL_RANGE;
        if (has_band(*weapon, "range_medium", "medium_range"))
            band = ranges.medium_range;
        else if (has_band(*weapon, "range_short", "short_range"))
            band = ranges.short_range;
        // Two weapons, 10 damage with a medium band of 6 and 5 damage with one of 12, give (60 +
        // 60) / 15 = 8.
        weighted += damage * band;
        total_damage += damage;
    }
    if (total_damage == 0.0) return DEFAULT_OPTIMAL_RANGE;
    const double mean = weighted / total_damage;
    // Damage of mixed signs can push the mean past any board; keep the truncation defined.
    if (!std::isfinite(mean)) return DEFAULT_OPTIMAL_RANGE;
    constexpr double LIMIT = 1e6;
    return static_cast<int>(std::clamp(mean, -LIMIT, LIMIT));
}

// Damage counts in full up to the long range and not at all beyond it: a weapon reaching 9 hexes
// adds everything at 9 and nothing at 10.
double BattleAI::threat_at(const Mech& target, int distance) {
    double threat = 0.0;
    for (const Value& entry : target.weapons) {
        const Dict* weapon = weapon_dict(entry);
        if (weapon == nullptr || is_destroyed_weapon(*weapon)) continue;
        if (weapon_ranges(*weapon).long_range >= distance) threat += weapon->get_float("damage", 0.0);
    }
    return threat;
}

// In effect damage squared over heat, scaled by range. With 10 damage and 4 heat a weapon scores
// 25 in its medium band, 37.5 in its short band and 15 in its long one. Heat below 1 is raised to
// 1, which keeps a weapon without heat from dividing by zero.
double BattleAI::weapon_effectiveness(const Dict& weapon, int distance) {
    const double damage = weapon.get_float("damage", 0.0);
    const double heat = weapon.get_float("heat", 1.0);
    const WeaponRanges ranges = weapon_ranges(weapon);
    // Stays 0 beyond the long range, so such a weapon is worth nothing whatever its damage.
    double range_factor = 0.0;
    if (distance <= ranges.short_range)
        range_factor = 1.5;
    else if (distance <= ranges.medium_range)
        range_factor = 1.0;
    else if (distance <= ranges.long_range)
        range_factor = 0.6;
    return (damage / std::max(1.0, heat)) * range_factor * damage;
}

// --- Targets ---

Mech* BattleAI::find_closest_visible_target(const Mech& unit) const {
    if (player_mechs == nullptr) return nullptr;
    Mech* closest = nullptr;
    int closest_distance = std::numeric_limits<int>::max();
    for (Mech* mech : *player_mechs) {
        if (!is_living(mech) || !has_line_of_sight(unit, *mech)) continue;
        const int distance = hex_distance(unit.hex_position, mech->hex_position);
        // Strictly less, so of two mechs at the same distance the one earlier in the list is kept.
        if (distance < closest_distance) {
            closest = mech;
            closest_distance = distance;
        }
    }
    return closest;
}

Mech* BattleAI::find_closest_adjacent_target(const Mech& unit) const {
    if (player_mechs == nullptr) return nullptr;
    Mech* closest = nullptr;
    int closest_distance = std::numeric_limits<int>::max();
    for (Mech* mech : *player_mechs) {
        if (!is_living(mech)) continue;
        const int distance = hex_distance(unit.hex_position, mech->hex_position);
        // The distance test also admits 0, and a tie again goes to the earlier mech.
        if (distance <= 1 && distance < closest_distance) {
            closest = mech;
            closest_distance = distance;
        }
    }
    return closest;
}

// Worked on NORMAL for a target at half health, 5 hexes away, with an optimal range of 6: 12.5 for
// weakness, minus 12.5 for distance, plus 15 for closeness, plus 20 for the range bonus, 35 in
// all.
double BattleAI::target_priority(const Mech& unit, const Mech& target) const {
    const int distance = hex_distance(unit.hex_position, target.hex_position);
    const double weak = _config_float("target_priority_weak", 0.5);
    const double close = _config_float("target_priority_close", 0.5);
    double score = (1.0 - health_fraction(target)) * 50.0 * weak;
    score -= distance * 5.0 * (1.0 - close);
    // Turns into a penalty past 15 hexes, so total scores can be negative.
    score += (15 - distance) * 3.0 * close;
    // Whole hexes, so the bonus covers the optimal range and one hex on either side: 5, 6 and 7
    // for an optimum of 6.
    if (std::abs(distance - optimal_range(unit)) < 2) score += 20.0;
    // This term tends to dominate on HARD: 10 points of damage in reach add 150, while the
    // weakness term cannot exceed 40 for a target with health from 0 to 1.
    if (difficulty == Difficulty::HARD) score += threat_at(target, distance) * 15.0;
    return score;
}

Mech* BattleAI::find_best_target(const Mech& unit) const {
    if (player_mechs == nullptr) return nullptr;
    Mech* best = nullptr;
    double best_score = 0.0;
    for (Mech* mech : *player_mechs) {
        if (!is_living(mech) || !has_line_of_sight(unit, *mech)) continue;
        const double score = target_priority(unit, *mech);
        // The null test is what admits the first candidate. Comparing with the initial 0.0 alone
        // would reject a list whose scores are all negative.
        if (best == nullptr || score > best_score) {
            best = mech;
            best_score = score;
        }
    }
    return best;
}

// --- Movement ---

bool BattleAI::is_critical(const Mech& unit) const {
    if (difficulty == Difficulty::EASY) return false;
    // Strictly below the threshold: on NORMAL, 14 of 100 points is critical and 20 of 100 is not.
    return health_fraction(unit) < _config_float("retreat_threshold", SURVIVAL_THRESHOLD);
}

int BattleAI::choose_movement_type(const Mech& unit, const Mech& target, bool critical) const {
    const int distance = hex_distance(unit.hex_position, target.hex_position);
    const bool can_jump = unit.jump_mp > 0;
    // EASY needs at least 7 hexes and jump points to jump, and runs otherwise. It returns before
    // heat, damage or optimal range are considered.
    if (difficulty == Difficulty::EASY) return distance > 6 && can_jump ? JUMP : RUN;
    // A critical unit jumps only when the target is within 2 hexes; farther off, or without jump
    // points, it walks. This outranks the heat rule below.
    if (critical) return distance < 3 && can_jump ? JUMP : WALK;
    // Comes before the range rules, so an overheated unit walks even when its target is far away.
    if (_config_bool("heat_management", true) && unit.heat >= HEAT_DANGER_THRESHOLD) return WALK;
    const int optimal = optimal_range(unit);
    // With an optimal range of 6, a unit runs from 11 hexes on. On HARD it jumps at 3 or fewer if
    // it can, and everything between takes the row's preferred type.
    if (distance > optimal + 4) return RUN;
    if (difficulty == Difficulty::HARD && distance < optimal - 2 && can_jump) return JUMP;
    return static_cast<int>(_config.get_int("preferred_movement", RUN));
}

std::optional<double> BattleAI::score_hex(const Mech& unit, HexCoord hex, const Mech& target,
                                          bool critical) const {
    // An occupied hex is rejected outright, not just scored low, and so is one without sight of
    // the target. The caller must treat "no score" apart from a low score.
    if (hex_grid != nullptr && hex_grid->get_unit(hex) != nullptr) return std::nullopt;
    if (!has_line_of_sight_from(unit, hex, target)) return std::nullopt;
    const bool hard = difficulty == Difficulty::HARD;
    const int from_hex = hex_distance(hex, target.hex_position);
    const int from_unit = hex_distance(unit.hex_position, target.hex_position);
    const int optimal = optimal_range(unit);
    // Falls off steeply around the optimal range: 100 points on it, 50 one hex off, 20 four hexes
    // off. The constant is a double, so the quotient keeps its fraction.
    double score = OPTIMAL_RANGE_BONUS / (1 + std::abs(from_hex - optimal));
    // Outside the optimal range each hex gained on the target is worth 20 times aggression, so 14
    // on NORMAL and 12 on HARD, and each hex lost costs as much. Closer than optimal this term is
    // silent, and HARD alone pays 10 for being more than 2 hexes inside.
    if (from_hex > optimal)
        score += (from_unit - from_hex) * 20.0 * _config_float("aggression", 1.0);
    else if (from_hex < optimal - 2 && hard)
        score -= 10.0;
    // Rewards a badly damaged HARD unit for ending farther from the target than it stands now,
    // against the pull of the approach term.
    if (critical && hard && from_hex > from_unit) score += 20.0;
    if (_config_bool("use_cover", false)) score += terrain_defence(hex_grid, hex) * 0.5;
    if (from_hex < 2) score -= hard ? 15.0 : 5.0;
    if (hard && player_mechs != nullptr) {
        // Every living player mech within 9 hexes counts, seen or not, and nearer ones weigh more.
        // Mechs at 1 and 5 hexes give 10 + 2 = 12, which takes 3.6 off the score. The floor of 1
        // keeps a distance of 0 from dividing by zero.
        double exposure = 0.0;
        for (const Mech* mech : *player_mechs) {
            if (!is_living(mech)) continue;
            const int distance = hex_distance(hex, mech->hex_position);
            if (distance <= EXPOSURE_RANGE) exposure += 10.0 / std::max(1, distance);
        }
        score -= exposure * 0.3;
    }
    return score;
}

HexCoord BattleAI::choose_destination(const Mech& unit, const Mech& target, bool critical) const {
    const HexCoord start = unit.hex_position;
    if (hex_grid == nullptr) return start;
    // The board's reach charges no turns; only the hexes the player's rules let this unit enter with the
    // movement type it has started (turns charged) are candidates, still in the board's order.
    const ReachableHexDetails legal = BattleMovementHandler::legal_reach(unit, *hex_grid);
    // The order of this list matters, since ties in both searches below go to the hex met first.
    // Filtering it, instead of walking the legal set, preserves that order.
    std::vector<HexCoord> candidates = hex_grid->get_reachable_hexes(start, unit.current_movement);
    std::erase_if(candidates, [&](HexCoord hex) { return !legal.contains(hex); });
    HexCoord best = start;
    if (difficulty == Difficulty::EASY) {
        // Seeded with the present distance, so EASY moves only to a hex strictly nearer the target
        // and otherwise stays where it is.
        int best_distance = hex_distance(start, target.hex_position);
        for (HexCoord hex : candidates) {
            if (hex == start || hex_grid->get_unit(hex) != nullptr) continue;
            const int distance = hex_distance(hex, target.hex_position);
            if (distance < best_distance) {
                best = hex;
                best_distance = distance;
            }
        }
        return best;
    }
    // Empty until a hex is accepted, and the start hex is never scored. The first accepted hex
    // therefore wins over staying even with a negative score, and the unit stays only when every
    // candidate is rejected.
    std::optional<double> best_score;
    for (HexCoord hex : candidates) {
        if (hex == start || hex_grid->get_unit(hex) != nullptr) continue;
        std::optional<double> score = score_hex(unit, hex, target, critical);
        if (!score) continue;
        if (!best_score || *score > *best_score) {
            best = hex;
            best_score = score;
        }
    }
    return best;
}

// --- Weapons ---

std::vector<int> BattleAI::choose_weapons(const Mech& unit, int distance) const {
    if (_config_bool("fire_all_weapons", false)) return fire_all_weapons(unit, distance);
    return heat_managed_weapons(unit, distance);
}

// The returned numbers are positions in the unit's own weapon list, so skipped entries leave gaps.
// Heat plays no part in this choice.
std::vector<int> BattleAI::fire_all_weapons(const Mech& unit, int distance) {
    std::vector<int> indices;
    for (size_t i = 0; i < unit.weapons.size(); ++i) {
        const Dict* weapon = weapon_dict(unit.weapons[i]);
        if (weapon == nullptr || is_destroyed_weapon(*weapon) || is_out_of_ammo(*weapon)) continue;
        if (weapon_ranges(*weapon).long_range >= distance) indices.push_back(static_cast<int>(i));
    }
    return indices;
}

std::vector<int> BattleAI::heat_managed_weapons(const Mech& unit, int distance) {
    struct Option {
        int index;
        double effectiveness;
        double heat;
        double damage;
    };
    const int current_heat = unit.heat;
    // With a heat capacity of 30 and 8 heat the budget is min(20, 25) - 8 = 12. With a capacity of
    // 15 and 12 heat the difference is -2, which the outer max turns into 0.
    const int budget =
        std::max(0, std::min(HEAT_BUDGET_CAP, unit.heat_capacity - HEAT_BUDGET_MARGIN) - current_heat);

    std::vector<Option> options;
    for (size_t i = 0; i < unit.weapons.size(); ++i) {
        const Dict* weapon = weapon_dict(unit.weapons[i]);
        if (weapon == nullptr || is_destroyed_weapon(*weapon) || is_out_of_ammo(*weapon)) continue;
        // Weapons out of reach are dropped before sorting, so the fallback at the end can pick
        // only one that reaches the target.
        if (weapon_ranges(*weapon).long_range < distance) continue;
        options.push_back({static_cast<int>(i), weapon_effectiveness(*weapon, distance),
                           weapon->get_float("heat", 0.0), weapon->get_float("damage", 0.0)});
    }
    // Stable, so equally effective weapons keep their list order.
    std::stable_sort(options.begin(), options.end(),
                     [](const Option& a, const Option& b) { return a.effectiveness > b.effectiveness; });

    std::vector<int> taken;
    double running_heat = 0.0;
    for (const Option& option : options) {
        // Greedy from the most effective down, and a weapon that does not fit does not end the
        // loop. With a budget of 12 and ordinary weapons of 8, 6 and 4 heat in that order, the
        // first and third are taken.
        const bool fits = running_heat + option.heat <= budget;
        // Looks at the heat before this weapon, not at its own. At 8 heat with 8 already chosen,
        // 16 is below 18, so a 15-damage weapon of 10 heat is taken although the total then
        // reaches 26. After that no further heavy weapon passes this test.
        const bool heavy_over_budget =
            option.damage >= HEAVY_WEAPON_DAMAGE && current_heat + running_heat < HEAVY_WEAPON_HEAT_CAP;
        if (fits || heavy_over_budget) {
            taken.push_back(option.index);
            running_heat += option.heat;
        }
    }
    // A unit with a usable weapon in reach fires at least its most effective one, even on a budget
    // of 0.
    if (taken.empty() && !options.empty()) taken.push_back(options.front().index);
    return taken;
}

// --- Physical ---

std::string BattleAI::choose_physical_attack(const Mech& unit, const Mech& target) const {
    if (difficulty == Difficulty::EASY) return "punch_right";
    // Tested before the target's health, so a heavy unit kicks a weak target too. 70 tons against
    // 55 kicks; 65 against 70 does not, and neither does 55 against 40.
    if (unit.tonnage >= target.tonnage && unit.tonnage >= KICK_MIN_TONNAGE) return "kick";
    // Reached by units that are too light to kick or lighter than their target. A target at 29 of
    // 100 points draws both arms, one at 40 just the right.
    if (health_fraction(target) < WEAK_TARGET_HEALTH) return "punch_both";
    return "punch_right";
}

} // namespace vordane
