// A whole battle frame with the HUD: the generated board drawn by the terrain renderer, eight units with
// their sprites and status bars, and the battle HUD over them (top bar, unit panel with its paper doll,
// a combat log of 80 lines), drawn by the GL renderer at 1280 x 720 on the offscreen driver (llvmpipe
// without a GPU). The busy variant adds what a player has open at the busiest moment of a weapon
// attack: the line-of-sight shading and the coordinate labels on, the overlay menu and the weapon
// selector open. Frames are timed with glFinish before the clock stops, after warm-up frames.
#include "battle/battle_hud_host.hpp"
#include "battlefield/hex_board_drawing.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/hex_surface_renderer.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/camera_2d.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/viewport.hpp"
#include "engine/media/media_display.hpp"
#include "hud/battle_overlay_menu.hpp"
#include "hud/battle_ui.hpp"
#include "hud/mech_paper_doll.hpp"
#include "hud/mech_status_indicators.hpp"

#include "bench_frames.hpp"

#include <benchmark/benchmark.h>

#include <memory>

using namespace vordane;

namespace {

constexpr uint32_t BENCH_SEED = 1146;

// The battle scene as the HUD sees it, without the battle's own flow.
class BenchBattle : public Node2D, public BattleHudHost {
  public:
    BenchBattle() : Node2D("BattleScene") {}
    std::vector<Mech*> player_mechs, enemy_mechs;
    TurnManager* get_turn_manager() override { return nullptr; }
    const std::vector<Mech*>& get_player_mechs() const override { return player_mechs; }
    const std::vector<Mech*>& get_enemy_mechs() const override { return enemy_mechs; }
    bool is_multiplayer_mode() const override { return false; }
    bool can_end_current_activation() const override { return true; }
    const BattleInputRouter* get_input_router() const override { return nullptr; }
    Vector2 get_screen_position_for_hex(HexCoord) override { return {640, 360}; }
    void end_current_activation() override {}
    void select_movement_type(int) override {}
    void select_turn_only() override {}
    void cancel_movement_selection() override {}
    void on_facing_selected(int) override {}
    void execute_weapon_attack(Mech*, Mech*, std::vector<int>, int) override {}
    void execute_physical_attack(Mech*, Mech*, const std::string&) override {}
    void start_ignore_click_timer(int) override {}
    void notify_ui_interaction() override {}
    void set_ui_interaction_cooldown(double) override {}
    void update_overlays() override {
        if (renderer && ui) renderer->render_overlays(*ui->get_los_overlay_hexes(), grid);
    }
    HexGrid* grid = nullptr;
    HexSurfaceRenderer* renderer = nullptr;
    BattleUI* ui = nullptr;
};

struct BattleFrame {
    std::unique_ptr<SceneTree> tree = std::make_unique<SceneTree>();
    BenchBattle* scene = nullptr;

    explicit BattleFrame(bool busy) {
        Viewport::main().set_size(1280, 720);
        MechStatusIndicators::install();
        MechPaperDoll::register_scene();
        scene = tree->root()->add_child_as(std::make_unique<BenchBattle>());
        auto* camera = scene->add_child_as(std::make_unique<Camera2D>());
        Random::global().push_script({BENCH_SEED});
        auto board = std::make_unique<HexGrid>();
        board->set_drawing(std::make_unique<HexBoardDrawing>());
        scene->grid = scene->add_child_as(std::move(board));
        scene->renderer = HexBoardDrawing::get_renderer(*scene->grid);
        camera->set_position(scene->grid->hex_to_pixel({6, 8}));
        camera->set_zoom({0.8f, 0.8f});
        camera->make_current();
        const HexCoord hexes[] = {{4, 12}, {5, 11}, {7, 12}, {8, 11}, {4, 4}, {6, 3}, {7, 5}, {9, 4}};
        const char* names[] = {"Atlas",  "Hunchback", "Centurion", "Jenner",
                               "Locust", "Kit Fox",   "Urbanmech", "Wolverine"};
        const int tonnage[] = {100, 50, 50, 35, 20, 30, 35, 35};
        for (int i = 0; i < 8; ++i) {
            const bool player = i < 4;
            auto unit = std::make_unique<Mech>();
            unit->mech_name = names[i];
            unit->tonnage = tonnage[i];
            unit->walk_mp = 4;
            unit->current_movement = 2;
            unit->heat = 4 * i;
            unit->hex_position = hexes[i];
            unit->facing = player ? 0 : 3;
            unit->is_player_controlled = player;
            unit->set_meta("team", player ? "player" : "enemy");
            unit->weapons =
                Array{Dict{{"name", "Large Laser"}, {"damage", 8}, {"heat", 8}, {"long_range", 15}},
                      Dict{{"name", "AC/20"}, {"damage", 20}, {"heat", 7}, {"long_range", 9}},
                      Dict{{"name", "LRM 20"}, {"damage", 12}, {"heat", 6}, {"long_range", 21}},
                      Dict{{"name", "SRM 6"}, {"damage", 12}, {"heat", 4}, {"long_range", 9}}};
            if (i % 3 == 1) unit->take_damage("left_arm", 20);
            Mech* raw = scene->add_child_as(std::move(unit));
            scene->grid->set_unit(hexes[i], raw);
            raw->update_visual_position(scene->grid);
            raw->update_facing_visual();
            (player ? scene->player_mechs : scene->enemy_mechs).push_back(raw);
        }
        scene->ui = scene->add_child_as(std::make_unique<BattleUI>());
        tree->process_frame(1.0 / 60.0);
        BattleUI& ui = *scene->ui;
        ui.update_turn_info(3, "player");
        ui.update_phase_info("Weapon Attack");
        ui.update_unit_info(scene->player_mechs[0]);
        for (int i = 0; i < 80; ++i)
            ui.add_combat_message("→ Large Laser (Roll: " + std::to_string(2 + i % 11) + " vs TN: 7)",
                                  i % 2 ? colors::CYAN : colors::WHITE);
        if (busy) {
            ui.eye_menu_panel->toggle_visibility();
            auto* menu = dynamic_cast<BattleOverlayMenu*>(ui.eye_menu_panel);
            menu->press_toggle("coords");
            menu->press_toggle("los");
            ui.show_weapon_selector(scene->player_mechs[0], scene->enemy_mechs[1], 7);
        }
    }
    ~BattleFrame() {
        Mech::set_status_indicators_factory({});
        Random::global().clear_script();
    }
};

} // namespace

// Argument: 0 the HUD at rest, 1 the busy weapon attack.
static void BM_BattleFrameWithHud(benchmark::State& state) {
    MediaDisplay* display = bench::bench_display();
    if (!display) {
        state.SkipWithError("no OpenGL 3.3 renderer");
        return;
    }
    BattleFrame frame(state.range(0) != 0);
    bench::time_frames(state, *display, *frame.tree, [] {});
}
BENCHMARK(BM_BattleFrameWithHud)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
