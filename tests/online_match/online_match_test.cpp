// A whole online match, headless: the dedicated server's scene (its lobby and match flow) in one tree and
// two game clients in two more, each with the game's network service and player data, all on one manual
// clock and talking over real ENet on 127.0.0.1. Each client opens the direct-connect lobby, is paired by
// the server, enters its real battle scene with the real HUD, and is played only by taps on its own screen:
// deployment, initiative, moves with their facings, weapon fire, physical attacks where they arise, the
// server's heat phases, to the server's end. Both clients must have seen the same battle: every unit in
// the same place, facing, damage and state on both, one win and one loss in the players' progress, and
// both back at the main menu after the match.
#include "account/player_data.hpp"
#include "battle/battle_scene.hpp"
#include "battle/turn_manager.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/host.hpp"
#include "engine/core/viewport.hpp"
#include "frontend/mech_bay_manager.hpp"
#include "hud/battle_ui.hpp"
#include "online/client_network_manager.hpp"
#include "online/multiplayer_lobby_ui.hpp"
#include "online_player.hpp"
#include "rules/lance_data.hpp"
#include "server/saved_loadout_fixtures.hpp"
#include "server/server_battle_manager.hpp"
#include "server/server_main.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vordane {
namespace {

// One game client: its own tree with the game's services.
struct Client {
    explicit Client(int port, uint32_t name_draw) : tree(std::make_unique<SceneTree>()) {
        network =
            static_cast<ClientNetworkManager*>(tree->add_service(std::make_unique<ClientNetworkManager>()));
        network->USE_PRODUCTION_SERVER = false;
        data = static_cast<PlayerData*>(tree->add_service(std::make_unique<PlayerData>()));
        data->load_offline_data();
        auto lobby = std::make_unique<MultiplayerLobbyUI>();
        lobby->server_port = port;
        lobby->name_dice().push_script({name_draw});
        tree->change_scene_to_node(std::move(lobby));
    }
    BattleScene* scene() const { return dynamic_cast<BattleScene*>(tree->current_scene()); }

    std::unique_ptr<SceneTree> tree;
    ClientNetworkManager* network = nullptr;
    PlayerData* data = nullptr;
    std::unique_ptr<test::OnlinePlayer> player;
};

// The shape of a unit both clients must agree on.
std::string unit_state(const Mech& m) {
    return m.mech_name + " at " + std::to_string(m.hex_position.q) + "," + std::to_string(m.hex_position.r) +
           " facing " + std::to_string(m.facing) + (m.is_destroyed ? " destroyed" : "") +
           (m.is_prone ? " prone" : "") + (m.is_shutdown() ? " shutdown" : "") + " armor " +
           Value(m.armor).to_string() + " structure " + Value(m.structure).to_string();
}

std::map<int, std::string> units_seen(const BattleScene& scene) {
    std::map<int, std::string> out;
    for (const std::vector<Mech*>* side : {&scene.player_mechs, &scene.enemy_mechs})
        for (const Mech* m : *side)
            if (m) out[m->get_network_id()] = unit_state(*m);
    return out;
}

class OnlineMatch : public ::testing::Test {
  protected:
    void SetUp() override {
        Viewport::main().set_size(1280, 720);
        ClientNetworkManager::install_children();
        saved_args = Host::get().args();
        Host::get().set_args({"--port", "0"});
        server_tree = std::make_unique<SceneTree>();
        server_network =
            static_cast<NetworkManager*>(server_tree->add_service(std::make_unique<NetworkManager>()));
        server_network->seed_map_seeds(11);
        auto scene = std::make_unique<ServerMain>();
        scene->bind_address = "127.0.0.1";
        server = server_tree->root()->add_child_as(std::move(scene));
        port = server_network->api().get_peer().get_bound_port();
        ASSERT_GT(port, 0);
        // The battle scene as the lobby opens it, with the real HUD and a short battle's lances: a heavy
        // unit against a light one whose armor is nearly gone.
        SceneRegistry::register_scene(BattleScene::SCENE_PATH, []() -> std::unique_ptr<Node> {
            set_battle_hud_factory([] { return std::make_unique<BattleUI>(); });
            std::unique_ptr<BattleScene> made = BattleScene::create();
            set_battle_hud_factory({});
            made->player_lance_override = {LanceData::get_player_lance().front()};
            Dict enemy = LanceData::get_enemy_lance().back();
            Dict armor = enemy.get("armor").dict_or_empty();
            for (auto& [location, points] : armor)
                points = Dict{{"current", std::min<int64_t>(6, points.get_int("max", 1))},
                              {"max", points.get_int("max", 1)}};
            enemy["armor"] = armor;
            made->enemy_lance_override = {enemy};
            return made;
        });
        SceneRegistry::register_scene("scenes/main_menu",
                                      [] { return std::make_unique<Node>("MainMenuStub"); });
    }
    void TearDown() override {
        clients.clear();
        server_tree.reset();
        SceneRegistry::register_scene(BattleScene::SCENE_PATH, [] { return BattleScene::create(); });
        NetworkManager::set_child_factories({});
        Host::get().set_args(saved_args);
        Viewport::main().set_size(1280, 720);
    }
    // One frame of every tree on the shared clock.
    void frame(double step) {
        time.clock.advance_seconds(step);
        server_tree->process_frame(step);
        for (auto& c : clients)
            c->tree->process_frame(step);
        std::this_thread::sleep_for(std::chrono::microseconds(150));
    }
    // Both clients connect at once, join the lobby and are paired; a second later each is in its battle.
    bool reach_battle_scenes(double step) {
        for (double t = 0.0; t < 30.0 && !(clients[0]->scene() && clients[1]->scene()); t += step)
            frame(step);
        return clients[0]->scene() && clients[1]->scene();
    }

    test::ManualTime time;
    std::unique_ptr<SceneTree> server_tree;
    NetworkManager* server_network = nullptr;
    ServerMain* server = nullptr;
    int port = 0;
    std::vector<std::unique_ptr<Client>> clients;
    std::vector<std::string> saved_args;
};

TEST_F(OnlineMatch, TwoClientsPlayAMatchThroughTheirScenesToTheServersEnd) {
    clients.push_back(std::make_unique<Client>(port, 1111));
    clients.push_back(std::make_unique<Client>(port, 2222));
    // The guests' save is shared by both and carries over from earlier runs: only the change counts.
    const int64_t wins_before = clients[0]->data->progress()->wins + clients[1]->data->progress()->wins;
    const int64_t losses_before = clients[0]->data->progress()->losses + clients[1]->data->progress()->losses;
    const double step = 1.0 / 30.0;
    const auto wall_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    ASSERT_TRUE(reach_battle_scenes(step)) << "both clients in their battle scenes";
    double t = 0.0; // battle time
    EXPECT_EQ(clients[0]->network->get_current_team(), "player");
    EXPECT_EQ(clients[1]->network->get_current_team(), "enemy");
    EXPECT_EQ(clients[0]->network->current_map_seed, clients[1]->network->current_map_seed);
    for (auto& c : clients) {
        auto* ui = dynamic_cast<BattleUI*>(c->scene()->ui);
        ASSERT_NE(ui, nullptr);
        c->player = std::make_unique<test::OnlinePlayer>(*c->tree, *c->scene(), *ui);
    }
    BattleScene& a = *clients[0]->scene();
    BattleScene& b = *clients[1]->scene();
    // Both boards come from the match's seed.
    for (int q = 0; q < 12; ++q)
        for (int r = 0; r < 16; ++r)
            ASSERT_EQ(a.hex_grid->get_terrain({q, r}), b.hex_grid->get_terrain({q, r})) << q << "," << r;

    // The match, played by taps on each client's own screen, every 0.3 s of tree time.
    double since_action = 0.0;
    int turns_seen = 0;
    bool heat_seen = false;
    for (; t < 1500.0 && !(a.is_match_over() && b.is_match_over()); t += step) {
        if (std::chrono::steady_clock::now() > wall_deadline) break;
        frame(step);
        for (auto& c : clients)
            c->player->frame();
        since_action += step;
        if (since_action >= 0.3) {
            since_action = 0.0;
            for (auto& c : clients)
                if (!c->player->busy()) c->player->act();
        }
        turns_seen = std::max(turns_seen, a.turn_manager->current_turn);
        heat_seen = heat_seen || a.turn_manager->current_phase == GameEnums::TurnPhase::HEAT;
        // Between events the two views never disagree about a unit that both know by its server id, apart
        // from the instant an event has reached one client and not yet the other: checked at the end.
    }
    // On a failure, what each side's combat log says.
    if (!(a.is_match_over() && b.is_match_over())) {
        for (auto* sc : {&a, &b}) {
            auto* u = dynamic_cast<BattleUI*>(sc->ui);
            const auto& h = u->log_panel->get_message_history();
            fprintf(stderr, "==== %s\n", sc->my_team.c_str());
            for (size_t i = 0; i < std::min<size_t>(h.size(), 200); ++i)
                fprintf(stderr, "%s\n", h[i].text.c_str());
        }
    }
    ASSERT_TRUE(a.is_match_over() && b.is_match_over())
        << "after " << t << " s: turn " << turns_seen << ", taps A " << clients[0]->player->map_taps << ", B "
        << clients[1]->player->map_taps;

    // Everything both clients saw of the battle agrees.
    EXPECT_EQ(units_seen(a), units_seen(b));
    EXPECT_EQ(units_seen(a).size(), 2u);
    EXPECT_GE(turns_seen, 1);
    EXPECT_TRUE(heat_seen || turns_seen == 1);
    for (auto& c : clients) {
        const test::OnlinePlayer& p = *c->player;
        EXPECT_GE(p.deployments, 1);
        EXPECT_GE(p.initiative_presses, 2) << "ROLL and START";
        EXPECT_GE(p.movement_choices + p.fires, 1);
    }
    EXPECT_GE(clients[0]->player->fires + clients[1]->player->fires, 1) << "somebody fired";
    // One win and one loss.
    const auto& pa = *clients[0]->data->progress();
    const auto& pb = *clients[1]->data->progress();
    EXPECT_EQ(pa.wins + pb.wins - wins_before, 1);
    EXPECT_EQ(pa.losses + pb.losses - losses_before, 1);
    // Five seconds after the end both leave the server and go back to the main menu.
    for (double wait = 0.0; wait < 5.5; wait += step)
        frame(step);
    for (auto& c : clients) {
        EXPECT_EQ(c->tree->current_scene_path(), "scenes/main_menu");
        EXPECT_FALSE(c->network->is_in_match());
    }
}

// Each side fields what a player can bring online: a lance from team setup holding a saved loadout and a
// mech library variant. Both clients deploy them by taps against the real server, which accepts every one.
TEST_F(OnlineMatch, SavedLoadoutsAndLibraryVariantsAreDeployedAndAccepted) {
    SceneRegistry::register_scene(BattleScene::SCENE_PATH, []() -> std::unique_ptr<Node> {
        set_battle_hud_factory([] { return std::make_unique<BattleUI>(); });
        std::unique_ptr<BattleScene> made = BattleScene::create();
        set_battle_hud_factory({});
        made->player_lance_override = {test::team_setup_row(test::SAVED_LOADOUTS[3]),
                                       MechBayManager::library_row("Locust", "LCT-1V")};
        made->enemy_lance_override = {test::team_setup_row(test::SAVED_LOADOUTS[0]),
                                      MechBayManager::library_row("Kit Fox", "")};
        return made;
    });
    clients.push_back(std::make_unique<Client>(port, 1111));
    clients.push_back(std::make_unique<Client>(port, 2222));
    const double step = 1.0 / 30.0;
    const auto wall_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    ASSERT_TRUE(reach_battle_scenes(step)) << "both clients in their battle scenes";
    double t = 0.0; // battle time
    for (auto& c : clients) {
        auto* ui = dynamic_cast<BattleUI*>(c->scene()->ui);
        ASSERT_NE(ui, nullptr);
        c->player = std::make_unique<test::OnlinePlayer>(*c->tree, *c->scene(), *ui);
    }
    ServerBattleManager* battles = server->server_battle_manager;
    ASSERT_NE(battles, nullptr);
    auto deployed = [&] {
        size_t count = 0;
        for (const auto& [id, match] : battles->active_battles)
            count += match.mechs.size();
        return count;
    };
    // Until every unit stands on the board of the server and of both clients.
    double since_action = 0.0;
    auto all_seen = [&] {
        for (auto& c : clients) {
            const BattleScene* scene = c->scene();
            if (!scene || scene->player_mechs.size() + scene->enemy_mechs.size() < 4 ||
                scene->deployment_phase)
                return false;
        }
        return deployed() == 4;
    };
    for (; t < 200.0 && !all_seen(); t += step) {
        if (std::chrono::steady_clock::now() > wall_deadline) break;
        frame(step);
        if (!clients[0]->scene() || !clients[1]->scene()) break;
        for (auto& c : clients)
            c->player->frame();
        since_action += step;
        if (since_action >= 0.3) {
            since_action = 0.0;
            for (auto& c : clients)
                if (!c->player->busy()) c->player->act();
        }
    }
    for (auto& c : clients) {
        const BattleScene* scene = c->scene();
        ASSERT_NE(scene, nullptr) << "a client left its battle";
        const auto* ui = dynamic_cast<BattleUI*>(scene->ui);
        for (const auto& line : ui->log_panel->get_message_history())
            EXPECT_EQ(line.text.find("rejected"), std::string::npos) << scene->my_team << ": " << line.text;
    }
    ASSERT_TRUE(all_seen()) << "after " << t << " s the server holds " << deployed() << " units";
    // The server keeps each unit as it was built: the saved loadout's armour and the light mechs' tonnage.
    std::map<std::string, Dict> by_name;
    for (const auto& [id, match] : battles->active_battles)
        for (const auto& [mech_id, mech] : match.mechs)
            by_name[mech.get_string("name")] = mech;
    ASSERT_EQ(by_name.count("Anvil"), 1u);
    EXPECT_EQ(by_name["Anvil"].get_int("tonnage"), 100);
    EXPECT_EQ(by_name["Anvil"].get("armor"), test::team_setup_row(test::SAVED_LOADOUTS[3]).get("armor"));
    ASSERT_EQ(by_name.count("Scout"), 1u);
    EXPECT_EQ(by_name["Scout"].get_int("tonnage"), 20);
    EXPECT_EQ(by_name.size(), 4u);
}

// A player who stops answering once its unit stands (it never presses ROLL) cannot hold the match: when
// the server's wait runs out it forfeits. The one who plays on is told as when an opponent leaves ("You
// win!"), the silent one sees its defeat with the reason, the progress holds one win and one loss, and both
// go back to the main menu.
TEST_F(OnlineMatch, APlayerWhoStopsAnsweringForfeitsToTheOneWhoPlaysOn) {
    clients.push_back(std::make_unique<Client>(port, 1111));
    clients.push_back(std::make_unique<Client>(port, 2222));
    const int64_t wins_before = clients[0]->data->progress()->wins + clients[1]->data->progress()->wins;
    const int64_t losses_before = clients[0]->data->progress()->losses + clients[1]->data->progress()->losses;
    const double step = 1.0 / 30.0;
    const auto wall_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    ASSERT_TRUE(reach_battle_scenes(step)) << "both clients in their battle scenes";
    for (auto& c : clients) {
        auto* ui = dynamic_cast<BattleUI*>(c->scene()->ui);
        ASSERT_NE(ui, nullptr);
        c->player = std::make_unique<test::OnlinePlayer>(*c->tree, *c->scene(), *ui);
    }
    BattleScene& honest = *clients[0]->scene();
    BattleScene& silent = *clients[1]->scene();
    double t = 0.0, silent_from = -1.0, since_action = 0.0;
    for (; t < 300.0 && !(honest.is_match_over() && silent.is_match_over()); t += step) {
        if (std::chrono::steady_clock::now() > wall_deadline) break;
        frame(step);
        for (auto& c : clients)
            c->player->frame();
        // Once its unit stands, the second player does nothing more.
        if (silent_from < 0.0 && clients[1]->player->deployments >= 1 && !silent.deployment_phase)
            silent_from = t;
        since_action += step;
        if (since_action >= 0.3) {
            since_action = 0.0;
            if (!clients[0]->player->busy()) clients[0]->player->act();
            if (silent_from < 0.0 && !clients[1]->player->busy()) clients[1]->player->act();
        }
    }
    ASSERT_GE(silent_from, 0.0) << "the second player never deployed";
    ASSERT_TRUE(honest.is_match_over() && silent.is_match_over()) << "after " << t << " s";
    EXPECT_LE(t - silent_from, ServerBattleManager::CLIENT_WAIT_TIME_LIMIT + 10.0) << "ended late";
    EXPECT_GE(clients[0]->player->initiative_presses, 1) << "the honest player pressed ROLL";

    auto logged = [](const BattleScene& scene, const std::string& part) {
        const auto* ui = dynamic_cast<const BattleUI*>(scene.ui);
        for (const auto& line : ui->log_panel->get_message_history())
            if (line.text.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(logged(honest, "Opponent disconnected! You win!"));
    EXPECT_TRUE(dynamic_cast<BattleUI*>(silent.ui)->game_over_visible);
    EXPECT_FALSE(dynamic_cast<BattleUI*>(honest.ui)->game_over_visible);
    const auto& pa = *clients[0]->data->progress();
    const auto& pb = *clients[1]->data->progress();
    EXPECT_EQ(pa.wins + pb.wins - wins_before, 1);
    EXPECT_EQ(pa.losses + pb.losses - losses_before, 1);
    EXPECT_TRUE(server->server_battle_manager->active_battles.empty());
    for (double wait = 0.0; wait < 5.5; wait += step)
        frame(step);
    for (auto& c : clients) {
        EXPECT_EQ(c->tree->current_scene_path(), "scenes/main_menu");
        EXPECT_FALSE(c->network->is_in_match());
    }
}

} // namespace
} // namespace vordane
