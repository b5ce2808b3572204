// What the client registers of the tutorial layer at start-up: the global service node "TutorialManager"
// (the program creates it in its fixed start-up order, after NetworkManager and before MechBayManager).
#pragma once

namespace vordane {

void register_tutorial_service();

} // namespace vordane
