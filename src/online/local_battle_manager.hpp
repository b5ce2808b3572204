// The authoritative in-process battle controller: deployment zones of two rows at each edge, one 2d6
// initiative roll per side, an interleaved order of activation that serves all three unit phases, movement
// within a step-count reach, facing charged per hexside, heat dissipation, and the end of the battle
// looked for once per turn. It has no attack rules: the attack phases only pass from unit to unit.
//
// Nothing in the game creates one (the battle scene's adapter is set up for online matches only); it stands
// as the interface's local implementation. Its dice come from its own generator, seeded once from the
// state's seed, so a battle with a given seed replays exactly.
#pragma once

#include "engine/core/random.hpp"
#include "online/battle_controller.hpp"

namespace vordane {

class LocalBattleManager : public BattleController {
  public:
    LocalBattleManager() : BattleController("LocalBattleManager") {}

    bool initialize(const BattleControllerConfig& config) override;
    void request_start_deployment() override;
    std::vector<HexCoord> get_deployment_zone(const std::string& team) override;
    void request_deploy_mech(const std::string& mech_id, HexCoord position, int facing) override;
    void request_roll_initiative() override;
    void request_start_movement(const std::string& mech_id) override;
    MovementOptions get_movement_options(const std::string& mech_id) override;
    void request_execute_movement(const std::string& mech_id, const std::vector<HexCoord>& path,
                                  GameEnums::MovementType movement_type) override;
    void request_change_facing(const std::string& mech_id, int new_facing) override;
    void request_end_movement(const std::string& mech_id) override;
    void request_next_unit() override;
    void request_end_phase() override;
    void request_end_turn() override;

    // Hexes reachable from `start` with `points` steps of 1, in the order reached, the start excluded.
    std::vector<HexCoord> _get_reachable_hexes(HexCoord start, int points) const;
    const std::vector<std::string>& turn_order() const { return _turn_order; }
    // The controller's dice (tests script them).
    Random& dice() { return _rng; }

  private:
    void _add_config_mech(const Dict& data, const std::string& team);
    void _build_zones(GridSize size);
    bool _is_passable(HexCoord hex) const;
    void _start_initiative_phase();
    void _start_movement_phase();
    void _start_attack_phase(TurnPhase phase);
    void _start_heat_phase();
    void _start_end_phase();
    void _next_phase();
    void _next_unit();
    void _activate_current(bool movement);
    std::string _team_after(const std::string& team) const;

    HexGrid* _hex_grid = nullptr;
    MovementOptionsProvider* _movement_system = nullptr;
    const void* _combat_system = nullptr;
    const void* _los_system = nullptr;
    std::vector<std::pair<std::string, std::vector<HexCoord>>> _deployment_zones;
    Random _rng{0};
    std::vector<std::string> _turn_order;
    int _current_turn_index = 0;
};

} // namespace vordane
