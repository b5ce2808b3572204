// Battle statistics: counters per mech name and side, and the end-of-battle summary.
#include "battle/battle_stats_tracker.hpp"

#include "engine/core/host.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>

namespace vordane {

namespace {

// Counters saturate instead of overflowing, whatever a caller feeds them.
void add_to(int64_t& counter, int64_t amount) {
    // Dropping zero and negative amounts also protects the next line: with a positive amount,
    // max() - amount cannot overflow.
    if (amount <= 0) return;
    // The test subtracts from the limit instead of adding first, because signed overflow is
    // undefined. With the counter 5 below the limit and an amount of 10, the counter exceeds max()
    // - 10 and is pinned to the limit.
    if (counter > std::numeric_limits<int64_t>::max() - amount)
        counter = std::numeric_limits<int64_t>::max();
    else
        counter += amount;
}

// The counters in their summary order, each with its key.
template <class Stats, class Fn> void for_each_counter(Stats& s, Fn&& fn) {
    // Both get() and to_dict() walk this one list, so a counter left out here is absent from the
    // dictionaries and adds 0 to get_team_total. Stats is a template parameter so that the list
    // also accepts const records.
    fn(BattleStatsTracker::STAT_DAMAGE_DEALT, s.damage_dealt);
    fn(BattleStatsTracker::STAT_DAMAGE_RECEIVED, s.damage_received);
    fn(BattleStatsTracker::STAT_SHOTS_FIRED, s.shots_fired);
    fn(BattleStatsTracker::STAT_SHOTS_HIT, s.shots_hit);
    fn(BattleStatsTracker::STAT_MISSILES_FIRED, s.missiles_fired);
    fn(BattleStatsTracker::STAT_MISSILES_HIT, s.missiles_hit);
    fn(BattleStatsTracker::STAT_PHYSICAL_ATTACKS, s.physical_attacks);
    fn(BattleStatsTracker::STAT_PHYSICAL_HITS, s.physical_hits);
    fn(BattleStatsTracker::STAT_CRITICAL_HITS, s.critical_hits);
    fn(BattleStatsTracker::STAT_HEAT_GENERATED, s.heat_generated);
    fn(BattleStatsTracker::STAT_LOCATIONS_DESTROYED, s.locations_destroyed);
    fn(BattleStatsTracker::STAT_HEXES_MOVED, s.hexes_moved);
    fn(BattleStatsTracker::STAT_KILLS, s.kills);
}

double now_seconds() {
    return static_cast<double>(Host::get().unix_time());
}

} // namespace

std::optional<int64_t> MechBattleStats::get(std::string_view key) const {
    std::optional<int64_t> found;
    // The key is compared by content, not by address. The walk goes on after a match, which is
    // harmless because the keys differ from one another.
    for_each_counter(*this, [&](const char* name, const int64_t& value) {
        if (key == name) found = value;
    });
    return found;
}

Dict MechBattleStats::to_dict() const {
    Dict d;
    for_each_counter(*this, [&](const char* name, const int64_t& value) { d.set(name, value); });
    return d;
}

Dict BattleSideSummary::to_dict() const {
    Dict mech_dicts;
    // The Dict is keyed by name, so this relies on _stats_for keeping one record per name and
    // side.
    for (const auto& [name, stats] : mechs)
        mech_dicts.set(name, stats.to_dict());
    return Dict{{"mechs", std::move(mech_dicts)},
                {"total_damage", total_damage},
                {"total_received", total_received},
                {"accuracy", accuracy},
                {"criticals", criticals},
                {"kills", kills},
                {"mvp", Dict{{"name", mvp.name}, {"damage", mvp.damage}}}};
}

Dict BattleStatsSummary::to_dict() const {
    return Dict{
        {"duration", duration}, {"turns", turns}, {"player", player.to_dict()}, {"enemy", enemy.to_dict()}};
}

BattleStatsTracker::BattleStatsTracker() : Node("BattleStatsTracker") {
    // Gives a tracker that is used outside a tree a valid start time.
    start_battle();
}

// Entering the tree restarts the battle record, so anything recorded between construction and this
// moment is discarded. Add the node first, then register mechs.
void BattleStatsTracker::_enter_tree() {
    start_battle();
}

void BattleStatsTracker::start_battle() {
    player_stats.clear();
    enemy_stats.clear();
    battle_stats.total_turns = 0;
    battle_stats.battle_duration_seconds = 0.0;
    battle_stats.start_time = now_seconds();
}

void BattleStatsTracker::register_mech(const std::string& mech_name, bool is_player) {
    _stats_for(mech_name, is_player);
}

// Finds the record by a linear search or appends an empty one. The reference points into the
// side's vector, so it lasts only until the next registration on that side, which may reallocate
// the storage.
MechBattleStats& BattleStatsTracker::_stats_for(const std::string& mech_name, bool is_player) {
    MechStatsTable& side = _side(is_player);
    for (auto& [name, stats] : side)
        if (name == mech_name) return stats;
    side.emplace_back(mech_name, MechBattleStats{});
    return side.back().second;
}

// Unlike _stats_for, a lookup here does not register the name. The pointer has the same short life
// as a reference from _stats_for: registering another mech on that side or restarting the battle
// can invalidate it.
const MechBattleStats* BattleStatsTracker::find_stats(const std::string& mech_name, bool is_player) const {
    for (const auto& [name, stats] : _side(is_player))
        if (name == mech_name) return &stats;
    return nullptr;
}

void BattleStatsTracker::record_damage(const std::string& attacker_name, bool attacker_is_player,
                                       const std::string& target_name, bool target_is_player, int damage) {
    // The attacker's update is finished before the target is looked up. Holding both references at
    // once would be unsound when they share a side, since registering the target can move the
    // attacker's record.
    add_to(_stats_for(attacker_name, attacker_is_player).damage_dealt, damage);
    add_to(_stats_for(target_name, target_is_player).damage_received, damage);
}

void BattleStatsTracker::record_weapon_attack(const std::string& attacker_name, bool is_player, bool hit,
                                              bool is_missile, int missile_count) {
    MechBattleStats& stats = _stats_for(attacker_name, is_player);
    if (is_missile) {
        add_to(stats.missiles_fired, missile_count);
        // A hit credits the whole salvo: a hit with 20 missiles adds 20 to both counters, a miss
        // adds 20 to missiles_fired alone.
        if (hit) add_to(stats.missiles_hit, missile_count);
    } else {
        add_to(stats.shots_fired, 1);
        if (hit) add_to(stats.shots_hit, 1);
    }
}

void BattleStatsTracker::record_physical_attack(const std::string& attacker_name, bool is_player, bool hit) {
    MechBattleStats& stats = _stats_for(attacker_name, is_player);
    add_to(stats.physical_attacks, 1);
    if (hit) add_to(stats.physical_hits, 1);
}

void BattleStatsTracker::record_critical_hit(const std::string& attacker_name, bool is_player) {
    add_to(_stats_for(attacker_name, is_player).critical_hits, 1);
}

void BattleStatsTracker::record_heat_generated(const std::string& mech_name, bool is_player, int heat) {
    add_to(_stats_for(mech_name, is_player).heat_generated, heat);
}

void BattleStatsTracker::record_location_destroyed(const std::string& attacker_name, bool is_player) {
    add_to(_stats_for(attacker_name, is_player).locations_destroyed, 1);
}

void BattleStatsTracker::record_movement(const std::string& mech_name, bool is_player, int hexes) {
    add_to(_stats_for(mech_name, is_player).hexes_moved, hexes);
}

void BattleStatsTracker::record_kill(const std::string& killer_name, bool is_player) {
    add_to(_stats_for(killer_name, is_player).kills, 1);
}

void BattleStatsTracker::record_turn_end() {
    add_to(battle_stats.total_turns, 1);
}

WeaponAttackCount BattleStatsTracker::count_weapon_attack(const std::string& weapon_name) {
    std::string lower = weapon_name;
    // The cast to unsigned char matters because std::tolower is undefined for negative values,
    // which a plain char can hold for non-ASCII bytes.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The empty braces return the struct's defaults: not a missile, count 1.
    if (lower.find("lrm") == std::string::npos && lower.find("srm") == std::string::npos) return {};
    WeaponAttackCount result{true, 1};
    // The first "lrm"/"srm" that a number follows gives the count.
    for (size_t at = 0; at + 3 <= lower.size(); ++at) {
        // The loop bound guarantees three characters from this position, so the tag is never cut
        // short.
        const std::string_view tag = std::string_view(lower).substr(at, 3);
        if (tag != "lrm" && tag != "srm") continue;
        size_t digit = at + 3;
        // One separator at most is skipped. "LRM-20" finds the tag at 0, steps over the dash at 3
        // and reads 2, then 20; two blanks before the number would leave the count at 1.
        if (digit < lower.size() && (lower[digit] == '-' || lower[digit] == ' ')) ++digit;
        // A tag without a number does not end the search: in "SRM LRM-5" the first tag is passed
        // over and the second gives 5.
        if (digit >= lower.size() || !std::isdigit(static_cast<unsigned char>(lower[digit]))) continue;
        int64_t count = 0;
        // Clamping to the int limit after each digit keeps the next multiplication by 10 well
        // inside int64_t, however long the digit run is.
        for (; digit < lower.size() && std::isdigit(static_cast<unsigned char>(lower[digit])); ++digit)
            count = std::min<int64_t>(count * 10 + (lower[digit] - '0'), std::numeric_limits<int>::max());
        result.missile_count = static_cast<int>(count);
        return result;
    }
    return result;
}

double BattleStatsTracker::get_battle_duration() const {
    return std::max(0.0, now_seconds() - battle_stats.start_time);
}

std::string BattleStatsTracker::get_battle_duration_formatted() const {
    return format_duration(get_battle_duration());
}

std::string BattleStatsTracker::format_duration(double seconds) {
    // Negative or non-finite spans show as 00:00 rather than as garbage or a conversion fault.
    if (!(seconds > 0.0)) seconds = 0.0;
    // Infinity passes the check above and is capped here, because converting a double outside the
    // range of long long is undefined. At the cap the minutes take 14 digits, so the text fits the
    // buffer.
    seconds = std::min(seconds, 1e15);
    // Fractions are cut off, not rounded: 125.9 seconds becomes 125 and shows as "02:05".
    const auto whole = static_cast<long long>(seconds);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld", whole / 60, whole % 60);
    return buffer;
}

int64_t BattleStatsTracker::get_team_total(bool is_player, std::string_view stat_key) const {
    int64_t total = 0;
    // Uses the same saturating addition as the counters, so a sum of very large records stops at
    // the limit too.
    for (const auto& entry : _side(is_player))
        add_to(total, entry.second.get(stat_key).value_or(0));
    return total;
}

BattleMvp BattleStatsTracker::get_mvp(bool is_player) const {
    BattleMvp mvp;
    // A later mech takes the title only with strictly more damage: ties go to the first registered.
    for (const auto& [name, stats] : _side(is_player)) {
        // The search starts from an empty name with 0 damage, so a side that has dealt no damage
        // returns exactly that.
        if (stats.damage_dealt > mvp.damage) mvp = BattleMvp{name, stats.damage_dealt};
    }
    return mvp;
}

double BattleStatsTracker::get_accuracy(bool is_player) const {
    const int64_t fired = get_team_total(is_player, STAT_SHOTS_FIRED);
    // Avoids a division by zero for a side that has fired nothing or has used only missiles, which
    // are not part of this figure. Three hits from four shots give 75.0.
    if (fired <= 0) return 0.0;
    const int64_t hit = get_team_total(is_player, STAT_SHOTS_HIT);
    return 100.0 * static_cast<double>(hit) / static_cast<double>(fired);
}

BattleSideSummary BattleStatsTracker::_side_summary(bool is_player) const {
    BattleSideSummary side;
    // Copies the table, so later recording does not change a summary already handed out.
    side.mechs = _side(is_player);
    side.total_damage = get_team_total(is_player, STAT_DAMAGE_DEALT);
    side.total_received = get_team_total(is_player, STAT_DAMAGE_RECEIVED);
    side.accuracy = get_accuracy(is_player);
    side.criticals = get_team_total(is_player, STAT_CRITICAL_HITS);
    side.kills = get_team_total(is_player, STAT_KILLS);
    side.mvp = get_mvp(is_player);
    return side;
}

BattleStatsSummary BattleStatsTracker::get_full_summary() const {
    BattleStatsSummary summary;
    summary.duration = get_battle_duration_formatted();
    summary.turns = battle_stats.total_turns;
    summary.player = _side_summary(true);
    summary.enemy = _side_summary(false);
    return summary;
}

} // namespace vordane
