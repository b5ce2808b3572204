// The legacy unit class: points per location, heat, falls, piloting rolls and its picture.
#include "battlefield/mech_entity.hpp"

#include "engine/core/random.hpp"
#include "engine/core/sprite_2d.hpp"
#include "rules/heat_system.hpp"
#include "rules/movement_system.hpp"
#include "rules/unit_view.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vordane {

namespace {

// The limbs a fall can land on, by the remainder of one draw modulo 4.
constexpr std::array<const char*, 4> FALL_LOCATIONS{"left_leg", "right_leg", "left_arm", "right_arm"};

// A location that is not in the map reads as 0 points, the same as one whose points are gone. Code
// that must tell the two apart asks has() first, as take_damage does.
int points_at(const Dict& map, const std::string& location) {
    const Value* entry = map.find(location);
    return entry != nullptr ? static_cast<int>(entry->as_int(0)) : 0;
}

// The entity as the movement rules see it: walking and jumping points, heat, and armor per location (so
// a leg without armor halves its movement).
class EntityUnitView : public UnitView {
  public:
    // The view keeps a reference and copies nothing, so it must not outlive its entity. The
    // distance methods below build one as a temporary for a single call.
    explicit EntityUnitView(const MechEntity& entity) : _entity(entity) {}
    std::optional<int> get_walk_mp() const override { return _entity.walk_mp; }
    std::optional<int> get_jump_mp() const override { return _entity.jump_mp; }
    std::optional<int> get_location_armor(const std::string& location) const override {
        return _entity.get_location_armor(location);
    }
    std::optional<int> get_heat() const override { return _entity.heat; }

  private:
    const MechEntity& _entity;
};

} // namespace

// These three arrays are parallel: index 1 is the center torso with 47 armor and 31 structure. A
// change of order or length in one must be made in all of them, since the constructor and
// get_armor_data_for_ui pair them by index.
const std::array<const char*, 8> MechEntity::LOCATIONS{
    "head", "center_torso", "left_torso", "right_torso", "left_arm", "right_arm", "left_leg", "right_leg"};
const std::array<int, 8> MechEntity::DEFAULT_ARMOR{9, 47, 32, 32, 34, 34, 41, 41};
const std::array<int, 8> MechEntity::DEFAULT_STRUCTURE{3, 31, 21, 21, 17, 17, 21, 21};

// Both maps are filled whatever the tonnage is, so setting tonnage afterwards changes the picture
// and its scale but not the points.
MechEntity::MechEntity() : Node2D("MechEntity") {
    for (size_t i = 0; i < LOCATIONS.size(); ++i) {
        armor_locations.set(LOCATIONS[i], DEFAULT_ARMOR[i]);
        internal_structure.set(LOCATIONS[i], DEFAULT_STRUCTURE[i]);
    }
}

MechEntity::~MechEntity() = default;

void MechEntity::_ready() {
    // The manager and the sprite exist only from here on; until then update_visual stops after
    // showing or hiding the node. The child belongs to the node tree, and sprite is a plain
    // pointer to it.
    sprite_manager = std::make_unique<MechSpriteManager>();
    sprite = add_child_as(std::make_unique<Sprite2D>("Sprite"));
    // The board draws a ground shadow under every node of this group.
    add_to_group("mechs");
    update_visual();
}

void MechEntity::initialize(HexCoord hex_pos, const std::string& team) {
    hex_position = hex_pos;
    // The name is put together once, so mech_name has to be set before this call: "Atlas" on team
    // "enemy" becomes "Atlas_enemy".
    set_name(mech_name + "_" + team);
}

float MechEntity::get_scale_for_tonnage(int tonnage) {
    switch (MechSpriteManager::get_mech_class(tonnage)) {
    case MechSpriteManager::LIGHT:
        return 0.8f;
    case MechSpriteManager::MEDIUM:
        return 1.0f;
    case MechSpriteManager::ASSAULT:
        break;
    }
    return 1.4f;
}

void MechEntity::update_visual() {
    // Only units the player does not command can be hidden; for the player's own,
    // is_visible_to_player has no effect.
    if (!is_player_controlled && !is_visible_to_player) {
        hide();
        return;
    }
    show();
    if (sprite == nullptr || !sprite_manager) return;
    // When no texture is found, the sprite keeps the one it already had.
    if (TextureHandle texture = sprite_manager->get_sprite_for_mech(tonnage, facing))
        sprite->set_texture(texture);
    if (is_prone) {
        sprite->set_rotation_degrees(90.0f);
        set_modulate(Color(0.7f, 0.7f, 0.7f));
    } else if (is_shutdown) {
        set_modulate(Color(0.5f, 0.5f, 0.5f));
    } else {
        sprite->set_rotation_degrees(0.0f);
        set_modulate(colors::WHITE);
    }
    const float scale = get_scale_for_tonnage(tonnage);
    sprite->set_scale({scale, scale});
}

int MechEntity::get_walk_distance() const {
    return MovementSystem::calculate_walk_distance(EntityUnitView(*this));
}

int MechEntity::get_run_distance() const {
    // The rules receive only the view, which does not pass on run_mp, so editing that field does
    // not change this distance.
    return MovementSystem::calculate_run_distance(EntityUnitView(*this));
}

void MechEntity::add_heat(int amount) {
    // Saturated: an absurd amount must not overflow.
    heat = static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(heat) + amount,
                                                std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
    // Emitted after the sum is stored, so a listener that reads heat sees the new value.
    heat_changed.emit(heat);
    update_visual();
}

int MechEntity::dissipate_heat() {
    // With 10 sinks, heat 15 loses 10 and heat 7 loses 7. The inner max keeps the upper bound from
    // dropping under the lower one, which std::clamp requires, so negative heat loses nothing.
    const int removed = std::clamp(heat_sinks, 0, std::max(0, heat));
    heat -= removed;
    heat_changed.emit(heat);
    return removed;
}

bool MechEntity::check_shutdown(Random& dice) {
    const bool must_shutdown = HeatSystem::check_shutdown(heat, dice).must_shutdown;
    // A passed check leaves is_shutdown as it was; it does not restart a unit that is already shut
    // down.
    if (must_shutdown) {
        is_shutdown = true;
        update_visual();
    }
    return must_shutdown;
}

bool MechEntity::check_ammo_explosion(Random& dice) {
    // This only reports the result: no damage is applied and no ammunition removed, which is left
    // to the caller.
    return HeatSystem::check_ammo_explosion(heat, dice).explodes;
}

void MechEntity::take_damage(const std::string& location, int damage) {
    // Negative damage would add points through the min() below.
    if (damage > 0 && armor_locations.has(location)) {
        // A hit of 40 on a fresh left arm takes its 34 armor, then 6 of its 17 structure, leaving
        // 11. Listeners get mech_damaged twice, with 34 and with 6.
        const int armor_left = points_at(armor_locations, location);
        if (armor_left > 0) {
            const int removed = std::min(damage, armor_left);
            armor_locations.set(location, armor_left - removed);
            damage -= removed;
            mech_damaged.emit(location, removed);
        }
        const int structure_left = points_at(internal_structure, location);
        // Requiring structure above 0 makes each location's destruction happen once: later hits on
        // it find nothing left, so arms_functional is not lowered twice for the same arm.
        if (damage > 0 && internal_structure.has(location) && structure_left > 0) {
            const int structure_now = structure_left - damage;
            internal_structure.set(location, structure_now);
            mech_damaged.emit(location, damage);
            if (structure_now <= 0) {
                if (location == "head" || location == "center_torso")
                    mech_destroyed.emit();
                else if (location == "left_arm" || location == "right_arm")
                    arms_functional -= 1;
            }
        }
    }
    update_visual();
}

void MechEntity::fall_prone(Random& dice) {
    if (is_prone) return;
    // Set before the damage, so listeners to mech_damaged already see the unit as prone; mech_fell
    // follows after them.
    is_prone = true;
    // The fall lands on one limb, picked by one draw.
    const uint32_t draw = dice.randi();
    // A draw of 6 leaves remainder 2, the left arm.
    take_damage(FALL_LOCATIONS[draw % FALL_LOCATIONS.size()], FALL_DAMAGE);
    mech_fell.emit();
    update_visual();
}

void MechEntity::stand_up() {
    if (!is_prone) return;
    is_prone = false;
    mech_stood_up.emit();
    update_visual();
}

bool MechEntity::check_piloting_skill_roll(int modifier, Random& dice) {
    // A positive modifier makes the roll harder: piloting 5 with modifier 2 needs 7 or more on two
    // dice, 21 of the 36 outcomes.
    return roll_2d6(dice) >= pilot_piloting + modifier;
}

std::optional<int> MechEntity::get_location_armor(const std::string& location) const {
    // The optional is filled in every case; an unknown location gives 0, not an empty result.
    return points_at(armor_locations, location);
}

int MechEntity::get_location_structure(const std::string& location) const {
    return points_at(internal_structure, location);
}

Dict MechEntity::get_armor_data_for_ui() const {
    Dict out;
    for (size_t i = 0; i < LOCATIONS.size(); ++i) {
        const std::string location = LOCATIONS[i];
        // Each location yields three keys, for instance "left_arm" (current and max 34),
        // "left_arm_structure" and "left_arm_structure_max" (17). The maxima come from the fixed
        // defaults, not from the points the entity was last given.
        out.set(location, Dict{{"current", points_at(armor_locations, location)}, {"max", DEFAULT_ARMOR[i]}});
        out.set(location + "_structure", points_at(internal_structure, location));
        out.set(location + "_structure_max", DEFAULT_STRUCTURE[i]);
    }
    return out;
}

void MechEntity::reset_turn_state() {
    // Only the per-turn flags are cleared; heat, prone and shutdown carry over into the next turn.
    moved_this_turn = false;
    ran_this_turn = false;
    fired_this_turn = false;
}

void MechEntity::set_visibility(bool visible_state) {
    is_visible_to_player = visible_state;
    update_visual();
}

} // namespace vordane
