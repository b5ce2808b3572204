// The program-wide enumerations that several subsystems share, and their text conversions. The integer
// values are fixed: code compares them directly and remote calls carry them.
#pragma once

#include <string>

namespace vordane {

class GameEnums {
  public:
    GameEnums() = delete;

    // The battle scene's input state.
    enum class GameState : int {
        MOVING = 0,
        TARGETING = 1,
        WEAPON_ATTACK = 2,
        PHYSICAL_TARGETING = 3,
        ENEMY_TURN = 4,
        ANIMATION = 5
    };

    enum class TurnPhase : int {
        DEPLOYMENT = 0,
        INITIATIVE = 1,
        MOVEMENT = 2,
        WEAPON_ATTACK = 3,
        PHYSICAL_ATTACK = 4,
        HEAT = 5,
        END = 6
    };

    enum class MovementType : int { NONE = 0, WALK = 1, RUN = 2, JUMP = 3 };

    enum class PhysicalAttackType : int { PUNCH = 0, KICK = 1, CHARGE = 2, PUSH = 3, DFA = 4 };

    enum class HitLocation : int {
        HEAD = 0,
        CENTER_TORSO = 1,
        LEFT_TORSO = 2,
        RIGHT_TORSO = 3,
        LEFT_ARM = 4,
        RIGHT_ARM = 5,
        LEFT_LEG = 6,
        RIGHT_LEG = 7
    };

    enum class TerrainSubtype : int {
        CLEAR_FLAT = 0,
        LIGHT_WOODS = 1,
        HEAVY_WOODS = 2,
        HILL_LEVEL_1 = 3,
        HILL_LEVEL_2 = 4,
        WATER_DEPTH_1 = 5,
        WATER_DEPTH_2 = 6,
        ROUGH_TERRAIN = 7,
        BOG_SWAMP = 8,
        RUBBLE = 9,
        ROAD = 10,
        PAVEMENT = 11,
        BUILDING = 12,
        CLIFF = 13,
        ABYSS = 14,
        OUT_OF_BOUNDS = 15
    };

    // Exact, case-sensitive match of a location name; anything else is CENTER_TORSO.
    static HitLocation location_string_to_enum(const std::string& location);
    // "center_torso" for a value outside the enum.
    static std::string location_enum_to_string(HitLocation location);
    static std::string location_enum_to_string(int location);
    // "Unknown" for a value outside the enum.
    static std::string movement_type_to_string(MovementType move_type);
    static std::string movement_type_to_string(int move_type);
    // The phase announcement texts, matched word for word by their listeners; "Unknown" otherwise.
    static std::string phase_to_string(TurnPhase phase);
    static std::string phase_to_string(int phase);
};

} // namespace vordane
