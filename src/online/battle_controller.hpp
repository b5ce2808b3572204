// One battle held as a BattleState and offered as requests, queries and signals. Two implementations: the
// authoritative in-process LocalBattleManager and the NetworkBattleManager, which forwards every request to
// the game server and rebuilds its state from the server's events. The base supplies the identity answers
// of a local authoritative controller, the read-only queries, the initial state built from a
// configuration, the shared checks of actions and the replacement of the whole state with its change
// signals. An operation an implementation leaves out reports "must be overridden" on the engine's error
// output and answers a neutral value.
#pragma once

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"
#include "foundation/game_enums.hpp"
#include "online/battle_state.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vordane {

class HexGrid;
class NetworkBattleClient;

// The configuration `initialize` takes; each implementation reads only its own keys.
struct BattleControllerConfig {
    std::optional<int64_t> rng_seed;
    std::optional<GridSize> map_size;
    std::optional<std::vector<std::string>> teams;
    NetworkBattleClient* battle_client = nullptr;
    std::optional<int64_t> match_id;
    std::optional<int> local_peer_id;
    std::optional<std::string> local_team;
    HexGrid* hex_grid = nullptr;
    // Optional provider of movement options (no object in the game offers one).
    class MovementOptionsProvider* movement_system = nullptr;
    const void* combat_system = nullptr; // kept, never read
    const void* los_system = nullptr;    // kept, never read
    std::vector<Dict> player_mechs;
    std::vector<Dict> enemy_mechs;
};

// What the local controller asks a movement provider.
class MovementOptionsProvider {
  public:
    virtual ~MovementOptionsProvider() = default;
    virtual Dict get_movement_options(HexCoord from, int walk_mp, int run_mp, int jump_mp) = 0;
};

// {"walk", "run", "jump"} lists of hexes.
struct MovementOptions {
    std::vector<HexCoord> walk;
    std::vector<HexCoord> run;
    std::vector<HexCoord> jump;
    bool empty() const { return walk.empty() && run.empty() && jump.empty(); }
};

struct ActionParams {
    std::string mech_id;
    HexCoord position = HexCoord::invalid();
    std::string attacker_id;
    std::string defender_id;
    int facing = -1;
};

struct ActionCheck {
    bool valid = false;
    std::string error;
};

class BattleController : public Node {
  public:
    using TurnPhase = GameEnums::TurnPhase;

    explicit BattleController(std::string name = "BattleController") : Node(std::move(name)) {}
    ~BattleController() override = default;

    // --- Signals, in the order of declaration ---
    Signal<std::shared_ptr<BattleState>> state_changed;
    Signal<TurnPhase> phase_changed;
    Signal<int> turn_changed;
    Signal<const std::string&> active_team_changed;
    Signal<const std::string&> active_unit_changed;
    Signal<const std::string&> deployment_started;
    Signal<const std::vector<HexCoord>&> deployment_zone_ready;
    Signal<const std::string&, HexCoord> mech_deployed;
    Signal<const std::string&> deployment_complete;
    Signal<const std::string&> movement_started;
    Signal<const std::string&, const MovementOptions&> movement_options_ready;
    Signal<const std::string&, const std::vector<HexCoord>&, HexCoord> movement_executed;
    Signal<const std::string&> facing_change_started;
    Signal<const std::string&, int, int> facing_changed; // id, new facing, mp cost
    Signal<const std::string&, const std::string&> attack_started;
    Signal<const Dict&> attack_resolved;
    // Team -> roll total, in the order of the teams.
    Signal<const std::vector<std::pair<std::string, int>>&> initiative_rolled;
    Signal<const std::vector<std::string>&> turn_order_determined;
    Signal<const std::string&, const std::string&> game_over; // winner, reason
    Signal<int, const std::string&> error_occurred;

    // --- Operations ---
    std::shared_ptr<BattleState> get_state() const { return _state; }
    virtual bool is_multiplayer() const { return false; }
    virtual bool has_authority() const { return true; }
    virtual int get_local_player_id() const { return 1; }
    virtual std::string get_local_team() const { return "player"; }
    virtual bool initialize(const BattleControllerConfig& config);
    void set_rng_seed(int64_t seed_value);
    virtual void request_start_deployment();
    virtual std::vector<HexCoord> get_deployment_zone(const std::string& team);
    virtual void request_deploy_mech(const std::string& mech_id, HexCoord position, int facing);
    bool is_deployment_complete() const;
    virtual void request_roll_initiative();
    virtual void request_start_movement(const std::string& mech_id);
    virtual MovementOptions get_movement_options(const std::string& mech_id);
    virtual void request_execute_movement(const std::string& mech_id, const std::vector<HexCoord>& path,
                                          GameEnums::MovementType movement_type);
    virtual void request_change_facing(const std::string& mech_id, int new_facing);
    virtual void request_end_movement(const std::string& mech_id);
    virtual void request_declare_attack(const std::string& attacker_id, const std::string& defender_id,
                                        int weapon_index);
    virtual std::vector<std::string> get_valid_targets(const std::string& mech_id);
    virtual int get_attack_modifier(const std::string& attacker_id, const std::string& defender_id,
                                    int weapon_index);
    virtual void request_physical_attack(const std::string& attacker_id, const std::string& defender_id,
                                         GameEnums::PhysicalAttackType attack_type);
    virtual void request_next_unit();
    virtual void request_end_phase();
    virtual void request_end_turn();
    bool is_local_player_turn() const;
    bool is_local_mech(const std::string& mech_id) const;
    std::vector<MechState*> get_team_mechs(const std::string& team) const;
    std::vector<MechState*> get_active_mechs() const;
    bool is_battle_over() const;
    bool is_initialized() const { return _is_initialized; }

    // --- For the implementations ---
    void _set_state(std::shared_ptr<BattleState> new_state);
    std::shared_ptr<BattleState> _create_initial_state(const BattleControllerConfig& config) const;
    // "deploy" (mech_id, position), "move" (mech_id), "attack" (attacker_id, defender_id), "facing"
    // (mech_id, facing).
    ActionCheck _validate_action(const std::string& action_type, const ActionParams& params);

  protected:
    void _not_overridden(const char* operation) const;

    std::shared_ptr<BattleState> _state;
    bool _is_initialized = false;
};

} // namespace vordane
