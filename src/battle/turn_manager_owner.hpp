// What the turn sequencer asks of its owner, the battle scene: the round's stored initiative, the
// initiative screen that holds each round in its "Initiative" phase, and forgetting the initiative at the
// end of the round.
#pragma once

#include "engine/core/value.hpp"

namespace vordane {

class TurnManagerOwner {
  public:
    virtual ~TurnManagerOwner() = default;
    // The initiative result of the current round; non-empty once the roll is applied to the units.
    virtual Dict get_stored_initiative() const = 0;
    // Opens the initiative roll screen; the round waits in INITIATIVE until the screen completes.
    virtual void show_initiative_screen() = 0;
    virtual void clear_initiative_data() = 0;
};

} // namespace vordane
