// Program entry: checks the command line (`--help` prints the options; an unknown one is refused with
// status 2), hands it to the host, then runs the program's lifecycle (services, first
// scene, main loop until a quit request or SIGINT/SIGTERM, clean teardown). With a display (or a
// screenshot asked for) the media layer opens the window; the main menu is the first scene (it hands a
// headless or dedicated-server run to the server scene), and `--scene PATH` picks another. A server run
// opens no window, and its loop waits on the server's socket between frames.
#include "account/account_registration.hpp"
#include "battle/battle_scene.hpp"
#include "battlefield/battlefield_registration.hpp"
#include "engine/core/host.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/media/media_layer.hpp"
#include "engine/media/media_test_scene.hpp"
#include "foundation/audio_manager.hpp"
#include "foundation/command_line.hpp"
#include "foundation/program.hpp"
#include "frontend/frontend_scenes.hpp"
#include "hud/battle_ui.hpp"
#include "hud/mech_paper_doll.hpp"
#include "hud/mech_status_indicators.hpp"
#include "online/client_network_manager.hpp"
#include "online/improved_lobby_ui.hpp"
#include "online/matchmaking_ui.hpp"
#include "online/multiplayer_lobby_ui.hpp"
#include "server/server_loop_layer.hpp"
#include "server/server_main.hpp"
#include "tutorial/tutorial_registration.hpp"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::string program_name = argc > 0 ? argv[0] : "vordane";
    const vordane::CommandLine::Verdict verdict =
        vordane::CommandLine::check(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (verdict.action == vordane::CommandLine::Action::HELP) {
        std::fputs(vordane::CommandLine::usage(program_name).c_str(), stdout);
        return 0;
    }
    if (verdict.action == vordane::CommandLine::Action::REFUSE) {
        std::fprintf(stderr, "%s: %s\n\n%s", program_name.c_str(), verdict.error.c_str(),
                     vordane::CommandLine::usage(program_name).c_str());
        return 2;
    }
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
    vordane::ServerMain::register_scene();
    vordane::Program::register_service("AudioManager",
                                       [] { return std::make_unique<vordane::AudioManager>(); });
    vordane::register_tutorial_service();
    vordane::ClientNetworkManager::install_children();
    vordane::MatchmakingUI::register_scene();
    vordane::ImprovedLobbyUI::register_scene();
    vordane::MultiplayerLobbyUI::register_scene();
    vordane::Program::register_service(vordane::NetworkManager::SERVICE_NAME,
                                       [] { return std::make_unique<vordane::ClientNetworkManager>(); });
    vordane::ProgramOptions options;
    const vordane::Host& host = vordane::Host::get();
    const auto scene = host.arg_value("--scene");
    const bool scene_chosen = scene && !scene->empty();
    if (scene_chosen) options.first_scene = *scene;
    // A server run opens the main menu too, which hands it to the server scene at once.
    const bool screenshot = host.has_arg("--screenshot") && !host.has_arg("--headless");
    const bool server = host.has_feature("dedicated_server") || (host.is_headless() && !screenshot);
    if (server && !scene_chosen) {
        vordane::Program program(options);
        program.add_layer(std::make_unique<vordane::ServerLoopLayer>());
        return program.run();
    }
    auto media = vordane::MediaLayer::create_if_wanted();
    vordane::Program program(options);
    if (media) program.add_layer(std::move(media));
    return program.run();
}
