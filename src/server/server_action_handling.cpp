// The requests of an active unit: move, stand up, turn in place, weapon fire, physical attack and the
// end of its activation. Each is checked by ServerActionValidator first; a refusal changes nothing.
#include "engine/net/refusal_log.hpp"
#include "foundation/log.hpp"
#include "online/network_protocol.hpp"
#include "rules/heat_system.hpp"
#include "rules/unit_view.hpp"
#include "server/server_action_validator.hpp"
#include "server/server_battle_manager.hpp"
#include "server/server_combat_resolver.hpp"
#include "server/server_match_validator.hpp"

namespace vordane {

namespace {

// A record without a stored position counts as standing on hex (0, 0), so distances taken from it
// are measured from there.
HexCoord hex_of(Dict& mech) {
    return DictUnitView(mech).get_hex_position().value_or(HexCoord{0, 0});
}

// A call's one argument, moved in (a braced list would copy it).
Array only(Value value) {
    Array args;
    args.push_back(std::move(value));
    return args;
}

} // namespace

// Carries out a walk, run or jump once the validator accepts it: works out facing and heat from
// the start and goal hexes, writes the new state into the mech's record and tells both players.
// The activation stays open afterwards, so the unit can still turn with the points it has left
// until an end-of-activation request arrives.
void ServerBattleManager::_handle_move_request(int sender_id, int64_t match_id, int64_t mech_id,
                                               const Array& target_hex, int64_t movement_type) {
    ServerMatchState* match = _participant_match(sender_id, match_id);
    if (!match) return;
    const auto check =
        ServerActionValidator::validate_movement(*match, mech_id, sender_id, target_hex, movement_type);
    if (!check.valid) {
        _log_refusal(sender_id, "move rejected", "Movement", "Move request rejected", [&] {
            return Dict{{"peer", sender_id},
                        {"mech_id", mech_id},
                        {"reason", check.reason},
                        {"context", check.context}};
        });
        return _reject(sender_id, check.reason);
    }
    // Both dereferences below rely on the check above: validate_movement has refused a request
    // whose mech is not found or whose hex does not read as two integers.
    Dict& mech = *match->find_mech(mech_id);
    // Taken before "hex_position" is overwritten, because the distance, the facing and the
    // "from_hex" of the reply need the old hex.
    const HexCoord from = hex_of(mech);
    const HexCoord to = *ServerActionValidator::read_hex(target_hex);
    const int distance = hex_distance(from, to);
    // The same allowance the validator measured the distance against, so the remainder below
    // cannot go negative. An allowance of 5 and a move of 3 hexes leave "current_movement" at 2,
    // which later turns in place are paid from.
    const int max_mp = ServerActionValidator::move_allowance(mech, movement_type);
    // A move onto its own hex keeps the facing; any other takes the facing of the step towards the goal.
    const int64_t facing =
        distance == 0 ? mech.get_int("facing", 0) : ServerMatchValidator::get_facing_to_hex(from, to);
    // The narrowing cast loses nothing, since validation has held the type between MOVEMENT_WALK
    // and MOVEMENT_JUMP.
    const int heat = HeatSystem::calculate_movement_heat(static_cast<int>(movement_type), distance);
    mech.set("hex_position", hex_to_value(to));
    mech.set("moved_this_turn", true);
    mech.set("movement_type_used", movement_type);
    mech.set("hexes_moved", distance);
    mech.set("current_movement", max_mp - distance);
    mech.set("facing", facing);
    // Movement heat is added to what the mech already holds rather than replacing it.
    mech.set("heat", mech.get_int("heat", 0) + heat);
    log_info("Movement", "Mech moved",
             {{"name", mech.get_string("name", "Unknown")},
              {"from", hex_to_value(from)},
              {"to", hex_to_value(to)},
              {"facing", facing}});
    Dict result{{"success", true},
                {"mech_id", mech_id},
                {"from_hex", hex_to_value(from)},
                {"to_hex", hex_to_value(to)},
                {"movement_type", movement_type},
                {"movement_heat", heat},
                {"remaining_mp", max_mp - distance},
                {"facing", facing},
                {"hexes_moved", distance}};
    _send_both_requester_first(*match, sender_id, rpc::CLIENT_MECH_MOVED, {result});
}

// Rolls two dice against the mech's piloting skill. Whether or not it gets up, the attempt uses up
// its movement for the turn and ends its activation, unlike a move or a turn in place.
void ServerBattleManager::_handle_stand_up_request(int sender_id, int64_t match_id, int64_t mech_id) {
    ServerMatchState* match = _participant_match(sender_id, match_id);
    if (!match) return;
    const auto check = ServerActionValidator::validate_stand_up(*match, mech_id, sender_id);
    if (!check.valid) {
        _log_refusal(sender_id, "stand up rejected", "Movement", "Stand up request rejected", [&] {
            return Dict{{"peer", sender_id},
                        {"mech_id", mech_id},
                        {"reason", check.reason},
                        {"context", check.context}};
        });
        return _reject(sender_id, check.reason);
    }
    Dict& mech = *match->find_mech(mech_id);
    // Drawn without reseeding: from wherever this match's last resolution left its generator.
    Random& dice = match->dice.current();
    // Two separate draws, each reduced to 1-6, so the total runs from 2 to 12 with the spread of
    // two dice. Draws of 9 and 4 become 4 and 5, a roll of 9, which meets a target of 5.
    const int roll = static_cast<int>(dice.randi() % 6) + 1 + static_cast<int>(dice.randi() % 6) + 1;
    const int64_t target = mech.get_int("piloting_skill", 5);
    const bool success = roll >= target;
    // Set on failure too: validate_stand_up and validate_movement both refuse a unit with this
    // flag, so there is one attempt per turn and no move after it.
    mech.set("moved_this_turn", true);
    if (success) {
        mech.set("is_prone", false);
        // A mech that got up has no points left to turn with; a failed attempt leaves the stored
        // points as they were.
        mech.set("current_movement", 0);
    }
    log_info("Movement", "Stand up attempt",
             {{"name", mech.get_string("name", "Unknown")},
              {"roll", roll},
              {"piloting_skill", target},
              {"success", success}});
    const HexCoord at = hex_of(mech);
    // The reply uses the move message with the same hex as start and goal. Here "success" only
    // says that the request was carried out; the outcome of the dice is in "stand_up_success" and
    // "is_prone".
    Dict result{{"success", true},
                {"mech_id", mech_id},
                {"from_hex", hex_to_value(at)},
                {"to_hex", hex_to_value(at)},
                {"movement_type", mech.get_int("movement_type_used", 0)},
                {"movement_heat", 0},
                {"remaining_mp", mech.get_int("current_movement", 0)},
                {"facing", mech.get_int("facing", 0)},
                {"is_prone", mech.get_bool("is_prone", false)},
                {"stand_up_roll", roll},
                {"stand_up_target", target},
                {"stand_up_success", success}};
    // Sent before the activation passes on, so both players get the roll ahead of whatever the
    // next unit's activation brings.
    _send_both_requester_first(*match, sender_id, rpc::CLIENT_MECH_MOVED, {result});
    _advance_to_next_unit(*match);
}

// Turns the active mech in place and charges the turn twice over: against the points it has now
// and against the allowance of a move still to come. It does not mark the unit as moved, so a move
// may follow.
void ServerBattleManager::_handle_rotate_request(int sender_id, int64_t match_id, int64_t mech_id,
                                                 int64_t new_facing) {
    ServerMatchState* match = _participant_match(sender_id, match_id);
    if (!match) return;
    const auto check = ServerActionValidator::validate_rotation(*match, mech_id, sender_id, new_facing);
    if (!check.valid) {
        _log_refusal(sender_id, "rotation rejected", "Movement", "Rotation request rejected", [&] {
            return Dict{{"peer", sender_id},
                        {"mech_id", mech_id},
                        {"reason", check.reason},
                        {"context", check.context}};
        });
        return _reject(sender_id, check.reason);
    }
    Dict& mech = *match->find_mech(mech_id);
    const int64_t old_facing = mech.get_int("facing", 0);
    // With 5 points left, a turn costing 2 leaves "current_movement" at 3 and raises
    // "mp_spent_turning" by 2, which move_allowance then takes off the maximum of a later walk,
    // run or jump. Validation has refused a cost above the points left, so the subtraction stays
    // at 0 or more.
    const int cost = ServerMatchValidator::calculate_rotations(old_facing, new_facing);
    mech.set("facing", new_facing);
    mech.set("current_movement", mech.get_int("current_movement", 0) - cost);
    // A later move in the same turn has these points fewer.
    mech.set("mp_spent_turning", mech.get_int("mp_spent_turning", 0) + cost);
    Dict result{{"success", true},          {"mech_id", mech_id},
                {"old_facing", old_facing}, {"new_facing", new_facing},
                {"mp_cost", cost},          {"remaining_mp", mech.get_int("current_movement", 0)}};
    _send_both_requester_first(*match, sender_id, rpc::CLIENT_MECH_ROTATED, {result});
}

// Resolves a salvo weapon by weapon against one target, then books its heat on the attacker and
// sends the whole outcome as one message. The activation is not advanced here.
void ServerBattleManager::_handle_fire_request(int sender_id, int64_t match_id, int64_t attacker_id,
                                               int64_t target_id, const Array& weapon_indices) {
    // Logged ahead of the match lookup, so a request that names no match of this sender is still
    // recorded.
    _peer_lines.write(Log::Level::DEBUG, sender_id, "fire request", "Combat", "Fire request received", [&] {
        return Dict{{"peer", sender_id},
                    {"attacker", attacker_id},
                    {"target", target_id},
                    {"weapons", PeerLineLog::shown(weapon_indices)}};
    });
    ServerMatchState* match = _participant_match(sender_id, match_id);
    if (!match) return;
    const auto check = ServerActionValidator::validate_weapon_attack(*match, attacker_id, target_id,
                                                                     weapon_indices, sender_id);
    if (!check.valid) {
        _log_refusal(sender_id, "fire rejected", "Combat", "Fire request rejected", [&] {
            return Dict{{"peer", sender_id},
                        {"attacker_id", attacker_id},
                        {"target_id", target_id},
                        {"reason", check.reason},
                        {"context", check.context}};
        });
        return _reject(sender_id, check.reason);
    }
    Dict& attacker = *match->find_mech(attacker_id);
    Dict& target = *match->find_mech(target_id);
    // Measured once for the whole salvo, as nothing in the loop changes a position.
    const int range = hex_distance(hex_of(attacker), hex_of(target));
    Array results;
    int64_t salvo_heat = 0;
    // The loop does not stop when the target is destroyed: the remaining weapons of the salvo are
    // still resolved and still cost heat and ammunition.
    for (const Value& index : weapon_indices) {
        Array& weapons = attacker["weapons"].array();
        const size_t i = static_cast<size_t>(index.as_int());
        if (i >= weapons.size()) continue;
        const Dict weapon = weapons[i].dict_or_empty();
        // A shot is resolved with the generator from seeded() and followed by exactly one
        // advance(). The physical attack keeps the same pairing, so a new kind of attack should
        // too.
        Dict result = ServerCombatResolver::execute_weapon_attack(attacker, target, weapon, range,
                                                                  match->dice.seeded());
        match->dice.advance();
        // Heat is counted for every weapon resolved, whatever its result; only the ammunition
        // below depends on the result.
        salvo_heat += weapon.get_int("heat", 0);
        // Shots are counted down for every weapon that actually fired.
        if (result.get_string("reason") != "out_of_range" && weapons[i].is_dict()) {
            Dict& entry = weapons[i].dict();
            // Counts down only from above 0: 3 becomes 2, while 0 and the -1 of a weapon that
            // needs no ammunition stay put. At 0, is_out_of_ammo refuses the weapon in a later
            // salvo. A weapon that also sets "uses_ammo" has its "current_ammo" lowered as well,
            // never below 0.
            if (entry.get_int("ammo", -1) > 0) entry.set("ammo", entry.get_int("ammo") - 1);
            if (entry.get_bool("uses_ammo", false))
                entry.set("current_ammo", std::max<int64_t>(0, entry.get_int("current_ammo", 0) - 1));
        }
        results.push_back(std::move(result));
    }
    // Added after the last shot, so this salvo's heat is not yet in the attacker's record while
    // its weapons are being resolved.
    attacker.set("heat", attacker.get_int("heat", 0) + salvo_heat);
    // validate_weapon_attack refuses an attacker with this flag, which limits it to one salvo.
    attacker.set("fired_this_turn", true);
    const bool destroyed = target.get_bool("is_destroyed", false);
    // The results are moved into the call, not copied.
    Dict payload{{"attacker_id", attacker_id}, {"target_id", target_id}, {"weapon_indices", weapon_indices}};
    // Three entries from the initialiser plus the four set below; raise the number when adding a
    // field.
    payload.reserve(7);
    payload.set("results", std::move(results));
    payload.set("total_heat", salvo_heat);
    payload.set("attacker_heat", attacker.get_int("heat", 0));
    payload.set("target_destroyed", destroyed);
    // The shots go out before the end of the battle is looked at, so the players see the killing
    // salvo before any result of the match.
    _send_both_requester_first(*match, sender_id, rpc::CLIENT_WEAPONS_FIRED, only(std::move(payload)));
    if (destroyed) _check_battle_end(*match);
}

// Resolves one punch, kick, charge or dfa and sends its result to both players; as with weapon
// fire, ending the activation takes a separate request.
void ServerBattleManager::_handle_physical_request(int sender_id, int64_t match_id, int64_t attacker_id,
                                                   int64_t target_id, const std::string& attack_type) {
    ServerMatchState* match = _participant_match(sender_id, match_id);
    if (!match) return;
    const auto check = ServerActionValidator::validate_physical_attack(*match, attacker_id, target_id,
                                                                       attack_type, sender_id);
    if (!check.valid) {
        _log_refusal(sender_id, "physical rejected", "Combat", "Physical attack rejected", [&] {
            // The attack type is free text from the client and may be what the check refused, so
            // the log gets a clipped form.
            return Dict{{"peer", sender_id},      {"attacker_id", attacker_id},
                        {"target_id", target_id}, {"attack_type", RefusalLog::clip(attack_type)},
                        {"reason", check.reason}, {"context", check.context}};
        });
        return _reject(sender_id, check.reason);
    }
    Dict& attacker = *match->find_mech(attacker_id);
    Dict& target = *match->find_mech(target_id);
    Dict result =
        ServerCombatResolver::execute_physical_attack(attacker, target, attack_type, match->dice.seeded());
    match->dice.advance();
    // Kept on the match and not on the mech: while it is set, validate_physical_attack refuses a
    // further attack from whichever unit asks.
    match->physical_attack_made = true;
    const bool destroyed = target.get_bool("is_destroyed", false);
    Dict payload{{"attacker_id", attacker_id}, {"target_id", target_id}, {"attack_type", attack_type}};
    payload.reserve(5);
    payload.set("result", std::move(result));
    payload.set("target_destroyed", destroyed);
    _send_both_requester_first(*match, sender_id, rpc::CLIENT_PHYSICAL_ATTACK_RESULT,
                               only(std::move(payload)));
    if (destroyed) _check_battle_end(*match);
}

// Changes nothing in the mech's record itself; after the check it only hands the match on to its
// next unit.
void ServerBattleManager::_handle_end_activation(int sender_id, int64_t match_id, int64_t mech_id) {
    _peer_lines.write(Log::Level::DEBUG, sender_id, "end activation request", "Combat",
                      "End activation request", [&] {
                          return Dict{{"peer", sender_id}, {"mech_id", mech_id}};
                      });
    ServerMatchState* match = _participant_match(sender_id, match_id);
    if (!match) return;
    const auto check = ServerActionValidator::validate_end_activation(*match, mech_id, sender_id);
    if (!check.valid) {
        _log_refusal(sender_id, "end activation rejected", "Combat", "End activation rejected", [&] {
            return Dict{{"peer", sender_id},
                        {"mech_id", mech_id},
                        {"reason", check.reason},
                        {"context", check.context}};
        });
        return _reject(sender_id, check.reason);
    }
    log_info("Combat", "End activation accepted, advancing to next unit");
    _advance_to_next_unit(*match);
}

} // namespace vordane
