/*
 * Holds the battle model as plain records and converts it to and from dictionaries. Mechs, teams,
 * zones and deployment flags are kept as lists of pairs searched from the front, so their order is
 * the order of insertion. Queries hand out raw pointers to records the state shares ownership of,
 * so a pointer must not be kept beyond the record's life. Reading a dictionary is tolerant:
 * missing or malformed entries fall back to defaults or are skipped instead of failing the whole
 * load.
 */
#include "online/battle_state.hpp"

namespace vordane {

using MovementType = GameEnums::MovementType;
using TurnPhase = GameEnums::TurnPhase;

// Writes the two-number form that hex_from_pair reads back, so the order q, then r must match
// there.
Array hex_to_array(HexCoord hex) {
    return Array{hex.q, hex.r};
}

// Reads the first two elements as q and r and ignores further ones. The result is the invalid hex
// on failure, and ok, which may be null, tells a caller whether the read succeeded. It is cleared
// first so that each early return reports failure.
HexCoord hex_from_pair(const Value& value, bool* ok) {
    if (ok) *ok = false;
    if (!value.is_array() || value.array().size() < 2) return HexCoord::invalid();
    const Array& a = value.array();
    if (!a[0].is_number() || !a[1].is_number()) return HexCoord::invalid();
    // Far past any board, so arithmetic on a read hex cannot overflow.
    constexpr double LIMIT = 1000000.0;
    // The range test is written as a negated "inside" check so that NaN, for which each comparison
    // is false, is rejected as well. A pair such as [2000000, 0] is refused before the conversion
    // to int.
    if (!(a[0].as_float() >= -LIMIT && a[0].as_float() <= LIMIT && a[1].as_float() >= -LIMIT &&
          a[1].as_float() <= LIMIT))
        return HexCoord::invalid();
    if (ok) *ok = true;
    return {static_cast<int>(a[0].as_int()), static_cast<int>(a[1].as_int())};
}

// --- MechState ---

Dict MechState::default_armor() {
    return Dict{{"head", 9},
                {"center_torso", 30},
                {"center_torso_rear", 10},
                {"left_torso", 20},
                {"left_torso_rear", 8},
                {"right_torso", 20},
                {"right_torso_rear", 8},
                {"left_arm", 16},
                {"right_arm", 16},
                {"left_leg", 20},
                {"right_leg", 20}};
}

Dict MechState::default_internal_structure() {
    return Dict{{"head", 3},      {"center_torso", 20}, {"left_torso", 14}, {"right_torso", 14},
                {"left_arm", 10}, {"right_arm", 10},    {"left_leg", 14},   {"right_leg", 14}};
}

// Restores the per-turn values only. Heat, damage, position and the prone and shutdown flags carry
// over into the next turn.
void MechState::reset_for_new_turn() {
    current_mp = walk_mp;
    movement_type_used = MovementType::NONE;
    hexes_moved = 0;
    has_fired = false;
    has_physical_attacked = false;
    has_moved = false;
}

// The keys must match those read by from_dict, which silently uses a default for a key it cannot
// find. The movement type is stored as its number.
Dict MechState::to_dict() const {
    Dict d;
    d.set("id", id);
    d.set("name", name);
    d.set("team", team);
    d.set("pilot_name", pilot_name);
    d.set("tonnage", tonnage);
    d.set("hex_position", hex_to_array(hex_position));
    d.set("facing", facing);
    d.set("is_deployed", is_deployed);
    d.set("walk_mp", walk_mp);
    d.set("run_mp", run_mp);
    d.set("jump_mp", jump_mp);
    d.set("current_mp", current_mp);
    d.set("movement_type_used", static_cast<int>(movement_type_used));
    d.set("hexes_moved", hexes_moved);
    d.set("pilot_gunnery", pilot_gunnery);
    d.set("pilot_piloting", pilot_piloting);
    d.set("initiative", initiative);
    d.set("armor", armor);
    d.set("internal_structure", internal_structure);
    d.set("weapons", weapons);
    d.set("heat", heat);
    d.set("heat_capacity", heat_capacity);
    d.set("heat_dissipation", heat_dissipation);
    d.set("is_destroyed", is_destroyed);
    d.set("is_shutdown", is_shutdown);
    d.set("is_prone", is_prone);
    d.set("has_fired", has_fired);
    d.set("has_physical_attacked", has_physical_attacked);
    d.set("has_moved", has_moved);
    return d;
}

// Builds a record from a dictionary that may be incomplete; each scalar has its own fallback, so
// an empty dictionary still gives a usable unit with 4 walk and 6 run points.
std::shared_ptr<MechState> MechState::from_dict(const Dict& data) {
    auto m = std::make_shared<MechState>();
    m->id = data.get_string("id");
    m->name = data.get_string("name", "Unknown");
    m->team = data.get_string("team", "player");
    m->pilot_name = data.get_string("pilot_name", "Pilot");
    m->tonnage = static_cast<int>(data.get_int("tonnage", 50));
    // A record whose position is neither a hex nor an array of two numbers reads as off the board.
    m->hex_position = hex_from_pair(data.get("hex_position"));
    m->facing = static_cast<int>(data.get_int("facing", 0));
    m->is_deployed = data.get_bool("is_deployed", false);
    m->walk_mp = static_cast<int>(data.get_int("walk_mp", 4));
    m->run_mp = static_cast<int>(data.get_int("run_mp", 6));
    m->jump_mp = static_cast<int>(data.get_int("jump_mp", 0));
    // Falls back to the walk_mp read just above, so that line must come first: a record with
    // walk_mp 5 and no current_mp starts with 5 points.
    m->current_mp = static_cast<int>(data.get_int("current_mp", m->walk_mp));
    const int64_t type = data.get_int("movement_type_used", 0);
    // The number is checked before the cast, so a value such as 7 becomes NONE instead of an enum
    // value that no branch expects.
    m->movement_type_used = (type >= 0 && type <= 3) ? static_cast<MovementType>(type) : MovementType::NONE;
    m->hexes_moved = static_cast<int>(data.get_int("hexes_moved", 0));
    m->pilot_gunnery = static_cast<int>(data.get_int("pilot_gunnery", 4));
    m->pilot_piloting = static_cast<int>(data.get_int("pilot_piloting", 5));
    m->initiative = static_cast<int>(data.get_int("initiative", 0));
    // Armor, structure and weapons are replaced only when the entry has the right type; otherwise
    // the new record keeps the values it was constructed with.
    if (const Value* v = data.find("armor"); v && v->is_dict()) m->armor = v->dict();
    if (const Value* v = data.find("internal_structure"); v && v->is_dict())
        m->internal_structure = v->dict();
    if (const Value* v = data.find("weapons"); v && v->is_array()) m->weapons = v->array();
    m->heat = static_cast<int>(data.get_int("heat", 0));
    m->heat_capacity = static_cast<int>(data.get_int("heat_capacity", 30));
    m->heat_dissipation = static_cast<int>(data.get_int("heat_dissipation", 10));
    m->is_destroyed = data.get_bool("is_destroyed", false);
    m->is_shutdown = data.get_bool("is_shutdown", false);
    m->is_prone = data.get_bool("is_prone", false);
    m->has_fired = data.get_bool("has_fired", false);
    m->has_physical_attacked = data.get_bool("has_physical_attacked", false);
    m->has_moved = data.get_bool("has_moved", false);
    return m;
}

// --- BattleState ---

void BattleState::add_mech(std::shared_ptr<MechState> mech_state) {
    if (!mech_state) return;
    // Id and team are copied because mech_state is moved from below and can no longer be read
    // after that.
    const std::string id = mech_state->id;
    const std::string team = mech_state->team;
    bool replaced = false;
    for (MechEntry& entry : mechs) {
        if (entry.first == id) {
            // A known id has its record swapped in place, so it keeps its position in the list;
            // pointers obtained earlier from get_mech do not refer to the new record.
            entry.second = std::move(mech_state);
            replaced = true;
            break;
        }
    }
    if (!replaced) mechs.emplace_back(id, std::move(mech_state));
    for (auto& [name, ids] : team_mechs) {
        if (name == team) {
            ids.push_back(id);
            return;
        }
    }
    // The first mech of a team not listed yet creates the team's entry.
    team_mechs.emplace_back(team, std::vector<std::string>{id});
}

// Linear search by the list key. The state keeps its share of the record, and null means the id is
// unknown.
MechState* BattleState::get_mech(const std::string& mech_id) const {
    for (const MechEntry& entry : mechs)
        if (entry.first == mech_id) return entry.second.get();
    return nullptr;
}

const std::vector<std::string>* BattleState::_team_ids(const std::string& team) const {
    for (const auto& [name, ids] : team_mechs)
        if (name == team) return &ids;
    return nullptr;
}

// Follows the team's id list, in its order, and leaves out ids that have no record. Destroyed
// units are included, unlike in get_active_mechs.
std::vector<MechState*> BattleState::get_mechs_for_team(const std::string& team) const {
    std::vector<MechState*> out;
    if (const auto* ids = _team_ids(team))
        for (const std::string& id : *ids)
            if (MechState* m = get_mech(id)) out.push_back(m);
    return out;
}

// Filters on the team stored in each record, not on the team id lists. An empty team name means no
// team filter.
std::vector<MechState*> BattleState::get_active_mechs(const std::string& team) const {
    std::vector<MechState*> out;
    for (const MechEntry& entry : mechs) {
        MechState* m = entry.second.get();
        if (m->is_destroyed || !m->is_active) continue;
        if (!team.empty() && m->team != team) continue;
        out.push_back(m);
    }
    return out;
}

bool BattleState::all_mechs_deployed() const {
    // Without this test an empty battle would count as fully deployed, since the loop would find
    // nothing to object to.
    if (mechs.empty()) return false;
    for (const MechEntry& entry : mechs)
        if (!entry.second->is_deployed) return false;
    return true;
}

// A team other than "player" counts as the enemy side. With units left on both sides, or on
// neither, the result is empty, so an empty string covers both an undecided battle and mutual
// destruction.
std::string BattleState::get_winning_team() const {
    bool player_alive = false;
    bool enemy_alive = false;
    for (const MechEntry& entry : mechs) {
        const MechState& m = *entry.second;
        if (!m.is_active || m.is_destroyed) continue;
        if (m.team == "player")
            player_alive = true;
        else
            enemy_alive = true;
    }
    if (player_alive == enemy_alive) return "";
    return player_alive ? "player" : "enemy";
}

// Destroyed and undeployed units do not occupy a hex, so their stored position is ignored. If
// several units match, the first in the list is returned.
MechState* BattleState::get_mech_at_hex(HexCoord hex) const {
    for (const MechEntry& entry : mechs) {
        MechState* m = entry.second.get();
        if (m->hex_position == hex && m->is_deployed && !m->is_destroyed) return m;
    }
    return nullptr;
}

// Both "player" and "enemy" must be marked; a side without an entry counts as not finished, and
// other team names have no influence.
bool BattleState::is_deployment_complete() const {
    bool player = false;
    bool enemy = false;
    for (const auto& [team, done] : deployment_complete) {
        if (team == "player") player = done;
        if (team == "enemy") enemy = done;
    }
    return player && enemy;
}

// Calling this again for the same team changes nothing further; a team without an entry gets one.
void BattleState::mark_deployment_complete(const std::string& team) {
    for (auto& [name, done] : deployment_complete) {
        if (name == team) {
            done = true;
            return;
        }
    }
    deployment_complete.emplace_back(team, true);
}

std::vector<MechState*> BattleState::get_undeployed_mechs(const std::string& team) const {
    std::vector<MechState*> out;
    for (MechState* m : get_mechs_for_team(team))
        if (!m->is_deployed) out.push_back(m);
    return out;
}

// Null means there is no current unit: the index lies outside the order, or the id there has no
// record.
MechState* BattleState::get_current_mech() const {
    if (current_activation_index < 0 || current_activation_index >= static_cast<int>(activation_order.size()))
        return nullptr;
    return get_mech(activation_order[current_activation_index]);
}

// The index moves even when it leaves the order. With two entries and index 0, the first call
// returns the second unit and the next returns null with the index at 2. Destroyed units are not
// skipped, so the caller must check for them.
MechState* BattleState::advance_activation() {
    ++current_activation_index;
    return get_current_mech();
}

// A result of 0 means no roll is stored for the team.
int BattleState::initiative_roll(const std::string& team) const {
    for (const auto& [name, roll] : initiative_rolls)
        if (name == team) return roll;
    return 0;
}

namespace {

Array ids_array(const std::vector<std::string>& ids) {
    Array out;
    for (const std::string& id : ids)
        out.emplace_back(id);
    return out;
}

std::vector<std::string> ids_from(const Value& value) {
    std::vector<std::string> out;
    for (const Value& v : value.array_or_empty())
        out.push_back(v.as_string());
    return out;
}

Array zone_array(const std::vector<HexCoord>& zone) {
    Array out;
    for (HexCoord hex : zone)
        out.emplace_back(hex_to_array(hex));
    return out;
}

} // namespace

// Collects the state under the keys that from_dict reads. Mech records are keyed by their id, so
// each id appears once in the output.
Dict BattleState::to_dict() const {
    Dict mech_records;
    for (const MechEntry& entry : mechs)
        mech_records.set(entry.first, entry.second->to_dict());
    Dict teams_dict;
    for (const auto& [team, ids] : team_mechs)
        teams_dict.set(team, ids_array(ids));
    Dict deployed;
    for (const auto& [team, done] : deployment_complete)
        deployed.set(team, done);
    std::vector<HexCoord> player_zone;
    std::vector<HexCoord> enemy_zone;
    // Only the zones of "player" and "enemy" are written, and both keys are present even when a
    // zone is empty.
    for (const auto& [team, zone] : deployment_zones) {
        if (team == "player") player_zone = zone;
        if (team == "enemy") enemy_zone = zone;
    }
    Dict d;
    d.set("mechs", mech_records);
    d.set("team_mechs", teams_dict);
    d.set("current_turn", current_turn);
    d.set("current_phase", static_cast<int>(current_phase));
    d.set("initiative_winner", initiative_winner);
    d.set("activation_order", ids_array(activation_order));
    d.set("current_activation_index", current_activation_index);
    d.set("deployment_complete", deployed);
    d.set("deployment_zones", Dict{{"player", zone_array(player_zone)}, {"enemy", zone_array(enemy_zone)}});
    return d;
}

std::shared_ptr<BattleState> BattleState::from_dict(const Dict& data) {
    auto state = std::make_shared<BattleState>();
    for (const auto& [key, value] : data.get("mechs").dict_or_empty()) {
        std::shared_ptr<MechState> mech = MechState::from_dict(value.dict_or_empty());
        // Records go straight into the list instead of through add_mech, which would also enter
        // ids in the team lists; those are read from their own entry below. The dictionary key
        // serves as the lookup id.
        state->mechs.emplace_back(key, std::move(mech));
    }
    if (const Value* v = data.find("team_mechs"); v && v->is_dict()) {
        // Cleared only once the record is known to supply team lists, so the initial entries are
        // not mixed with the loaded ones and survive when the entry is missing.
        state->team_mechs.clear();
        for (const auto& [team, ids] : v->dict())
            state->team_mechs.emplace_back(team, ids_from(ids));
    }
    state->current_turn = static_cast<int>(data.get_int("current_turn", 1));
    const int64_t phase = data.get_int("current_phase", 0);
    // Values outside 0 to 6 become DEPLOYMENT, so a damaged record cannot produce an undefined
    // phase.
    state->current_phase = (phase >= 0 && phase <= 6) ? static_cast<TurnPhase>(phase) : TurnPhase::DEPLOYMENT;
    state->initiative_winner = data.get_string("initiative_winner");
    state->activation_order = ids_from(data.get("activation_order"));
    state->current_activation_index = static_cast<int>(data.get_int("current_activation_index", 0));
    if (const Value* v = data.find("deployment_complete"); v && v->is_dict()) {
        state->deployment_complete.clear();
        for (const auto& [team, done] : v->dict())
            state->deployment_complete.emplace_back(team, done.as_bool(false));
    }
    const Dict& zones = data.get("deployment_zones").dict_or_empty();
    // Fills the zones the new state already has, in place through the reference; zone names in the
    // record that the state does not know are ignored.
    for (auto& [team, zone] : state->deployment_zones) {
        for (const Value& entry : zones.get(team).array_or_empty()) {
            bool ok = false;
            HexCoord hex = hex_from_pair(entry, &ok);
            // The ok flag drops an unreadable entry, so one bad pair costs a single hex and does
            // not put an invalid one in the zone.
            if (ok) zone.push_back(hex);
        }
    }
    return state;
}

} // namespace vordane
