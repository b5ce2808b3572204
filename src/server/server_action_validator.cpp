// The ordered checks of every client request.
#include "server/server_action_validator.hpp"

#include "foundation/peer_line_log.hpp"
#include "rules/deployment_zone.hpp"
#include "rules/line_of_sight.hpp"
#include "rules/movement_system.hpp"
#include "rules/unit_view.hpp"
#include "rules/weapon_ranges.hpp"
#include "server/mech_record_check.hpp"
#include "server/server_board.hpp"
#include "server/server_match_validator.hpp"

#include <algorithm>
#include <set>

namespace vordane {

namespace {

using Result = ServerActionValidator::ValidationResult;

// The cast is there because DictUnitView takes a mutable record; only the position is read through
// it. A mech without a position counts as standing on (0, 0), in the occupancy checks as well as
// in distances.
HexCoord hex_of(const Dict& mech) {
    return DictUnitView(const_cast<Dict&>(mech)).get_hex_position().value_or(HexCoord{0, 0});
}

Value hex_value(HexCoord hex) {
    return hex_to_value(hex);
}

// Anything other than "player", an empty team included, has "player" as its other side.
std::string other_side(const std::string& team) {
    return team == "player" ? "enemy" : "player";
}

// The refusal in validate_physical_attack spells out the same five names for the client, so a new
// type has to be added in both places.
const std::set<std::string>& attack_types() {
    static const std::set<std::string> types = {"punch_left", "punch_right", "kick", "charge", "dfa"};
    return types;
}

// Destroyed for the limb rule: the armor map has the location, its armor is gone and its structure too
// (a missing structure entry counts as intact).
bool limb_destroyed(const Dict& mech, const std::string& location) {
    const Value& armor = mech.get("armor");
    if (!armor.is_dict() || !armor.has(location)) return false;
    // A location whose entry lacks "current" counts as 0, so it reads as gone. An arm with armour
    // 0 and structure 3 still works; with structure 0 it is destroyed.
    if (armor[location].get_int("current", 0) > 0) return false;
    const Value& structure = mech.get("internal_structure");
    if (!structure.is_dict() || !structure.has(location)) return false;
    return structure[location].get_int("current", 0) <= 0;
}

} // namespace

// Accepts exactly two integers: [3, 4] is a hex, while [3, 4, 0] and [3.5, 4] give nullopt.
// Callers must test the result before using it; the move handler dereferences it only after
// validate_movement has accepted the same array.
std::optional<HexCoord> ServerActionValidator::read_hex(const Array& hex) {
    if (hex.size() != 2 || !hex[0].is_int() || !hex[1].is_int()) return std::nullopt;
    return hex_from_value(Value(hex));
}

// The points a move of this type may use, less those already spent on turning: a maximum of 5
// after turns costing 2 leaves 3. The result can be negative, for instance a jump of 1 after 3
// points of turning. The move handler derives the remaining points from this function too, so
// check and bookkeeping must keep sharing it.
int ServerActionValidator::move_allowance(const Dict& mech, int64_t movement_type) {
    return ServerMatchValidator::get_max_movement(mech, movement_type) -
           static_cast<int>(mech.get_int("mp_spent_turning", 0));
}

// A weapon may keep its shots in either of two forms, and being empty in one is enough. With
// "uses_ammo" set, a missing "current_ammo" counts as 0 and therefore as empty.
bool ServerActionValidator::is_out_of_ammo(const Dict& weapon) {
    if (weapon.get_bool("uses_ammo", false) && weapon.get_int("current_ammo", 0) <= 0) return true;
    // "ammo" counts the shots left; -1 (or no key) means the weapon needs none.
    return weapon.has("ammo") && weapon.get_int("ammo", -1) == 0;
}

// Decides whether this mech is the one whose activation is open; the requests of an active unit
// all pass through here.
Result ServerActionValidator::check_activation_order(const ServerMatchState& match, int64_t mech_id) {
    const auto& order = match.units_to_activate;
    // An empty queue restricts nobody, so callers have to check the phase themselves.
    if (order.empty()) return Result::success();
    const int index = match.current_unit_index;
    // Must stay ahead of the comparison below, which indexes the queue. An index equal to the
    // queue's size is refused as well: with 4 units, 0 to 3 are valid.
    if (index < 0 || index >= static_cast<int>(order.size()))
        return Result::failure(
            "Invalid activation index",
            {{"current_unit_index", index}, {"queue_size", static_cast<int64_t>(order.size())}});
    // The index can point at a unit while no activation is open; nobody may act then, not even
    // that unit.
    if (!match.activation_open) return Result::failure("No unit is active", {{"current_unit_index", index}});
    if (order[static_cast<size_t>(index)] != mech_id)
        return Result::failure("Not this mech's turn to activate",
                               {{"mech_id", mech_id},
                                {"expected_mech_id", order[static_cast<size_t>(index)]},
                                {"current_unit_index", index}});
    return Result::success();
}

// Checks the phase, the sender and the place first and the submitted mech last, so the catalogue
// comparison runs only for a request that is otherwise acceptable. On success the checked record
// is what the caller should store, not the dictionary the client sent; on refusal the output is
// left untouched.
Result ServerActionValidator::validate_deployment(const ServerMatchState& match, int peer_id,
                                                  const Array& hex_pos, const std::string& team,
                                                  const Dict& mech_data, int64_t facing,
                                                  Dict* checked_record) {
    if (match.current_phase != "deployment")
        return Result::failure("Not deployment phase", {{"current_phase", match.current_phase}});
    if (!match.is_player(peer_id)) return Result::failure("Not a match participant");
    const std::optional<HexCoord> hex = read_hex(hex_pos);
    if (!hex) return Result::failure("Invalid hex", {{"hex", PeerLineLog::shown(hex_pos)}});
    if (facing < MIN_FACING || facing > MAX_FACING)
        return Result::failure("Invalid facing", {{"facing", facing}, {"valid_range", "0-5"}});
    // Judged from the hex and the team alone, so it holds even for a match without a board.
    if (!ServerMatchValidator::is_valid_deployment_hex(*hex, team))
        return Result::failure(
            "Invalid deployment zone",
            {{"hex", hex_value(*hex)},
             {"team", team},
             {"expected_zone", team == "player" ? "y >= " + std::to_string(DeploymentZone::PLAYER_FIRST_ROW)
                                                : "y < " + std::to_string(DeploymentZone::ENEMY_ROW_LIMIT)}});
    // Without a board neither the map's edges nor its terrain can be tested, and both checks are
    // skipped. The bounds test comes first so that terrain is looked up only for a hex on the map.
    if (match.board) {
        if (!match.board->contains(*hex))
            return Result::failure(
                "Hex out of bounds",
                {{"hex", hex_value(*hex)}, {"map_size", Array{match.board->width(), match.board->height()}}});
        if (!DeploymentZone::terrain_allows(match.board->view(), *hex))
            return Result::failure("Terrain impassable",
                                   {{"hex", hex_value(*hex)}, {"terrain", match.board->terrain_name(*hex)}});
    }
    // Every mech already in the match blocks its hex here; unlike in validate_movement, a
    // destroyed one is not passed over.
    for (const auto& [id, mech] : match.mechs) {
        if (hex_of(mech) == *hex) return Result::failure("Hex already occupied", {{"hex", hex_value(*hex)}});
    }
    if (match.mech_count_of(peer_id) >= MAX_MECHS_PER_PLAYER)
        return Result::failure("Deployment limit reached", {{"max", MAX_MECHS_PER_PLAYER}});
    struct Bound {
        const char* key;
        int64_t lo, hi;
        const char* reason;
    };
    // Coarse limits ahead of the catalogue check, which gives the finer verdict by tonnage. Each
    // row carries its own refusal text.
    const Bound bounds[] = {{"walk_mp", 0, MAX_MOVEMENT_POINTS, "Invalid walk_mp"},
                            {"run_mp", 0, MAX_MOVEMENT_POINTS, "Invalid run_mp"},
                            {"jump_mp", 0, MAX_JUMP_POINTS, "Invalid jump_mp"},
                            {"tonnage", 20, 100, "Invalid tonnage"}};
    for (const Bound& b : bounds) {
        const Value& v = mech_data.get(b.key);
        // A null counts as 0, which the three movement entries allow but tonnage, starting at 20,
        // does not. A float passes only when whole: 5.0 is taken as 5, 5.5 is refused. Text is
        // refused because it is neither null, integer nor float.
        const int64_t n = v.is_number() ? v.as_int() : 0;
        const bool whole =
            v.is_null() || v.is_int() || (v.is_float() && static_cast<double>(n) == v.as_float());
        if (!whole || n < b.lo || n > b.hi) return Result::failure(b.reason, {{"value", v}});
    }
    MechRecordCheckResult checked = MechRecordCheck::standard().check(mech_data);
    if (!checked.valid) return Result::failure(checked.reason, checked.context);
    // The pointer may be null when the caller wants only the verdict. Otherwise the record is
    // moved out of the result, which is not used again.
    if (checked_record) *checked_record = std::move(checked.record);
    return Result::success();
}

// Runs from cheap tests to costly ones: owner, phase and the unit's state, then distance, bounds,
// occupancy and terrain, and only at the end the path search. The handler relies on an accepted
// request having an existing mech, a readable hex, a known movement type and a distance within the
// allowance.
Result ServerActionValidator::validate_movement(const ServerMatchState& match, int64_t mech_id, int peer_id,
                                                const Array& target_hex, int64_t movement_type) {
    const Dict* mech = match.find_mech(mech_id);
    if (!mech) return Result::failure("Mech not found", {{"mech_id", mech_id}});
    if (mech->get_int("owner_peer", 0) != peer_id)
        return Result::failure(
            "Not your mech",
            {{"mech_id", mech_id}, {"owner", mech->get("owner_peer")}, {"requester", peer_id}});
    if (match.current_phase != "movement")
        return Result::failure("Not movement phase", {{"current_phase", match.current_phase}});
    if (Result order = check_activation_order(match, mech_id); !order.valid) return order;
    if (mech->get_bool("is_destroyed", false))
        return Result::failure("Mech is destroyed", {{"mech_id", mech_id}});
    if (mech->get_bool("is_shutdown", false))
        return Result::failure("Mech is shutdown", {{"mech_id", mech_id}});
    // A prone unit has to use the stand-up request, which in turn refuses a unit that is not
    // prone.
    if (mech->get_bool("is_prone", false))
        return Result::failure("Mech is prone, must stand up first", {{"mech_id", mech_id}});
    if (mech->get_bool("moved_this_turn", false))
        return Result::failure("Mech already moved this turn", {{"mech_id", mech_id}});
    // The type comes straight from the client, so it is bounded before move_allowance and the
    // handler's cast to int make use of it.
    if (movement_type < MOVEMENT_WALK || movement_type > MOVEMENT_JUMP)
        return Result::failure("Invalid movement type", {{"type", movement_type}});
    if (movement_type == MOVEMENT_JUMP && mech->get_int("jump_mp", 0) <= 0)
        return Result::failure("Mech cannot jump",
                               {{"mech_id", mech_id}, {"jump_mp", mech->get_int("jump_mp", 0)}});
    const std::optional<HexCoord> target = read_hex(target_hex);
    if (!target) return Result::failure("Invalid hex", {{"hex", PeerLineLog::shown(target_hex)}});
    const HexCoord from = hex_of(*mech);
    const int distance = hex_distance(from, *target);
    const int max_mp = move_allowance(*mech, movement_type);
    // Compares the straight hex distance, which no path can undercut, and so turns away hopeless
    // goals before the search. It also refuses a move onto the unit's own hex when turning has
    // pushed the allowance below 0.
    if (distance > max_mp)
        return Result::failure(
            "Insufficient movement points",
            {{"distance", distance}, {"max_mp", max_mp}, {"movement_type", movement_type}});
    if (match.board) {
        if (target->q < 0 || target->r < 0) return Result::failure("Hex out of bounds (negative)");
        if (!match.board->contains(*target))
            return Result::failure("Hex out of bounds",
                                   {{"hex", hex_value(*target)},
                                    {"map_size", Array{match.board->width(), match.board->height()}}});
    } else if (target->q < 0 || target->r < 0 || target->q > UNBOUNDED_BOARD_LIMIT ||
               target->r > UNBOUNDED_BOARD_LIMIT) {
        return Result::failure("Hex out of bounds", {{"hex", hex_value(*target)}});
    }
    std::vector<HexCoord> occupied;
    for (const auto& [id, other] : match.mechs) {
        // The mover itself is left out so that it may name its own hex as goal, and destroyed
        // units do not block. The rest are collected for the path search below.
        if (id == mech_id || other.get_bool("is_destroyed", false)) continue;
        const HexCoord at = hex_of(other);
        if (at == *target)
            return Result::failure("Hex occupied", {{"hex", hex_value(*target)},
                                                    {"occupant", other.get_string("name", "Unknown")}});
        occupied.push_back(at);
    }
    if (match.board) {
        if (!match.board->is_walkable(*target))
            return Result::failure("Terrain impassable", {{"hex", hex_value(*target)},
                                                          {"terrain", match.board->terrain_name(*target)}});
        // Depth 2 or more can only be entered by jumping; depth 1 passes here and is left to the
        // search.
        if (match.board->water_depth(*target) >= 2 && movement_type != MOVEMENT_JUMP)
            return Result::failure(
                "Deep water - must jump",
                {{"hex", hex_value(*target)}, {"water_depth", match.board->water_depth(*target)}});
    }
    // Running is refused when a living enemy stands next to the starting hex, that is at distance
    // exactly 1. Walking and jumping away stay possible, and the goal hex plays no part in this
    // rule.
    if (movement_type == MOVEMENT_RUN) {
        const std::string enemy = other_side(mech->get_string("team"));
        for (const auto& [id, other] : match.mechs) {
            if (other.get_bool("is_destroyed", false) || other.get_string("team") != enemy) continue;
            if (hex_distance(hex_of(other), from) == 1)
                return Result::failure("Cannot run while in Zone of Control",
                                       {{"enemy_mech", other.get_string("name", "Unknown")},
                                        {"enemy_pos", hex_value(hex_of(other))}});
        }
    }
    // A move onto its own hex needs no path, so the search is skipped for it.
    if (match.board && *target != from) {
        // The rules' own reach over the real terrain: climbs, terrain costs, water and the units in the
        // way, exactly as the client's movement preview computes it.
        const CellMapBoard board = match.board->with_occupied(occupied);
        // The view needs a mutable record while the match is const here, so the rules work on a
        // copy and the stored mech stays unchanged.
        Dict record = *mech;
        DictUnitView unit(record);
        bool reachable = false;
        // A jump needs no path on the ground: its length was compared with the allowance above, so
        // only the landing hex is left to judge.
        if (movement_type == MOVEMENT_JUMP) {
            reachable = MovementSystem::can_land_on_hex(*target, &unit, board);
        } else {
            // A negative limit would mean "no limit" to the search.
            reachable = MovementSystem::get_reachable_hexes_with_details(
                            from, std::max(0, max_mp), static_cast<int>(movement_type), board, &unit)
                            .contains(*target);
        }
        if (!reachable)
            return Result::failure(
                "Hex not reachable",
                {{"hex", hex_value(*target)}, {"max_mp", max_mp}, {"movement_type", movement_type}});
    }
    return Result::success();
}

// Requires the unit to be prone where validate_movement requires the opposite. The moved flag
// covers both an earlier move and an earlier failed attempt this turn. No movement points are
// asked for.
Result ServerActionValidator::validate_stand_up(const ServerMatchState& match, int64_t mech_id, int peer_id) {
    const Dict* mech = match.find_mech(mech_id);
    if (!mech) return Result::failure("Mech not found", {{"mech_id", mech_id}});
    if (mech->get_int("owner_peer", 0) != peer_id)
        return Result::failure("Not your mech", {{"mech_id", mech_id}});
    if (match.current_phase != "movement")
        return Result::failure("Not movement phase", {{"current_phase", match.current_phase}});
    if (Result order = check_activation_order(match, mech_id); !order.valid) return order;
    if (mech->get_bool("is_destroyed", false))
        return Result::failure("Mech is destroyed", {{"mech_id", mech_id}});
    if (mech->get_bool("is_shutdown", false))
        return Result::failure("Mech is shutdown", {{"mech_id", mech_id}});
    if (!mech->get_bool("is_prone", false))
        return Result::failure("Mech is not prone", {{"mech_id", mech_id}});
    if (mech->get_bool("moved_this_turn", false))
        return Result::failure("Mech already acted this turn", {{"mech_id", mech_id}});
    return Result::success();
}

// A unit that has already moved may still turn, as the moved flag is not consulted; what limits it
// is the points it has left.
Result ServerActionValidator::validate_rotation(const ServerMatchState& match, int64_t mech_id, int peer_id,
                                                int64_t new_facing) {
    const Dict* mech = match.find_mech(mech_id);
    if (!mech) return Result::failure("Mech not found", {{"mech_id", mech_id}});
    if (mech->get_int("owner_peer", 0) != peer_id)
        return Result::failure("Not your mech", {{"mech_id", mech_id}});
    // A turn in place belongs to the unit's own movement: only in that phase and only while it is active.
    if (match.current_phase != "movement")
        return Result::failure("Not movement phase", {{"current_phase", match.current_phase}});
    if (Result order = check_activation_order(match, mech_id); !order.valid) return order;
    if (mech->get_bool("is_destroyed", false)) return Result::failure("Mech is destroyed");
    // Tested before the cost is worked out, so calculate_rotations is not given a requested facing
    // outside MIN_FACING to MAX_FACING.
    if (new_facing < MIN_FACING || new_facing > MAX_FACING)
        return Result::failure("Invalid facing", {{"facing", new_facing}, {"valid_range", "0-5"}});
    const int cost = ServerMatchValidator::calculate_rotations(mech->get_int("facing", 0), new_facing);
    // Uses the points left now rather than move_allowance, since after a move these are what the
    // move left over. A cost of 2 with 1 point left is refused; with 2 left it is accepted and
    // uses them up.
    const int64_t remaining = mech->get_int("current_movement", 0);
    if (cost > remaining)
        return Result::failure("Insufficient MPs for rotation",
                               {{"rotation_cost", cost}, {"remaining_mp", remaining}});
    return Result::success();
}

// Checks the attacker, then the target, then the list of weapons, and last range, line of sight
// and ammunition. The salvo is accepted or refused as a whole; the handler then resolves every
// weapon in the accepted list.
Result ServerActionValidator::validate_weapon_attack(const ServerMatchState& match, int64_t attacker_id,
                                                     int64_t target_id, const Array& weapon_indices,
                                                     int peer_id) {
    if (match.current_phase != "weapon_attack")
        return Result::failure("Not weapon attack phase", {{"current_phase", match.current_phase}});
    const Dict* attacker = match.find_mech(attacker_id);
    if (!attacker) return Result::failure("Attacker not found", {{"attacker_id", attacker_id}});
    if (attacker->get_int("owner_peer", 0) != peer_id)
        return Result::failure("Not your mech", {{"attacker_id", attacker_id}});
    if (Result order = check_activation_order(match, attacker_id); !order.valid) return order;
    if (attacker->get_bool("is_destroyed", false)) return Result::failure("Attacker is destroyed");
    if (attacker->get_bool("is_shutdown", false)) return Result::failure("Attacker is shutdown");
    // Set by the fire handler after a salvo, so weapons held back cannot be fired in a second
    // request while the flag stands.
    if (attacker->get_bool("fired_this_turn", false)) return Result::failure("Already fired this turn");
    const Dict* target = match.find_mech(target_id);
    if (!target) return Result::failure("Target not found", {{"target_id", target_id}});
    if (target->get_bool("is_destroyed", false)) return Result::failure("Target is already destroyed");
    if (attacker->get_string("team") == target->get_string("team"))
        return Result::failure("Cannot attack ally", {{"attacker_team", attacker->get_string("team")},
                                                      {"target_team", target->get_string("team")}});
    if (weapon_indices.empty()) return Result::failure("No weapons selected");
    // Caps the list before it is walked, so an overlong one costs no more than this comparison.
    if (weapon_indices.size() > static_cast<size_t>(MAX_WEAPONS_PER_SALVO))
        return Result::failure(
            "Too many weapons selected",
            {{"selected", static_cast<int64_t>(weapon_indices.size())}, {"max", MAX_WEAPONS_PER_SALVO}});
    const Array& weapons = attacker->get("weapons").array_or_empty();
    std::set<int64_t> seen;
    // This pass proves every index to be an integer within the weapon list. The two later passes
    // over the same indices, and the handler's loop, index the list on the strength of it.
    for (const Value& index : weapon_indices) {
        if (!index.is_int()) return Result::failure("Invalid weapon index type");
        const int64_t i = index.as_int();
        if (i < 0 || i >= static_cast<int64_t>(weapons.size()))
            return Result::failure("Weapon index out of range",
                                   {{"index", i}, {"weapon_count", static_cast<int64_t>(weapons.size())}});
        // Each weapon fires once per salvo.
        if (!seen.insert(i).second) return Result::failure("Duplicate weapon index", {{"index", i}});
        if (weapons[static_cast<size_t>(i)].get_bool("destroyed", false))
            return Result::failure(
                "Weapon destroyed",
                {{"index", i}, {"weapon", weapons[static_cast<size_t>(i)].get_string("name", "Unknown")}});
    }
    const HexCoord from = hex_of(*attacker);
    const HexCoord to = hex_of(*target);
    const int distance = hex_distance(from, to);
    // One weapon that reaches is enough. At distance 15, a weapon with long range 9 may be
    // selected along with one of 21; the handler expects an "out_of_range" result for a shot like
    // the first and takes no ammunition for it.
    bool any_in_range = false;
    for (const Value& index : weapon_indices) {
        const Value& weapon = weapons[static_cast<size_t>(index.as_int())];
        const WeaponRanges ranges = weapon_ranges(weapon);
        // Range bands win when the weapon has them; otherwise its single "range" value counts, and
        // failing that DEFAULT_LONG_RANGE.
        const int long_range = ranges.bands_present
                                   ? ranges.long_range
                                   : static_cast<int>(weapon.get_int("range", DEFAULT_LONG_RANGE));
        if (distance <= long_range) any_in_range = true;
    }
    if (!any_in_range) return Result::failure("All weapons out of range", {{"target_range", distance}});
    // Without a board there is no terrain to block the shot, so line of sight is not tested.
    if (match.board) {
        // The blocking hex is worked out only for a refused shot.
        if (LineOfSight::calculate_verdict(match.board->view(), from, to).result ==
            LineOfSight::Result::BLOCKED) {
            const LineOfSight::LoSData los = LineOfSight::calculate_los(match.board->view(), from, to);
            // When no blocking hex is listed, the target's own hex is named, so the refusal always
            // carries a hex and its terrain.
            const HexCoord blocking = los.blocking_hexes.empty() ? to : los.blocking_hexes.back();
            return Result::failure(
                "Line of sight blocked",
                {{"blocking_hex", hex_value(blocking)}, {"terrain", match.board->terrain_name(blocking)}});
        }
    }
    // Stricter than the range rule: a single empty weapon refuses the whole salvo, even if the
    // others could fire.
    for (const Value& index : weapon_indices) {
        const Dict& weapon = weapons[static_cast<size_t>(index.as_int())].dict_or_empty();
        if (is_out_of_ammo(weapon))
            return Result::failure("No ammunition",
                                   {{"weapon", weapon.get_string("name", "Unknown")},
                                    {"ammo", weapon.get("ammo", weapon.get("current_ammo"))}});
    }
    return Result::success();
}

// Besides the usual checks of owner, order and state, this one looks at whether the limb the
// attack needs still works. Because the attack flag belongs to the match, it is tested without
// regard to which mech set it.
Result ServerActionValidator::validate_physical_attack(const ServerMatchState& match, int64_t attacker_id,
                                                       int64_t target_id, const std::string& attack_type,
                                                       int peer_id) {
    if (match.current_phase != "physical_attack")
        return Result::failure("Not physical attack phase", {{"current_phase", match.current_phase}});
    const Dict* attacker = match.find_mech(attacker_id);
    if (!attacker) return Result::failure("Attacker not found");
    if (attacker->get_int("owner_peer", 0) != peer_id) return Result::failure("Not your mech");
    if (Result order = check_activation_order(match, attacker_id); !order.valid) return order;
    if (attacker->get_bool("is_destroyed", false)) return Result::failure("Attacker is destroyed");
    if (attacker->get_bool("is_shutdown", false)) return Result::failure("Attacker is shutdown");
    if (attacker->get_bool("is_prone", false)) return Result::failure("Cannot attack while prone");
    if (match.physical_attack_made) return Result::failure("Physical attack already made this activation");
    // Has to come before the rules by type below, which compare the name with single types and
    // would let an unknown one through.
    if (!attack_types().count(attack_type))
        return Result::failure("Invalid attack type", {{"type", attack_type},
                                                       {"valid_types", Array{"punch_left", "punch_right",
                                                                             "kick", "charge", "dfa"}}});
    const Dict* target = match.find_mech(target_id);
    if (!target) return Result::failure("Target not found");
    if (target->get_bool("is_destroyed", false)) return Result::failure("Target is already destroyed");
    if (attacker->get_string("team") == target->get_string("team"))
        return Result::failure("Cannot attack ally");
    const int distance = hex_distance(hex_of(*attacker), hex_of(*target));
    // Any attack needs a distance of at most 1. Charge and dfa are held to the same limit and
    // differ only in the text, which tells the player what was missing.
    if (distance > 1) {
        if (attack_type == "charge") return Result::failure("Must end movement adjacent for charge");
        if (attack_type == "dfa") return Result::failure("Must jump onto target for DFA");
        return Result::failure("Target too far for physical attack",
                               {{"distance", distance}, {"max_range", 1}});
    }
    // A punch depends only on the arm it names, so losing the left arm leaves "punch_right"
    // available.
    if (attack_type == "punch_left" && limb_destroyed(*attacker, "left_arm"))
        return Result::failure("Left arm destroyed");
    if (attack_type == "punch_right" && limb_destroyed(*attacker, "right_arm"))
        return Result::failure("Right arm destroyed");
    // One working leg is enough to kick: the attack is refused only when both are destroyed.
    if (attack_type == "kick" && limb_destroyed(*attacker, "left_leg") &&
        limb_destroyed(*attacker, "right_leg"))
        return Result::failure("Both legs destroyed");
    return Result::success();
}

// Asks neither whether the unit is destroyed nor whether it is shut down, so such a unit can still
// give up its activation and the match does not wait on it.
Result ServerActionValidator::validate_end_activation(const ServerMatchState& match, int64_t mech_id,
                                                      int peer_id) {
    const Dict* mech = match.find_mech(mech_id);
    if (!mech) return Result::failure("Mech not found", {{"mech_id", mech_id}});
    if (mech->get_int("owner_peer", 0) != peer_id)
        return Result::failure("Not your mech", {{"mech_id", mech_id}});
    // Only the activation phases have a unit to end; elsewhere the order is a finished one.
    if (match.current_phase != "movement" && match.current_phase != "weapon_attack" &&
        match.current_phase != "physical_attack")
        return Result::failure("Not an activation phase", {{"current_phase", match.current_phase}});
    // The verdict of the order check is passed on as it is, with its reason and context, so only
    // the unit whose activation is open can end it while the queue has units.
    return check_activation_order(match, mech_id);
}

} // namespace vordane
