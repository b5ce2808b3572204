// Named constants shared across the program. The rules do not read them: each rule carries its own
// numbers, and where they differ the rule's number holds. Only AI_THINK_DELAY (the computer opponent's
// fallback think delay), PHASE_TRANSITION_DELAY (the turn sequencer's pause before the first activation
// of an attack or movement phase) and ENABLE_DEBUG_LOGS are read.
#pragma once

#include "engine/core/math_types.hpp"

namespace vordane {

class GameConstants {
  public:
    GameConstants() = delete;

    static constexpr int BASE_TARGET_NUMBER = 8;
    static constexpr int DEFAULT_HEAT_CAPACITY = 30;
    static constexpr int DEFAULT_HEAT_DISSIPATION = 10;
    static constexpr int SHUTDOWN_THRESHOLD = 30;
    static constexpr int AMMO_EXPLOSION_START = 19;
    static constexpr int MIN_MOVEMENT_POINTS = 1;

    static constexpr double PUNCH_DAMAGE_DIVISOR = 10.0;
    static constexpr double KICK_DAMAGE_DIVISOR = 5.0;
    static constexpr double CHARGE_DAMAGE_MULTIPLIER = 1.0;
    static constexpr int CHARGE_SELF_DAMAGE_DIVISOR = 10;

    static constexpr int KICK_TO_HIT_MODIFIER = 2;
    static constexpr int CHARGE_TO_HIT_MODIFIER = 1;
    static constexpr int WALK_ATTACK_MODIFIER = 0;
    static constexpr int RUN_ATTACK_MODIFIER = 2;
    static constexpr int JUMP_ATTACK_MODIFIER = 3;
    static constexpr int RUN_DEFENSE_BONUS = 1;
    static constexpr int JUMP_DEFENSE_BONUS = 2;
    static constexpr int SHORT_RANGE_MODIFIER = 0;
    static constexpr int MEDIUM_RANGE_MODIFIER = 2;
    static constexpr int LONG_RANGE_MODIFIER = 4;

    static constexpr Color COLOR_PLAYER{0.0f, 1.0f, 0.0f, 1.0f};
    static constexpr Color COLOR_ENEMY{1.0f, 0.0f, 0.0f, 1.0f};
    // X11 gray and dark gray.
    static constexpr Color COLOR_NEUTRAL{190.0f / 255.0f, 190.0f / 255.0f, 190.0f / 255.0f, 1.0f};
    static constexpr Color COLOR_DESTROYED{169.0f / 255.0f, 169.0f / 255.0f, 169.0f / 255.0f, 1.0f};
    static constexpr Color COLOR_HEAT_LOW{0.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Color COLOR_HEAT_MEDIUM{1.0f, 1.0f, 0.0f, 1.0f};
    // X11 orange.
    static constexpr Color COLOR_HEAT_HIGH{1.0f, 165.0f / 255.0f, 0.0f, 1.0f};
    static constexpr Color COLOR_HEAT_CRITICAL{1.0f, 0.0f, 0.0f, 1.0f};

    static constexpr double DEFAULT_HEX_SIZE = 64.0;
    static constexpr int DEFAULT_GRID_WIDTH = 12;
    static constexpr int DEFAULT_GRID_HEIGHT = 16;

    // Seconds.
    static constexpr double AI_THINK_DELAY = 0.5;
    static constexpr double PHASE_TRANSITION_DELAY = 0.2;
    static constexpr double HEAT_DISPLAY_DELAY = 2.0;

    static constexpr bool ENABLE_DEBUG_LOGS = true;
    static constexpr bool ENABLE_PHASE_LOGS = true;
    static constexpr bool ENABLE_ACTIVATION_LOGS = true;
};

} // namespace vordane
