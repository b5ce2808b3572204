// Between the battle scene and a battle controller: it creates the controller as its child, keeps a two-way
// map between the scene's mech nodes and the controller's state ids, turns node-level calls into
// controller requests, and turns the controller's signals into node updates, log lines, combat-log lines
// and five signals of its own. Attack results are the battle scene's to report: it writes them once. In play
// it exists in online matches only (the controller is then a NetworkBattleManager running beside the battle
// flow as a shadow model); the local branch is kept for a local controller.
#pragma once

#include "battle/battle_online.hpp"
#include "online/battle_controller.hpp"

#include <map>
#include <string>
#include <vector>

namespace vordane {

class BattleSceneAdapter : public BattleSceneAdapterBase {
  public:
    BattleAdapterHost* battle_scene = nullptr;
    BattleController* battle_manager = nullptr;
    std::map<std::string, Mech*> mech_id_to_node;
    std::map<Mech*, std::string> mech_node_to_id;

    bool setup(BattleAdapterHost* p_battle_scene, bool is_multiplayer,
               const BattleAdapterConfig& config) override;
    std::string register_mech(Mech* mech_node, const std::string& team) override;
    std::vector<HexCoord> get_deployment_zone(const std::string& team) override;
    std::string get_local_team() override;

    void deploy_mech(Mech* mech_node, HexCoord position, int facing);
    void move_mech(Mech* mech_node, const std::vector<HexCoord>& path, GameEnums::MovementType movement_type);
    void change_facing(Mech* mech_node, int new_facing);
    void end_movement(Mech* mech_node);
    void attack(Mech* attacker_node, Mech* target_node, int weapon_index);
    void next_unit();

    Mech* get_mech_node(const std::string& state_id) const;
    std::string get_mech_state_id(Mech* mech_node) const;
    bool is_local_turn() const;

    // "left_arm" -> "Left Arm".
    static std::string display_location(const std::string& location);

  private:
    void _connect_controller();
    BattleHud* _ui() const;
    HexGrid* _board() const;
    void _message(const std::string& text, Color color);
    void _sync_node(Mech* node, const MechState& state);
    void _on_attack_resolved(const Dict& result);
};

} // namespace vordane
