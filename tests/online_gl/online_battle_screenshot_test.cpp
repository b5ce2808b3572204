// The battle scene of an online match drawn by the real renderer at 1280 x 720 and 720 x 1280, driven by a
// scripted game server on 127.0.0.1: the initiative screen after this player's ROLL, waiting for the
// opponent, and the opponent's activation with END disabled ("WAIT...") and the server's phase and turn
// lines in the combat log; the opponent's unit red after its turn, and our unit wrecked by its own
// ammunition; the end of a drawn match; the end of a match forfeited at the initiative screen, seen by the
// player who pressed ROLL and by the one who never did; the reconnection overlay after the server dropped
// the link mid-battle. Pictures go to the screenshots folder as online_battle_<moment>_<w>x<h>.png.
#include "battle/battle_scene.hpp"
#include "battle/initiative_screen.hpp"
#include "battle/turn_manager.hpp"
#include "battlefield/hex_board_drawing.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/image.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/viewport.hpp"
#include "engine/media/media_display.hpp"
#include "hud/battle_combat_log_panel.hpp"
#include "hud/battle_ui.hpp"
#include "online/online_client_support.hpp"
#include "online/reconnection_ui.hpp"
#include "rules/lance_data.hpp"
#include "rules/terrain_type.hpp"
#include "support/screenshot.hpp"

#include <gtest/gtest.h>

namespace vordane {
namespace {

class OnlineBattleScreenshot : public test::ClientFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(test::shared_display().has_renderer()) << "no OpenGL 3.3 under the offscreen driver";
        ASSERT_TRUE(test::portrait_display().has_renderer());
    }
    void TearDown() override {
        ClientFixture::TearDown();
        HexGrid::set_drawing_factory({});
        Viewport::main().set_size(1280, 720);
    }
    void deliver(const std::string& call, const Array& args = {}) {
        server->send(client_peer(), call, args);
        const int before = markers;
        server->send(client_peer(), rpc::CLIENT_OPPONENT_RECONNECTED, {"marker"});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (markers == before && std::chrono::steady_clock::now() < deadline) {
            server->api.poll();
            harness.tree->process_frame(0.0);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_GT(markers, before) << call;
    }
    HexCoord free_land(int row) const {
        for (int q = 4; q < 12; ++q) {
            const HexCoord hex{q, row};
            if (scene->hex_grid->get_terrain(hex) != TerrainType::WATER &&
                scene->hex_grid->is_walkable(hex) && !scene->hex_grid->get_unit(hex))
                return hex;
        }
        return {5, row};
    }
    // A match on the scripted server up to both sides deployed, the own unit confirmed as id 1 and the
    // opponent's as id 2, three rows apart.
    void start_match(int w, int h) {
        Viewport::main().set_size(w, h);
        ClientFixture::SetUp();
        network->opponent_reconnected.connect([this](const std::string&) { ++markers; });
        connect_to_scripted_server("Ana");
        server->send(client_peer(), rpc::CLIENT_MATCH_FOUND, {1, "player", "Bea", 4242});
        ASSERT_TRUE(pump([&] { return network->is_in_match(); }));
        HexGrid::set_drawing_factory([] { return std::make_unique<HexBoardDrawing>(); });
        set_battle_hud_factory([] { return std::make_unique<BattleUI>(); });
        std::unique_ptr<BattleScene> made = BattleScene::create();
        set_battle_hud_factory({});
        made->player_lance_override = {LanceData::get_player_lance().front()};
        made->enemy_lance_override = {LanceData::get_enemy_lance().back()};
        harness.tree->change_scene_to_node(std::move(made));
        ASSERT_TRUE(pump([&] { return !server->named(rpc::SERVER_CLIENT_READY).empty(); }));
        scene = dynamic_cast<BattleScene*>(harness.tree->current_scene());
        ASSERT_NE(scene, nullptr);
        deliver(rpc::CLIENT_START_DEPLOYMENT, {1, "player", 4242});
        const HexCoord mine = free_land(13);
        scene->_handle_deployment_click(mine);
        harness.advance(0.2);
        scene->on_facing_selected(0);
        ASSERT_TRUE(pump([&] { return !server->named(rpc::SERVER_REQUEST_DEPLOY_MECH).empty(); }));
        const Dict record = server->named(rpc::SERVER_REQUEST_DEPLOY_MECH)[0].args[1].dict_or_empty();
        deliver(rpc::CLIENT_MECH_DEPLOYED, {1, Value(record), Value(Array{mine.q, mine.r}), 0, "player"});
        Dict enemy = LanceData::get_enemy_lance().back();
        const HexCoord theirs = free_land(9);
        deliver(rpc::CLIENT_MECH_DEPLOYED, {2, Value(enemy), Value(Array{theirs.q, theirs.r}), 3, "enemy"});
        harness.advance(0.5);
        deliver(rpc::CLIENT_ALL_DEPLOYED);
        harness.advance(0.2);
    }
    void shoot(int w, int h, const std::string& moment) {
        harness.advance(1.0 / 30.0);
        harness.advance(1.0 / 30.0);
        const Vector2 size(static_cast<float>(w), static_cast<float>(h));
        test::shoot_png(*harness.tree, size, test::shot_name("online_battle", moment, size));
    }

    BattleScene* scene = nullptr;
    int markers = 0;

    void run(int w, int h) {
        start_match(w, h);
        if (HasFatalFailure()) return;
        auto* screen = dynamic_cast<InitiativeScreen*>(scene->get_node_or_null("InitiativeScreen"));
        ASSERT_NE(screen, nullptr);
        screen->roll_button->press();
        ASSERT_TRUE(pump([&] { return !server->named(rpc::SERVER_INITIATIVE_ROLL_READY).empty(); }));
        deliver(rpc::CLIENT_WAITING_FOR_ROLLS, {1, 2});
        EXPECT_EQ(screen->roll_button->get_text(), "⏳ WAITING (1/2)");
        shoot(w, h, "initiative_waiting");

        deliver(rpc::CLIENT_PHASE_CHANGED, {"movement", 2});
        deliver(rpc::CLIENT_UNIT_ACTIVATED, {2, false});
        harness.advance(1.0);
        auto* ui = dynamic_cast<BattleUI*>(scene->ui);
        ASSERT_NE(ui, nullptr);
        EXPECT_EQ(ui->end_turn_button->get_text(), "WAIT...");
        EXPECT_TRUE(ui->end_turn_button->is_disabled());
        shoot(w, h, "opponent_turn");
    }

    // The opponent's turn leaves its unit red; then our unit's ammunition explodes and wrecks it.
    void run_explosion(int w, int h) {
        start_match(w, h);
        if (HasFatalFailure()) return;
        deliver(rpc::CLIENT_PHASE_CHANGED, {"movement", 1});
        // Our unit walks up beside the opponent's, so the two sides stand side by side on the picture.
        Mech* mine = scene->player_mechs.front();
        const HexCoord near = free_land(10);
        deliver(rpc::CLIENT_MECH_MOVED,
                {Value(Dict{{"mech_id", 1},
                            {"from_hex", Value(Array{mine->hex_position.q, mine->hex_position.r})},
                            {"to_hex", Value(Array{near.q, near.r})},
                            {"hexes_moved", 3},
                            {"remaining_mp", 0},
                            {"movement_type", 1},
                            {"facing", 0}})});
        ASSERT_EQ(mine->hex_position, near);
        deliver(rpc::CLIENT_UNIT_ACTIVATED, {2, false});
        deliver(rpc::CLIENT_MECH_ROTATED, {Value(Dict{{"mech_id", 2}, {"new_facing", 1}})});
        harness.advance(0.5);
        ASSERT_EQ(scene->enemy_mechs.size(), 1u);
        const Color tint = scene->enemy_mechs.front()->get_modulate();
        EXPECT_GT(tint.r, tint.g + 0.2f);
        // The log folded away, so both sides' units show.
        auto* ui = dynamic_cast<BattleUI*>(scene->ui);
        ASSERT_NE(ui, nullptr);
        auto* log = dynamic_cast<BattleCombatLogPanel*>(ui->log_panel);
        ASSERT_NE(log, nullptr);
        log->get_collapse_button()->press();
        harness.advance(0.6);
        shoot(w, h, "opponent_tinted");
        log->get_collapse_button()->press();
        harness.advance(0.6);

        const HexCoord hex = mine->hex_position;
        const int ct = static_cast<int>(mine->armor.get("center_torso", Value()).get_int("current", 0) +
                                        mine->structure.get("center_torso", Value()).get_int("current", 0));
        deliver(rpc::CLIENT_PHASE_CHANGED, {"weapon_attack", 1});
        deliver(rpc::CLIENT_UNIT_ACTIVATED, {2, false});
        deliver(rpc::CLIENT_WEAPONS_FIRED,
                {Value(Dict{
                    {"attacker_id", 2},
                    {"target_id", 1},
                    {"results", Array{Dict{{"hit", true}, {"location", "center_torso"}, {"damage", ct - 5}}}},
                    {"target_destroyed", false}})});
        harness.advance(1.0);
        deliver(rpc::CLIENT_PHASE_CHANGED, {"heat", 1});
        // The entry the server sends for a heat of 26 whose ammunition roll explodes without CASE.
        const Dict entry{{"mech_id", 1},
                         {"initial_heat", 26},
                         {"dissipated", 10},
                         {"final_heat", 16},
                         {"shutdown", false},
                         {"ammo_explosion", true},
                         {"ammo_explosion_location", "center_torso"},
                         {"ammo_explosion_case", false},
                         {"mech_destroyed", true}};
        deliver(rpc::CLIENT_HEAT_PHASE_RESULT, {Value(Array{Value(entry)})});
        harness.advance(1.2);
        EXPECT_TRUE(mine->is_destroyed);
        EXPECT_EQ(scene->hex_grid->get_unit(hex), nullptr);
        shoot(w, h, "ammo_explosion_destroyed");
    }

    // The server ends the match with no winner.
    void run_draw(int w, int h) {
        start_match(w, h);
        if (HasFatalFailure()) return;
        deliver(rpc::CLIENT_PHASE_CHANGED, {"movement", 1});
        deliver(rpc::CLIENT_BATTLE_ENDED, {"draw", "All mechs destroyed"});
        harness.advance(1.0);
        auto* ui = dynamic_cast<BattleUI*>(scene->ui);
        ASSERT_NE(ui, nullptr);
        EXPECT_TRUE(ui->game_over_visible);
        shoot(w, h, "draw_end");
    }
    // The initiative wait ran out on the server: `won` is this player's view after pressing ROLL (its
    // opponent forfeits, told as a departure), else the view of the player who never pressed it.
    void run_forfeit(int w, int h, bool won) {
        start_match(w, h);
        if (HasFatalFailure()) return;
        auto* screen = dynamic_cast<InitiativeScreen*>(scene->get_node_or_null("InitiativeScreen"));
        ASSERT_NE(screen, nullptr);
        auto* ui = dynamic_cast<BattleUI*>(scene->ui);
        ASSERT_NE(ui, nullptr);
        if (won) {
            screen->roll_button->press();
            ASSERT_TRUE(pump([&] { return !server->named(rpc::SERVER_INITIATIVE_ROLL_READY).empty(); }));
            deliver(rpc::CLIENT_WAITING_FOR_ROLLS, {1, 2});
            deliver(rpc::CLIENT_OPPONENT_DISCONNECTED);
        } else {
            deliver(rpc::CLIENT_BATTLE_ENDED, {"enemy", "No answer within the time limit"});
        }
        harness.advance(1.0);
        EXPECT_TRUE(scene->is_match_over());
        EXPECT_EQ(ui->game_over_visible, !won);
        // The end is not hidden behind the initiative screen, and nothing is left to press but its own.
        EXPECT_EQ(scene->get_node_or_null("InitiativeScreen"), nullptr);
        EXPECT_TRUE(ui->end_turn_button->is_disabled());
        if (won) {
            const auto& history = ui->log_panel->get_message_history();
            ASSERT_FALSE(history.empty());
            EXPECT_EQ(history.back().text, "Opponent disconnected! You win!");
            EXPECT_TRUE(ui->log_panel->is_visible_in_tree());
        }
        shoot(w, h, won ? "forfeit_won" : "forfeit_lost");
    }
    // The server goes away mid-battle: the overlay counts down to the next attempt.
    void run_drop(int w, int h) {
        start_match(w, h);
        if (HasFatalFailure()) return;
        deliver(rpc::CLIENT_PHASE_CHANGED, {"movement", 1});
        network->configure_reconnection(5, 3.0, 30.0, 2.0);
        server.reset();
        ASSERT_NE(scene->reconnection_overlay, nullptr);
        ASSERT_TRUE(pump([&] { return scene->reconnection_overlay->is_visible_in_tree(); }));
        // The first attempt times out on the tree's clock and the wait before the second begins.
        ASSERT_TRUE(pump(
            [&] { return network->get_reconnection_progress().get_float("time_until_next") > 0; }, 20.0));
        harness.advance(0.5);
        shoot(w, h, "reconnecting");
    }
};

TEST_F(OnlineBattleScreenshot, TintAndExplosionLandscape) {
    run_explosion(1280, 720);
}

TEST_F(OnlineBattleScreenshot, TintAndExplosionPortrait) {
    run_explosion(720, 1280);
}

TEST_F(OnlineBattleScreenshot, DrawLandscape) {
    run_draw(1280, 720);
}

TEST_F(OnlineBattleScreenshot, DrawPortrait) {
    run_draw(720, 1280);
}

TEST_F(OnlineBattleScreenshot, ForfeitWonLandscape) {
    run_forfeit(1280, 720, true);
}

TEST_F(OnlineBattleScreenshot, ForfeitWonPortrait) {
    run_forfeit(720, 1280, true);
}

TEST_F(OnlineBattleScreenshot, ForfeitLostLandscape) {
    run_forfeit(1280, 720, false);
}

TEST_F(OnlineBattleScreenshot, ForfeitLostPortrait) {
    run_forfeit(720, 1280, false);
}

TEST_F(OnlineBattleScreenshot, ReconnectingLandscape) {
    run_drop(1280, 720);
}

TEST_F(OnlineBattleScreenshot, ReconnectingPortrait) {
    run_drop(720, 1280);
}

TEST_F(OnlineBattleScreenshot, Landscape) {
    run(1280, 720);
}

TEST_F(OnlineBattleScreenshot, Portrait) {
    run(720, 1280);
}

} // namespace
} // namespace vordane
