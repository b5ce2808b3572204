// MechData, the dictionary a battle unit is built from, and the location names and per-location
// points its armor and structure maps use.
#pragma once

#include "engine/core/value.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace vordane {

// Keys: "name", "tonnage", "walk_mp", "run_mp", "jump_mp", "gunnery_skill", "piloting_skill",
// "heat_capacity", "heat_dissipation", "weapons", "armor", "internal_structure" (or "structure"),
// "equipment", "critical_slots", "ammo", ... Each writer fills its own subset; readers take defaults.
using MechData = Dict;

// The eight locations, in the order of every structure map.
inline constexpr std::array<std::string_view, 8> LOCATION_NAMES = {
    "head", "center_torso", "left_torso", "right_torso", "left_arm", "right_arm", "left_leg", "right_leg"};

// The eleven armor keys, in the order of every armor map (the three rear entries are carried and
// counted, but no rule lowers them).
inline constexpr std::array<std::string_view, 11> ARMOR_LOCATION_NAMES = {
    "head",        "center_torso",     "center_torso_rear", "left_torso", "left_torso_rear",
    "right_torso", "right_torso_rear", "left_arm",          "right_arm",  "left_leg",
    "right_leg"};

// The span of each number of MechData over the catalogue's units: every built-in row, library answer and
// converted catalogue loadout lies inside (tonnage, movement and jump points as the game server accepts
// them for a deployment). MechData can come from outside (a save a player edited, a team setup, the
// server), so readers bring each number into its range before any rule computes with it: a tonnage of
// two billion would make a fall draw two hundred million times.
struct MechDataRange {
    int min;
    int max;
    constexpr int clamp(int64_t value) const {
        return static_cast<int>(value < min ? min : (value > max ? max : value));
    }
};
inline constexpr MechDataRange MECH_TONNAGE_RANGE{20, 100};
inline constexpr MechDataRange MECH_MOVEMENT_POINTS_RANGE{0, 20}; // "walk_mp", "run_mp"
inline constexpr MechDataRange MECH_JUMP_POINTS_RANGE{0, 10};
// 30 and 10 plus what the 78 critical slots could hold in heat sinks.
inline constexpr MechDataRange MECH_HEAT_CAPACITY_RANGE{0, 120};
inline constexpr MechDataRange MECH_HEAT_DISSIPATION_RANGE{0, 100};
inline constexpr MechDataRange MECH_SKILL_RANGE{0, 8}; // "gunnery_skill", "piloting_skill"

// {"current": current, "max": max}
inline Dict location_points(int current, int max) {
    return Dict{{"current", current}, {"max", max}};
}

} // namespace vordane
