// The online battle controller: no authority. Each request becomes a request to the game server through the
// battle network client, and every change of its state comes from a server event the client re-emits. The
// few answers it gives itself (movement windows, targets, an attack modifier) are rough previews from its
// own state. In play it is the adapter's shadow model of the match; its request operations have no caller.
#pragma once

#include "online/battle_controller.hpp"
#include "rules/board_view.hpp"

#include <cstdint>
#include <string>

namespace vordane {

class NetworkBattleManager : public BattleController {
  public:
    NetworkBattleManager() : BattleController("NetworkBattleManager") {}

    bool is_multiplayer() const override { return true; }
    bool has_authority() const override { return false; }
    int get_local_player_id() const override { return _local_peer_id; }
    std::string get_local_team() const override { return _local_team; }

    bool initialize(const BattleControllerConfig& config) override;
    void request_start_deployment() override {}
    std::vector<HexCoord> get_deployment_zone(const std::string& team) override;
    // Online each side deploys in the three rows at its own edge of the board.
    static constexpr int EDGE_ROWS = 3;
    static bool in_edge_rows(HexCoord hex, const std::string& team, int board_rows) {
        return team == "player" ? hex.r >= board_rows - EDGE_ROWS : hex.r < EDGE_ROWS;
    }
    void request_deploy_mech(const std::string& mech_id, HexCoord position, int facing) override;
    void request_roll_initiative() override {}
    void request_start_movement(const std::string&) override {}
    MovementOptions get_movement_options(const std::string& mech_id) override;
    void request_execute_movement(const std::string& mech_id, const std::vector<HexCoord>& path,
                                  GameEnums::MovementType movement_type) override;
    void request_change_facing(const std::string& mech_id, int new_facing) override;
    void request_end_movement(const std::string& mech_id) override;
    void request_declare_attack(const std::string& attacker_id, const std::string& defender_id,
                                int weapon_index) override;
    std::vector<std::string> get_valid_targets(const std::string& mech_id) override;
    int get_attack_modifier(const std::string& attacker_id, const std::string& defender_id,
                            int weapon_index) override;
    void request_physical_attack(const std::string& attacker_id, const std::string& defender_id,
                                 GameEnums::PhysicalAttackType attack_type) override;
    void request_next_unit() override;
    void request_end_phase() override { request_next_unit(); }
    void request_end_turn() override { request_next_unit(); }

    // An undeployed mech for a scene unit; its id is "local_" and the number of mechs before it.
    std::string add_local_mech(const Dict& mech_data, const std::string& team);

    // The integer an id text goes out as: its value when it is a whole decimal number, else its hash.
    static int64_t outgoing_id(const std::string& id_text);
    // The larger of |dq| and |dr|.
    static int preview_distance(HexCoord a, HexCoord b);

    const std::string& pending_action() const { return _pending_action; }
    int64_t match_id() const { return _match_id; }

  private:
    void _connect_client();
    std::vector<HexCoord> _window(HexCoord from, int points) const;

    void _on_deployment_started(int64_t match_id, const std::string& my_team);
    void _on_mech_deployed(int64_t mech_id, const Dict& mech_data, HexCoord hex, int facing,
                           const std::string& team);
    void _on_initiative_result(const Dict& result);
    void _on_phase_changed(const std::string& phase, int turn);
    void _on_unit_activated(int64_t mech_id, bool is_mine);
    void _on_mech_moved(const Dict& result);
    void _on_mech_rotated(const Dict& result);
    void _on_weapons_fired(const Dict& result);
    void _on_physical_attack(const Dict& result);
    void _on_heat_phase(const Array& results);
    void _on_battle_ended(const std::string& winner, const std::string& reason);
    void _on_action_rejected(const std::string& reason);
    void _on_opponent_disconnected();

    NetworkBattleClient* _battle_client = nullptr;
    int64_t _match_id = -1;
    int _local_peer_id = -1;
    std::string _local_team;
    // The board the zones are read from (the map both players and the server build); without one, the
    // zones are the sides' rows over the map's size.
    const BoardView* _board = nullptr;
    std::weak_ptr<const void> _board_life;
    std::optional<GridSize> _map_size;
    std::string _pending_action;
};

} // namespace vordane
