// The combat executor of a local battle: the active unit's weapon and physical targets, the tap that picks
// a weapon target, and the resolution of weapon attacks (to-hit, hit locations, missile clusters, damage
// with transfer, critical hits, the weapon's animation awaited before the next weapon, heat) and of
// physical attacks (punch, kick, charge), every step written to the combat log. The components integrator
// owns it and connects its signals itself. Online the server resolves attacks; this class is then used
// only for the target lists.
//
// Only what can fire is fired: a destroyed weapon, an empty one or one whose long range falls short is
// passed over with a line, and a shot spends one round of a weapon that counts its ammunition. Targets are
// the opposing living units that the attacker can shoot at (and, for the player's units, can see); every
// destroyed unit is announced once, whichever hit, critical or self-damage destroyed it, and each
// announcement asks for the end-of-battle check; while a shot or a physical attack resolves, that check
// waits until the attack has been reported (and so counted in the battle's figures).
#pragma once

#include "battlefield/combat_animation_manager.hpp"
#include "engine/core/math_types.hpp"
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/task.hpp"
#include "engine/core/value.hpp"
#include "rules/damage_result.hpp"
#include "rules/hex_coord.hpp"

#include <memory>
#include <string>
#include <vector>

namespace vordane {

class HexGrid;
class Mech;
class Node;
class SceneTree;

class BattleCombatExecutor : public Object {
  public:
    static constexpr const char* SEPARATOR_LINE = "═══════════════════════════════";
    static constexpr const char* LOG_CATEGORY = "Combat";

    BattleCombatExecutor();
    ~BattleCombatExecutor() override;

    // (attacker, target): a target was tapped; the HUD opens its weapon selector.
    Signal<Mech*, Mech*> weapon_attack_started;
    // (attacker, weapon entry, hit, damage applied, location or "multiple")
    Signal<Mech*, Dict, bool, int, std::string> weapon_fired;
    // (attacker, total heat of the weapons fired)
    Signal<Mech*, int> weapon_attack_completed;
    // (attacker, target, attack type as given, hit, damage dealt to the target)
    Signal<Mech*, Mech*, std::string, bool, int> physical_attack_completed;
    // (target, destroyed by: the attacker, nullptr for a unit its own charge destroyed)
    Signal<Mech*, Mech*> target_destroyed;
    Signal<std::string, Color> combat_message;
    Signal<Mech*> unit_info_update_requested;
    Signal<> battle_end_check_requested;
    // An attack has ended: the activation it belongs to is complete (locally).
    Signal<> activation_complete_requested;

    Mech* current_attack_target = nullptr;
    std::vector<HexCoord> target_hexes;
    std::vector<HexCoord> physical_target_hexes;
    bool is_multiplayer_mode = false;
    std::unique_ptr<CombatAnimationManager> animation_manager;

    // The board is the scene's; it is forgotten once freed.
    void setup(HexGrid* p_hex_grid, bool is_multiplayer = false);
    HexGrid* hex_grid() const;
    void set_scene_tree(SceneTree* tree);
    void set_parent_node(Node* parent);
    // The scene's two lists, shared (the scene only ever appends to them and outlives this object).
    void set_mechs(std::vector<Mech*>& p_player_mechs, std::vector<Mech*>& p_enemy_mechs);
    const std::vector<Mech*>& player_mechs() const;
    const std::vector<Mech*>& enemy_mechs() const;

    // --- Sides, from the local player's point of view ---
    bool can_control_unit(const Mech* unit) const;
    bool is_enemy_target(const Mech* unit) const;
    // The opposing list of a unit.
    const std::vector<Mech*>& opposing_units(const Mech& unit) const;
    // An opposing, living unit the attacker can shoot at from its hex (and see, for the player's units).
    bool is_valid_weapon_target(const Mech& attacker, const Mech& target) const;

    // --- Weapon attacks ---
    // True when the tap chose a target: a unit of the selected (own) unit's target list.
    bool handle_weapon_attack_click(HexCoord hex, Mech* selected_unit);
    // Resolves the attack with the listed weapons in order, awaiting each weapon's animation. Returns at
    // the first animation; a call while another attack is resolving is refused with a warning.
    Task<> execute_weapon_attack(Mech* attacker, Mech* target, std::vector<int> weapon_indices,
                                 int range_hexes);
    void end_weapon_attack_phase();
    bool has_enemies_in_los(Mech* unit) const;
    std::vector<HexCoord>& calculate_weapon_targets(Mech* unit);
    const std::vector<HexCoord>& get_target_hexes() const { return target_hexes; }
    void clear_target_hexes();
    std::string roll_hit_location() const;
    // Why the weapon at `index` cannot fire at `distance` ("" when it can).
    static std::string weapon_refusal(const Mech& attacker, int index, int distance);

    // --- Physical attacks ---
    // Resolves at once: "punch_left", "punch_right", "punch_both" (each arm in turn), "kick", "charge";
    // any other text is a punch named "Unknown Attack".
    void execute_physical_attack(Mech* attacker, Mech* target, const std::string& attack_type);
    void end_physical_attack_phase();
    // Runs the end-of-battle check that a resolving attack held back, when one is due. The integrator calls
    // it once physical_attack_completed has booked the attack and before that attack's activation ends.
    void release_battle_end_check();
    bool has_adjacent_enemies(Mech* unit) const;
    std::vector<HexCoord>& calculate_physical_targets(Mech* unit);
    const std::vector<HexCoord>& get_physical_target_hexes() const { return physical_target_hexes; }
    std::vector<Mech*> get_adjacent_enemies(Mech* unit) const;

    // A weapon attack is under way (between its start and its completion).
    bool is_resolving() const { return _resolving; }

  private:
    void _message(const std::string& text, Color color) { combat_message.emit(text, color); }
    bool _fire_weapon(Mech& attacker, Mech& target, const Dict& weapon, int range, int& missiles_hit,
                      bool& critical);
    void _resolve_direct_hit(Mech& attacker, Mech& target, const Dict& weapon, const Dict& modifiers,
                             bool& critical);
    int _resolve_missile_hit(Mech& attacker, Mech& target, const Dict& weapon, const Dict& modifiers,
                             bool& critical);
    std::string _hit_location(const Dict& modifiers) const;
    bool _apply_damage_result_effects(Mech& attacker, Mech& target, const std::string& location,
                                      const DamageResult& result);
    void _resolve_critical_hits(Mech& attacker, Mech& target, const std::string& location,
                                int structure_damage);
    // Asks for the end-of-battle check at once, or, while an attack resolves, once that attack is reported.
    void _request_battle_end_check();
    // Announces a unit destroyed by the damage just applied, once per unit.
    void _announce_mech_destroyed_if_needed(Mech* destroyer, Mech& target, const std::string& default_reason);
    // One physical strike; returns the damage dealt to the target (0 on a miss).
    int _physical_strike(Mech& attacker, Mech& target, const std::string& attack_type, bool& hit);
    Task<> _play_weapon_animation(Mech& attacker, Mech& target, const Dict& weapon, bool hit, bool critical,
                                  int missiles_hit);

    HexGrid* _hex_grid = nullptr;
    std::weak_ptr<const void> _hex_grid_life;
    std::vector<Mech*>* _player_mechs = nullptr;
    std::vector<Mech*>* _enemy_mechs = nullptr;
    SceneTree* _scene_tree = nullptr;
    Node* _parent_node = nullptr;
    bool _resolving = false;
    // A shot or a physical attack is resolving: the end-of-battle check waits until weapon_fired or
    // physical_attack_completed has booked it, since the check takes the battle's figures then.
    bool _battle_end_check_held = false;
    bool _battle_end_check_due = false;
};

} // namespace vordane
