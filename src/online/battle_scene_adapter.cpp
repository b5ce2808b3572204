/*
 * Requests pass from the scene to a controller and results come back through its signals, with two
 * maps translating between mech nodes and state ids. The setup step must run first, since it
 * creates the controller and connects its signals; registration then fills the maps. Requests for
 * a unit that was not registered are dropped, mostly with an engine error, and signals naming an
 * unknown id leave the nodes alone. Node positions follow the controller's state, so a request
 * does not move a node by itself.
 */
#include "online/battle_scene_adapter.hpp"

#include "battle/battle_hud.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/engine_output.hpp"
#include "foundation/log.hpp"
#include "online/local_battle_manager.hpp"
#include "online/network_battle_client.hpp"
#include "online/network_battle_manager.hpp"

#include <cctype>

namespace vordane {

using TurnPhase = GameEnums::TurnPhase;

namespace {

// The armor and structure a registered unit is described with: the game's unit offers no per-location
// value lists of its own.
const Dict FIXED_ARMOR{{"head", 9},      {"center_torso", 35}, {"left_torso", 24}, {"right_torso", 24},
                       {"left_arm", 24}, {"right_arm", 24},    {"left_leg", 33},   {"right_leg", 33}};
const Dict FIXED_STRUCTURE{{"head", 3},     {"center_torso", 11}, {"left_torso", 8}, {"right_torso", 8},
                           {"left_arm", 6}, {"right_arm", 6},     {"left_leg", 8},   {"right_leg", 8}};

} // namespace

// Builds the display text one character at a time, with a flag that says whether the next
// character begins a word. The rest of a word is lowered, so "CENTER_TORSO" and "center_torso"
// both give "Center Torso".
std::string BattleSceneAdapter::display_location(const std::string& location) {
    std::string out;
    bool start = true;
    for (char c : location) {
        if (c == '_') {
            out += ' ';
            start = true;
            continue;
        }
        // The cast to unsigned char is required: toupper and tolower have undefined behaviour for
        // negative values, which a plain char can hold for non-ASCII bytes.
        out += start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                     : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // A space already in the text starts a new word just as an underscore does.
        start = c == ' ';
    }
    return out;
}

// Returns what the controller's initialize returns. The scene pointer is stored first because
// _board() reads it further down, and the signals are connected before initialize so that anything
// emitted while it runs already reaches the handlers.
bool BattleSceneAdapter::setup(BattleAdapterHost* p_battle_scene, bool is_multiplayer,
                               const BattleAdapterConfig& config) {
    battle_scene = p_battle_scene;
    std::unique_ptr<BattleController> controller;
    if (is_multiplayer)
        controller = std::make_unique<NetworkBattleManager>();
    else
        controller = std::make_unique<LocalBattleManager>();
    battle_manager = add_child_as(std::move(controller));
    _connect_controller();
    BattleControllerConfig copy;
    // Both dimensions must be positive for the configured size to count; with 12 by 0 the
    // controller config keeps its own default size.
    if (config.map_columns > 0 && config.map_rows > 0)
        copy.map_size = GridSize{config.map_columns, config.map_rows};
    // The cast yields null when the configured object is absent or of another type, and the
    // controller is then initialized without a client.
    copy.battle_client = dynamic_cast<NetworkBattleClient*>(config.battle_client);
    copy.match_id = config.match_id;
    copy.local_peer_id = config.local_peer_id;
    copy.local_team = config.local_team;
    // Online the board gives the deployment zones their terrain, as the server judges it.
    copy.hex_grid = _board();
    // In a local battle the real board's dimensions win over the configured ones; without a board
    // the size chosen above stays.
    if (!is_multiplayer) {
        if (HexGrid* board = _board()) copy.map_size = GridSize{board->grid_width, board->grid_height};
    }
    return battle_manager->initialize(copy);
}

// Asks the scene again on each call instead of caching the grid, so callers must handle null both
// before setup and while the scene has no grid.
HexGrid* BattleSceneAdapter::_board() const {
    return battle_scene ? battle_scene->get_adapter_hex_grid() : nullptr;
}

BattleHud* BattleSceneAdapter::_ui() const {
    return battle_scene ? battle_scene->get_adapter_ui() : nullptr;
}

void BattleSceneAdapter::_message(const std::string& text, Color color) {
    if (BattleHud* ui = _ui()) ui->add_combat_message(text, color);
}

// Describes the unit as a dictionary, lets the controller type decide how a state record is made
// from it, and enters the resulting id in both maps. An empty string means nothing was registered,
// either because the node is null or because there is no controller state yet.
std::string BattleSceneAdapter::register_mech(Mech* mech_node, const std::string& team) {
    std::shared_ptr<BattleState> state = battle_manager ? battle_manager->get_state() : nullptr;
    if (!state || !mech_node) {
        EngineOutput::push_error("BattleSceneAdapter: No state available");
        return "";
    }
    Dict data;
    data.set("name", mech_node->mech_name);
    data.set("chassis", "Unknown");
    data.set("variant", "");
    // Zero counts as "not set" for walking and running, so a unit with walk_mp 0 is registered
    // with 4 and one with run_mp 0 with 6. A jump value of 0 stays 0, since a unit may have no
    // jump ability.
    data.set("walk_mp", mech_node->walk_mp != 0 ? mech_node->walk_mp : 4);
    data.set("run_mp", mech_node->run_mp != 0 ? mech_node->run_mp : 6);
    data.set("jump_mp", mech_node->jump_mp != 0 ? mech_node->jump_mp : 0);
    data.set("weapons", mech_node->weapons);
    data.set("armor", FIXED_ARMOR);
    data.set("structure", FIXED_STRUCTURE);
    data.set("heat_sinks", 10);
    // What the unit is, so that a deployment request carries the unit's own limits.
    data.set("tonnage", mech_node->tonnage);
    data.set("heat_capacity", mech_node->heat_capacity);
    data.set("heat_dissipation", mech_node->heat_dissipation);
    std::string id;
    // The network manager creates the record and chooses the id itself; for another controller the
    // record is built here and added straight to the state.
    if (auto* network = dynamic_cast<NetworkBattleManager*>(battle_manager)) {
        id = network->add_local_mech(data, team);
    } else {
        auto mech = std::make_shared<MechState>();
        // The id comes from the number of records already present: the first unit becomes
        // "mech_0", the third "mech_2". It has to be computed before add_mech enlarges the list.
        mech->id = "mech_" + std::to_string(state->mechs.size());
        mech->name = data.get_string("name");
        mech->team = team;
        mech->walk_mp = static_cast<int>(data.get_int("walk_mp"));
        mech->run_mp = static_cast<int>(data.get_int("run_mp"));
        mech->jump_mp = static_cast<int>(data.get_int("jump_mp"));
        mech->current_mp = mech->walk_mp;
        mech->weapons = data.get("weapons").array_or_empty();
        mech->heat_sinks = 10;
        // The id is copied out before the move below, after which the local pointer is empty.
        id = mech->id;
        state->add_mech(std::move(mech));
    }
    // The two maps must stay mirror images: requests look up the id by node, and signal handlers
    // look up the node by id.
    mech_id_to_node[id] = mech_node;
    mech_node_to_id[mech_node] = id;
    return id;
}

Mech* BattleSceneAdapter::get_mech_node(const std::string& state_id) const {
    auto it = mech_id_to_node.find(state_id);
    return it == mech_id_to_node.end() ? nullptr : it->second;
}

// An unregistered node gives an empty string, which the request methods use as their "not
// registered" test. A null node ends there too, because registration refuses null.
std::string BattleSceneAdapter::get_mech_state_id(Mech* mech_node) const {
    auto it = mech_node_to_id.find(mech_node);
    return it == mech_node_to_id.end() ? "" : it->second;
}

std::vector<HexCoord> BattleSceneAdapter::get_deployment_zone(const std::string& team) {
    return battle_manager ? battle_manager->get_deployment_zone(team) : std::vector<HexCoord>{};
}

std::string BattleSceneAdapter::get_local_team() {
    return battle_manager ? battle_manager->get_local_team() : "";
}

bool BattleSceneAdapter::is_local_turn() const {
    return battle_manager && battle_manager->is_local_player_turn();
}

// Only passes the request on. The node is moved later by _sync_node, once a state_changed signal
// carries the unit as deployed with a valid position.
void BattleSceneAdapter::deploy_mech(Mech* mech_node, HexCoord position, int facing) {
    const std::string id = get_mech_state_id(mech_node);
    if (id.empty() || !battle_manager) {
        EngineOutput::push_error("BattleSceneAdapter: Mech not registered");
        return;
    }
    battle_manager->request_deploy_mech(id, position, facing);
}

void BattleSceneAdapter::move_mech(Mech* mech_node, const std::vector<HexCoord>& path,
                                   GameEnums::MovementType movement_type) {
    const std::string id = get_mech_state_id(mech_node);
    if (id.empty() || !battle_manager) {
        EngineOutput::push_error("BattleSceneAdapter: Mech not registered");
        return;
    }
    battle_manager->request_execute_movement(id, path, movement_type);
}

void BattleSceneAdapter::change_facing(Mech* mech_node, int new_facing) {
    const std::string id = get_mech_state_id(mech_node);
    if (id.empty() || !battle_manager) {
        EngineOutput::push_error("BattleSceneAdapter: Mech not registered");
        return;
    }
    battle_manager->request_change_facing(id, new_facing);
}

// Unlike the other unit requests, this one ignores an unregistered unit without an error.
void BattleSceneAdapter::end_movement(Mech* mech_node) {
    const std::string id = get_mech_state_id(mech_node);
    if (id.empty() || !battle_manager) return;
    battle_manager->request_end_movement(id);
}

// Both units must be registered; if either lookup fails, no attack is declared. The weapon index
// is passed on unchecked.
void BattleSceneAdapter::attack(Mech* attacker_node, Mech* target_node, int weapon_index) {
    const std::string attacker = get_mech_state_id(attacker_node);
    const std::string target = get_mech_state_id(target_node);
    if (attacker.empty() || target.empty() || !battle_manager) {
        EngineOutput::push_error("BattleSceneAdapter: Invalid attacker or target");
        return;
    }
    battle_manager->request_declare_attack(attacker, target, weapon_index);
}

void BattleSceneAdapter::next_unit() {
    if (battle_manager) battle_manager->request_next_unit();
}

// Copies one state record onto its node. The position is taken over only for a deployed unit on a
// valid hex, so a unit still waiting for deployment keeps its place on screen. Without a board the
// hex is still updated, but the pixel position is not.
void BattleSceneAdapter::_sync_node(Mech* node, const MechState& state) {
    if (state.is_deployed && state.position != HexCoord::invalid()) {
        node->hex_position = state.position;
        if (HexGrid* board = _board()) node->set_position(board->hex_to_pixel(state.position));
    }
    // This only hides: a unit that becomes active again is not shown again by this method.
    if (!state.is_active) node->set_visible(false);
}

// Called once from setup, after battle_manager is set, because the reference taken here must point
// to a live controller.
void BattleSceneAdapter::_connect_controller() {
    BattleController& c = *battle_manager;
    c.state_changed.connect(
        [this](std::shared_ptr<BattleState> state) {
            if (!state) return;
            // Walks the registered nodes rather than the state's records, so a record without a
            // node is skipped, as is a node whose id the state does not know.
            for (const auto& [id, node] : mech_id_to_node)
                if (const MechState* mech = state->get_mech(id)) _sync_node(node, *mech);
        },
        this);
    c.phase_changed.connect(
        [this](TurnPhase phase) {
            // The deployment_started handler below emits the same signal, so listeners may receive
            // it more than once for one deployment.
            if (phase == TurnPhase::DEPLOYMENT) deployment_phase_started.emit();
            if (phase == TurnPhase::END) turn_ended.emit();
        },
        this);
    c.turn_changed.connect([](int turn) { log_info("Match", "Turn changed", Dict{{"turn", turn}}); }, this);
    c.active_team_changed.connect(
        [](const std::string& team) {
            log_debug("Match", "Active team changed", Dict{{"team", team}});
        },
        this);
    c.active_unit_changed.connect(
        [this](const std::string& id) {
            if (Mech* node = get_mech_node(id))
                log_debug("Combat", "Active unit changed", Dict{{"name", node->mech_name}});
        },
        this);
    c.deployment_started.connect(
        [this](const std::string& team) {
            log_info("Match", "Deployment started", Dict{{"team", team}});
            deployment_phase_started.emit();
        },
        this);
    // The battle scene shows its own deployment overlay; the zone's readiness needs no relay.
    c.mech_deployed.connect(
        [this](const std::string& id, HexCoord position) {
            if (Mech* node = get_mech_node(id))
                log_info("Mech", "Mech deployed",
                         Dict{{"name", node->mech_name}, {"position", Array{position.q, position.r}}});
        },
        this);
    c.deployment_complete.connect(
        [this](const std::string& team) {
            log_info("Match", "Deployment complete", Dict{{"team", team}});
            deployment_complete.emit();
        },
        this);
    c.movement_started.connect(
        [this](const std::string& id) {
            if (Mech* node = get_mech_node(id)) movement_phase_started.emit(node);
        },
        this);
    c.movement_executed.connect(
        [this](const std::string& id, const std::vector<HexCoord>&, HexCoord new_position) {
            Mech* node = get_mech_node(id);
            HexGrid* board = _board();
            // With no board the whole update is skipped, hex included. The node is placed directly
            // on the final hex; the path is not used for animation here.
            if (!node || !board) return;
            node->hex_position = new_position;
            node->set_position(board->hex_to_pixel(new_position));
        },
        this);
    c.facing_changed.connect(
        [this](const std::string& id, int new_facing, int) {
            if (Mech* node = get_mech_node(id)) node->facing = new_facing;
        },
        this);
    c.attack_resolved.connect([this](const Dict& result) { _on_attack_resolved(result); }, this);
    c.initiative_rolled.connect(
        [this](const std::vector<std::pair<std::string, int>>& results) {
            // A team missing from the results counts as a roll of 0, and a tie goes to the player:
            // 7 against 7 emits "player", 6 against 7 emits "enemy".
            int player = 0;
            int enemy = 0;
            for (const auto& [team, roll] : results) {
                if (team == "player") player = roll;
                if (team == "enemy") enemy = roll;
            }
            initiative_rolled.emit(player, enemy, player >= enemy ? "player" : "enemy");
        },
        this);
    c.game_over.connect(
        [](const std::string& winner, const std::string& reason) {
            log_info("Match", "Game over", Dict{{"winner", winner}, {"reason", reason}});
        },
        this);
    c.error_occurred.connect(
        [this](int code, const std::string& message) {
            // The error goes to the engine output with its code and to the combat log without it,
            // where it is shown only if the scene has a UI.
            EngineOutput::push_error("[ADAPTER] Error " + std::to_string(code) + ": " + message);
            _message("Error: " + message, colors::RED);
        },
        this);
}

void BattleSceneAdapter::_on_attack_resolved(const Dict& result) {
    // The battle scene reports every attack of an online match (its result presenter, with the units'
    // names) and applies its damage; here the result only reaches the debug log, so that a volley is
    // neither written twice nor applied twice.
    log_debug("Combat", "Attack resolved", result);
}

} // namespace vordane
