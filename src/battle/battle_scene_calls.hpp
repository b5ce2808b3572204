// The battle scene's operations that the battle-flow pieces call back. The scene fills in the slots it
// offers; an empty slot is an operation the scene lacks, and the caller then takes its fallback without a
// message. This keeps the sequencer runnable under a partial scene (tests, tools) exactly as under the
// full one.
#pragma once

#include "engine/core/value.hpp"

#include <functional>

namespace vordane {

struct BattleSceneCalls {
    // The initiative result of the current round; non-empty once the roll is applied to the units.
    std::function<Dict()> get_stored_initiative;
    // Opens the initiative roll screen; the round waits in INITIATIVE until the screen completes.
    std::function<void()> show_initiative_screen;
    // Forgets the stored initiative at the end of a round.
    std::function<void()> clear_initiative_data;
};

} // namespace vordane
