// The whole battle frame at 1280 x 720 on the offscreen driver: the generated board (as in
// bench_renderer), eight units with their sprites and status indicators, and the battle HUD (BattleUI,
// over a stand-in battle scene that answers its questions) showing the first unit. A still frame, as
// between two inputs of a turn; timed with glFinish like the other frame benchmarks.
#include "battle/battle_hud_host.hpp"
#include "battlefield/hex_board_drawing.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/camera_2d.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/viewport.hpp"
#include "hud/battle_ui.hpp"
#include "hud/mech_status_indicators.hpp"

#include "bench_frames.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace vordane {
namespace {

// A battle scene as the HUD sees it, with nothing behind its commands.
class StillBattle : public Node2D, public BattleHudHost {
  public:
    StillBattle() : Node2D("BattleScene") {}
    // Both lists are handed out by reference through the getters below, so units pushed in after
    // the scene was built are visible to the HUD. The pointers don't own the mechs; the scene's
    // child nodes do.
    std::vector<Mech*> player, enemy;
    TurnManager* get_turn_manager() override { return nullptr; }
    const std::vector<Mech*>& get_player_mechs() const override { return player; }
    const std::vector<Mech*>& get_enemy_mechs() const override { return enemy; }
    bool is_multiplayer_mode() const override { return false; }
    bool can_end_current_activation() const override { return true; }
    const BattleInputRouter* get_input_router() const override { return nullptr; }
    // Every hex answers with the middle of the 1280 x 720 view, whatever the camera shows.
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
    void update_overlays() override {}
};

// The board, units and HUD are set up once, untimed; time_frames then draws that unchanged scene
// again and again. The order matters: grid before units, units before the HUD that shows one of
// them.
void BM_BattleFrame(benchmark::State& state) {
    MediaDisplay* display = bench::bench_display();
    // Leaving here is clean because no process-wide state has been set yet, so there is nothing to
    // undo.
    if (!display) {
        state.SkipWithError("no OpenGL 3.3 renderer");
        return;
    }
    MechStatusIndicators::install();
    SceneTree tree;
    Viewport::main().set_size(1280, 720);
    auto* scene = tree.root()->add_child_as(std::make_unique<StillBattle>());
    auto* camera = scene->add_child_as(std::make_unique<Camera2D>());
    // Scripted before the grid exists, so that a random draw made while the board is built gets
    // this value and not a fresh one.
    Random::global().push_script({1146});
    auto board = std::make_unique<HexGrid>();
    board->set_drawing(std::make_unique<HexBoardDrawing>());
    HexGrid* grid = scene->add_child_as(std::move(board));
    // The midpoint between the first and last cells of the 12 x 16 board, columns 0 to 11 and rows
    // 0 to 15, puts the camera over its centre.
    camera->set_position((grid->hex_to_pixel({0, 0}) + grid->hex_to_pixel({11, 15})) * 0.5f);
    camera->set_zoom({0.8f, 0.8f});
    camera->make_current();
    struct Placement {
        const char* name;
        int tonnage;
        HexCoord hex;
        int facing;
        bool player;
    };
    // Each unit has a hex of its own, since a cell holds one unit. The first player entry is the
    // one the HUD panel shows.
    const Placement units[] = {
        {"Atlas", 100, {4, 6}, 1, true},      {"Hunchback", 50, {5, 7}, 0, true},
        {"Jenner", 35, {6, 6}, 2, true},      {"Catapult", 65, {3, 8}, 1, true},
        {"Locust", 20, {6, 10}, 3, false},    {"Marauder", 75, {7, 9}, 4, false},
        {"Warhammer", 70, {5, 11}, 3, false}, {"Commando", 25, {8, 8}, 5, false},
    };
    for (const Placement& p : units) {
        auto unit = std::make_unique<Mech>();
        unit->mech_name = p.name;
        unit->tonnage = p.tonnage;
        unit->hex_position = p.hex;
        unit->facing = p.facing;
        unit->is_player_controlled = p.player;
        unit->armor = Mech::default_armor();
        unit->structure = Mech::default_structure();
        unit->walk_mp = 4;
        unit->run_mp = 6;
        unit->current_movement = 4;
        // The side is stored twice, as the flag above and as this text. Both come from p.player,
        // so they agree.
        unit->set_meta("team", p.player ? "player" : "enemy");
        // Ownership passes to the scene here. The raw pointer kept by the grid and the lists stays
        // good as long as the tree does.
        Mech* raw = scene->add_child_as(std::move(unit));
        grid->set_unit(p.hex, raw);
        // hex_position tells the mech where it stands, while this tells the grid's cell who stands
        // there; both must name the same hex.
        raw->update_visual_position(grid);
        raw->update_facing_visual();
        (p.player ? scene->player : scene->enemy).push_back(raw);
    }
    auto* ui = scene->add_child_as(std::make_unique<BattleUI>());
    tree.process_frame(1.0 / 60.0);
    ui->update_unit_info(scene->player.front());
    ui->update_turn_info(1, "player");
    // Nothing is changed before each frame, so the empty callback leaves just the tree's
    // processing and the drawing in the timed part.
    bench::time_frames(state, *display, tree, [] {});
    // The factory and the random script are global and would outlive the local tree, so both are
    // emptied for whatever benchmark runs next in this process.
    Mech::set_status_indicators_factory({});
    Random::global().clear_script();
}
// Manual time is needed because time_frames reports each frame itself and leaves present() out. At
// 5 ms a frame, two seconds means about 400 frames.
BENCHMARK(BM_BattleFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
} // namespace vordane
