// The plain record of one battle that a battle controller owns: every mech as a MechState keyed by its id
// text (server ids written in decimal, or a controller's own "local_N" / "mech_N"), each side's ids, the
// phase and turn, the active side and unit, initiative results, the activation order and the deployment
// bookkeeping. It holds data and answers queries; every rule lives in the controllers.
//
// Several facts are kept twice: the controllers maintain one field (`position`, the four armor and
// structure maps, `current_heat`, `heat_sinks`, `has_attacked`, `is_active`) and the dictionary form
// carries its twin (`hex_position`, `armor`, `heat`, ...). Nothing reads the dictionary form in play.
#pragma once

#include "engine/core/value.hpp"
#include "foundation/game_enums.hpp"
#include "rules/hex_coord.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vordane {

// Columns and rows of the board a controller checks positions against.
struct GridSize {
    int columns = 18;
    int rows = 18;
    bool operator==(const GridSize&) const = default;
};

class MechState {
  public:
    std::string id;
    std::string name;
    std::string team;
    std::string pilot_name;
    int tonnage = 50;
    HexCoord hex_position = HexCoord::invalid();
    HexCoord position = HexCoord::invalid();
    int facing = 0;
    bool is_deployed = false;
    std::string chassis;
    std::string variant;
    int walk_mp = 4;
    int run_mp = 6;
    int jump_mp = 0;
    int current_mp = 4;
    GameEnums::MovementType movement_type_used = GameEnums::MovementType::NONE;
    int hexes_moved = 0;
    bool has_moved = false;
    int pilot_gunnery = 4;
    int pilot_piloting = 5;
    int initiative = 0;
    bool has_attacked = false;
    Dict max_armor;
    Dict current_armor;
    Dict max_structure;
    Dict current_structure;
    Dict armor = default_armor();
    Dict internal_structure = default_internal_structure();
    Array weapons;
    int heat = 0;
    int current_heat = 0;
    int heat_capacity = 30;
    int heat_dissipation = 10;
    int heat_sinks = 10;
    bool is_active = true;
    bool is_destroyed = false;
    bool is_shutdown = false;
    bool is_prone = false;
    bool has_fired = false;
    bool has_physical_attacked = false;

    static Dict default_armor();
    static Dict default_internal_structure();

    void reset_for_new_turn();
    // The 29-key mech record.
    Dict to_dict() const;
    static std::shared_ptr<MechState> from_dict(const Dict& data);
};

class BattleState {
  public:
    using MechEntry = std::pair<std::string, std::shared_ptr<MechState>>;

    // In insertion order; a replaced id keeps its place.
    std::vector<MechEntry> mechs;
    // Team -> ids in the order they were added (in the order the teams first appeared).
    std::vector<std::pair<std::string, std::vector<std::string>>> team_mechs = {{"player", {}},
                                                                                {"enemy", {}}};
    int current_turn = 1;
    int turn_number = 0;
    GameEnums::TurnPhase current_phase = GameEnums::TurnPhase::DEPLOYMENT;
    std::string initiative_winner;
    std::vector<std::string> activation_order;
    int current_activation_index = 0;
    std::vector<std::pair<std::string, bool>> deployment_complete = {{"player", false}, {"enemy", false}};
    int64_t rng_seed = 0;
    GridSize map_size;
    std::vector<std::string> teams = {"player", "enemy"};
    std::string active_team;
    std::string active_unit_id;
    std::vector<std::string> turn_order;
    // Team -> last initiative total, in the order the teams were written.
    std::vector<std::pair<std::string, int>> initiative_rolls;
    std::vector<std::pair<std::string, std::vector<HexCoord>>> deployment_zones = {{"player", {}},
                                                                                   {"enemy", {}}};

    void add_mech(std::shared_ptr<MechState> mech_state);
    MechState* get_mech(const std::string& mech_id) const;
    std::vector<MechState*> get_mechs_for_team(const std::string& team) const;
    std::vector<MechState*> get_team_mechs(const std::string& team) const { return get_mechs_for_team(team); }
    std::vector<MechState*> get_active_mechs(const std::string& team = "") const;
    bool all_mechs_deployed() const;
    std::string get_winning_team() const;
    MechState* get_mech_at_hex(HexCoord hex) const;
    bool is_deployment_complete() const;
    void mark_deployment_complete(const std::string& team);
    std::vector<MechState*> get_undeployed_mechs(const std::string& team) const;
    MechState* get_current_mech() const;
    MechState* advance_activation();
    void reset_activation_order() { current_activation_index = 0; }
    int initiative_roll(const std::string& team) const;

    // The nine-key dictionary form.
    Dict to_dict() const;
    static std::shared_ptr<BattleState> from_dict(const Dict& data);

  private:
    const std::vector<std::string>* _team_ids(const std::string& team) const;
};

// A hex as the protocol and the dictionary forms carry it: [q, r].
Array hex_to_array(HexCoord hex);
// The first two numbers of an array of at least two; (-1, -1) and `ok` false for anything else.
HexCoord hex_from_pair(const Value& value, bool* ok = nullptr);

} // namespace vordane
