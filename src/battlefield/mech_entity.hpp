// An older, simpler unit class kept beside the battle unit: whole-number armor and structure per
// location, five signals, and the battle unit's visual rules in a shorter form. No part of the game
// creates it; a scene that places one gets what is declared here.
#pragma once

#include "battlefield/mech_sprite_manager.hpp"
#include "engine/core/node_2d.hpp"
#include "engine/core/random.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"
#include "rules/hex_coord.hpp"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace vordane {

class Sprite2D;

class MechEntity : public Node2D {
  public:
    // The location names in their fixed order, with the 100-ton points every entity starts from.
    static const std::array<const char*, 8> LOCATIONS;
    static const std::array<int, 8> DEFAULT_ARMOR;
    static const std::array<int, 8> DEFAULT_STRUCTURE;
    static constexpr int FALL_DAMAGE = 5;

    MechEntity();
    ~MechEntity() override;

    // --- Settings ---
    std::string mech_name = "Atlas";
    int tonnage = 100;
    int armor = 300; // whole-unit points that no operation reads
    int max_armor = 300;
    int walk_mp = 3;
    int run_mp = 5;
    int jump_mp = 0;
    int heat = 0;
    int max_heat = 30;
    int heat_sinks = 10;
    std::string pilot_name = "Pilot";
    int pilot_gunnery = 4;
    int pilot_piloting = 5;

    // --- State ---
    HexCoord hex_position{0, 0};
    int facing = 0;
    bool is_prone = false;
    bool is_shutdown = false;
    bool moved_this_turn = false;
    bool ran_this_turn = false;
    bool fired_this_turn = false;
    bool is_visible_to_player = true;
    bool is_player_controlled = false;
    Dict armor_locations;    // LocationName -> int
    Dict internal_structure; // LocationName -> int
    Array weapons;
    int arms_functional = 2;

    Sprite2D* sprite = nullptr;
    std::unique_ptr<MechSpriteManager> sprite_manager;

    Signal<std::string, int> mech_damaged;
    Signal<> mech_destroyed;
    Signal<int> heat_changed;
    Signal<> mech_fell;
    Signal<> mech_stood_up;

    // hex_position = hex_pos; the node is named mech_name + "_" + team.
    void initialize(HexCoord hex_pos, const std::string& team);
    void update_visual();
    // Sprite scale of a weight class: LIGHT 0.8, MEDIUM 1.0, ASSAULT 1.4.
    static float get_scale_for_tonnage(int tonnage);
    int get_walk_distance() const;
    int get_run_distance() const;
    void add_heat(int amount);
    // Removes up to heat_sinks points (never below 0); returns the points removed.
    int dissipate_heat();
    bool check_shutdown(Random& dice = Random::global());
    bool check_ammo_explosion(Random& dice = Random::global());
    // Armor first, then structure (which may go below 0); no transfer. Damage of 0 or less does nothing.
    void take_damage(const std::string& location, int damage);
    void fall_prone(Random& dice = Random::global());
    void stand_up();
    bool check_piloting_skill_roll(int modifier = 0, Random& dice = Random::global());
    int get_location_structure(const std::string& location) const;
    Dict get_armor_data_for_ui() const;
    void reset_turn_state();
    void set_visibility(bool visible_state);

    std::optional<int> get_location_armor(const std::string& location) const;

  protected:
    void _ready() override;
};

} // namespace vordane
