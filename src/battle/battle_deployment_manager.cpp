// The deployment phase: queue, zones, the player's taps and facings, random computer placements and the
// combat-log lines of the brief and the mech cards.
#include "battle/battle_deployment_manager.hpp"

#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/random.hpp"
#include "rules/text_format.hpp"

#include <algorithm>

namespace vordane {

namespace {

// Runs the placement of queued mechs one at a time, deciding who places each and on which hexes,
// while listeners do the actual placing. start_deployment_phase opens the phase and
// deploy_next_mech takes the front of the queue. For an own mech, the offered hexes are filled in,
// a tap asks for the facing selector, and the chosen facing emits the placement request. For a
// computer mech, a signal goes out and deploy_ai_mech picks hex and facing. After either placement
// deploy_next_mech has to be called again, or the phase stands still. current_deploying_mech,
// valid_deployment_hexes and _placement_requested carry the state between these calls.
const std::string CARD_RULE = "─────────────────────────────────────────";

// The team list of an error text: ["player", "enemy"].
std::string team_list_text(const std::vector<std::string>& teams) {
    std::string text = "[";
    for (size_t i = 0; i < teams.size(); ++i) {
        if (i > 0) text += ", ";
        text += "\"" + teams[i] + "\"";
    }
    return text + "]";
}

} // namespace

// --- DeploymentZones ---

void DeploymentZones::set(const std::string& team, std::vector<HexCoord> hexes) {
    // A plain search in insertion order keeps a replaced team at its old position, so teams()
    // lists it where it was first added.
    for (auto& [name, zone] : _zones) {
        if (name == team) {
            zone = std::move(hexes);
            return;
        }
    }
    _zones.emplace_back(team, std::move(hexes));
}

// The pointer leads into the stored list itself. A later set() may move or replace that list, so
// use the result at once or copy it.
const std::vector<HexCoord>* DeploymentZones::find(const std::string& team) const {
    for (const auto& [name, zone] : _zones)
        if (name == team) return &zone;
    return nullptr;
}

std::vector<std::string> DeploymentZones::teams() const {
    std::vector<std::string> names;
    names.reserve(_zones.size());
    for (const auto& entry : _zones)
        names.push_back(entry.first);
    return names;
}

// --- Set-up ---

void BattleDeploymentManager::setup(HexGrid* p_hex_grid, bool p_is_multiplayer,
                                    const std::string& p_my_team) {
    _hex_grid = p_hex_grid;
    // The token tells whether the board still exists without touching the board. A null board gets
    // an empty token, which counts as expired, so get_hex_grid returns nullptr in that case too.
    _hex_grid_life = p_hex_grid != nullptr ? p_hex_grid->life_token() : std::weak_ptr<const void>();
    is_multiplayer_mode = p_is_multiplayer;
    my_team = p_my_team;
}

HexGrid* BattleDeploymentManager::get_hex_grid() const {
    // The raw pointer is handed out only while the token lives; reading _hex_grid directly would
    // skip this test.
    return _hex_grid_life.expired() ? nullptr : _hex_grid;
}

void BattleDeploymentManager::set_battle_adapter(BattleAdapter adapter) {
    _adapter = std::move(adapter);
    _has_adapter = true;
}

void BattleDeploymentManager::set_deployment_zones(std::shared_ptr<const DeploymentZones> zones) {
    deployment_zones = std::move(zones);
}

void BattleDeploymentManager::queue_mechs_for_deployment(const std::vector<Mech*>& mechs) {
    // Entries go behind those already waiting, and a mech passed in twice is queued twice.
    for (Mech* mech : mechs)
        if (mech != nullptr) mechs_to_deploy.push_back(mech);
}

// --- Queries ---

bool BattleDeploymentManager::is_my_mech(const Mech* mech) const {
    if (mech == nullptr) return false;
    const std::string team = mech->get_team();
    // Online the name "player" has no special meaning: with my_team "enemy", the mechs of team
    // "enemy" are the own ones.
    return is_multiplayer_mode ? team == my_team : team == PLAYER_TEAM;
}

bool BattleDeploymentManager::_is_occupied(HexCoord hex) const {
    const HexGrid* grid = get_hex_grid();
    return grid != nullptr && grid->get_unit(hex) != nullptr;
}

bool BattleDeploymentManager::is_valid_deployment_hex(HexCoord hex) const {
    // Occupancy is asked of the board at the moment of the call, so the stored zone list need not
    // shrink as mechs are placed on it.
    const bool in_zone = std::find(valid_deployment_hexes.begin(), valid_deployment_hexes.end(), hex) !=
                         valid_deployment_hexes.end();
    return in_zone && !_is_occupied(hex);
}

BattleTutorial* BattleDeploymentManager::_tutorial() const {
    BattleTutorial* tutorial = _tutorial_source ? _tutorial_source->active_tutorial() : nullptr;
    // A tutorial that exists but is not active is treated like none, so callers need just a null
    // test.
    return tutorial && tutorial->is_tutorial_active() ? tutorial : nullptr;
}

int BattleDeploymentManager::_queued_count(bool mine) const {
    // is_my_mech is false for nullptr, so an empty entry in the queue would be counted on the
    // other side. Online, "not mine" covers every team but my_team.
    return static_cast<int>(std::count_if(mechs_to_deploy.begin(), mechs_to_deploy.end(),
                                          [&](const Mech* mech) { return is_my_mech(mech) == mine; }));
}

// --- The phase ---

void BattleDeploymentManager::start_deployment_phase() {
    deployment_phase = true;
    _my_mechs_taken = 0;
    // The counts have to be taken before deploy_next_mech removes the first mech, or the brief
    // would be one short.
    _write_mission_brief(_queued_count(true), _queued_count(false));
    deployment_phase_started.emit();
    deploy_next_mech();
}

void BattleDeploymentManager::_write_mission_brief(int my_count, int enemy_count) {
    _message("", colors::WHITE);
    _message("╔════════════════════════════════════════════╗", colors::GOLD);
    _message("║       DEPLOYMENT PHASE - PLACE MECHS      ║", colors::GOLD);
    _message("╚════════════════════════════════════════════╝", colors::GOLD);
    _message("", colors::WHITE);
    _message("📋 MISSION BRIEF:", colors::CYAN);
    _message(format_text(my_count == 1 ? "  • Your Lance: %d mech to deploy"
                                       : "  • Your Lance: %d mechs to deploy",
                         my_count),
             colors::WHITE);
    _message(format_text(enemy_count == 1 ? "  • Enemy Force: %d mech detected"
                                          : "  • Enemy Force: %d mechs detected",
                         enemy_count),
             colors::RED);
    _message("", colors::WHITE);
    _message("🎯 DEPLOYMENT INSTRUCTIONS:", colors::YELLOW);
    _message("  1. Click on a GREEN hex in the southern zone", colors::WHITE);
    _message("  2. Select facing direction for each mech", colors::WHITE);
    // "all 1 mechs" reads wrong: a single mech is "your" mech.
    _message(format_text(my_count == 1 ? "  3. Deploy your %d mech to begin battle"
                                       : "  3. Deploy all %d mechs to begin battle",
                         my_count),
             colors::WHITE);
    _message("", colors::WHITE);
}

void BattleDeploymentManager::deploy_next_mech() {
    // Opponent mechs queued online are passed over in a loop, so a long run of them cannot deepen the stack.
    while (true) {
        // An empty queue is the sole way this loop finishes the phase. Online just this client's
        // part is done, so a different signal is sent than in a local battle.
        if (mechs_to_deploy.empty()) {
            if (is_multiplayer_mode) {
                _finish_my_deployment();
            } else {
                end_deployment_phase();
            }
            return;
        }

        Mech* mech = mechs_to_deploy.front();
        mechs_to_deploy.pop_front();
        if (mech == nullptr) continue;
        current_deploying_mech = mech;
        // Opens the new mech to taps and facings; left true from the previous placement, it would
        // block them.
        _placement_requested = false;

        if (is_my_mech(mech)) {
            // The card must be written before the counter rises. With three own mechs the first
            // card sees 0 taken and 2 queued and shows [1/3]; the last sees 2 taken and 0 queued
            // and shows [3/3].
            _setup_player_deployment(*mech);
            ++_my_mechs_taken;
            return;
        }
        if (is_multiplayer_mode) {
            EngineOutput::push_error(
                "[DEPLOY] Trying to deploy opponent's mech locally - this shouldn't happen!");
            // The mech has already left the queue, so it is dropped here without a placement. It
            // stays the current mech just until the next pass replaces it or the finish clears it.
            continue;
        }
        // current_deploying_mech is set by now, which deploy_ai_mech depends on. The method
        // returns and waits for continue_after_placement.
        ai_deployment_started.emit(mech);
        return;
    }
}

void BattleDeploymentManager::_setup_player_deployment(Mech& mech) {
    // Online without a team name, the zone of "player" is looked up instead.
    const std::string team = is_multiplayer_mode && !my_team.empty() ? my_team : std::string(PLAYER_TEAM);

    // An adapter that offers a zone takes precedence over the shared zones, even when the list it
    // returns is empty. Whichever source is used, the hexes are stored as this object's own copy,
    // so later zone changes do not reach the mech being placed.
    if (_has_adapter && _adapter.get_deployment_zone) {
        valid_deployment_hexes = _adapter.get_deployment_zone(team);
    } else if (const std::vector<HexCoord>* zone =
                   deployment_zones ? deployment_zones->find(team) : nullptr) {
        valid_deployment_hexes = *zone;
    } else {
        const std::vector<std::string> teams =
            deployment_zones ? deployment_zones->teams() : std::vector<std::string>{};
        // The error is reported but the phase goes on with the zone of "player". If that is
        // missing as well, the list stays empty and no hex passes is_valid_deployment_hex.
        EngineOutput::push_error(format_text("[DEPLOY] Zone not found for team: %s, available zones: %s",
                                             team.c_str(), team_list_text(teams).c_str()));
        const std::vector<HexCoord>* fallback =
            deployment_zones ? deployment_zones->find(PLAYER_TEAM) : nullptr;
        valid_deployment_hexes = fallback != nullptr ? *fallback : std::vector<HexCoord>{};
    }

    _write_mech_card(mech);
    // Requested last, when valid_deployment_hexes already holds the zone of this mech.
    overlays_update_requested.emit();
}

void BattleDeploymentManager::_write_mech_card(const Mech& mech) {
    // The card is written before the mech counts as taken: it is number placed + 1.
    const int placed = _my_mechs_taken;
    // The current mech was removed from the queue before this call, so it is not in this count and
    // is added separately in the total.
    const int still_queued = _queued_count(true);
    const int total = placed + 1 + still_queued;

    _message(CARD_RULE, colors::GRAY);
    _message(format_text("⚔\uFE0F  DEPLOYING MECH [%d/%d]", placed + 1, total), colors::GOLD);
    _message(CARD_RULE, colors::GRAY);
    _message("🤖 Mech: " + mech.mech_name, colors::CYAN);
    _message(format_text("⚖\uFE0F  Tonnage: %d tons", mech.tonnage), colors::WHITE);
    _message(format_text("🏃 Movement: Walk %d / Run %d", mech.walk_mp, mech.run_mp), colors::WHITE);
    if (mech.jump_mp > 0) _message(format_text("🚀 Jump: %d MP", mech.jump_mp), colors::LIGHT_BLUE);
    _message("", colors::WHITE);
    if (still_queued > 0) {
        // Remaining is what the player still has to place: this mech and those after it.
        _message(format_text("📊 Progress: %d deployed, %d remaining", placed, still_queued + 1),
                 colors::YELLOW);
    } else {
        _message("📊 Progress: This is your LAST mech!", colors::ORANGE);
    }
    _message("👉 Click on a GREEN hex to deploy", colors::GREEN);
    _message("", colors::WHITE);
}

bool BattleDeploymentManager::handle_hex_click(HexCoord hex, Vector2 screen_position) {
    if (!deployment_phase || current_deploying_mech == nullptr) return false;

    // This test comes before the zone test, so during a tutorial even a free zone hex is turned
    // down unless the tutorial allows it. The tap still counts as used.
    if (BattleTutorial* tutorial = _tutorial(); tutorial && !tutorial->is_hex_allowed(hex)) {
        _message("⚠\uFE0F Deploy on the highlighted hex", colors::YELLOW);
        return true;
    }
    // Between a placement and the next mech the placed one is still current; another tap must not place
    // it a second time. The tap is used, so the scene does not call it an invalid location.
    if (_placement_requested) return true;

    if (is_valid_deployment_hex(hex)) {
        // Nothing is placed or remembered yet. The hex travels with the signal and comes back
        // through on_facing_selected, so the player may still tap another hex first.
        show_facing_selector_requested.emit(screen_position, hex);
        return true;
    }
    return false;
}

bool BattleDeploymentManager::on_facing_selected(int facing, HexCoord selected_hex) {
    if (!deployment_phase || current_deploying_mech == nullptr || selected_hex.is_invalid()) return false;
    // A facing outside 0..5 would place the unit pointing nowhere; a repeated choice would place it twice.
    if (facing < 0 || facing > 5 || _placement_requested) return false;

    if (BattleTutorial* tutorial = _tutorial()) {
        tutorial->notify_deployment_completed(selected_hex);
        tutorial->notify_deployment_facing_selected(facing);
    }
    // The flag is set before the signal goes out. If a listener places the mech and moves on to
    // the next one during the emit, deploy_next_mech clears the flag; setting it afterwards would
    // lock the next mech.
    _placement_requested = true;
    mech_deploy_requested.emit(current_deploying_mech, selected_hex, facing);
    return true;
}

// Chooses a placement for the current mech and returns it; the queue and the phase are left as
// they are. Each failure returns a default result, whose is_empty() is true, so callers must test
// that first.
AiDeploymentResult BattleDeploymentManager::deploy_ai_mech() {
    Mech* mech = current_deploying_mech;
    if (mech == nullptr) return {};

    // The zone comes from the shared zones under the mech's own team name. valid_deployment_hexes
    // belongs to the player's mechs and is not used here.
    const std::string team = mech->get_team();
    const std::vector<HexCoord>* zone = deployment_zones ? deployment_zones->find(team) : nullptr;
    if (zone == nullptr) {
        EngineOutput::push_error(format_text("[DEPLOY] No zone for AI team: %s", team.c_str()));
        return {};
    }

    // Taken hexes are filtered out before the draw, so one draw is enough and every free hex is in
    // its range. With 12 zone hexes and 3 occupied, the index is drawn from 0 to 8.
    std::vector<HexCoord> free_hexes;
    free_hexes.reserve(zone->size());
    for (HexCoord hex : *zone)
        if (!_is_occupied(hex)) free_hexes.push_back(hex);
    // Must come before the draw: with no free hex the upper bound would be -1.
    if (free_hexes.empty()) {
        EngineOutput::push_error("No valid deployment hexes for AI");
        return {};
    }

    Random& random = Random::global();
    AiDeploymentResult result;
    result.hex =
        free_hexes[static_cast<size_t>(random.randi_range(0, static_cast<int64_t>(free_hexes.size()) - 1))];
    result.facing = static_cast<int>(random.randi_range(0, 5));
    result.mech = mech;
    // The current mech is already out of the queue and is not counted. If two of its team still
    // wait behind it, this is 2.
    result.remaining =
        static_cast<int>(std::count_if(mechs_to_deploy.begin(), mechs_to_deploy.end(),
                                       [&](const Mech* m) { return m != nullptr && m->get_team() == team; }));
    return result;
}

// Resets what belongs to the current mech and closes the phase, but leaves mechs_to_deploy and
// _my_mechs_taken alone; the counter is reset at the next start.
void BattleDeploymentManager::_clear_state() {
    deployment_phase = false;
    valid_deployment_hexes.clear();
    current_deploying_mech = nullptr;
    _placement_requested = false;
}

void BattleDeploymentManager::_finish_my_deployment() {
    // State is cleared before the signal, so a listener finds the phase closed and no current
    // mech.
    _clear_state();
    _message("", colors::WHITE);
    _message("╔══════════════════════════════════════════╗", colors::CYAN);
    _message("║   ✓ YOUR DEPLOYMENT COMPLETE!           ║", colors::CYAN);
    _message("║   Waiting for opponent...               ║", colors::YELLOW);
    _message("╚══════════════════════════════════════════╝", colors::CYAN);
    _message("", colors::WHITE);
    my_deployment_complete.emit();
}

void BattleDeploymentManager::end_deployment_phase() {
    // As in the online finish, the reset precedes the signal. Called early, this leaves any mechs
    // still queued where they are.
    _clear_state();
    deployment_phase_ended.emit();
}

} // namespace vordane
