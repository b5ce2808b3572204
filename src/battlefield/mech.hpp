// The client's battle unit: one node per mech on the board. It holds everything the battle knows about the
// mech (identity and skills, movement points and this activation's movement, armor and structure per
// location, heat, weapons and equipment, the shutdown, prone and destroyed flags, its hex and facing),
// applies damage to itself, keeps its heat with the heat rules, rolls its piloting checks, falls and
// stands up, and answers status queries.
//
// The unit has no signals: the battle reads and writes its fields directly and calls its operations. It is
// also the rules' unit (UnitView), so the same rules run on it and on the server's records.
//
// How the unit shows itself (sprite by weight class and facing, facing tick, name, badges, shutdown smoke,
// steam, heat glow, explosion, status indicators) is defined in mech_visuals.cpp; none of it exists before
// the unit enters a scene tree, so the state and rules work without it. A caller that moves or turns a
// unit writes `hex_position` or `facing`, keeps the board's occupancy in step and calls
// update_visual_position / update_facing_visual.
#pragma once

#include "battlefield/mech_sprite_manager.hpp"
#include "battlefield/status_indicators_view.hpp"
#include "engine/core/node_2d.hpp"
#include "engine/core/value.hpp"
#include "rules/damage_result.hpp"
#include "rules/heat_system.hpp"
#include "rules/hex_coord.hpp"
#include "rules/unit_view.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vordane {

class HexGrid;
class Sprite2D;
class Tween;

// The points of one location as the paper doll shows them (0 for an entry the unit lacks).
struct LocationStatus {
    int armor = 0;
    int max_armor = 0;
    int structure = 0;
    int max_structure = 0;

    bool operator==(const LocationStatus&) const = default;
    Dict to_dict() const {
        return Dict{{"armor", armor},
                    {"max_armor", max_armor},
                    {"structure", structure},
                    {"max_structure", max_structure}};
    }
};

struct ActivationCheck {
    bool can_activate = true;
    std::string reason;
};

// What a fall did: the one-point hits in draw order, and whether they destroyed the unit, which the
// caller must announce like any other destruction.
struct FallResult {
    int points = 0;
    std::vector<std::string> locations;
    std::vector<DamageResult> hits;
    bool mech_destroyed = false;
};

class Mech : public Node2D, public UnitView {
  public:
    // The same values as GameEnums::MovementType.
    enum MovementType : int { NONE = 0, WALK = 1, RUN = 2, JUMP = 3 };

    static constexpr int SHUTDOWN_HEAT = 30;

    Mech();
    ~Mech() override;

    // The default maps and weapons of a unit built from nothing (a 100-ton mech).
    static Dict default_armor();
    static Dict default_structure();
    static Array default_weapons();

    // --- State (read and written directly by the battle) ---
    std::string mech_name = "Atlas";
    int tonnage = 100;
    int walk_mp = 3;
    int run_mp = 5;
    int jump_mp = 0;
    int current_movement = 3;
    int initiative = 7;
    int movement_type_used = NONE;
    int hexes_moved_this_turn = 0;
    int last_movement_type = NONE;
    Dict armor;
    Dict structure;
    int heat = 0;
    int heat_capacity = 30;
    int heat_dissipation = 10;
    Array weapons;
    Array equipment;
    std::vector<std::string> destroyed_locations;
    Dict critical_slots;
    bool is_destroyed = false;
    bool is_prone = false;
    std::string death_reason;
    std::string destroyed_by;
    bool is_in_visual_effect = false;
    std::string pilot_name = "Pilot";
    int pilot_skill = 4;
    int piloting_skill = 5;
    bool is_visible_to_player = true;
    bool is_player_controlled = false;
    HexCoord hex_position{0, 0};
    int facing = 0;
    int target_movement_modifier = 0;
    bool can_punch_left = true;
    bool can_punch_right = true;
    bool can_kick = true;
    bool has_performed_physical_attack = false;

    // Shutdown goes through the setter, which switches the shutdown visuals.
    bool is_shutdown() const { return _is_shutdown; }
    void set_is_shutdown(bool shutdown) override;

    // Metadata "team" ("player" or "enemy"; "" when absent) and "network_id" (-1 when absent).
    std::string get_team() const;
    int get_network_id() const;

    // A destroyed unit must be announced once, whatever destroyed it (weapons, a fall, an explosion, the
    // engine). Whoever announces it marks it, so no destruction is announced twice or never.
    bool needs_destruction_announcement() const { return is_destroyed && !_destruction_announced; }
    void mark_destruction_announced() { _destruction_announced = true; }

    // --- Activation and movement ---
    bool can_act() const { return !is_destroyed && !_is_shutdown; }
    ActivationCheck can_be_activated() const;
    void reset_movement();
    bool start_movement(int movement_type);
    // One call stands for one hex entered; the board and the screen position are the caller's.
    void move_to_hex(HexCoord new_hex, int cost);
    int get_available_movement(int movement_type) const;
    int finalize_movement();
    bool can_change_facing(int direction) const;
    void change_facing(int new_facing, bool is_jump = false);
    int get_attacker_movement_modifier() const override;

    // --- Damage ---
    DamageResult take_damage(const std::string& location, int damage) override;
    bool has_ammo_in_location(const std::string& location) const;
    void destroy_ammo_in_location(const std::string& location);

    // --- Heat ---
    void add_heat(int amount);
    HeatDissipationResult dissipate_heat(bool was_shutdown_before_this_phase = false);
    HeatEffects get_heat_effects() const { return HeatSystem::get_heat_effects(heat); }
    int get_heat_movement_penalty() const { return get_heat_effects().movement_penalty; }
    int get_heat_to_hit_penalty() const { return get_heat_effects().to_hit_penalty; }

    // --- Piloting and posture ---
    // A 2d6 roll (two draws) against piloting skill + modifier.
    bool check_piloting_skill_roll(int modifier = 0, Random& dice = Random::global()) override;
    // One draw per point of fall damage (tonnage / 10), each picking a limb for one point.
    FallResult fall_prone(Random& dice = Random::global());
    void stand_up();

    // --- The unit's own attack estimates (the battle resolves attacks with the rules) ---
    Dict can_fire_weapon(int weapon_index, int target_distance) const;
    Dict fire_weapon(int weapon_index, int target_distance);
    Dict can_perform_punch(const std::string& arm) const;
    Dict can_perform_kick() const;
    Dict can_perform_push() const;
    Dict can_perform_charge(int distance_moved) const;
    Dict perform_punch(const std::string& arm) const;
    Dict perform_kick() const;
    Dict perform_push() const;
    Dict perform_charge(int distance_moved) const;

    // --- Status queries ---
    std::vector<std::pair<std::string, LocationStatus>> get_all_locations_status() const;
    double get_armor_percentage(const std::string& location) const;
    double get_structure_percentage(const std::string& location) const;
    bool is_location_destroyed(const std::string& location) const;
    Array get_functional_weapons() const;
    Dict get_weapon_by_index(int index) const;
    void add_equipment(const Dict& entry) { equipment.push_back(entry); }
    Array get_equipment_in_location(const std::string& location) const;
    Dict get_combat_status() const;
    Dict get_armor_data_for_ui() const;
    std::string get_status_summary() const;

    // --- Visuals (mech_visuals.cpp); children are created when the unit first enters a tree ---
    static constexpr int SPRITE_Z = 1;
    static constexpr int SMOKE_Z = 10;
    static constexpr int EFFECT_Z = 15;
    Sprite2D* sprite = nullptr;
    Sprite2D* smoke_sprite = nullptr; // none when its image failed to load
    std::shared_ptr<Tween> smoke_tween;
    Sprite2D* explosion_sprite = nullptr; // created at the first explosion
    std::shared_ptr<Tween> explosion_tween;
    StatusIndicatorsView* status_indicators = nullptr;
    std::unique_ptr<MechSpriteManager> sprite_manager;

    // The HUD's bars and icons, created by every unit that enters a tree from then on; empty: none.
    static void set_status_indicators_factory(StatusIndicatorsFactory factory);
    // Drawing order at a screen y on an elevation level: y truncated + 1000 per level above ground (levels
    // below count as ground) + UNIT_DEPTH_LIFT, within -4096..4096. The lift keeps a unit on the ground
    // above the terrain of its own hex and of the hexes its picture overlaps.
    static constexpr int UNIT_DEPTH_LIFT = 250;
    static int compute_draw_order(float screen_y, int elevation);

    // With a board: placed on its hex (raised by its level) and ordered by depth. Always redrawn.
    virtual void update_visual_position(HexGrid* hex_grid = nullptr);
    virtual void update_facing_visual();
    void set_visibility(bool visible_state);
    // The side's colour (white: none). Every refresh of the picture shades it for posture or shutdown, so
    // a side stays recognisable whatever the unit does.
    void set_team_tint(Color tint);
    Color get_team_tint() const { return _team_tint; }
    virtual void _update_sprite();
    void _update_status_indicators();
    void show_shutdown_effect();
    void hide_shutdown_effect();
    void show_heat_dissipation_effect(int dissipated);
    void update_overheat_glow(int current_heat);
    void show_explosion_effect();

    // --- UnitView ---
    const void* occupant_identity() const override { return static_cast<const void*>(this); }
    std::optional<int> get_walk_mp() const override { return walk_mp; }
    std::optional<int> get_jump_mp() const override { return jump_mp; }
    std::optional<int> get_facing() const override { return facing; }
    std::optional<HexCoord> get_hex_position() const override { return hex_position; }
    std::optional<bool> get_is_player_controlled() const override { return is_player_controlled; }
    std::optional<int> get_hexes_moved_this_turn() const override { return hexes_moved_this_turn; }
    std::optional<int> get_last_movement_type() const override { return last_movement_type; }
    std::optional<int> get_movement_type_used() const override { return movement_type_used; }
    std::optional<int> get_target_movement_modifier() const override { return target_movement_modifier; }
    std::optional<int> get_pilot_skill() const override { return pilot_skill; }
    std::optional<bool> get_is_prone() const override { return is_prone; }
    std::optional<int> get_heat() const override { return heat; }
    void set_heat(int value) override { heat = value; }
    std::optional<int> get_heat_dissipation() const override { return heat_dissipation; }
    bool get_is_shutdown() const override { return _is_shutdown; }
    bool get_is_destroyed() const override { return is_destroyed; }
    void set_is_destroyed(bool destroyed) override { is_destroyed = destroyed; }
    std::string get_death_reason() const override { return death_reason; }
    void set_death_reason(const std::string& reason) override { death_reason = reason; }
    const Dict* get_armor_map() const override { return &armor; }
    Dict* get_armor_map() override { return &armor; }
    const Dict* get_structure_map() const override { return &structure; }
    Dict* get_structure_map() override { return &structure; }
    const Array* get_weapons_list() const override { return &weapons; }
    Array* get_weapons_list() override { return &weapons; }
    const Array* get_equipment_list() const override { return &equipment; }
    Array* get_equipment_list() override { return &equipment; }
    bool offers_take_damage() const override { return true; }
    bool offers_piloting_roll() const override { return true; }
    void handle_location_destroyed(const std::string& location) override;
    bool check_destroyed_state() override;
    void report_invalid_damage_location(const std::string& location) override;

  protected:
    void _enter_tree() override;
    // Builds the visual children, once.
    void _ready() override;
    void _draw() override;
    // Shutdown switched on or off: shows or hides the shutdown effect.
    virtual void _on_shutdown_changed(bool shutdown);
    // Heat changed through add_heat or dissipate_heat: refreshes the status indicators.
    virtual void _on_heat_changed();

  private:
    void _stop_sprite_tint_tween();
    void _calculate_target_movement_modifier();
    int _structure_current(const char* location) const;

    void _apply_tint();

    bool _is_shutdown = false;
    bool _destruction_announced = false;
    Color _team_tint = Color(1.0f, 1.0f, 1.0f);
    // The sprite's running return to white after a restart; a later tint (glow, shutdown) replaces it.
    std::shared_ptr<Tween> _sprite_tint_tween;
};

} // namespace vordane
