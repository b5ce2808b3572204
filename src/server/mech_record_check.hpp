// The catalogue check of a deployed mech: the `MechData` a client sends is measured against what the
// game's own catalogues can produce, and the checked copy (known keys only, numbers as integers, texts
// cleaned) is what the server stores and shows the opponent.
//
// - Every weapon must be one the catalogues know (the weapon table, the built-in lances, and any rows
//   a mech library adds), matched by id or by name with case, spaces and punctuation ignored ("LRM 20"
//   is "LRM-20"); its damage may not exceed, its heat not undercut, and its range bands not exceed what
//   any catalogue row of that weapon has.
// - A record is complete: armour for each of the eleven armour locations, structure for each of the eight
//   locations ("internal_structure", or "structure" as the unit builder also reads it) and a weapon list,
//   as every unit the client builds carries them. Without them the unit could not be hit where it stands.
// - Tonnage and movement points are those of a unit the game fields at that tonnage: a catalogue row
//   (built-in lances, every mech-library variant) or, with the saved-loadout form, a chassis of the
//   loadout editor with what the loadout conversion computes from its engine (walk, run) and the most
//   jump jets its free slots take. Scalars left out take the unit builder's defaults, so the stored and
//   echoed record says what both clients build.
// - Armor and structure are bounded by tonnage: structure is the structure table's row for the tonnage
//   (what every unit the game builds carries); each armor location by twice its structure, or by what the
//   unit builder gives that tonnage when that is more, and never below 0 or above its own maximum.
// - Team setup fields saved loadouts in its own form (weapon stats made up by component name, armour split
//   by fixed shares of the loadout's armour points): the standard check also takes exactly that form, a
//   weapon entry equal to what team setup makes of a catalogue weapon's name, each armour location up to
//   team setup's share of the most armour points a loadout of that tonnage is given.
// - Heat dissipation and heat capacity no more than a mech of that tonnage can be given: the catalogue's
//   rows and the unit builder's default, and with the saved-loadout form what the loadout editor's
//   heaviest-sinked design of each of its chassis turns into (its free weight and slots filled with the
//   heat sinks that dissipate most).
// - Skills no better than the game's pilots have; list sizes and texts capped.
#pragma once

#include "engine/core/value.hpp"
#include "rules/mech_data.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vordane {

struct MechRecordCheckResult {
    bool valid = false;
    std::string reason;
    Dict context;
    // The checked record (only when valid).
    MechData record;
};

class MechRecordCheck {
  public:
    static constexpr int MIN_GUNNERY_SKILL = 4; // the game's pilots: gunnery 4, piloting 5
    static constexpr int MIN_PILOTING_SKILL = 5;
    static constexpr int MAX_SKILL = 8;
    static constexpr int MAX_WEAPONS = 24;
    static constexpr int MAX_EQUIPMENT = 48;
    static constexpr int MAX_AMMO_SHOTS = 500;
    static constexpr int MAX_WEAPON_HEAT = 100;
    static constexpr size_t MAX_NAME_LENGTH = 48;

    // Built from the weapon table and the built-in lances.
    MechRecordCheck();

    // The check every server uses: the above, every variant of the mech library and team setup's saved
    // loadouts, so each mech the client can field passes.
    static MechRecordCheck& standard();

    // Adds the weapons of these rows (a mech library's catalogue) to the known weapons, and the tonnage
    // and movement points of each row that gives its tonnage to the units fielded.
    void learn_rows(const std::vector<MechData>& rows);
    // Accepts the records team setup makes of saved loadouts: the weapon entry it gives each ranged
    // weapon of the component catalogue, its armour split of a tonnage's largest armour points, the
    // heat the editor's most heat-sinked loadout of a chassis of that tonnage is fielded with, and the
    // tonnage and movement points of each of the editor's chassis.
    void learn_saved_loadouts();

    MechRecordCheckResult check(const Dict& mech_data) const;

    // The most heat a mech of this tonnage may dissipate per turn, and the most it may hold.
    int max_heat_dissipation(int tonnage) const;
    int max_heat_capacity(int tonnage) const;
    // Without the saved-loadout form: ten sinks plus one per two tons.
    static int catalogue_heat_dissipation(int tonnage) { return 10 + tonnage / 2; }
    static std::string normalize_weapon_key(const std::string& text);

  private:
    // The most a location may carry (`armor_key` of ARMOR_LOCATION_NAMES) without the saved-loadout form.
    static int catalogue_armor_cap(int tonnage, const std::string& armor_key);
    // The saved-loadout form's bound of each armour location at that tonnage (a LocationPoints map).
    static const Dict& saved_loadout_armor_caps(int tonnage);

    struct WeaponBounds {
        int max_damage = 0;
        int min_heat = MAX_WEAPON_HEAT;
        int max_short = 0;
        int max_medium = 0;
        int max_long = 0;
    };
    // Tonnage and movement points of a unit the game fields; a record's may be no more than one of these.
    struct UnitProfile {
        int tonnage = 0;
        int walk = 0;
        int run = 0;
        int jump = 0;
    };
    void _learn_profile(const UnitProfile& profile);
    // The first of tonnage, walk, run and jump that no fielded unit of the record's tonnage reaches.
    std::optional<MechRecordCheckResult> _check_movement(const UnitProfile& record) const;

    void _learn_weapon(const Dict& weapon);
    void _learn(const std::string& key, const WeaponBounds& bounds);
    const WeaponBounds* _find(const Dict& weapon) const;
    bool _is_saved_loadout_entry(const Dict& weapon) const;

    std::map<std::string, WeaponBounds> _weapons;
    // Component name (exactly as the catalogue spells it) -> the entries team setup makes of it.
    std::map<std::string, std::vector<Dict>> _saved_loadout_weapons;
    std::vector<UnitProfile> _profiles;
    bool _saved_loadout_forms = false;
};

} // namespace vordane
