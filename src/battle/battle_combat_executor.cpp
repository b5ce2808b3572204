// The combat executor: target lists, the target tap, weapon and physical resolution with their log lines.
#include "battle/battle_combat_executor.hpp"

#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/node_2d.hpp"
#include "engine/core/scene_tree.hpp"
#include "foundation/log.hpp"
#include "rules/line_of_sight.hpp"
#include "rules/physical_attack_system.hpp"
#include "rules/text_format.hpp"
#include "rules/weapon_attack_system.hpp"
#include "rules/weapon_ranges.hpp"

#include <algorithm>
#include <sstream>
#include <utility>

namespace vordane {

namespace {

// Stands in for a side whose list has not been set, so player_mechs() and enemy_mechs() can return
// a reference that stays valid and callers can loop without a null check.
const std::vector<Mech*> NO_MECHS;

// Compares addresses only and never looks into the unit. Null gives false even if the list itself
// holds a null entry.
bool contains(const std::vector<Mech*>& list, const Mech* unit) {
    return unit != nullptr && std::find(list.begin(), list.end(), unit) != list.end();
}

bool contains_hex(const std::vector<HexCoord>& list, HexCoord hex) {
    return std::find(list.begin(), list.end(), hex) != list.end();
}

// Weapon entries are loose data with 64-bit numbers, so the value is limited before it is
// narrowed: 5000000000 becomes 1000000 instead of wrapping. The fallback applies when the key is
// missing.
int weapon_int(const Dict& weapon, const char* key, int fallback) {
    return static_cast<int>(std::clamp<int64_t>(weapon.get_int(key, fallback), -1000000, 1000000));
}

// The physical attack kinds: rule type, log name, reason word.
struct PhysicalKind {
    PhysicalAttackSystem::AttackType rule;
    const char* log_name;
    const char* reason_word;
};

// Both arms share the punch rule and differ only in the log. A name not listed here also resolves
// as a punch. "punch_both" is split into its two arms by execute_physical_attack() before it gets
// here. The reason word ends the sentence "Destroyed by ...".
PhysicalKind physical_kind(const std::string& attack_type) {
    if (attack_type == "punch_left") return {PhysicalAttackSystem::PUNCH, "Punch (Left Arm)", "punch"};
    if (attack_type == "punch_right") return {PhysicalAttackSystem::PUNCH, "Punch (Right Arm)", "punch"};
    if (attack_type == "kick") return {PhysicalAttackSystem::KICK, "Kick", "kick"};
    if (attack_type == "charge") return {PhysicalAttackSystem::CHARGE, "Charge", "charge"};
    return {PhysicalAttackSystem::PUNCH, "Unknown Attack", "punch"};
}

// " +4(pilot_skill) +2(kick) +-2(target_prone)": a plus before every value, a negative one's own minus
// after it.
std::string modifier_text(const Dict& modifiers) {
    std::string text;
    for (const auto& [name, value] : modifiers)
        text += format_text(" +%d(%s)", static_cast<int>(value.as_int(0)), name.c_str());
    return text;
}

} // namespace

BattleCombatExecutor::BattleCombatExecutor() = default;
BattleCombatExecutor::~BattleCombatExecutor() = default;

// Call this before set_scene_tree() and set_parent_node(), because those pass their argument on
// only to an animation manager that already exists. A second call changes the board and the mode
// but keeps the manager, along with the tree and parent it was given.
void BattleCombatExecutor::setup(HexGrid* p_hex_grid, bool is_multiplayer) {
    _hex_grid = p_hex_grid;
    _hex_grid_life = p_hex_grid ? p_hex_grid->life_token() : std::weak_ptr<const void>{};
    is_multiplayer_mode = is_multiplayer;
    if (!animation_manager) animation_manager = std::make_unique<CombatAnimationManager>();
}

// The board belongs to the scene and may be freed first; the token turns a stale pointer into
// null, and callers handle a null board themselves.
HexGrid* BattleCombatExecutor::hex_grid() const {
    return _hex_grid && !_hex_grid_life.expired() ? _hex_grid : nullptr;
}

void BattleCombatExecutor::set_scene_tree(SceneTree* tree) {
    _scene_tree = tree;
    if (animation_manager) animation_manager->set_scene_tree(tree);
}

void BattleCombatExecutor::set_parent_node(Node* parent) {
    _parent_node = parent;
    // A parent that is not a Node2D reaches the manager as null, and _play_weapon_animation() then
    // skips the animations while the attacks still resolve.
    if (animation_manager) animation_manager->set_parent_node(dynamic_cast<Node2D*>(parent));
}

// Keeps the addresses of the caller's lists, not copies. Units added or removed later are
// therefore seen here at once, and both lists must outlive their use by this object.
void BattleCombatExecutor::set_mechs(std::vector<Mech*>& p_player_mechs, std::vector<Mech*>& p_enemy_mechs) {
    _player_mechs = &p_player_mechs;
    _enemy_mechs = &p_enemy_mechs;
    log_debug(LOG_CATEGORY,
              format_text("CombatExecutor.set_mechs called: player=%d, enemy=%d",
                          static_cast<int>(p_player_mechs.size()), static_cast<int>(p_enemy_mechs.size())));
}

const std::vector<Mech*>& BattleCombatExecutor::player_mechs() const {
    return _player_mechs ? *_player_mechs : NO_MECHS;
}

const std::vector<Mech*>& BattleCombatExecutor::enemy_mechs() const {
    return _enemy_mechs ? *_enemy_mechs : NO_MECHS;
}

// --- Sides ---

bool BattleCombatExecutor::can_control_unit(const Mech* unit) const {
    if (unit == nullptr) return false;
    // In a multiplayer battle the unit's own flag decides its side; otherwise membership of the
    // player list does.
    return is_multiplayer_mode ? unit->is_player_controlled : contains(player_mechs(), unit);
}

bool BattleCombatExecutor::is_enemy_target(const Mech* unit) const {
    if (unit == nullptr) return false;
    // Outside multiplayer this is not simply the opposite of can_control_unit(): a unit that
    // stands in neither list is neither controllable nor an enemy target.
    return is_multiplayer_mode ? !unit->is_player_controlled : contains(enemy_mechs(), unit);
}

// The sides are seen from the given unit, so the same target code serves the player and the
// computer: a unit the player controls gets the enemy list, and any other unit gets the player
// list.
const std::vector<Mech*>& BattleCombatExecutor::opposing_units(const Mech& unit) const {
    return can_control_unit(&unit) ? enemy_mechs() : player_mechs();
}

// The full test for one shot, used both when a target is tapped and again when the attack starts.
// The target must be another living unit of the opposing side. Without a board the line of sight
// cannot be tested and does not stand in the way.
bool BattleCombatExecutor::is_valid_weapon_target(const Mech& attacker, const Mech& target) const {
    if (&attacker == &target || target.is_destroyed || !contains(opposing_units(attacker), &target))
        return false;
    // Visibility to the player limits only the player's own units; a computer attacker is not held
    // back by it.
    if (can_control_unit(&attacker) && !target.is_visible_to_player) return false;
    HexGrid* grid = hex_grid();
    return grid == nullptr || LineOfSight::can_shoot(*grid, attacker.hex_position, target.hex_position);
}

// --- Weapon targets ---

std::vector<HexCoord>& BattleCombatExecutor::calculate_weapon_targets(Mech* unit) {
    target_hexes.clear();
    HexGrid* grid = hex_grid();
    if (unit == nullptr || grid == nullptr) return target_hexes;
    for (Mech* other : opposing_units(*unit)) {
        // Wrecks and units the player cannot see stay off the list, so the offered hexes do not
        // give away a hidden unit.
        if (other == nullptr || other->is_destroyed || !other->is_visible_to_player) continue;
        if (LineOfSight::can_shoot(*grid, unit->hex_position, other->hex_position))
            target_hexes.push_back(other->hex_position);
    }
    // This is the member list itself, not a copy. handle_weapon_attack_click() checks taps against
    // it, and the next calculation or clear empties it, so a caller that needs it longer must copy
    // it.
    return target_hexes;
}

// Stops at the first living opponent with a clear line. Visibility to the player is not asked, so
// true does not promise that calculate_weapon_targets() will list a hex.
bool BattleCombatExecutor::has_enemies_in_los(Mech* unit) const {
    HexGrid* grid = hex_grid();
    if (grid == nullptr) {
        log_warning(LOG_CATEGORY, "has_enemies_in_los: hex_grid is null!");
        return false;
    }
    if (unit == nullptr) return false;
    for (Mech* other : opposing_units(*unit)) {
        if (other == nullptr || other->is_destroyed) continue;
        const bool can = LineOfSight::can_shoot(*grid, unit->hex_position, other->hex_position);
        log_debug(LOG_CATEGORY, format_text("LoS %s -> %s: %s", unit->mech_name.c_str(),
                                            other->mech_name.c_str(), can ? "yes" : "no"));
        if (can) return true;
    }
    return false;
}

void BattleCombatExecutor::clear_target_hexes() {
    target_hexes.clear();
    physical_target_hexes.clear();
}

std::string BattleCombatExecutor::roll_hit_location() const {
    return WeaponAttackSystem::roll_hit_location();
}

// A tap only chooses the target and announces it; no shot is fired until execute_weapon_attack()
// is called. False means nothing was chosen: taps by a side that may not act, or on a hex without
// an enemy, are passed over silently, and an enemy that cannot be shot at gets a message.
bool BattleCombatExecutor::handle_weapon_attack_click(HexCoord hex, Mech* selected_unit) {
    if (!can_control_unit(selected_unit)) return false;
    HexGrid* grid = hex_grid();
    Mech* target = grid ? grid->get_mech(hex) : nullptr;
    if (!is_enemy_target(target)) return false;
    // Only the listed targets: living, seen and in line of sight when the activation began.
    if (!contains_hex(target_hexes, hex) || !is_valid_weapon_target(*selected_unit, *target)) {
        _message(format_text("%s is not a valid target", target->mech_name.c_str()), colors::GRAY);
        return false;
    }
    const int range = hex_distance(selected_unit->hex_position, target->hex_position);
    current_attack_target = target;
    weapon_attack_started.emit(selected_unit, target);
    _message(format_text("Select weapons to fire at %s (Range: %d)", target->mech_name.c_str(), range),
             colors::YELLOW);
    return true;
}

// Returns an empty text when the weapon can fire, and otherwise the reason shown in the log.
// execute_weapon_attack() compares against "no such weapon" word for word, so change that text in
// both places.
std::string BattleCombatExecutor::weapon_refusal(const Mech& attacker, int index, int distance) {
    if (index < 0 || index >= static_cast<int>(attacker.weapons.size())) return "no such weapon";
    const Value& entry = attacker.weapons[static_cast<size_t>(index)];
    if (!entry.is_dict()) return "no such weapon";
    const Dict& weapon = entry.dict();
    if (weapon.get_bool("destroyed", false)) return "destroyed";
    // A missing ammunition entry reads as -1 and means the weapon needs none; only a stored 0
    // refuses the shot.
    if (weapon.get_int("ammo", -1) == 0) return "no ammunition";
    // The limit itself is still in range: with a long range of 15, distance 15 can fire and 16
    // cannot.
    if (distance > weapon_ranges(weapon).long_range) return "out of range";
    return "";
}

// --- Weapon resolution ---

Task<> BattleCombatExecutor::execute_weapon_attack(Mech* attacker, Mech* target,
                                                   std::vector<int> weapon_indices, int range_hexes) {
    // This is a coroutine that pauses for each weapon's animation, so another call can arrive
    // while it is half done. That call is refused, which keeps the two attacks' log lines,
    // ammunition and heat apart.
    if (_resolving) {
        log_warning(LOG_CATEGORY, "Weapon attack refused: another attack is still resolving");
        co_return;
    }
    if (attacker == nullptr || target == nullptr) co_return;
    // Checked again even though the tap was checked, because calls can also come without a tap and
    // the units may have changed since the target was chosen.
    if (!is_valid_weapon_target(*attacker, *target)) {
        _message(
            format_text("✗ %s cannot fire at %s", attacker->mech_name.c_str(), target->mech_name.c_str()),
            colors::GRAY);
        // The player picks another target or ends the activation; the computer has no second try.
        if (!can_control_unit(attacker)) activation_complete_requested.emit();
        co_return;
    }
    // The distance is taken from the units' positions, and the caller's figure is only compared
    // with it. To-hit numbers and range limits therefore do not depend on a stale value.
    const int range = hex_distance(attacker->hex_position, target->hex_position);
    if (range != range_hexes)
        log_warning(LOG_CATEGORY, "Weapon attack range corrected to the units' distance",
                    Dict{{"given", range_hexes}, {"distance", range}});

    // Set before the first pause so that no second attack can slip in. From here on both units are
    // used across the animations, so neither may be deleted until the attack has completed.
    _resolving = true;
    current_attack_target = target;
    _message("", colors::WHITE);
    _message(SEPARATOR_LINE, colors::YELLOW);
    _message(format_text("%s FIRES AT %s (Range: %d)", upper_case(attacker->mech_name).c_str(),
                         upper_case(target->mech_name).c_str(), range),
             colors::YELLOW);
    _message(SEPARATOR_LINE, colors::YELLOW);

    int total_heat = 0;
    // The list is this call's own copy: the caller may reuse its list once the call has returned.
    for (int index : weapon_indices) {
        const std::string refusal = weapon_refusal(*attacker, index, range);
        // This must come before the entry is read: the index may lie outside the list or the entry
        // may not be a weapon. Such an index is skipped without a message, since there is no name
        // to show.
        if (refusal == "no such weapon") continue;
        // A copy: the target's damage (critical hits) may rewrite the attacker's list only for itself,
        // and the entry's ammunition is spent on the unit's own entry below.
        const Dict weapon = attacker->weapons[static_cast<size_t>(index)].dict();
        if (!refusal.empty()) {
            _message(format_text("→ %s cannot fire (%s)", weapon.get_string("name", "Unknown").c_str(),
                                 refusal.c_str()),
                     colors::GRAY);
            continue;
        }
        // The round is spent before the roll, so a miss costs it too: 5 becomes 4. Weapons without
        // an ammunition entry stay untouched. An index listed twice is tested anew each time, so
        // with one round left the second shot is refused.
        if (Value& own = attacker->weapons[static_cast<size_t>(index)]; own.dict().get_int("ammo", -1) > 0)
            own.dict().set("ammo", own.dict().get_int("ammo", 0) - 1);

        int missiles_hit = 0;
        bool critical = false;
        // The damage is fully applied before the animation plays. The two output values only tell
        // the animation how the shot ended.
        const bool hit = _fire_weapon(*attacker, *target, weapon, range, missiles_hit, critical);
        co_await _play_weapon_animation(*attacker, *target, weapon, hit, critical, missiles_hit);
        // Each shot fired adds its heat whether it hits or misses; refused weapons have left the
        // loop earlier and add none.
        total_heat += weapon_int(weapon, "heat", 0);
    }

    if (total_heat > 0) {
        // Added in 64 bits and capped at 1000000, so extreme weapon data cannot overflow the
        // unit's heat. In the ordinary case heat 5 plus 8 simply gives 13.
        const int64_t sum = static_cast<int64_t>(attacker->heat) + total_heat;
        attacker->heat = static_cast<int>(std::min<int64_t>(sum, 1000000));
        attacker->_update_status_indicators();
        _message(format_text("Heat generated: +%d (Current: %d/%d)", total_heat, attacker->heat,
                             attacker->heat_capacity),
                 colors::ORANGE);
        _message("  (Heat will be processed in Heat Phase)", colors::GRAY);
        unit_info_update_requested.emit(attacker);
    }
    _message(SEPARATOR_LINE, colors::YELLOW);
    // Released before the signal, so a listener may start the next attack straight from
    // weapon_attack_completed. This path does not ask for the end of the activation itself; that
    // is left to whoever hears the signal.
    _resolving = false;
    weapon_attack_completed.emit(attacker, total_heat);
}

// Resolves one shot from to-hit number to damage and returns whether it hit. Each shot sends
// weapon_fired exactly once: here for a miss, and in the direct or missile resolver for a hit. The
// resolvers fill in the output values, which keep the caller's starting values on a miss.
bool BattleCombatExecutor::_fire_weapon(Mech& attacker, Mech& target, const Dict& weapon, int range,
                                        int& missiles_hit, bool& critical) {
    const ToHitResult to_hit = WeaponAttackSystem::calculate_to_hit(attacker, target, weapon, range);
    const int roll = WeaponAttackSystem::roll_to_hit();
    _message("→ " + weapon.get_string("name", "Unknown"), colors::CYAN);
    // The breakdown is one text with several lines; each becomes its own indented log message, and
    // blank lines are dropped.
    std::istringstream lines(to_hit.breakdown);
    for (std::string line; std::getline(lines, line);)
        if (line.find_first_not_of(" \t") != std::string::npos) _message("  " + line, colors::WHITE);
    _message(format_text("  Roll: %d", roll), colors::CYAN);

    const bool hit = WeaponAttackSystem::check_hit(roll, to_hit.target_number);
    if (!hit) {
        // A roll of 2 changes only the wording here; it has no further effect on the attacker.
        _message(roll == 2 ? "  ✗ CRITICAL MISS!" : "  ✗ MISS", colors::GRAY);
        weapon_fired.emit(&attacker, weapon, false, 0, "");
        return false;
    }
    // The shot that destroys the last unit is reported (and so counted) before the battle ends on it.
    _battle_end_check_held = true;
    if (weapon.get_int("missiles_per_salvo", 0) > 0)
        missiles_hit = _resolve_missile_hit(attacker, target, weapon, to_hit.modifiers, critical);
    else
        _resolve_direct_hit(attacker, target, weapon, to_hit.modifiers, critical);
    // By now the resolver has sent weapon_fired, so a battle end noted during the damage can go
    // out.
    release_battle_end_check();
    return true;
}

// Pairs with _request_battle_end_check(): while the check is held, requests are only noted, and
// this call sends one signal however many were noted. The note is cleared before the signal goes
// out, so a nested or repeated release sends nothing more.
void BattleCombatExecutor::release_battle_end_check() {
    _battle_end_check_held = false;
    if (std::exchange(_battle_end_check_due, false)) battle_end_check_requested.emit();
}

void BattleCombatExecutor::_request_battle_end_check() {
    if (_battle_end_check_held)
        _battle_end_check_due = true;
    else
        battle_end_check_requested.emit();
}

// The to-hit calculation marks a hull-down target by a key among its modifiers. The presence of
// the key decides, not its value, and limits the hit to the upper locations.
std::string BattleCombatExecutor::_hit_location(const Dict& modifiers) const {
    return modifiers.has("hull_down") ? WeaponAttackSystem::roll_hit_location_upper_only()
                                      : WeaponAttackSystem::roll_hit_location();
}

// The order matters: damage first, then critical hits, then the destruction notice, and the
// weapon_fired report last, all while the battle end check is held.
void BattleCombatExecutor::_resolve_direct_hit(Mech& attacker, Mech& target, const Dict& weapon,
                                               const Dict& modifiers, bool& critical) {
    const std::string location = _hit_location(modifiers);
    // A negative damage entry counts as 0, so faulty weapon data cannot give a target armour back.
    const int damage = std::max(0, weapon_int(weapon, "damage", 0));
    _message(format_text("  ✓ HIT! Location: %s, Damage: %d", location.c_str(), damage), colors::GREEN);
    const DamageResult result = WeaponAttackSystem::apply_damage(target, location, damage);
    critical = _apply_damage_result_effects(attacker, target, location, result);
    _announce_mech_destroyed_if_needed(&attacker, target, "Destroyed by weapons fire");
    weapon_fired.emit(&attacker, weapon, true, damage, location);
}

// One to-hit roll covers the salvo, and a second roll decides how many missiles connect. They
// strike in groups, each with its own location: groups of 5 and 3 at 2 damage per missile deal 10
// and 6, reported together as 16. The return value is the number of hits, which the animation
// needs.
int BattleCombatExecutor::_resolve_missile_hit(Mech& attacker, Mech& target, const Dict& weapon,
                                               const Dict& modifiers, bool& critical) {
    const int fired = weapon_int(weapon, "missiles_per_salvo", 0);
    const int per_missile = std::max(0, weapon_int(weapon, "damage", 1));
    const int cluster_roll = WeaponAttackSystem::roll_to_hit();
    const int hits = WeaponAttackSystem::get_cluster_hits(fired, cluster_roll);
    _message(format_text("  ✓ HIT! %d/%d missiles connect (cluster roll %d)", hits, fired, cluster_roll),
             colors::GREEN);
    int total = 0;
    for (int group : WeaponAttackSystem::group_missiles(hits)) {
        const std::string location = _hit_location(modifiers);
        const int damage = group * per_missile;
        total += damage;
        _message(format_text("    %d missile(s) → %s (%d dmg)", group, location.c_str(), damage),
                 colors::GREEN);
        const DamageResult result = WeaponAttackSystem::apply_damage(target, location, damage);
        if (_apply_damage_result_effects(attacker, target, location, result)) critical = true;
        // Once the target is destroyed the remaining groups are dropped, so the reported total
        // covers only the groups that were applied. The returned hit count is still that of the
        // whole cluster roll.
        if (result.mech_destroyed || target.is_destroyed) {
            _announce_mech_destroyed_if_needed(&attacker, target, "Destroyed by weapons fire");
            break;
        }
    }
    weapon_fired.emit(&attacker, weapon, true, total, "multiple");
    return hits;
}

// Logs what one damage result did, rolls its critical hits, and then follows the excess damage to
// the next location by calling itself. The answer is true if any step of that chain had a critical
// hit or lost a location, so it means more than a critical hit alone.
bool BattleCombatExecutor::_apply_damage_result_effects(Mech& attacker, Mech& target,
                                                        const std::string& location,
                                                        const DamageResult& result) {
    bool critical = false;
    if (result.critical_hit) {
        _message("    ⚠ CRITICAL HIT! Structure damaged!", colors::RED);
        critical = true;
        _resolve_critical_hits(attacker, target, location, result.structure_damage);
    }
    if (result.location_destroyed) {
        _message(format_text("    ⚠ %s DESTROYED!", upper_case(location).c_str()), colors::RED);
        critical = true;
    }
    // Both the name and the nested result are needed to go on. The chain ends at the first result
    // without a transfer.
    if (!result.transferred_to.empty() && result.transfer_result) {
        _message(
            format_text("    → Excess damage transfers to %s!", upper_case(result.transferred_to).c_str()),
            colors::ORANGE);
        if (_apply_damage_result_effects(attacker, target, result.transferred_to, *result.transfer_result))
            critical = true;
    }
    return critical;
}

// Rolls on the structure damage of one location and logs the components lost. It has its own
// destruction notice so that a unit killed by a critical hit gets that reason instead of the
// general one.
void BattleCombatExecutor::_resolve_critical_hits(Mech& attacker, Mech& target, const std::string& location,
                                                  int structure_damage) {
    if (structure_damage <= 0) return;
    // Remembered before the roll. If the plain damage had already destroyed the unit, the critical
    // hits did not kill it, and the notice is left to _announce_mech_destroyed_if_needed().
    const bool was_destroyed = target.is_destroyed;
    const CriticalHitResult crits =
        WeaponAttackSystem::roll_critical_hits(target, location, structure_damage);
    for (const CriticalHit& crit : crits.criticals) {
        // Rolls that found no component are left out of the log.
        if (crit.component_hit.empty() || crit.component_hit == "none") continue;
        _message(
            format_text("    ⚡ CRITICAL: %s destroyed (%s)", crit.component_hit.c_str(), crit.effect.c_str()),
            colors::ORANGE);
    }
    if (!was_destroyed && target.is_destroyed && target.needs_destruction_announcement()) {
        target.destroyed_by = attacker.mech_name;
        if (target.death_reason.empty()) target.death_reason = "Critical hit";
        // Marked before the signals go out, so the general notice that follows for the same hit
        // finds nothing left to announce.
        target.mark_destruction_announced();
        _message(
            format_text("    ☠ %s DESTROYED by critical damage! ☠", upper_case(target.mech_name).c_str()),
            colors::RED);
        target_destroyed.emit(&target, &attacker);
        _request_battle_end_check();
    }
}

// Sends the destruction notice once for each destroyed unit: the unit itself says whether one is
// still due, and it is marked before the signal. A reason already set is kept. With a null
// destroyer, or the unit itself as destroyer, no one is credited and the signal carries null.
void BattleCombatExecutor::_announce_mech_destroyed_if_needed(Mech* destroyer, Mech& target,
                                                              const std::string& default_reason) {
    if (!target.needs_destruction_announcement()) return;
    if (destroyer != nullptr && destroyer != &target) target.destroyed_by = destroyer->mech_name;
    if (target.death_reason.empty()) target.death_reason = default_reason;
    target.mark_destruction_announced();
    _message(format_text("    ☠ %s DESTROYED! ☠", upper_case(target.mech_name).c_str()), colors::RED);
    target_destroyed.emit(&target, destroyer != &target ? destroyer : nullptr);
    _request_battle_end_check();
}

Task<> BattleCombatExecutor::_play_weapon_animation(Mech& attacker, Mech& target, const Dict& weapon,
                                                    bool hit, bool critical, int missiles_hit) {
    // Animations need the manager, a scene tree and a parent node. If one is missing the attack
    // goes on without a picture, since damage and messages do not depend on it.
    const bool has_stage = animation_manager && _scene_tree && animation_manager->get_parent_node();
    log_info(LOG_CATEGORY, format_text("Attempting animation: manager=%s, tree=%s",
                                       animation_manager ? "yes" : "null", _scene_tree ? "yes" : "null"));
    if (!has_stage) {
        log_warning(LOG_CATEGORY, "Skipping animation - manager or tree is null");
        co_return;
    }
    // The salvo size chooses the animation, by the same test that chose the missile resolver in
    // _fire_weapon(). A missed salvo still shows all its missiles, with 0 of them hitting.
    if (weapon.get_int("missiles_per_salvo", 0) > 0)
        co_await animation_manager->play_multi_missile_animation(
            &attacker, &target, std::max(1, weapon_int(weapon, "missiles_per_salvo", 1)),
            hit ? missiles_hit : 0);
    else
        co_await animation_manager->play_attack_animation(&attacker, &target, weapon, hit, critical);
}

// The target and the list are dropped before the signal. A listener may pick the next unit and
// fill in new targets at once, and clearing afterwards would wipe them.
void BattleCombatExecutor::end_weapon_attack_phase() {
    current_attack_target = nullptr;
    target_hexes.clear();
    activation_complete_requested.emit();
}

// --- Physical targets ---

std::vector<HexCoord>& BattleCombatExecutor::calculate_physical_targets(Mech* unit) {
    // Needs no board, since the distance between the positions is enough. Neither line of sight
    // nor visibility to the player is asked. As with the weapon targets, the returned list is the
    // member itself and lasts until the next calculation or clear.
    physical_target_hexes.clear();
    if (unit == nullptr) return physical_target_hexes;
    for (Mech* other : opposing_units(*unit)) {
        if (other == nullptr || other->is_destroyed) continue;
        if (hex_distance(unit->hex_position, other->hex_position) <= 1)
            physical_target_hexes.push_back(other->hex_position);
    }
    return physical_target_hexes;
}

// Looks from the board's side: it asks each neighbouring hex for its unit, so a unit counts only
// where the board has it placed. Without a board the answer is false.
bool BattleCombatExecutor::has_adjacent_enemies(Mech* unit) const {
    HexGrid* grid = hex_grid();
    if (grid == nullptr) {
        log_warning(LOG_CATEGORY, "has_adjacent_enemies: hex_grid is null!");
        return false;
    }
    if (unit == nullptr) return false;
    for (HexCoord n : grid->get_neighbors(unit->hex_position)) {
        Mech* other = grid->get_mech(n);
        log_debug(LOG_CATEGORY,
                  format_text("Neighbour (%d,%d): %s", n.q, n.r, other ? other->mech_name.c_str() : "empty"));
        // Seen from the unit's side: a player unit's enemies are the computer's, and the other way round.
        if (other != nullptr && !other->is_destroyed && contains(opposing_units(*unit), other)) return true;
    }
    return false;
}

// The result is a new list in the order in which the board names the neighbours, and it is empty
// when the board or the unit is null.
std::vector<Mech*> BattleCombatExecutor::get_adjacent_enemies(Mech* unit) const {
    std::vector<Mech*> out;
    HexGrid* grid = hex_grid();
    if (grid == nullptr || unit == nullptr) return out;
    for (HexCoord n : grid->get_neighbors(unit->hex_position)) {
        Mech* other = grid->get_mech(n);
        if (other != nullptr && contains(opposing_units(*unit), other)) out.push_back(other);
    }
    return out;
}

// --- Physical resolution ---

void BattleCombatExecutor::execute_physical_attack(Mech* attacker, Mech* target,
                                                   const std::string& attack_type) {
    if (attacker == nullptr || target == nullptr) return;
    if (hex_distance(attacker->hex_position, target->hex_position) > 1) {
        _message("Target too far for physical attack!", colors::RED);
        return;
    }
    _message("", colors::WHITE);
    _message(SEPARATOR_LINE, colors::MAGENTA);
    _message(format_text("%s PHYSICAL ATTACK vs %s", upper_case(attacker->mech_name).c_str(),
                         upper_case(target->mech_name).c_str()),
             colors::MAGENTA);
    _message(SEPARATOR_LINE, colors::MAGENTA);

    // The attack that destroys the last unit (or its charger) is booked before the battle ends on it; the
    // integrator releases the check between the booking and the end of the activation.
    _battle_end_check_held = true;
    bool any_hit = false;
    int damage = 0;
    if (attack_type == "punch_both") {
        // Both arms strike, each with its own roll and hit location; an arm that cannot punch stays down.
        for (const char* arm : {"left", "right"}) {
            // The left arm strikes first. If it destroys the target, the right arm makes no attack
            // and no roll.
            if (target->is_destroyed) break;
            if (!attacker->can_perform_punch(arm).get_bool("can_punch", false)) continue;
            bool hit = false;
            // The damage of both arms is added up, and one hit is enough for the whole attack to
            // count as a hit: 7 from the left and a miss on the right report a hit with 7.
            damage += _physical_strike(*attacker, *target, std::string("punch_") + arm, hit);
            any_hit = any_hit || hit;
        }
    } else {
        damage = _physical_strike(*attacker, *target, attack_type, any_hit);
    }

    // Set after a miss as well, since the attempt is what uses up the unit's physical attack.
    attacker->has_performed_physical_attack = true;
    _message(SEPARATOR_LINE, colors::MAGENTA);
    physical_attack_completed.emit(attacker, target, attack_type, any_hit, damage);
    // Nobody released it (no integrator listening): the check still follows the report.
    release_battle_end_check();
}

// Resolves a single blow and returns the damage dealt to the target, which is 0 on a miss; the
// output value tells whether it hit. A charger's own damage is not part of the result.
int BattleCombatExecutor::_physical_strike(Mech& attacker, Mech& target, const std::string& attack_type,
                                           bool& hit) {
    const PhysicalKind kind = physical_kind(attack_type);
    const PhysicalToHitResult to_hit = PhysicalAttackSystem::calculate_to_hit(attacker, target, kind.rule);
    int damage = 0;
    // The damage is worked out before the roll because the log line shows it even for a miss. A
    // charge also depends on the hexes moved this turn, so it must be resolved before that count
    // is reset.
    switch (kind.rule) {
    case PhysicalAttackSystem::KICK:
        damage = PhysicalAttackSystem::calculate_kick_damage(attacker.tonnage);
        break;
    case PhysicalAttackSystem::CHARGE:
        damage =
            PhysicalAttackSystem::calculate_charge_damage(attacker.tonnage, attacker.hexes_moved_this_turn);
        break;
    default:
        damage = PhysicalAttackSystem::calculate_punch_damage(attacker.tonnage);
        break;
    }
    const int roll = PhysicalAttackSystem::roll_to_hit();
    _message(format_text("→ %s: Roll %d vs TN %d%s (Dmg: %d)", kind.log_name, roll, to_hit.target_number,
                         modifier_text(to_hit.modifiers).c_str(), damage),
             colors::CYAN);
    hit = PhysicalAttackSystem::check_hit(roll, to_hit.target_number);
    if (!hit) {
        _message(roll == 2 ? "  ✗ CRITICAL MISS!" : "  ✗ MISS", colors::GRAY);
        // Only a failed kick can bring the attacker down; missed punches and charges leave it
        // standing.
        if (kind.rule == PhysicalAttackSystem::KICK &&
            PhysicalAttackSystem::check_fall_after_kick(attacker)) {
            attacker.is_prone = true;
            _message(format_text("  → %s FALLS DOWN from failed kick!", attacker.mech_name.c_str()),
                     colors::YELLOW);
        }
        return 0;
    }

    // A charge strikes the centre torso without a roll, while kicks and punches each roll for
    // their own location.
    std::string location;
    if (kind.rule == PhysicalAttackSystem::CHARGE)
        location = "center_torso";
    else if (kind.rule == PhysicalAttackSystem::KICK)
        location = PhysicalAttackSystem::roll_kick_location();
    else
        location = PhysicalAttackSystem::roll_punch_location();
    _message(format_text("  ✓ HIT! Location: %s", location.c_str()), colors::GREEN);
    const DamageResult result = target.take_damage(location, damage);
    // Critical hits are resolved before the general notice, so a kill by a critical hit keeps its
    // own reason and is announced only once.
    _apply_damage_result_effects(attacker, target, location, result);
    _announce_mech_destroyed_if_needed(&attacker, target, std::string("Destroyed by ") + kind.reason_word);

    if (kind.rule == PhysicalAttackSystem::CHARGE) {
        // The charger's share is worked out from the damage it dealt, so this comes after the hit
        // and is not reached on a miss. The target has already been announced by then, and if both
        // are destroyed each gets its own notice.
        const int self_damage = PhysicalAttackSystem::apply_charge_self_damage(attacker, damage);
        if (self_damage > 0) {
            attacker.take_damage("center_torso", self_damage);
            _message(format_text("  → %s takes %d self-damage from charge", attacker.mech_name.c_str(),
                                 self_damage),
                     colors::ORANGE);
            // A charger its own impact destroys leaves the battle like any other wreck.
            _announce_mech_destroyed_if_needed(nullptr, attacker, "Destroyed by charge");
        }
    }
    return damage;
}

// Counterpart of end_weapon_attack_phase() for the physical phase, with the same order: clear
// first, then ask for the end of the activation, so targets set by a listener survive.
void BattleCombatExecutor::end_physical_attack_phase() {
    current_attack_target = nullptr;
    physical_target_hexes.clear();
    activation_complete_requested.emit();
}

} // namespace vordane
