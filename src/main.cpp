// Program entry: hands the command line to the host, then runs the program's lifecycle (services, first
// scene, main loop until a quit request or SIGINT/SIGTERM, clean teardown). With a display (or a
// screenshot asked for) the media layer opens the window; the main menu is the first scene (it hands a
// headless or dedicated-server run to the server scene), and `--scene PATH` picks another.
#include "account/account_registration.hpp"
#include "battle/battle_scene.hpp"
#include "battlefield/battlefield_registration.hpp"
#include "engine/core/host.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/media/media_layer.hpp"
#include "engine/media/media_test_scene.hpp"
#include "foundation/audio_manager.hpp"
#include "foundation/program.hpp"
#include "frontend/frontend_scenes.hpp"
#include "hud/battle_ui.hpp"
#include "hud/mech_paper_doll.hpp"
#include "hud/mech_status_indicators.hpp"
#include "tutorial/tutorial_registration.hpp"

int main(int argc, char** argv) {
    vordane::Program::init_host(argc, argv);
    vordane::Program::install_signal_handlers();
    vordane::register_media_test_scene();
    vordane::register_battlefield_client();
    vordane::register_frontend();
    vordane::BattleScene::register_scenes();
    vordane::MechStatusIndicators::install();
    vordane::BattleUI::install();
    vordane::MechPaperDoll::register_scene();
    // DatabaseManager, AuthManager, PlayerData; the program starts the services in its fixed order.
    vordane::register_account_services();
    vordane::register_account_scenes();
    vordane::Program::register_service("AudioManager",
                                       [] { return std::make_unique<vordane::AudioManager>(); });
    vordane::register_tutorial_service();
    vordane::ProgramOptions options;
    if (auto scene = vordane::Host::get().arg_value("--scene"); scene && !scene->empty())
        options.first_scene = *scene;
    auto media = vordane::MediaLayer::create_if_wanted();
    vordane::Program program(options);
    if (media) program.add_layer(std::move(media));
    return program.run();
}
