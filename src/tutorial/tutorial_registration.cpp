/*
 * Hands the program a factory, under the manager's own node name, that builds a TutorialManager
 * when called.
 */
#include "tutorial/tutorial_registration.hpp"

#include "foundation/program.hpp"
#include "tutorial/tutorial_manager.hpp"

namespace vordane {

void register_tutorial_service() {
    Program::register_service(TutorialManager::NODE_NAME, [] { return std::make_unique<TutorialManager>(); });
}

} // namespace vordane
