// Text conversions of the shared enumerations.
#include "foundation/game_enums.hpp"

#include <array>

namespace vordane {

namespace {
// Turns enum values into display or key text by using them as indexes into name tables, and body
// locations back from text by searching the same table. The position in a table is the enum's
// number, so the orders must match. Unmatched input never fails but gets a fixed fallback.
const std::array<const char*, 8> LOCATION_NAMES = {"head",     "center_torso", "left_torso", "right_torso",
                                                   "left_arm", "right_arm",    "left_leg",   "right_leg"};
const std::array<const char*, 4> MOVEMENT_TYPE_NAMES = {"None", "Walk", "Run", "Jump"};
const std::array<const char*, 7> PHASE_NAMES = {"Deployment",      "Initiative", "Movement", "Weapon Attack",
                                                "Physical Attack", "Heat",       "End"};

template <size_t N>
const char* name_or(const std::array<const char*, N>& names, int index, const char* fallback) {
    // The check covers callers of the int overloads, who may pass any number, such as -1 or 8 for
    // a location.
    if (index < 0 || index >= static_cast<int>(N)) return fallback;
    return names[static_cast<size_t>(index)];
}
} // namespace

GameEnums::HitLocation GameEnums::location_string_to_enum(const std::string& location) {
    // The match is exact, including case: "left_arm" is found at index 4 and becomes the location
    // numbered 4.
    for (size_t i = 0; i < LOCATION_NAMES.size(); ++i)
        if (location == LOCATION_NAMES[i]) return static_cast<HitLocation>(i);
    // Unknown or empty text counts as a centre torso hit, the same fallback the reverse conversion
    // uses.
    return HitLocation::CENTER_TORSO;
}

std::string GameEnums::location_enum_to_string(HitLocation location) {
    return location_enum_to_string(static_cast<int>(location));
}

std::string GameEnums::location_enum_to_string(int location) {
    return name_or(LOCATION_NAMES, location, "center_torso");
}

std::string GameEnums::movement_type_to_string(MovementType move_type) {
    return movement_type_to_string(static_cast<int>(move_type));
}

std::string GameEnums::movement_type_to_string(int move_type) {
    return name_or(MOVEMENT_TYPE_NAMES, move_type, "Unknown");
}

std::string GameEnums::phase_to_string(TurnPhase phase) {
    return phase_to_string(static_cast<int>(phase));
}

std::string GameEnums::phase_to_string(int phase) {
    return name_or(PHASE_NAMES, phase, "Unknown");
}

} // namespace vordane
