// Per-mech counters of one local battle (damage, shots, missiles, physical attacks, heat, kills ...) and
// their summary for the end-of-battle screen. Mechs are kept by name only, never by reference, so the
// tracker outlives any unit; two mechs of one side with the same name share one record. The battle scene
// creates it at the first initiative completion and feeds it from its attack and destruction hooks.
#pragma once

#include "engine/core/node.hpp"
#include "engine/core/value.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vordane {

struct MechBattleStats {
    int64_t damage_dealt = 0;
    int64_t damage_received = 0;
    int64_t shots_fired = 0; // non-missile weapon attacks
    int64_t shots_hit = 0;
    int64_t missiles_fired = 0; // single missiles of missile-weapon attacks
    int64_t missiles_hit = 0;
    int64_t physical_attacks = 0;
    int64_t physical_hits = 0;
    int64_t critical_hits = 0;
    int64_t heat_generated = 0;
    int64_t locations_destroyed = 0;
    int64_t hexes_moved = 0;
    int64_t kills = 0;

    bool operator==(const MechBattleStats&) const = default;
    // The counter stored under one of the STAT_* keys; nullopt for any other key.
    std::optional<int64_t> get(std::string_view key) const;
    Dict to_dict() const;
};

// A side's records by mech name, in registration order (which decides MVP ties).
using MechStatsTable = std::vector<std::pair<std::string, MechBattleStats>>;

struct BattleMvp {
    std::string name;
    int64_t damage = 0;

    bool operator==(const BattleMvp&) const = default;
};

struct BattleSideSummary {
    MechStatsTable mechs;
    int64_t total_damage = 0;
    int64_t total_received = 0;
    double accuracy = 0.0; // percent of non-missile shots that hit
    int64_t criticals = 0;
    int64_t kills = 0;
    BattleMvp mvp;

    Dict to_dict() const;
};

struct BattleStatsSummary {
    std::string duration; // "MM:SS"
    int64_t turns = 0;
    BattleSideSummary player;
    BattleSideSummary enemy;

    // {"duration", "turns", "player", "enemy"}; each side {"mechs", "total_damage", "total_received",
    // "accuracy", "criticals", "kills", "mvp" {"name", "damage"}}.
    Dict to_dict() const;
};

// How one weapon attack counts: missile launchers ("lrm" or "srm" in the lower-cased name) count their
// missiles, every other weapon one shot.
struct WeaponAttackCount {
    bool is_missile = false;
    int missile_count = 1;

    bool operator==(const WeaponAttackCount&) const = default;
};

struct BattleRecord {
    int64_t total_turns = 0;
    double battle_duration_seconds = 0.0; // kept for the summary's shape; the duration is measured live
    double start_time = 0.0;              // seconds since the Unix epoch
};

class BattleStatsTracker : public Node {
  public:
    static constexpr const char* STAT_DAMAGE_DEALT = "damage_dealt";
    static constexpr const char* STAT_DAMAGE_RECEIVED = "damage_received";
    static constexpr const char* STAT_SHOTS_FIRED = "shots_fired";
    static constexpr const char* STAT_SHOTS_HIT = "shots_hit";
    static constexpr const char* STAT_MISSILES_FIRED = "missiles_fired";
    static constexpr const char* STAT_MISSILES_HIT = "missiles_hit";
    static constexpr const char* STAT_PHYSICAL_ATTACKS = "physical_attacks";
    static constexpr const char* STAT_PHYSICAL_HITS = "physical_hits";
    static constexpr const char* STAT_CRITICAL_HITS = "critical_hits";
    static constexpr const char* STAT_HEAT_GENERATED = "heat_generated";
    static constexpr const char* STAT_LOCATIONS_DESTROYED = "locations_destroyed";
    static constexpr const char* STAT_HEXES_MOVED = "hexes_moved";
    static constexpr const char* STAT_KILLS = "kills";

    BattleStatsTracker();

    MechStatsTable player_stats;
    MechStatsTable enemy_stats;
    BattleRecord battle_stats;

    // Empties both sides and starts the clock; also run when the node enters the tree.
    void start_battle();
    void register_mech(const std::string& mech_name, bool is_player);

    // Every record operation registers a name it has not seen on that side. Amounts below zero count as
    // zero: a counter never runs backwards.
    void record_damage(const std::string& attacker_name, bool attacker_is_player,
                       const std::string& target_name, bool target_is_player, int damage);
    void record_weapon_attack(const std::string& attacker_name, bool is_player, bool hit,
                              bool is_missile = false, int missile_count = 1);
    void record_physical_attack(const std::string& attacker_name, bool is_player, bool hit);
    void record_critical_hit(const std::string& attacker_name, bool is_player);
    void record_heat_generated(const std::string& mech_name, bool is_player, int heat);
    void record_location_destroyed(const std::string& attacker_name, bool is_player);
    void record_movement(const std::string& mech_name, bool is_player, int hexes);
    void record_kill(const std::string& killer_name, bool is_player);
    void record_turn_end();

    // The missiles of a launcher are the number right after "lrm"/"srm" (an optional "-" or blank between),
    // 1 when no number follows: "LRM-20" 20, "SRM 6" 6, "Streak SRM" 1.
    static WeaponAttackCount count_weapon_attack(const std::string& weapon_name);

    // Seconds since the start, never negative (the wall clock may be set back during a battle).
    double get_battle_duration() const;
    std::string get_battle_duration_formatted() const;
    // "MM:SS": minutes may exceed 99.
    static std::string format_duration(double seconds);

    // Sum of that counter over the side's records; 0 for an unknown key.
    int64_t get_team_total(bool is_player, std::string_view stat_key) const;
    BattleMvp get_mvp(bool is_player) const;
    double get_accuracy(bool is_player) const;
    // Computed at the time of the call.
    BattleStatsSummary get_full_summary() const;

    // The record of that name on that side, or nullptr.
    const MechBattleStats* find_stats(const std::string& mech_name, bool is_player) const;

  protected:
    void _enter_tree() override;

  private:
    MechStatsTable& _side(bool is_player) { return is_player ? player_stats : enemy_stats; }
    const MechStatsTable& _side(bool is_player) const { return is_player ? player_stats : enemy_stats; }
    MechBattleStats& _stats_for(const std::string& mech_name, bool is_player);
    BattleSideSummary _side_summary(bool is_player) const;
};

} // namespace vordane
