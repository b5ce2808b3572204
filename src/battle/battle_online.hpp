// What the battle scene needs of the online client in a match. The network service node
// ("NetworkManager") implements BattleMatchService: the match it holds, the three server events the scene
// and the initiative screen take directly, the calls they send to the server, and the makers of the
// match's three online components. Those components (the battle network client, the controller adapter
// and the network handler) come with the online client; the scene reaches them through these interfaces.
// A tree without the service, or a service without a match, gives a local battle.
#pragma once

#include "battle/battle_components_integrator.hpp"
#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"
#include "rules/hex_coord.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vordane {

class BattleHud;
class CanvasItem;
class Control;
class HexGrid;
class Mech;
class SceneTree;

// The battle's link to the game server: each request is one remote call stamped with the match id.
class BattleNetworkClientBase : public Node {
  public:
    static constexpr const char* NODE_NAME = "NetworkBattleClient";
    BattleNetworkClientBase() : Node(NODE_NAME) {}

    virtual void setup(int64_t match_id, const std::string& team) = 0;
    virtual void request_deploy_mech(const Dict& mech_data, HexCoord hex_pos, int facing) = 0;
    virtual void notify_deployment_complete() = 0;
    virtual void request_move(int64_t mech_id, HexCoord target_hex, int movement_type) = 0;
    virtual void request_stand_up(int64_t mech_id) = 0;
    virtual void request_rotate(int64_t mech_id, int new_facing) = 0;
    virtual void request_fire(int64_t attacker_id, int64_t target_id,
                              const std::vector<int>& weapon_indices) = 0;
    virtual void request_physical_attack(int64_t attacker_id, int64_t target_id,
                                         const std::string& attack_type) = 0;
    virtual void request_end_activation(int64_t mech_id) = 0;
};

// What the controller adapter reads of the battle scene.
class BattleAdapterHost {
  public:
    virtual ~BattleAdapterHost() = default;
    virtual HexGrid* get_adapter_hex_grid() = 0;
    // nullptr: a battle without a HUD.
    virtual BattleHud* get_adapter_ui() = 0;
};

struct BattleAdapterConfig {
    int map_columns = 0;
    int map_rows = 0;
    BattleNetworkClientBase* battle_client = nullptr;
    int64_t match_id = -1;
    int local_peer_id = -1;
    std::string local_team;
};

// The controller adapter: the match's shadow model beside the battle flow.
class BattleSceneAdapterBase : public Node {
  public:
    static constexpr const char* NODE_NAME = "BattleAdapter";
    BattleSceneAdapterBase() : Node(NODE_NAME) {}

    virtual bool setup(BattleAdapterHost* battle_scene, bool is_multiplayer,
                       const BattleAdapterConfig& config) = 0;
    // The unit's id in the shadow state; "" without one.
    virtual std::string register_mech(Mech* mech_node, const std::string& team) = 0;
    virtual std::vector<HexCoord> get_deployment_zone(const std::string& team) = 0;
    virtual std::string get_local_team() = 0;

    Signal<> deployment_phase_started;
    Signal<> deployment_complete;
    Signal<int, int, const std::string&> initiative_rolled; // player roll, enemy roll, winner
    Signal<Mech*> movement_phase_started;
    Signal<Mech*> attack_phase_started;
    Signal<> turn_ended;
};

// The online handler as the battle scene sees it: 15 signals, in the order the scene subscribes them.
class BattleNetworkEvents : public BattleNetworkHandlerBase {
  public:
    // The winner the game server names when both sides lost their last mechs at once.
    static constexpr const char* DRAW_WINNER = "draw";

    virtual void set_my_team(const std::string& team) = 0;
    virtual void set_is_my_turn(bool value) = 0;

    Signal<const std::string&> deployment_phase_requested;
    // mech data, hex, facing, team, mech id
    Signal<const Dict&, HexCoord, int, const std::string&, int64_t> enemy_mech_created;
    Signal<int64_t, HexCoord, int, const std::string&> my_mech_confirmed; // id, hex, facing, name
    Signal<const Dict&> initiative_received;
    Signal<const std::string&, int, int> phase_changed_processed; // phase, turn, phase enum
    Signal<int64_t, bool> unit_activated_processed;
    Signal<const Dict&> movement_result;
    Signal<const Dict&> rotation_result;
    Signal<const Dict&> weapon_fire_result;
    Signal<const Dict&> physical_attack_result;
    Signal<const Array&> heat_phase_result;
    Signal<const std::string&, const std::string&, bool> battle_ended_processed; // winner, reason, i won
    Signal<const std::string&> action_rejected_message;
    Signal<> opponent_disconnected_event;
    Signal<const std::string&, Color> combat_message;
};

// Writes the server's results of an online match into the combat log, with the short effects on the units
// concerned (a flash on a hit, a fade on a destruction). Results are read leniently.
class BattleResultPresenter {
  public:
    virtual ~BattleResultPresenter() = default;
    virtual void present_weapon_fire_result(const std::string& attacker_name, const std::string& target_name,
                                            const Array& weapon_results, int total_heat, int attacker_heat,
                                            bool target_destroyed, CanvasItem* target_node) = 0;
    virtual void present_physical_attack_result(const std::string& attacker_name,
                                                const std::string& target_name,
                                                const std::string& attack_type, const Dict& attack_result,
                                                bool target_destroyed, CanvasItem* target_node) = 0;
    virtual void present_heat_phase_result(const std::string& mech_name, int initial_heat, int final_heat,
                                           int dissipated, bool shutdown) = 0;
    virtual void present_heat_phase_separator() = 0;
    virtual void present_battle_end(bool i_won, const std::string& reason) = 0;
    virtual void show_destruction_effect(CanvasItem* target) = 0;
};

class BattleMatchService {
  public:
    virtual ~BattleMatchService() = default;
    virtual bool match_in_progress() const = 0;
    virtual std::string match_team() const = 0;
    virtual int64_t match_id() const = 0;
    virtual std::string match_opponent_name() const = 0;
    virtual int match_local_peer_id() const = 0;
    // Sends one server_ call to the game server (peer 1).
    virtual void send_to_server(const std::string& call, const Array& args) = 0;
    virtual void leave_match() = 0;
    virtual Signal<>& all_deployed_signal() = 0;
    // players ready, players total, "roll" or "start"
    virtual Signal<int64_t, int64_t, const std::string&>& initiative_waiting_signal() = 0;
    virtual Signal<const Dict&>& initiative_result_signal() = 0;

    virtual std::unique_ptr<BattleNetworkClientBase> make_battle_client() = 0;
    virtual std::unique_ptr<BattleSceneAdapterBase> make_battle_adapter() = 0;
    virtual std::unique_ptr<BattleNetworkEvents> make_network_handler() = 0;
    // The presenter of the server's results, writing into this HUD's combat log (nullptr: no HUD, and the
    // presenter then writes nowhere).
    virtual std::unique_ptr<BattleResultPresenter> make_result_presenter(BattleHud* ui) = 0;
    // Records an online match's outcome in the player's progress: the result, then the XP. False when the
    // game has no player data.
    virtual bool record_match_result(bool won, int xp) = 0;
    // Records a drawn match (neither a win nor a loss), then the XP. False without player data.
    virtual bool record_match_draw(int xp) = 0;

    // The overlay that follows the automatic reconnection after a dropped link (hidden until then); the
    // battle scene places it above its HUD.
    virtual std::unique_ptr<Control> make_reconnection_overlay() = 0;
    // The link to the game server dropped: the automatic reconnection has started.
    virtual Signal<>& link_dropped_signal() = 0;
    // The server took this client back into its match after a reconnection: play goes on.
    virtual Signal<>& match_rejoined_signal() = 0;
    // The match cannot go on for this client: the reconnection failed or was cancelled, or the server
    // refused the rejoin. The text tells the player why.
    virtual Signal<const std::string&>& match_link_lost_signal() = 0;
};

// The tree's NetworkManager as a match service; nullptr without it.
BattleMatchService* find_battle_match_service(const SceneTree* tree);

} // namespace vordane
