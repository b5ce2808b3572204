// MechData, the dictionary a battle unit is built from, and the location names and per-location
// points its armor and structure maps use.
#pragma once

#include "engine/core/value.hpp"

#include <array>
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

// {"current": current, "max": max}
inline Dict location_points(int current, int max) {
    return Dict{{"current", current}, {"max", max}};
}

} // namespace vordane
