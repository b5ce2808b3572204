// The local heat phase: timed visits of every living mech, its heat checks, dissipation and restart.
#include "battle/battle_heat_manager.hpp"

#include "foundation/log.hpp"
#include "rules/component_database.hpp"
#include "rules/damage_result.hpp"
#include "rules/heat_system.hpp"
#include "rules/text_format.hpp"

#include <cctype>
#include <cstdio>

namespace vordane {

namespace {

// Ammunition is searched in this order; without any, the blast is taken in the center torso.
constexpr const char* AMMO_SEARCH_ORDER[] = {"left_torso", "right_torso", "center_torso"};

// snprintf cuts the text to fit the buffer and still ends it properly, so a long prefix loses its
// tail instead of overrunning. A roll of 8 against 6 ends in "(Rolled 8 vs 6)".
std::string rolled_vs(const char* prefix, int roll, int target) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%s (Rolled %d vs %d)", prefix, roll, target);
    return buffer;
}

// Lets the penalty and status queries accept nullptr, which is then rated like a mech with heat 0.
int heat_of(const Mech* mech) {
    return mech != nullptr ? mech->heat : 0;
}

} // namespace

void BattleHeatManager::set_mechs(const std::vector<Mech*>& p_player_mechs,
                                  const std::vector<Mech*>& p_enemy_mechs) {
    // Only the addresses of the lists are kept, so both vectors must stay alive while this manager
    // may use them; a temporary must not be passed. Units added or removed later are seen when the
    // next phase collects its mechs.
    player_mechs = &p_player_mechs;
    enemy_mechs = &p_enemy_mechs;
}

int BattleHeatManager::get_heat_movement_penalty(const Mech* mech) {
    return HeatSystem::get_heat_effects(heat_of(mech)).movement_penalty;
}

int BattleHeatManager::get_heat_attack_penalty(const Mech* mech) {
    return HeatSystem::get_heat_effects(heat_of(mech)).to_hit_penalty;
}

std::string BattleHeatManager::get_heat_status_description(const Mech* mech) {
    return HeatSystem::get_heat_description(heat_of(mech));
}

Color BattleHeatManager::get_heat_status_color(const Mech* mech) {
    // Without a mech, a capacity of 30 is used so that a colour can still be worked out.
    return HeatSystem::get_heat_status_color(heat_of(mech), mech != nullptr ? mech->heat_capacity : 30);
}

BattleTutorial* BattleHeatManager::_tutorial() const {
    BattleTutorial* tutorial = _tutorial_source ? _tutorial_source->active_tutorial() : nullptr;
    return tutorial && tutorial->is_tutorial_active() ? tutorial : nullptr;
}

double BattleHeatManager::_process_delay() const {
    // Reads the flag stored at the start of the phase, so the pace stays the same even if the
    // tutorial ends halfway through.
    return _is_tutorial ? TUTORIAL_HEAT_PROCESS_DELAY : HEAT_PROCESS_DELAY;
}

// A coroutine that spreads the phase over time: it waits while a tutorial holds it, takes a fixed
// list of living mechs, then visits them one by one with pauses. The manager has to outlive the
// pauses, since its fields are used after each of them.
Task<> BattleHeatManager::process_heat_phase() {
    // _phase_running is set before the tutorial wait, whereas processing_heat turns true after it.
    // Testing processing_heat here would let a second start in during that wait.
    if (_phase_running) {
        log_warning(LOG_CATEGORY, "Heat phase already running; second start ignored");
        co_return;
    }
    _phase_running = true;
    _is_tutorial = _tutorial() != nullptr;

    if (_is_tutorial) {
        // Asked afresh at every poll: the tutorial may end while it holds the phase.
        while (BattleTutorial* tutorial = _tutorial()) {
            // Without a scene tree there is nothing to wait on, and looping on would never give
            // control back, so the hold is skipped.
            if (!tutorial->is_heat_phase_blocked() || _scene_tree == nullptr) break;
            co_await _scene_tree->wait(TUTORIAL_BLOCK_POLL_INTERVAL);
        }
    }

    processing_heat = true;
    heat_phase_started.emit();
    _write_header();
    // Collected after the tutorial hold, so mechs destroyed or added during it are taken into
    // account.
    _collect_mechs();

    // A pause precedes every mech, the first included; none follows the last.
    while (_current_mech_index < _mechs_to_process.size()) {
        if (_scene_tree != nullptr) co_await _scene_tree->wait(_process_delay());
        // The index moves on before the mech is looked up, so a mech that is gone is passed over
        // and the loop still ends. The lookup comes after the pause because that is when a mech
        // can vanish.
        const size_t index = _current_mech_index++;
        if (Mech* mech = _mech_at(index)) _process_mech(*mech);
    }
    _finish();
}

void BattleHeatManager::_write_header() {
    _message("", colors::WHITE);
    _message(SEPARATOR_LINE, colors::ORANGE);
    _message("        HEAT PHASE", colors::ORANGE);
    _message(SEPARATOR_LINE, colors::ORANGE);
}

void BattleHeatManager::_collect_mechs() {
    _mechs_to_process.clear();
    _mech_lives.clear();
    _current_mech_index = 0;
    // Player mechs come first, then enemy mechs, each in list order. The two vectors are filled
    // together and must stay equal in length, since _mech_at uses one index for both.
    for (const std::vector<Mech*>* list : {player_mechs, enemy_mechs}) {
        if (list == nullptr) continue;
        for (Mech* mech : *list) {
            if (mech == nullptr || mech->is_destroyed) continue;
            _mechs_to_process.push_back(mech);
            _mech_lives.push_back(mech->life_token());
        }
    }
}

Mech* BattleHeatManager::_mech_at(size_t index) const {
    // The list is fixed at the start, but a unit may be freed or destroyed while the phase pauses.
    if (_mech_lives[index].expired()) return nullptr;
    // The pointer may be followed only because its life token has just been found alive; the order
    // of the two tests matters.
    Mech* mech = _mechs_to_process[index];
    return mech->is_destroyed ? nullptr : mech;
}

// Runs one mech through shutdown check, ammunition check, dissipation and possible restart, in
// that order. A mech destroyed by its ammunition does not leave early: dissipation and the closing
// signals still follow.
void BattleHeatManager::_process_mech(Mech& mech) {
    const int initial_heat = mech.heat;
    // Read before the shutdown check can change it. A mech shut down in this visit therefore
    // passes false to dissipate_heat, while one that came in shut down passes true.
    const bool was_shutdown = mech.is_shutdown();

    mech_heat_processing_started.emit(&mech);
    _message("", colors::WHITE);
    _message(mech.mech_name + " (Heat: " + std::to_string(initial_heat) + ")", colors::CYAN);

    // Both checks use the heat before dissipation.
    if (initial_heat >= HEAT_CHECK_THRESHOLD) {
        const ShutdownCheck shutdown = HeatSystem::check_shutdown(initial_heat);
        if (shutdown.must_shutdown) {
            // The automatic flag is optional in the result; when it is not set, the shutdown is
            // reported as a rolled one.
            const bool automatic = shutdown.automatic.value_or(false);
            mech.set_is_shutdown(true);
            _message(automatic ? std::string("  ☠ AUTOMATIC SHUTDOWN (Heat >= 30)!")
                               : rolled_vs("  ☠ SHUTDOWN!", shutdown.roll, shutdown.target),
                     colors::RED);
            mech_shutdown.emit(&mech, automatic);
        } else if (shutdown.target > 0) {
            // Reached when the mech stays up. A target of 0 or less is taken to mean there was no
            // roll to report, so nothing is written.
            _message(rolled_vs("  ✓ Avoided shutdown", shutdown.roll, shutdown.target), colors::GREEN);
        }

        // Rolled whether or not the mech carries ammunition.
        const AmmoExplosionCheck ammo = HeatSystem::check_ammo_explosion(initial_heat);
        if (ammo.explodes) {
            _resolve_ammo_explosion(mech, ammo.roll, ammo.target);
        } else if (ammo.target > 0) {
            _message(rolled_vs("  ✓ Avoided ammo explosion", ammo.roll, ammo.target), colors::YELLOW);
        }
    }

    // Only a mech that was down before this phase may restart in it.
    const HeatDissipationResult dissipation = mech.dissipate_heat(was_shutdown);
    char line[96];
    std::snprintf(line, sizeof line, "  → Dissipated %d heat (%d -> %d)", dissipation.heat_removed,
                  initial_heat, dissipation.current_heat);
    // The line pairs the heat at the start of the visit with the heat left: 12 heat with 10
    // removed reads "Dissipated 10 heat (12 -> 2)".
    _message(line, colors::LIGHT_BLUE);
    unit_info_update_requested.emit(&mech);

    if (dissipation.restarted) {
        _message("  ✓ MECH RESTARTED!", colors::GREEN);
        mech_restarted.emit(&mech);
    }
    // A mech cooled down to 0 gets no status line.
    if (dissipation.current_heat > 0) {
        _message("  Status: " + HeatSystem::get_heat_description(dissipation.current_heat),
                 HeatSystem::get_heat_status_color(dissipation.current_heat, mech.heat_capacity));
    }

    mech.queue_redraw();
    mech_heat_processed.emit(&mech, initial_heat, dissipation.current_heat, dissipation.heat_removed);
}

void BattleHeatManager::_resolve_ammo_explosion(Mech& mech, int roll, int target) {
    _message(rolled_vs("  ☠☠☠ AMMO EXPLOSION!", roll, target), colors::RED);

    // Stays in force when the search finds no ammunition. Otherwise the first match wins: with
    // ammunition in the right and center torso, the right torso is used.
    std::string location = UNCONTAINED_EXPLOSION_LOCATION;
    for (const char* candidate : AMMO_SEARCH_ORDER) {
        if (mech.has_ammo_in_location(candidate)) {
            location = candidate;
            break;
        }
    }
    // CASE counts only in the location found above; CASE elsewhere on the mech does not contain
    // this blast.
    const bool has_case = ComponentDatabase::has_case_in_location(mech.entry_lists(), location);
    ammo_explosion.emit(&mech, location, has_case);

    if (has_case) {
        _message("    ✓ CASE activated! Explosion vented safely.", colors::YELLOW);
        // Contained damage goes to the location that held the ammunition, which is then emptied
        // there. The other branch hits one fixed location wherever the ammunition was.
        mech.take_damage(location, CASE_EXPLOSION_DAMAGE);
        mech.destroy_ammo_in_location(location);
    } else {
        _message("    ⚠ NO CASE! Catastrophic explosion!", colors::ORANGE);
        mech.take_damage(UNCONTAINED_EXPLOSION_LOCATION, UNCONTAINED_EXPLOSION_DAMAGE);
    }

    // Even a vented blast can finish a mech (CASE in the center torso, or damage passing inward); every
    // such destruction is announced, or the battle would never learn it is over.
    if (mech.needs_destruction_announcement()) _announce_destruction(mech);
}

void BattleHeatManager::_announce_destruction(Mech& mech) {
    mech.death_reason = AMMO_EXPLOSION_REASON;
    // The reason and the mark are both set before any signal goes out, so listeners find the death
    // recorded and already announced.
    mech.mark_destruction_announced();
    _message("    " + upper_case(mech.mech_name) + " DESTROYED BY AMMO EXPLOSION!", colors::DARK_RED);
    log_info(LOG_CATEGORY, mech.mech_name + " destroyed by ammo explosion",
             Dict{{"mech", mech.mech_name}, {"reason", AMMO_EXPLOSION_REASON}});
    mech_destroyed_by_heat.emit(&mech, AMMO_EXPLOSION_REASON);
    battle_end_check_requested.emit();
}

void BattleHeatManager::_finish() {
    // Both flags and the lists are reset before the completion signal, so a listener that starts
    // another heat phase is not refused as a second start.
    processing_heat = false;
    _phase_running = false;
    _mechs_to_process.clear();
    _mech_lives.clear();
    _current_mech_index = 0;
    heat_phase_completed.emit();
}

} // namespace vordane
