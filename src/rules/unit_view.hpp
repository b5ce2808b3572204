// The one interface through which the rules see a unit, whichever shape it has: the client's battle
// unit `Mech` implements it, and `DictUnitView` adapts the game server's mech record (a dictionary) to
// it, so the server runs this same rules code on its records.
//
// Every member a rule reads is optional: a unit that lacks it answers std::nullopt (or an empty list or
// map) and each rule applies its own stated default. The damage and heat rules also write: armor and
// structure points, the "destroyed" marks of weapon and equipment entries, heat, shutdown, destruction
// and the cause of destruction.
#pragma once

#include "engine/core/random.hpp"
#include "engine/core/value.hpp"
#include "rules/component_database.hpp"
#include "rules/damage_result.hpp"
#include "rules/hex_coord.hpp"

#include <optional>
#include <string>

namespace vordane {

class UnitView {
  public:
    virtual ~UnitView() = default;

    // What makes two views one unit: rules compare a cell's occupant with a unit by it, so the views of
    // one server record are one unit.
    virtual const void* occupant_identity() const { return this; }

    // Movement.
    virtual std::optional<int> get_walk_mp() const { return std::nullopt; }
    virtual std::optional<int> get_jump_mp() const { return std::nullopt; }
    // Armor left in a location: offered only by units that lose movement to a destroyed leg.
    virtual std::optional<int> get_location_armor(const std::string& location) const {
        (void)location;
        return std::nullopt;
    }
    virtual std::optional<int> get_facing() const { return std::nullopt; }
    virtual std::optional<HexCoord> get_hex_position() const { return std::nullopt; }
    virtual std::optional<bool> get_is_player_controlled() const { return std::nullopt; }
    virtual std::optional<int> get_hexes_moved_this_turn() const { return std::nullopt; }
    virtual std::optional<int> get_movement_this_turn() const { return std::nullopt; }
    virtual std::optional<int> get_last_movement_type() const { return std::nullopt; }
    virtual std::optional<int> get_movement_type_used() const { return std::nullopt; }
    virtual std::optional<int> get_target_movement_modifier() const { return std::nullopt; }
    // The attacker's own movement term of the to-hit number: 1 walked, 2 ran, 3 jumped, 0 otherwise.
    virtual int get_attacker_movement_modifier() const { return 0; }

    // Skills and posture.
    virtual std::optional<int> get_pilot_skill() const { return std::nullopt; }
    virtual std::optional<bool> get_is_prone() const { return std::nullopt; }

    // Heat.
    virtual std::optional<int> get_heat() const { return std::nullopt; }
    virtual void set_heat(int heat) { (void)heat; }
    virtual std::optional<int> get_heat_dissipation() const { return std::nullopt; }
    virtual bool get_is_shutdown() const { return false; }
    virtual void set_is_shutdown(bool shutdown) { (void)shutdown; }

    // Destruction.
    virtual bool get_is_destroyed() const { return false; }
    virtual void set_is_destroyed(bool destroyed) { (void)destroyed; }
    virtual std::string get_death_reason() const { return ""; }
    virtual void set_death_reason(const std::string& reason) { (void)reason; }

    // Armor and internal structure (`LocationName` -> {"current", "max"}); nullptr when the unit has none.
    virtual const Dict* get_armor_map() const { return nullptr; }
    virtual Dict* get_armor_map() { return nullptr; }
    virtual const Dict* get_structure_map() const { return nullptr; }
    virtual Dict* get_structure_map() { return nullptr; }
    // Mounted entries; nullptr when the unit has no such list.
    virtual const Array* get_weapons_list() const { return nullptr; }
    virtual Array* get_weapons_list() { return nullptr; }
    virtual const Array* get_equipment_list() const { return nullptr; }
    virtual Array* get_equipment_list() { return nullptr; }

    UnitEntryLists entry_lists() const { return {get_weapons_list(), get_equipment_list()}; }

    // The game server's mech record: the rules apply damage to it directly.
    virtual bool is_record() const { return false; }

    // Operations a unit may offer. A unit that applies damage itself (the battle unit) offers
    // take_damage; one that rolls its own piloting checks offers check_piloting_skill_roll, drawing from
    // the generator given.
    virtual bool offers_take_damage() const { return false; }
    virtual DamageResult take_damage(const std::string& location, int damage);
    virtual bool offers_piloting_roll() const { return false; }
    virtual bool check_piloting_skill_roll(int modifier = 0, Random& dice = Random::global()) {
        (void)modifier;
        (void)dice;
        return true;
    }

    // Hooks of the damage chain (WeaponAttackSystem). The defaults are the server record's rules; the
    // battle unit words its causes of destruction differently and keeps a list of destroyed locations.
    //
    // A location's structure reached 0: mark its weapons destroyed, record the unit's destruction when
    // the location is vital.
    virtual void handle_location_destroyed(const std::string& location);
    // Whether the unit is in a destroyed state (head, center torso or both legs at 0 structure or less);
    // may record the cause.
    virtual bool check_destroyed_state();
    // Damage aimed at a location the armor map lacks.
    virtual void report_invalid_damage_location(const std::string& location) { (void)location; }

    // Reading helpers shared by the rules.
    // The "current" of a location's entry in a points map; nullopt when the map or the location is missing.
    static std::optional<int> points_current(const Dict* map, const std::string& location);
    static void set_points_current(Dict* map, const std::string& location, int value);
};

// The game server's mech record (`ServerMechState`) as a unit. The record itself is changed, never a
// copy. Keys read: "walk_mp", "jump_mp", "facing", "hex_position" ([q, r] or {"q", "r"}),
// "is_player_controlled", "hexes_moved_this_turn", "movement_this_turn", "last_movement_type",
// "movement_type_used", "target_movement_modifier", "pilot_skill" (else "gunnery_skill"), "is_prone",
// "heat", "heat_dissipation", "is_shutdown", "is_destroyed", "death_reason", "armor",
// "internal_structure", "weapons", "equipment". A key that is absent (or of another kind) counts as absent.
class DictUnitView : public UnitView {
  public:
    explicit DictUnitView(Dict& record) : _record(&record) {}

    Dict& record() { return *_record; }
    const Dict& record() const { return *_record; }

    const void* occupant_identity() const override { return _record; }
    bool is_record() const override { return true; }

    std::optional<int> get_walk_mp() const override { return _int("walk_mp"); }
    std::optional<int> get_jump_mp() const override { return _int("jump_mp"); }
    std::optional<int> get_facing() const override { return _int("facing"); }
    std::optional<HexCoord> get_hex_position() const override;
    std::optional<bool> get_is_player_controlled() const override { return _bool("is_player_controlled"); }
    std::optional<int> get_hexes_moved_this_turn() const override { return _int("hexes_moved_this_turn"); }
    std::optional<int> get_movement_this_turn() const override { return _int("movement_this_turn"); }
    std::optional<int> get_last_movement_type() const override { return _int("last_movement_type"); }
    std::optional<int> get_movement_type_used() const override { return _int("movement_type_used"); }
    std::optional<int> get_target_movement_modifier() const override {
        return _int("target_movement_modifier");
    }
    int get_attacker_movement_modifier() const override;

    std::optional<int> get_pilot_skill() const override;
    std::optional<bool> get_is_prone() const override { return _bool("is_prone"); }

    std::optional<int> get_heat() const override { return _int("heat"); }
    void set_heat(int heat) override { _record->set("heat", heat); }
    std::optional<int> get_heat_dissipation() const override { return _int("heat_dissipation"); }
    bool get_is_shutdown() const override { return _record->get_bool("is_shutdown", false); }
    void set_is_shutdown(bool shutdown) override { _record->set("is_shutdown", shutdown); }

    bool get_is_destroyed() const override { return _record->get_bool("is_destroyed", false); }
    void set_is_destroyed(bool destroyed) override { _record->set("is_destroyed", destroyed); }
    std::string get_death_reason() const override { return _record->get_string("death_reason", ""); }
    void set_death_reason(const std::string& reason) override { _record->set("death_reason", reason); }

    const Dict* get_armor_map() const override { return _dict("armor"); }
    Dict* get_armor_map() override { return _dict("armor"); }
    const Dict* get_structure_map() const override { return _dict("internal_structure"); }
    Dict* get_structure_map() override { return _dict("internal_structure"); }
    const Array* get_weapons_list() const override { return _array("weapons"); }
    Array* get_weapons_list() override { return _array("weapons"); }
    const Array* get_equipment_list() const override { return _array("equipment"); }
    Array* get_equipment_list() override { return _array("equipment"); }

  private:
    std::optional<int> _int(const char* key) const;
    std::optional<bool> _bool(const char* key) const;
    const Dict* _dict(const char* key) const;
    Dict* _dict(const char* key);
    const Array* _array(const char* key) const;
    Array* _array(const char* key);

    Dict* _record;
};

} // namespace vordane
