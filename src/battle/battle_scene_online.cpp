// The battle scene in an online match: the online client's components made through the match service
// (request sender, controller adapter, event handler, result presenter), the handshake with the game
// server, the own units' deployment sent to it, and the handlers of the server's events, which mirror the
// server's outcome on the scene's units and board and drive the HUD for this player's own activations.
//
// The server decides everything; the scene changes a unit only when a result arrives. Every wait the scene
// starts itself (ending its own activation, leaving an ended match) checks afterwards that it still
// belongs to the same activation or match.
#include "battle/battle_scene.hpp"

#include "battle/turn_manager.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "battlefield/mech_factory.hpp"
#include "engine/core/canvas_layer.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/ui/control.hpp"
#include "foundation/log.hpp"
#include "rules/facing_system.hpp"
#include "rules/movement_system.hpp"
#include "rules/text_format.hpp"
#include "rules/weapon_attack_system.hpp"

#include <algorithm>
#include <cctype>

namespace vordane {

namespace {

// _leave_match_after loads this scene once its delay has run out.
constexpr const char* MAIN_MENU_PATH = "scenes/main_menu";
// Name under which _close_initiative_screen looks for the screen among the scene's nodes. If the
// screen were added under another name, the lookup would find nothing and the screen would stay
// open.
constexpr const char* INITIATIVE_SCREEN_NAME = "InitiativeScreen";
// Hexes in server events are checked against the board before use; far outside it they are not hexes.
constexpr int64_t HEX_LIMIT = 1000000;
using Phase = GameEnums::TurnPhase;
using State = GameEnums::GameState;

// [q, r] of an event, or nullopt when the value is not a pair of whole numbers in range.
std::optional<HexCoord> hex_of(const Value& value) {
    // A value that is not an array arrives here as an empty one and fails the size test, so no
    // separate type check is needed. [3, 4] gives the hex (3, 4), while [3] or ["a", 4] gives
    // nullopt.
    const Array& pair = value.array_or_empty();
    if (pair.size() != 2 || !pair[0].is_number() || !pair[1].is_number()) return std::nullopt;
    const int64_t q = pair[0].as_int(0), r = pair[1].as_int(0);
    // The range is tested on the 64-bit values, before the casts to int, so a huge number cannot
    // wrap round into a plausible hex. Passing this test does not mean the hex lies on the board;
    // the caller still has to ask the grid.
    if (q < -HEX_LIMIT || q > HEX_LIMIT || r < -HEX_LIMIT || r > HEX_LIMIT) return std::nullopt;
    return HexCoord{static_cast<int>(q), static_cast<int>(r)};
}

// Text form of a hex for log lines: q 4 and r 7 become "[4,7]".
std::string hex_text(HexCoord hex) {
    return format_text("[%d,%d]", hex.q, hex.r);
}

// Limits a server number before it is narrowed to int. The bounds must themselves fit an int, and
// low must not exceed high. With bounds 0 and 1000, 5000000000 becomes 1000 and -3 becomes 0.
int clamp_int(int64_t value, int64_t low, int64_t high) {
    return static_cast<int>(std::clamp(value, low, high));
}

// "weapon_attack" -> "Weapon Attack".
std::string phase_title(const std::string& phase) {
    // Underscores become spaces and set word_start, which makes the next letter upper case. Two
    // underscores in a row give two spaces, and an empty phase gives an empty title.
    std::string out;
    bool word_start = true;
    for (char c : phase) {
        if (c == '_') {
            out += ' ';
            word_start = true;
            continue;
        }
        // toupper is undefined for negative arguments other than EOF, and a plain char may be
        // negative, hence the cast to unsigned char first.
        out += word_start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        word_start = false;
    }
    return out;
}

} // namespace

// The service is looked up anew on each call and no pointer is kept in the scene. The result is
// null while the scene is outside the tree or no service is found, so callers test it before use.
BattleMatchService* BattleScene::_match_service() const {
    return is_inside_tree() ? find_battle_match_service(get_tree()) : nullptr;
}

// Searches the own units first, then the opponent's, and skips empty entries. A null result means
// the server named a unit this scene does not have, and the event handlers must cope with that.
Mech* BattleScene::_find_mech_by_network_id(int64_t mech_id) const {
    for (const std::vector<Mech*>* side : {&player_mechs, &enemy_mechs})
        for (Mech* unit : *side)
            if (unit && unit->get_network_id() == mech_id) return unit;
    return nullptr;
}

// --- Construction ---

void BattleScene::_setup_online_client() {
    // The order matters here: the client is made first because the adapter's configuration in
    // _setup_unified_battle_system takes its pointer. Without a match service none of the online
    // parts are set up.
    BattleMatchService* match = _match_service();
    if (!match) return;
    // The service may decline to make a client. The rest of the setup still runs then, with
    // network_battle_client left as it was.
    if (std::unique_ptr<BattleNetworkClientBase> client = match->make_battle_client()) {
        client->set_name(BattleNetworkClientBase::NODE_NAME);
        // Ownership moves to the node tree; the member is a plain pointer to the child and must
        // not be deleted through.
        network_battle_client = add_child_as(std::move(client));
        network_battle_client->setup(match_id, my_team);
    }
    _setup_unified_battle_system();
    match->all_deployed_signal().connect([this] { _on_both_players_deployed(); }, this);
    _setup_reconnection_overlay(*match);
}

// Puts the overlay on its own canvas layer and connects the three link events. Called once from
// _setup_online_client with a service that is known to exist.
void BattleScene::_setup_reconnection_overlay(BattleMatchService& match) {
    if (std::unique_ptr<Control> overlay = match.make_reconnection_overlay()) {
        auto* layer = add_child_as(std::make_unique<CanvasLayer>("ReconnectionLayer", RECONNECTION_LAYER));
        reconnection_overlay = layer->add_child_as(std::move(overlay));
    } else {
        log_error("Network", "The match service made no reconnection overlay: a dropped link shows nothing");
    }
    // These connections stand outside the branch above on purpose of order: the handlers that
    // clear the waiting flag and leave the match work with or without an overlay.
    match.link_dropped_signal().connect([this] { _on_link_dropped(); }, this);
    match.match_rejoined_signal().connect([this] { _on_match_rejoined(); }, this);
    match.match_link_lost_signal().connect([this](const std::string& why) { _on_match_link_lost(why); },
                                           this);
}

// Makes the adapter, configures it and connects its signals to the _on_unified handlers. On either
// failure it clears use_unified_system, after which _register_mech_with_unified_system does
// nothing.
void BattleScene::_setup_unified_battle_system() {
    log_info("Combat", "Setting up unified battle system...");
    BattleMatchService* match = _match_service();
    // A missing service and a service that makes no adapter both end as a null pointer, so one
    // test covers both. Past that test, match is known to be non-null and is used without a
    // further check.
    std::unique_ptr<BattleSceneAdapterBase> made = match ? match->make_battle_adapter() : nullptr;
    if (!made) {
        EngineOutput::push_error("[BATTLE] Failed to initialize unified battle system");
        use_unified_system = false;
        return;
    }
    made->set_name(BattleSceneAdapterBase::NODE_NAME);
    battle_adapter = add_child_as(std::move(made));
    BattleAdapterConfig config;
    // Without a grid the adapter is told of a board of 0 by 0 instead of the setup being
    // abandoned.
    config.map_columns = hex_grid ? hex_grid->grid_width : 0;
    config.map_rows = hex_grid ? hex_grid->grid_height : 0;
    config.battle_client = network_battle_client;
    config.match_id = match_id;
    config.local_peer_id = match->match_local_peer_id();
    config.local_team = my_team;
    // The signals are connected after setup has succeeded. An adapter whose setup failed stays a
    // child of the scene but reaches none of the handlers below, and a signal it emits during
    // setup is not seen here either.
    if (!battle_adapter->setup(this, _state.is_multiplayer_mode, config)) {
        EngineOutput::push_error("[BATTLE] Failed to initialize unified battle system");
        use_unified_system = false;
        return;
    }
    log_info("Combat", "Unified battle system initialized successfully");
    BattleSceneAdapterBase& a = *battle_adapter;
    a.deployment_phase_started.connect([this] { _on_unified_deployment_started(); }, this);
    a.deployment_complete.connect([this] { _on_unified_deployment_complete(); }, this);
    a.initiative_rolled.connect(
        [this](int player_roll, int enemy_roll, const std::string& winner) {
            _on_unified_initiative_rolled(player_roll, enemy_roll, winner);
        },
        this);
    a.movement_phase_started.connect([this](Mech* mech) { _on_unified_movement_started(mech); }, this);
    a.turn_ended.connect([this] { _on_unified_turn_ended(); }, this);
}

// Connects the server's events, as the network handler emits them, to this scene's handlers.
// battle_components must have been built before, because the handler is one of its parts.
void BattleScene::_connect_network_handler_signals() {
    // The components own the handler and this member merely borrows it. The cast gives null when
    // the component is absent or is not a BattleNetworkEvents, and then no server event reaches
    // the scene.
    network_handler = battle_components
                          ? dynamic_cast<BattleNetworkEvents*>(battle_components->network_handler.get())
                          : nullptr;
    if (!network_handler) {
        log_warning("Network", "Cannot connect signals - network_handler is null");
        return;
    }
    BattleNetworkEvents& h = *network_handler;
    h.deployment_phase_requested.connect(
        [this](const std::string& team) { _on_handler_deployment_requested(team); }, this);
    h.enemy_mech_created.connect(
        [this](const Dict& data, HexCoord hex, int facing, const std::string& team, int64_t id) {
            _on_handler_enemy_mech_created(data, hex, facing, team, id);
        },
        this);
    h.my_mech_confirmed.connect(
        [this](int64_t id, HexCoord hex, int facing, const std::string& name) {
            _on_handler_my_mech_confirmed(id, hex, facing, name);
        },
        this);
    h.initiative_received.connect([this](const Dict& result) { _on_handler_initiative_received(result); },
                                  this);
    h.phase_changed_processed.connect(
        [this](const std::string& phase, int turn, int phase_enum) {
            _on_handler_phase_changed(phase, turn, phase_enum);
        },
        this);
    h.unit_activated_processed.connect(
        [this](int64_t id, bool is_mine) { _on_handler_unit_activated(id, is_mine); }, this);
    h.movement_result.connect([this](const Dict& result) { _on_handler_movement_result(result); }, this);
    h.rotation_result.connect([this](const Dict& result) { _on_handler_rotation_result(result); }, this);
    h.weapon_fire_result.connect([this](const Dict& result) { _on_handler_weapon_fire_result(result); },
                                 this);
    h.physical_attack_result.connect(
        [this](const Dict& result) { _on_handler_physical_attack_result(result); }, this);
    h.heat_phase_result.connect([this](const Array& results) { _on_handler_heat_phase_result(results); },
                                this);
    h.battle_ended_processed.connect([this](const std::string& winner, const std::string& reason,
                                            bool i_won) { _on_handler_battle_ended(winner, reason, i_won); },
                                     this);
    h.action_rejected_message.connect(
        [this](const std::string& reason) { _on_handler_action_rejected(reason); }, this);
    h.opponent_disconnected_event.connect([this] { _on_handler_opponent_disconnected(); }, this);
    h.combat_message.connect(
        [this](const std::string& text, Color color) { _on_handler_combat_message(text, color); }, this);
    log_info("Network", "BattleNetworkHandler signals connected");
}

// Tells the server that this client can take part in the match. Handlers should be connected
// before this call, since the server's reply may start the deployment at once.
void BattleScene::_notify_server_ready() {
    BattleMatchService* match = _match_service();
    // A match_id of -1 stands for no match, so nothing is sent with it.
    if (!match || match_id == -1) {
        log_warning("Network", "No match to report ready to: the deployment will not start");
        return;
    }
    log_info("Network", format_text("Sending server_client_ready for match %d", match_id));
    match->send_to_server("server_client_ready", Array{match_id});
}

// --- Deployment ---

void BattleScene::_register_mech_with_unified_system(Mech* mech, const std::string& team) {
    // Does nothing once the unified system has failed to start, so deployment code can call it
    // without asking first.
    if (!use_unified_system || !battle_adapter || !mech) return;
    const std::string state_id = battle_adapter->register_mech(mech, team);
    // The id the adapter hands out is kept on the unit itself, which links the scene's unit to the
    // adapter's state.
    mech->set_meta("battle_state_id", state_id);
    log_debug("Mech",
              format_text("Registered mech %s with state ID: %s", mech->mech_name.c_str(), state_id.c_str()));
}

// Builds the description of a unit that travels with the deploy request. Two keys differ from the
// field names: structure is sent as internal_structure and pilot_skill as gunnery_skill. Renaming
// a key here changes what the receiver has to read. Hex and facing are not part of the record;
// they are passed beside it.
Dict BattleScene::deployment_record(const Mech& mech) {
    return Dict{{"name", mech.mech_name},
                {"tonnage", mech.tonnage},
                {"walk_mp", mech.walk_mp},
                {"run_mp", mech.run_mp},
                {"jump_mp", mech.jump_mp},
                {"armor", mech.armor},
                {"internal_structure", mech.structure},
                {"weapons", mech.weapons},
                {"equipment", mech.equipment},
                {"critical_slots", mech.critical_slots},
                {"heat_capacity", mech.heat_capacity},
                {"heat_dissipation", mech.heat_dissipation},
                {"gunnery_skill", mech.pilot_skill},
                {"piloting_skill", mech.piloting_skill}};
}

// Sends one own unit to the server. The caller must pass a real unit and must have a client in
// place, as both are used directly. Apart from the request itself, the work here is logging.
void BattleScene::_send_deployment_to_server(Mech* mech, HexCoord hex, int facing) {
    const Dict record = deployment_record(*mech);
    log_debug("Network",
              format_text("Sending mech %s to server at [%d,%d]", mech->mech_name.c_str(), hex.q, hex.r));
    log_debug("Network", format_text("  Weapons: %d, Equipment: %d", static_cast<int>(mech->weapons.size()),
                                     static_cast<int>(mech->equipment.size())));
    // A unit without weapons is still deployed; the warning merely leaves a trace in the log.
    if (mech->weapons.empty()) {
        log_warning("Network", "No weapons in mech data!");
    } else {
        std::string names;
        for (const Value& weapon : mech->weapons)
            names += (names.empty() ? "" : ", ") + weapon.get_string("name", "?");
        log_debug("Network", "  " + names);
    }
    network_battle_client->request_deploy_mech(record, hex, facing);
}

// Opens deployment in both places that track it, the scene's own flag and the input component.
// _on_unified_deployment_complete reverts both, so a change to one handler needs its counterpart
// in the other.
void BattleScene::_on_unified_deployment_started() {
    log_info("Combat", "Deployment phase started");
    deployment_phase = true;
    battle_components->set_input_deployment_phase(true);
    // The zone depends on my_team, so the team has to be known by now. The overlays are refreshed
    // afterwards to show the new hexes.
    if (battle_adapter) _state.valid_deployment_hexes = battle_adapter->get_deployment_zone(my_team);
    update_overlays();
}

void BattleScene::_on_unified_deployment_complete() {
    log_info("Combat", "Deployment complete");
    deployment_phase = false;
    battle_components->set_input_deployment_phase(false);
    // Emptied before the overlays are refreshed; otherwise the refresh would still find the old
    // zone.
    _state.valid_deployment_hexes.clear();
    update_overlays();
}

// Stores the roll in the same member that _on_handler_initiative_received fills from the server,
// so the later of the two replaces the earlier. Rolls of 8 and 5 are kept as player_total 8 and
// enemy_total 5, with the winner's text beside them.
void BattleScene::_on_unified_initiative_rolled(int player_roll, int enemy_roll, const std::string& winner) {
    log_info("Combat", format_text("Initiative: Player %d vs Enemy %d - %s wins", player_roll, enemy_roll,
                                   winner.c_str()));
    initiative_data_stored =
        Dict{{"player_total", player_roll}, {"enemy_total", enemy_roll}, {"winner", winner}};
}

// Reacts to the adapter's movement start. The unit becomes the selected one for either side, but
// the indicator and the reachable hexes are set for an own unit alone.
void BattleScene::_on_unified_movement_started(Mech* mech) {
    if (!mech) return;
    log_info("Movement", "Movement started for: " + mech->mech_name);
    _state.selected_unit = mech;
    // Ownership is decided by team when there is an adapter, and otherwise by whether the unit
    // stands in player_mechs.
    is_my_turn = battle_adapter
                     ? mech->get_team() == battle_adapter->get_local_team()
                     : std::find(player_mechs.begin(), player_mechs.end(), mech) != player_mechs.end();
    if (!is_my_turn) return;
    _show_active_mech_indicator(mech);
    if (hex_grid)
        _state.reachable_hexes = MovementSystem::get_reachable_hexes(mech->hex_position, mech->walk_mp,
                                                                     Mech::WALK, *hex_grid, mech);
    update_overlays();
}

void BattleScene::_on_unified_turn_ended() {
    log_info("Combat", "Turn ended");
}

// Handles the server's permission to deploy. The team is taken over on each call, even a repeated
// one, while the deployment itself starts on the first.
void BattleScene::_on_handler_deployment_requested(const std::string& team) {
    // Set before the deployment starts, because the zone lookup and the tints of network units
    // compare against this team.
    my_team = team;
    if (network_handler) network_handler->set_my_team(team);
    log_info("Network", "Server authorized deployment - starting deployment phase");
    // The queue is handed over once: a repeated start must not queue the units a second time.
    if (_online_deployment_started) return;
    // Set before the call, so a second request that arrives while the phase is starting already
    // finds the flag.
    _online_deployment_started = true;
    _start_deployment_phase();
}

// Builds a unit from server data and places it on the board and in the scene. It returns null
// without touching the board when the factory is missing, the hex is invalid or the factory makes
// nothing. Adding the unit to a side's list is left to the caller.
Mech* BattleScene::_create_mech_from_network_data(int64_t mech_id, const Dict& mech_data, HexCoord hex_pos,
                                                  int facing, const std::string& team) {
    if (!mech_factory) {
        EngineOutput::push_error("MechFactory not available for network mech creation");
        return nullptr;
    }
    // A unit the board cannot hold would stand nowhere and could never be reached again.
    if (!hex_grid || !hex_grid->is_valid_hex(hex_pos)) {
        log_warning("Network", "Network mech outside the board: not created",
                    Dict{{"mech_id", mech_id}, {"q", hex_pos.q}, {"r", hex_pos.r}});
        return nullptr;
    }
    // Facings run from 0 to 5 and are clamped, so a 7 from the server becomes 5 and a -1 becomes
    // 0.
    std::unique_ptr<Mech> made = mech_factory->create_from_network(static_cast<int>(mech_id), mech_data,
                                                                   hex_pos, std::clamp(facing, 0, 5), team);
    if (!made) return nullptr;
    // The plain pointer is taken before the unique_ptr is moved into the tree below; afterwards
    // made is empty, and unit is the way to reach the object.
    Mech* unit = made.get();
    unit->set_position(hex_grid->hex_to_pixel(hex_pos));
    unit->show();
    hex_grid->set_unit(hex_pos, unit);
    // The tint follows from comparing teams, not from which handler asked for the unit.
    unit->set_team_tint(team == my_team ? OWN_SIDE_TINT : OPPONENT_SIDE_TINT);
    add_child(std::move(made));
    unit->update_visual_position(hex_grid);
    unit->update_facing_visual();
    log_info("Mech", format_text("Created network mech %s at hex %s", unit->mech_name.c_str(),
                                 hex_text(hex_pos).c_str()));
    return unit;
}

// Adds an opponent's unit that the server announced. The id check comes first, so a repeated
// announcement leaves the board and the list as they are.
void BattleScene::_on_handler_enemy_mech_created(const Dict& mech_data, HexCoord hex_pos, int facing,
                                                 const std::string& team, int64_t mech_id) {
    log_info("Network", format_text("Creating ENEMY mech: %s with facing=%d",
                                    mech_data.get_string("name", "Unknown").c_str(), facing));
    if (_find_mech_by_network_id(mech_id)) {
        log_warning("Network", "A unit with that server id exists already: not created again",
                    Dict{{"mech_id", mech_id}});
        return;
    }
    Mech* unit = _create_mech_from_network_data(mech_id, mech_data, hex_pos, facing, team);
    if (!unit) return;
    enemy_mechs.push_back(unit);
    // The components are given the unit lists anew after the change, before visibility and
    // overlays are worked out with the new unit included.
    _update_components_mech_references();
    update_mech_visibility();
    update_overlays();
}

// Ties an own unit, which stood on the board before the server knew it, to its server id. Since
// the id is what is being learned, the unit is found by its hex, with the name as a second test.
void BattleScene::_on_handler_my_mech_confirmed(int64_t mech_id, HexCoord hex_pos, int facing,
                                                const std::string& mech_name) {
    for (Mech* unit : player_mechs) {
        if (!unit || !(unit->hex_position == hex_pos)) continue;
        // An empty name from the server skips this test and the hex alone decides.
        if (!mech_name.empty() && unit->mech_name != mech_name) continue;
        unit->set_meta("network_id", mech_id);
        // The server's facing wins when it differs. A value outside 0 to 5 is ignored here and not
        // clamped, so the unit keeps the facing the player gave it.
        if (unit->facing != facing && facing >= 0 && facing <= 5) {
            log_warning("Network",
                        format_text("Facing mismatch! Updating from %d to %d", unit->facing, facing));
            unit->facing = facing;
            unit->update_visual_position(hex_grid);
            unit->update_facing_visual();
        }
        return;
    }
    log_warning("Network", "Could not find my mech at " + hex_text(hex_pos) + " to update network_id");
}

// Runs when the match service reports both sides as deployed: it writes the announcement to the
// message log and then opens the initiative screen.
void BattleScene::_on_both_players_deployed() {
    log_info("Match", "Both players deployed - showing initiative screen!");
    _message("╔══════════════════════════════════════════╗", colors::GREEN);
    _message("║    ✓ ALL FORCES DEPLOYED!               ║", colors::GREEN);
    _message("╚══════════════════════════════════════════╝", colors::GREEN);
    _message("", colors::WHITE);
    _message("⚔\uFE0F  Preparing for combat...", colors::YELLOW);
    _message("🎲 Roll for initiative!", colors::GOLD);
    show_initiative_screen();
}

// --- Initiative and phases ---

void BattleScene::_on_handler_initiative_received(const Dict& result) {
    // The server's result is kept as it came, with its own keys, in place of whatever was stored
    // before.
    initiative_data_stored = result;
}

// Opens the initiative screen for a new round. The presenter is given the current unit lists
// first, so units added since the last round are included.
void BattleScene::_show_initiative_screen_multiplayer() {
    if (!initiative_presenter) return;
    initiative_presenter->set_mechs(player_mechs, enemy_mechs);
    initiative_presenter->show_initiative_screen_multiplayer_new_turn();
}

// Closes the three selectors that belong to a unit's action. _on_handler_phase_changed calls it so
// that a choice opened in one phase cannot be made in the next.
void BattleScene::_hide_all_ui_selectors() {
    if (!ui) return;
    ui->hide_movement_type_selector();
    ui->hide_weapon_selector();
    ui->hide_physical_attack_options();
}

// Writes phase and turn to the HUD. The phase enum is read from the turn manager, so current_phase
// must be set before this is called; the title comes from the server's text instead, as in
// "physical_attack" shown as "Physical Attack".
void BattleScene::_update_phase_display(const std::string& phase, int turn) {
    if (!ui) return;
    if (turn_manager) ui->update_phase_display(turn_manager->current_phase);
    ui->update_phase_info(phase_title(phase));
    // The turn sequencer does not run online, so the turn number comes from the server's phases.
    ui->update_turn_info(turn, my_team);
}

// Moves the scene to the phase the server names. The text decides and the numeric phase in the
// last parameter is not used. Open screens and selections are cleared first, then the phase and
// input state are set, and the HUD and overlays follow because they read that state.
void BattleScene::_on_handler_phase_changed(const std::string& phase, int turn, int) {
    if (_match_over) return;
    battle_started = true;
    battle_components->set_input_battle_started(true);
    // Closing comes before the branch below, so at a new round the old screen is dismissed before
    // another is requested.
    _close_initiative_screen();
    _clear_phase_state();
    _hide_all_ui_selectors();
    // A turn of 0 or less leaves the turn manager's number as it was.
    if (turn_manager && turn > 0) turn_manager->current_turn = turn;
    if (phase == "initiative") {
        log_info("Match", "Initiative phase - showing initiative screen");
        _show_initiative_screen_multiplayer();
        // Initiative returns early: current_phase, current_state and the phase display keep their
        // values until the next phase event.
        return;
    }
    if (phase == "movement") {
        if (turn_manager) turn_manager->current_phase = Phase::MOVEMENT;
        _state.current_state = State::MOVING;
        // The first movement phase also ends deployment, even if the adapter has not reported it
        // complete.
        deployment_phase = false;
        battle_components->set_input_deployment_phase(false);
    } else if (phase == "weapon_attack") {
        if (turn_manager) turn_manager->current_phase = Phase::WEAPON_ATTACK;
        _state.current_state = State::WEAPON_ATTACK;
    } else if (phase == "physical_attack") {
        if (turn_manager) turn_manager->current_phase = Phase::PHYSICAL_ATTACK;
        _state.current_state = State::PHYSICAL_TARGETING;
    } else if (phase == "heat") {
        // Heat sets the turn manager's phase and leaves current_state alone. A phase text that
        // matches no branch changes neither, yet is still shown on the HUD.
        if (turn_manager) turn_manager->current_phase = Phase::HEAT;
    }
    _update_phase_display(phase, turn);
    update_overlays();
}

// --- Activations ---

void BattleScene::_on_handler_unit_activated(int64_t mech_id, bool is_mine) {
    if (_match_over) return;
    is_my_turn = is_mine;
    if (network_handler) network_handler->set_is_my_turn(is_mine);
    // Raised before the unit is looked up, so waits started for the previous activation become
    // stale even when the new unit cannot be found. If a wait holds serial 7 and this makes it 8,
    // the wait ends without acting.
    ++_online_activation;
    Mech* unit = _find_mech_by_network_id(mech_id);
    if (!unit) {
        EngineOutput::push_error(format_text("[BATTLE_NET] Could not find mech with network_id %lld",
                                             static_cast<long long>(mech_id)));
        return;
    }
    _state.selected_unit = unit;
    // What the previous unit left open belongs to it, not to this one.
    _state.selected_hex = HexCoord::invalid();
    _state.pending_turn_only = false;
    _state.pending_movement_selection = false;
    _hide_facing_selector();
    battle_components->clear_all_phase_state();
    update_mech_visibility();
    battle_components->set_movement_selected_unit(unit);
    battle_components->center_camera_on_unit(unit, 0.5);
    // Limited to the movement phase: a unit activated to attack later in the turn keeps the
    // movement it has recorded.
    if (_state.current_state == State::MOVING) unit->reset_movement();
    unit->has_performed_physical_attack = false;
    if (is_mine)
        _handle_my_unit_activated(unit);
    else
        _handle_opponent_unit_activated(unit);
    // The hex is handed over after the branch above, and the overlays are refreshed with it last.
    battle_components->set_active_unit_hex(unit->hex_position);
    update_overlays();
}

// Offers the player what the current phase allows, or ends the activation by itself when the unit
// has nothing to do. It relies on the caller having selected the unit, cleared old state and
// raised the serial.
void BattleScene::_handle_my_unit_activated(Mech* unit) {
    log_info("Combat", "It's MY turn with " + unit->mech_name + "!");
    _show_active_mech_indicator(unit);
    if (ui) {
        ui->update_unit_info(unit);
        ui->update_end_turn_button(true, "END ▶");
    }
    // Taken once at the start, so the delayed endings below are bound to this activation and not
    // to whichever one is running when they wake.
    const uint64_t serial = _online_activation;
    // Checked before the phase, so a shut down unit is passed over in movement and in both attack
    // phases alike.
    if (unit->is_shutdown()) {
        _message(unit->mech_name + " is shutdown and cannot act", colors::GRAY);
        _end_online_activation_after(ONLINE_SHUTDOWN_END_DELAY, serial);
        return;
    }
    switch (_state.current_state) {
    case State::MOVING:
        // A prone unit gets no movement selector. It asks the server to let it stand, and the
        // answer comes back through _on_handler_movement_result, marked by its is_prone key.
        if (unit->is_prone) {
            _message(unit->mech_name + " attempts to stand up...", colors::YELLOW);
            const int id = unit->get_network_id();
            if (id != -1 && network_battle_client) {
                // Set just when a request really goes out; without an id or a client there would
                // be no reply to clear it.
                waiting_for_server = true;
                network_battle_client->request_stand_up(id);
            }
            return;
        }
        _state.pending_movement_selection = true;
        if (ui) {
            ui->show_movement_type_selector(unit);
            _message("▶ Your turn: Select movement for " + unit->mech_name, colors::GREEN);
        }
        return;
    case State::WEAPON_ATTACK: {
        const std::vector<HexCoord> targets = battle_components->calculate_weapon_targets(unit);
        // With targets the activation stays open for the player's choice. With none it ends after
        // a short delay, which leaves the message readable.
        if (!targets.empty()) {
            _message(format_text("▶ Select target for %s (%d enemies in range)", unit->mech_name.c_str(),
                                 static_cast<int>(targets.size())),
                     colors::ORANGE);
        } else {
            _message(unit->mech_name + ": No enemies in line of sight - skipping", colors::GRAY);
            _end_online_activation_after(ONLINE_NO_TARGET_END_DELAY, serial);
        }
        return;
    }
    case State::PHYSICAL_TARGETING: {
        const std::vector<HexCoord> targets = battle_components->calculate_physical_targets(unit);
        if (!targets.empty()) {
            _message("▶ Select adjacent enemy for physical attack", colors::MAGENTA);
        } else {
            _message(unit->mech_name + ": No adjacent enemies - skipping physical attack", colors::GRAY);
            _end_online_activation_after(ONLINE_NO_TARGET_END_DELAY, serial);
        }
        return;
    }
    // In other states an activation offers nothing, so the unit is merely shown as active.
    default:
        return;
    }
}

// Takes the controls away while the opponent acts: selections are cleared, the movement selector
// is hidden and the end button is disabled.
void BattleScene::_handle_opponent_unit_activated(Mech* unit) {
    _clear_phase_state();
    if (ui) {
        ui->hide_movement_type_selector();
        ui->update_end_turn_button(false, "WAIT...");
    }
    _message("⏳ Opponent's turn: " + unit->mech_name, colors::YELLOW);
}

// Ends the own activation after a pause. Callers start it and do not wait for it, so the arguments
// are passed by value and stay valid across the suspension.
Task<> BattleScene::_end_online_activation_after(double seconds, uint64_t serial) {
    co_await get_tree()->wait(seconds);
    // Three things can happen during the wait. The match may end, the server may activate another
    // unit, or the player may end the turn by hand. The last does not raise the serial, so
    // is_my_turn is needed as well to prevent a second end request.
    if (_match_over || serial != _online_activation || !is_my_turn) co_return;
    end_current_activation();
}

// Sends the end request and closes the activation locally at once, without waiting for the reply.
void BattleScene::_online_end_current_activation() {
    Mech* unit = _state.selected_unit;
    mp_request_end_activation(unit);
    // Cleared right after the request in both the scene and the network handler. Pending delayed
    // endings then stop by themselves, and a late facing choice is refused.
    is_my_turn = false;
    if (network_handler) network_handler->set_is_my_turn(false);
    _hide_facing_selector();
    _state.selected_hex = HexCoord::invalid();
    _state.pending_turn_only = false;
    if (ui) {
        ui->hide_movement_type_selector();
        ui->hide_cancel_movement_button();
        ui->hide_weapon_selector();
        ui->hide_physical_attack_options();
    }
    _clear_movement_state();
    update_overlays();
    _hide_active_mech_indicator();
}

// Asks the server to end an activation. With no unit it still sends the request, with -1 in place
// of an id. Outside multiplayer it does nothing.
void BattleScene::mp_request_end_activation(Mech* unit) {
    if (!_state.is_multiplayer_mode || !network_battle_client) return;
    network_battle_client->request_end_activation(unit ? unit->get_network_id() : -1);
}

// Sends a move without changing the unit; position and movement points change when
// _on_handler_movement_result runs.
void BattleScene::mp_request_move(Mech* unit, HexCoord target_hex, int movement_type) {
    if (!_state.is_multiplayer_mode || !network_battle_client || !unit) return;
    const int id = unit->get_network_id();
    if (id == -1) {
        EngineOutput::push_error("Mech has no network_id!");
        return;
    }
    // Set before sending, so a reply that came back during the call would find the flag already up
    // and clear it. Results, a rejection and a dropped link reset it.
    waiting_for_server = true;
    network_battle_client->request_move(id, target_hex, movement_type);
}

// Passes a fire request on with -1 for a missing attacker or target. _online_execute_weapon_attack
// is the stricter way in: it refuses such requests before sending.
void BattleScene::mp_request_fire(Mech* attacker, Mech* target, const std::vector<int>& weapon_indices) {
    if (!_state.is_multiplayer_mode || !network_battle_client) return;
    waiting_for_server = true;
    network_battle_client->request_fire(attacker ? attacker->get_network_id() : -1,
                                        target ? target->get_network_id() : -1, weapon_indices);
}

// Sends the player's volley to the server. Hits, damage and heat are not worked out here; they
// arrive in _on_handler_weapon_fire_result.
void BattleScene::_online_execute_weapon_attack(Mech* attacker, Mech* target,
                                                const std::vector<int>& weapon_indices) {
    if (!attacker || !target || !network_battle_client) return;
    // Only the own unit whose turn it is, as the server would refuse anything else.
    if (!is_my_turn || attacker != _state.selected_unit) return;
    log_info("Network", "Sending fire request to server");
    const int attacker_id = attacker->get_network_id();
    const int target_id = target->get_network_id();
    // Both ids are checked before the waiting flag is raised, so a refused attack does not leave
    // the scene waiting for a reply.
    if (attacker_id == -1 || target_id == -1) {
        EngineOutput::push_error("[BATTLE_NET] Invalid mech IDs for weapon attack");
        return;
    }
    waiting_for_server = true;
    network_battle_client->request_fire(attacker_id, target_id, weapon_indices);
    _message("Firing... (waiting for server)", colors::YELLOW);
}

// --- Movement and facing ---

void BattleScene::_online_execute_confirmed_movement(Mech* mech, HexCoord destination) {
    if (!network_battle_client) return;
    const int id = mech->get_network_id();
    if (id == -1) {
        EngineOutput::push_error("[BATTLE_NET] Invalid mech ID for movement request");
        return;
    }
    waiting_for_server = true;
    network_battle_client->request_move(id, destination, mech->movement_type_used);
    _message("Moving... (waiting for server)", colors::YELLOW);
    // Once the request is out, the cancel button no longer has a choice to take back.
    if (ui) ui->hide_cancel_movement_button();
}

// Handles the facing choice in two cases: a turn on the spot in place of a move, and the final
// facing after a move. Both send a rotation request, report it to the player and end the
// activation after a delay.
void BattleScene::_online_facing_selected(Mech* unit, int facing) {
    // A facing belongs to this player's activation; once it has passed, a late choice changes nothing.
    if (!unit || !is_my_turn || unit != _state.selected_unit || !_is_player_unit(unit)) return;
    const uint64_t serial = _online_activation;
    if (_state.pending_turn_only) {
        log_debug("Movement", format_text("Turn only: %d -> %d", unit->facing, facing));
        // The cost is computed from the facing the unit has before the turn, so it has to be taken
        // before the turn is reported.
        const int cost = MovementSystem::get_rotation_cost(unit->facing, facing);
        if (network_battle_client) network_battle_client->request_rotate(unit->get_network_id(), facing);
        _report_facing_turned(unit, facing, cost);
        // Cleared so that a second click during the delay does not send the same turn again.
        _state.pending_turn_only = false;
        _end_online_activation_after(FACING_COMPLETION_DELAY, serial);
        return;
    }
    // Outside a turn on the spot, a facing is accepted just while a hex is selected. Resetting
    // selected_hex below makes a repeated choice end here.
    if (_state.selected_hex.is_invalid()) return;
    log_debug("Movement", format_text("Post-movement facing adjustment: %d -> %d", unit->facing, facing));
    if (network_battle_client) network_battle_client->request_rotate(unit->get_network_id(), facing);
    _report_final_facing(unit, facing);
    _state.selected_hex = HexCoord::invalid();
    _end_online_activation_after(FACING_COMPLETION_DELAY, serial);
}

// Applies a movement reply, which is either the outcome of a stand-up attempt or a real move. For
// a move, the board, the unit's fields and the visuals are updated in that order, and an own unit
// whose turn it is gets the facing selector last.
void BattleScene::_on_handler_movement_result(const Dict& result) {
    waiting_for_server = false;
    const int64_t mech_id = result.get_int("mech_id", -1);
    Mech* unit = _find_mech_by_network_id(mech_id);
    if (!unit) {
        EngineOutput::push_error(
            format_text("[BATTLE_NET] Could not find mech with id %lld for movement update",
                        static_cast<long long>(mech_id)));
        return;
    }
    // The mere presence of is_prone marks a stand-up reply. It carries no move to apply, so the
    // handler returns before the hexes are read.
    if (result.has("is_prone")) {
        unit->is_prone = result.get_bool("is_prone", unit->is_prone);
        if (result.get_bool("stand_up_success", false))
            _message("  ✓ " + unit->mech_name + " stands up!", colors::GREEN);
        else
            _message("  ✗ " + unit->mech_name + " fails to stand up and remains prone!", colors::RED);
        unit->update_facing_visual();
        _clear_movement_state();
        update_overlays();
        return;
    }
    const std::optional<HexCoord> from = hex_of(result.get("from_hex"));
    const std::optional<HexCoord> to = hex_of(result.get("to_hex"));
    // The target hex must lie on the board, while the start hex need only be readable. Rejecting
    // the move here leaves the unit and the board untouched.
    if (!from || !to || !hex_grid || !hex_grid->is_valid_hex(*to)) {
        log_warning("Network", "Move result without a board hex to move to: ignored",
                    Dict{{"mech_id", mech_id}});
        return;
    }
    // The unit is taken off the server's start hex and off the hex the scene has for it, as the
    // two may differ. Each is cleared just if this unit stands there, so another unit is not wiped
    // off the board.
    if (hex_grid->get_mech(*from) == unit) hex_grid->set_unit(*from, nullptr);
    if (hex_grid->get_mech(unit->hex_position) == unit) hex_grid->set_unit(unit->hex_position, nullptr);
    // Placed after both clearings, so a move that ends where it began, such as [4,2] to [4,2],
    // still leaves the unit registered.
    hex_grid->set_unit(*to, unit);
    unit->hex_position = *to;
    unit->hexes_moved_this_turn = clamp_int(result.get_int("hexes_moved", 0), 0, 1000);
    unit->current_movement = clamp_int(result.get_int("remaining_mp", 0), 0, 1000);
    // A missing type counts as 1. One outside the known modes leaves movement_type_used unchanged
    // and is described as "moved" in the message.
    const int64_t type = result.get_int("movement_type", 1);
    if (type >= Mech::WALK && type <= Mech::JUMP) unit->movement_type_used = static_cast<int>(type);
    // The server's facing is used when it is sent; without it the unit faces from its start hex
    // towards its destination.
    const int facing = result.has("facing") ? clamp_int(result.get_int("facing", 0), 0, 5)
                                            : FacingSystem::get_facing_to_hex(*from, *to);
    unit->facing = facing;
    unit->update_visual_position(hex_grid);
    unit->update_facing_visual();
    // Cleared before the facing selector is opened below, so the new selection is not cleared
    // along with the old movement.
    _clear_movement_state();
    const char* verb = type == 1 ? "walked" : type == 2 ? "ran" : type == 3 ? "jumped" : "moved";
    _message(format_text("%s %s to [%d,%d] (Remaining: %d MP)", unit->mech_name.c_str(), verb, to->q, to->r,
                         unit->current_movement),
             colors::WHITE);
    if (unit->is_player_controlled && is_my_turn) _show_post_movement_facing_selector(unit, *to);
    update_mech_visibility();
    update_overlays();
}

// Applies a confirmed rotation. The hex stays the same, so the board is not touched, and an
// unknown unit is passed over without a message.
void BattleScene::_on_handler_rotation_result(const Dict& result) {
    waiting_for_server = false;
    Mech* unit = _find_mech_by_network_id(result.get_int("mech_id", -1));
    if (!unit) return;
    // Without new_facing in the reply the unit keeps the facing it has.
    unit->facing = clamp_int(result.get_int("new_facing", unit->facing), 0, 5);
    unit->update_visual_position(hex_grid);
    unit->update_facing_visual();
}

// --- Attacks and heat ---

void BattleScene::_free_hex_of_destroyed_mech(Mech* unit) {
    if (unit && hex_grid && hex_grid->get_mech(unit->hex_position) == unit)
        hex_grid->set_unit(unit->hex_position, nullptr);
}

// Mirrors a volley the server has resolved: attacker's heat, damage per hit, destruction,
// presentation, and then the end of the attack phase. Both units must be known; otherwise nothing
// is applied.
void BattleScene::_on_handler_weapon_fire_result(const Dict& result) {
    waiting_for_server = false;
    Mech* attacker = _find_mech_by_network_id(result.get_int("attacker_id", 0));
    Mech* target = _find_mech_by_network_id(result.get_int("target_id", 0));
    if (!attacker || !target) {
        EngineOutput::push_error("[BATTLE_NET] Could not find attacker or target for weapon fire result");
        return;
    }
    // Set before the HUD and the presenter read it, so both show the heat after firing. A reply
    // without the value keeps the present heat.
    attacker->heat = clamp_int(result.get_int("attacker_heat", attacker->heat), 0, 1000);
    if (ui) ui->update_unit_info(attacker);
    const Array& weapon_results = result.get("results").array_or_empty();
    for (const Value& entry : weapon_results) {
        // Misses stay in the list for the presenter but do no damage. Entries of hit 5, miss, hit
        // 8 lead to two calls with 5 and 8, each for its own location.
        if (!entry.get_bool("hit", false)) continue;
        WeaponAttackSystem::apply_damage(*target, entry.get_string("location", ""),
                                         clamp_int(entry.get_int("damage", 0), 0, 1000));
    }
    if (ui) ui->update_unit_info(target);
    const bool destroyed = result.get_bool("target_destroyed", false);
    // The flag can set the destroyed state but does not take it back: a false from the server
    // leaves whatever the applied damage has done to the unit.
    if (destroyed) {
        target->is_destroyed = true;
        target->mark_destruction_announced(); // the presenter's volley block shows it
        _free_hex_of_destroyed_mech(target);
    }
    if (combat_result_presenter)
        combat_result_presenter->present_weapon_fire_result(
            attacker->mech_name, target->mech_name, weapon_results,
            clamp_int(result.get_int("total_heat", 0), 0, 1000), attacker->heat, destroyed, target);
    battle_components->end_weapon_attack_phase();
    update_mech_visibility();
    update_overlays();
    // This handler also runs for the opponent's volleys, and those must not end anything here. The
    // serial is read now because the activation that fired is the one to be ended.
    if (is_my_turn) _end_online_activation_after(ONLINE_ATTACK_END_DELAY, _online_activation);
}

// Mirrors a physical attack. Unlike the volley handler it goes on when a unit is not found, shows
// "Unknown" for it and still closes the attack phase.
void BattleScene::_on_handler_physical_attack_result(const Dict& result) {
    waiting_for_server = false;
    Mech* attacker = _find_mech_by_network_id(result.get_int("attacker_id", 0));
    Mech* target = _find_mech_by_network_id(result.get_int("target_id", 0));
    const Value& attack = result.get("result");
    if (target && attack.get_bool("hit", false)) {
        WeaponAttackSystem::apply_damage(*target, attack.get_string("location", ""),
                                         clamp_int(attack.get_int("damage", 0), 0, 1000));
        if (ui) ui->update_unit_info(target);
    }
    const bool destroyed = result.get_bool("target_destroyed", false);
    if (destroyed && target) {
        target->is_destroyed = true;
        // Marked as announced just when the attack hit, because the destruction is then shown
        // along with that hit.
        if (attack.get_bool("hit", false)) target->mark_destruction_announced(); // shown with the hit
        _free_hex_of_destroyed_mech(target);
    }
    if (combat_result_presenter)
        combat_result_presenter->present_physical_attack_result(
            attacker ? attacker->mech_name : "Unknown", target ? target->mech_name : "Unknown",
            result.get_string("attack_type", "unknown"), attack.dict_or_empty(), destroyed, target);
    battle_components->end_physical_attack_phase();
    update_mech_visibility();
    update_overlays();
    if (is_my_turn) _end_online_activation_after(ONLINE_ATTACK_END_DELAY, _online_activation);
}

// Applies the heat phase to the units the server lists. An entry for an unknown unit is skipped
// and the others still count. Within an entry the order is heat, shutdown, explosion and
// destruction, and the final report comes last so that it shows the end state.
void BattleScene::_on_handler_heat_phase_result(const Array& results) {
    for (const Value& entry : results) {
        Mech* unit = _find_mech_by_network_id(entry.get_int("mech_id", -1));
        if (!unit) continue;
        unit->heat = clamp_int(entry.get_int("final_heat", 0), 0, 1000);
        const bool shutdown = entry.get_bool("shutdown", false);
        // Compared with the old state before that is overwritten, so a message appears on a change
        // and not in each round a unit stays shut down.
        if (shutdown != unit->is_shutdown())
            _message(unit->mech_name + (shutdown ? " shuts down!" : " restarts!"),
                     shutdown ? colors::RED : colors::GREEN);
        unit->set_is_shutdown(shutdown);
        if (entry.get_bool("ammo_explosion", false)) {
            // A contained explosion does 10 damage at the named location, or at the center torso
            // if none is named. An uncontained one does 20 to the center torso, whatever location
            // the entry carries.
            if (entry.get_bool("ammo_explosion_case", false)) {
                const std::string location = entry.get_string("ammo_explosion_location", "center_torso");
                WeaponAttackSystem::apply_damage(*unit, location, 10);
                _message(format_text("💥 %s AMMO EXPLOSION in %s! (CASE contained it)",
                                     unit->mech_name.c_str(), location.c_str()),
                         colors::ORANGE);
            } else {
                WeaponAttackSystem::apply_damage(*unit, "center_torso", 20);
                _message(
                    format_text("💥 %s AMMO EXPLOSION! No CASE - severe damage!", unit->mech_name.c_str()),
                    colors::RED);
            }
        }
        // The explosion's own damage has already marked the unit destroyed on this side, so whether the
        // destruction is shown is asked of the announcement, not of the flag.
        if (entry.get_bool("mech_destroyed", false)) unit->is_destroyed = true;
        if (unit->needs_destruction_announcement()) {
            // Marked before the effect and message are shown, so a later heat result for the same
            // unit does not announce it again.
            unit->mark_destruction_announced();
            _free_hex_of_destroyed_mech(unit);
            if (combat_result_presenter) combat_result_presenter->show_destruction_effect(unit);
            std::string upper = unit->mech_name;
            std::transform(upper.begin(), upper.end(), upper.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            _message("☠ " + upper + " DESTROYED! ☠", colors::RED);
        }
        if (ui) ui->update_unit_info(unit);
        if (combat_result_presenter)
            combat_result_presenter->present_heat_phase_result(
                unit->mech_name, clamp_int(entry.get_int("initial_heat", 0), 0, 1000), unit->heat,
                clamp_int(entry.get_int("dissipated", 0), 0, 1000), shutdown);
        if (unit == _state.selected_unit && ui) ui->update_unit_info(unit);
    }
    // Sent once after the units, even when the list was empty.
    if (combat_result_presenter) combat_result_presenter->present_heat_phase_separator();
    update_mech_visibility();
}

// --- The end of the match ---

void BattleScene::_record_match_result(bool won, int xp, const char* line) {
    if (_match_result_recorded) return;
    _match_result_recorded = true;
    BattleMatchService* match = _match_service();
    if (match && match->record_match_result(won, xp)) log_info("Combat", line);
}

// Leaves the match and loads the main menu after a pause in which the outcome can be read. Callers
// do not wait for it.
Task<> BattleScene::_leave_match_after(double seconds) {
    co_await get_tree()->wait(seconds);
    // Looked up after the wait, because a pointer taken before it might no longer be valid. The
    // menu is loaded even if the service is gone.
    if (BattleMatchService* match = _match_service()) match->leave_match();
    get_tree()->change_scene_to_file(MAIN_MENU_PATH);
}

// Dismisses the initiative screen if there is one. The main UI is shown in either case, so calling
// this without an open screen is fine.
void BattleScene::_close_initiative_screen() {
    if (Node* screen = get_node_or_null(INITIATIVE_SCREEN_NAME)) {
        log_debug("Match", "Closing initiative screen");
        screen->queue_free();
    }
    if (ui) ui->show_main_ui();
}

void BattleScene::_show_match_over_ui() {
    // A match can end while the initiative screen waits (a player who never rolls forfeits): the end
    // must not be hidden behind it, and nothing is left to end.
    _close_initiative_screen();
    if (ui) ui->update_end_turn_button(false, "END ▶");
}

// Ends the match on the server's verdict: stop the battle, show the outcome, record it, then leave
// after a delay. Draws take their own branch because they are recorded through a different call of
// the service.
void BattleScene::_on_handler_battle_ended(const std::string& winner, const std::string& reason, bool i_won) {
    // One end per match: after it (or after the opponent has gone) a second end event changes nothing.
    if (_match_over) return;
    // Raised before anything else, so events and delayed endings that arrive from now on find the
    // match over and return.
    _match_over = true;
    _battle_over = true;
    _stop_battle();
    _show_match_over_ui();
    if (winner == BattleNetworkEvents::DRAW_WINNER) {
        if (ui) ui->show_game_over(DRAW_VICTOR, DRAW_LOSERS, reason);
        _message("═══ DRAW: " + reason + " ═══", colors::GOLD);
        // Uses the same flag as _record_match_result, so a match cannot be recorded both as a draw
        // and as a win or loss.
        if (!_match_result_recorded) {
            _match_result_recorded = true;
            BattleMatchService* match = _match_service();
            if (match && match->record_match_draw(DRAW_XP))
                log_info("Combat", "Match result recorded: DRAW +" + std::to_string(DRAW_XP) + " XP");
        }
        _leave_match_after(MATCH_END_LEAVE_DELAY);
        return;
    }
    // The presenter is the fallback for a scene without a HUD; the outcome is not shown by both.
    if (ui)
        ui->show_battle_end(i_won, reason);
    else if (combat_result_presenter)
        combat_result_presenter->present_battle_end(i_won, reason);
    if (i_won)
        _record_match_result(true, WIN_XP, "Match result recorded: WIN +100 XP");
    else
        _record_match_result(false, LOSS_XP, "Match result recorded: LOSS +25 XP");
    _leave_match_after(MATCH_END_LEAVE_DELAY);
}

// Treats the opponent's departure as a win by forfeit with its own reward. It raises _match_over
// like a regular end, so a battle-ended event that follows does not record or announce a second
// outcome.
void BattleScene::_on_handler_opponent_disconnected() {
    if (_match_over) return;
    _match_over = true;
    _battle_over = true;
    _stop_battle();
    _show_match_over_ui();
    if (ui) ui->show_message("Opponent disconnected! You win!");
    _record_match_result(true, FORFEIT_WIN_XP, "Match result recorded: WIN by forfeit +50 XP");
    _leave_match_after(OPPONENT_GONE_LEAVE_DELAY);
}

// --- A dropped link ---

void BattleScene::_on_link_dropped() {
    if (_match_over) return;
    log_warning("Network", "Connection to the server lost during the match - reconnecting");
    // A request under way when the link drops may get no reply, and then no result handler would
    // lower this flag.
    waiting_for_server = false;
    _message("⚠ Connection to the server lost - reconnecting...", colors::ORANGE);
}

// Informs the player and changes nothing else: units, phase and activation stay as they are until
// the server's next events.
void BattleScene::_on_match_rejoined() {
    if (_match_over) return;
    log_info("Network", "Back in the match after a reconnection");
    _message("✓ Reconnected - the match goes on", colors::GREEN);
}

// Gives up the match when the link cannot be restored. No win, loss or experience is recorded on
// this path.
void BattleScene::_on_match_link_lost(const std::string& why) {
    // After the match's own end the scene is leaving anyway.
    if (_match_over) return;
    _match_over = true;
    _battle_over = true;
    _stop_battle();
    const std::string text = why + " - returning to the main menu";
    log_warning("Network", text);
    if (ui) ui->show_message(text);
    _message("✖ " + text, colors::RED);
    // A reconnected client that the match refused would otherwise join the lobby's queue meanwhile.
    if (BattleMatchService* match = _match_service()) match->leave_match();
    _leave_match_after(LINK_LOST_LEAVE_DELAY);
}

// Lowers the waiting flag and shows the server's reason. Turn, activation and selected unit are
// unchanged, so the activation goes on after a refusal.
void BattleScene::_on_handler_action_rejected(const std::string& reason) {
    waiting_for_server = false;
    if (ui) ui->show_message("Action rejected: " + reason);
}

void BattleScene::_on_handler_combat_message(const std::string& text, Color color) {
    _message(text, color);
}

} // namespace vordane
