// The front end's services and scenes, registered with the program before it starts.
#include "foundation/program.hpp"
#include "frontend/frontend_scenes.hpp"
#include "frontend/main_menu.hpp"
#include "frontend/mech_bay_manager.hpp"
#include "frontend/mech_bay_screen.hpp"
#include "frontend/mech_bay_ui.hpp"
#include "frontend/selected_loadout_manager.hpp"
#include "frontend/team_setup.hpp"

namespace vordane {

// Hands the program factories for the front end's services and scenes; nothing is created here. It
// has to run before Program::start_up(), which skips services without a factory. The order of
// these calls does not matter, since service_order() decides which service starts first.
void register_frontend() {
    Program::register_service(MechBayManager::SERVICE_NAME,
                              [] { return std::make_unique<MechBayManager>(); });
    Program::register_service(SelectedLoadoutManager::SERVICE_NAME,
                              [] { return std::make_unique<SelectedLoadoutManager>(); });
    // If the first scene is unregistered when start_up() checks, the program quits.
    SceneRegistry::register_scene(MAIN_MENU_SCENE, [] { return std::make_unique<MainMenu>(); });
    SceneRegistry::register_scene(TEAM_SETUP_SCENE, [] { return std::make_unique<TeamSetup>(); });
    SceneRegistry::register_scene(MECH_BAY_SCREEN_SCENE, [] { return std::make_unique<MechBayScreen>(); });
    SceneRegistry::register_scene(MECH_BAY_ADVANCED_SCENE, [] { return std::make_unique<MechBayUI>(); });
}

} // namespace vordane
