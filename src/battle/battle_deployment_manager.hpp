// The deployment phase that opens every battle: the mechs to be placed wait in a queue; each of this
// client's own mechs is placed by the player (a tap on a free hex of its zone, then a facing), each
// computer mech is handed to the battle scene for a random placement, and the phase ends when the queue
// is empty (locally) or this client reports itself done (online). The battle scene does the actual
// placing; this component decides what may be placed where and writes the deployment lines of the
// combat log.
//
// A mech's side is its "team" metadata. A mech is this client's own when, online, its team is my_team,
// and otherwise when its team is "player".
//
// The guided tutorial is asked through the battle's tutorial source each time (it starts after this
// component is set up); the online controller adapter is an optional slot the integrator fills. A piece
// that is absent has its step skipped.
#pragma once

#include "battle/battle_tutorial.hpp"
#include "engine/core/math_types.hpp"
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "rules/hex_coord.hpp"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vordane {

class HexGrid;
class Mech;

// Team -> the hexes of its deployment zone, in the order the teams were added (error texts list them so).
class DeploymentZones {
  public:
    // Replaces the team's zone, or adds the team at the end.
    void set(const std::string& team, std::vector<HexCoord> hexes);
    // nullptr when the team has no zone.
    const std::vector<HexCoord>* find(const std::string& team) const;
    bool has(const std::string& team) const { return find(team) != nullptr; }
    std::vector<std::string> teams() const;
    bool empty() const { return _zones.empty(); }

  private:
    std::vector<std::pair<std::string, std::vector<HexCoord>>> _zones;
};

// A random placement for a computer mech; `mech` is nullptr for "no placement".
struct AiDeploymentResult {
    HexCoord hex = HexCoord::invalid();
    int facing = 0;
    Mech* mech = nullptr;
    // Mechs of the same team still queued after this one.
    int remaining = 0;

    bool is_empty() const { return mech == nullptr; }
};

class BattleDeploymentManager : public Object {
  public:
    static constexpr const char* PLAYER_TEAM = "player";
    static constexpr const char* ENEMY_TEAM = "enemy";

    // The online controller adapter as deployment sees it. An empty get_deployment_zone: an adapter that
    // does not offer the zone, so the battle scene's zones are used.
    struct BattleAdapter {
        std::function<std::vector<HexCoord>(const std::string& team)> get_deployment_zone;
    };

    BattleDeploymentManager() = default;
    ~BattleDeploymentManager() override = default;

    Signal<> deployment_phase_started;
    Signal<> deployment_phase_ended;
    // (mech, hex, facing 0-5)
    Signal<Mech*, HexCoord, int> mech_deploy_requested;
    Signal<Mech*> ai_deployment_started;
    // (screen position of the tap, hex)
    Signal<Vector2, HexCoord> show_facing_selector_requested;
    Signal<std::string, Color> deployment_message;
    Signal<> my_deployment_complete;
    Signal<> overlays_update_requested;

    // The guided tutorial clears this directly when it places the enemy itself.
    bool deployment_phase = false;
    // Mechs still to be placed, first in first out. Not owned: the battle scene owns its mechs for the
    // whole battle.
    std::deque<Mech*> mechs_to_deploy;
    Mech* current_deploying_mech = nullptr;
    // The hexes offered to the player for the current mech.
    std::vector<HexCoord> valid_deployment_hexes;
    // The battle scene's zones, shared: later changes by the scene are seen here.
    std::shared_ptr<const DeploymentZones> deployment_zones;
    bool is_multiplayer_mode = false;
    std::string my_team;

    // The board answers occupancy; it is forgotten once freed (no board: every hex counts as free).
    void setup(HexGrid* p_hex_grid, bool p_is_multiplayer = false, const std::string& p_my_team = "");
    HexGrid* get_hex_grid() const;
    // Online only.
    void set_battle_adapter(BattleAdapter adapter);
    bool has_battle_adapter() const { return _has_adapter; }
    void set_deployment_zones(std::shared_ptr<const DeploymentZones> zones);
    // Who tells the running tutorial (the battle scene, which outlives this component); nullptr: never a
    // tutorial (every hex allowed, nothing notified).
    void set_tutorial_source(const BattleTutorialSource* source) { _tutorial_source = source; }
    // Appends every element that is a unit (nullptr entries are passed over), in order.
    void queue_mechs_for_deployment(const std::vector<Mech*>& mechs);

    // Sets the phase, writes the mission brief and takes the first mech.
    void start_deployment_phase();
    // Takes the next mech from the queue (or finishes when it is empty).
    void deploy_next_mech();
    // The same step, asked for by the battle scene after a placement.
    void continue_after_placement() { deploy_next_mech(); }
    // A map tap during deployment; true when deployment used it.
    bool handle_hex_click(HexCoord hex, Vector2 screen_position);
    // The facing chosen for the tapped hex; true when used. A cancelled choice never comes here.
    bool on_facing_selected(int facing, HexCoord selected_hex);
    // A random free hex of the current mech's zone and a random facing: one draw of the global generator
    // for the hex, then one for the facing.
    AiDeploymentResult deploy_ai_mech();
    void end_deployment_phase();

    bool is_in_deployment_phase() const { return deployment_phase; }
    Mech* get_current_deploying_mech() const { return current_deploying_mech; }
    int get_remaining_count() const { return static_cast<int>(mechs_to_deploy.size()); }
    const std::vector<HexCoord>& get_valid_deployment_hexes() const { return valid_deployment_hexes; }
    // Among the valid hexes and free of units.
    bool is_valid_deployment_hex(HexCoord hex) const;
    // Whether the mech is this client's own (see the top of this file).
    bool is_my_mech(const Mech* mech) const;

  private:
    bool _is_occupied(HexCoord hex) const;
    // The tutorial while one is active; nullptr otherwise.
    BattleTutorial* _tutorial() const;
    void _message(const std::string& text, Color color) { deployment_message.emit(text, color); }
    void _write_mission_brief(int my_count, int enemy_count);
    void _setup_player_deployment(Mech& mech);
    void _write_mech_card(const Mech& mech);
    void _finish_my_deployment();
    void _clear_state();
    int _queued_count(bool mine) const;

    HexGrid* _hex_grid = nullptr;
    std::weak_ptr<const void> _hex_grid_life;
    BattleAdapter _adapter;
    bool _has_adapter = false;
    const BattleTutorialSource* _tutorial_source = nullptr;
    // Own mechs taken from the queue before the current one in this deployment.
    int _my_mechs_taken = 0;
    // The current mech's placement has been asked for; further taps and facings wait for the next mech.
    bool _placement_requested = false;
};

} // namespace vordane
