// The full-screen summary at the end of a local battle: the result, who won and how the loser fell, the
// two sides' statistics side by side (the better value of each numeric row highlighted), each side's
// most valuable mech, and PLAY AGAIN (team setup) or MAIN MENU. It lies on its own canvas layer (200,
// above the HUD and its game-over panel), takes every pointer event, and does not pause the battle.
// Sizes come from a 1920 x 1080 design scaled by min(W / 1920, H / 1080), kept within 0.5..2. The HUD
// makes it for the battle (BattleHud::create_battle_end_screen), once per battle.
#pragma once

#include "battle/battle_hud.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/containers.hpp"
#include "engine/core/ui/label.hpp"
#include "engine/core/ui/rich_text_label.hpp"
#include "engine/core/value.hpp"

#include <string>

namespace vordane {

class BattleEndScreen : public BattleEndScreenBase {
  public:
    static constexpr int LAYER = 200;

    BattleEndScreen();

    // No statistics (a battle that ended before its first initiative) shows zeros and no MVP cards.
    void setup(const std::optional<BattleStatsSummary>& stats, bool won, const std::string& winner,
               const std::string& loser, const std::string& reason) override;
    // `stats` in the statistics summary's dictionary form (BattleStatsSummary::to_dict), possibly empty.
    void setup(const Dict& stats, bool won, const std::string& winner, const std::string& loser,
               const std::string& reason);

    // min(W / 1920, H / 1080) clamped to 0.5..2.
    static float scale_for(Vector2 viewport);
    // The result block's markup; names and reason escaped, so they show as written.
    static std::string result_markup(const std::string& winner, const std::string& loser,
                                     const std::string& reason);

    Dict battle_stats;
    bool player_won = false;
    std::string winner_name;
    std::string loser_name;
    std::string death_reason;
    float scale_factor = 1.0f;

    PanelContainer* main_panel = nullptr;
    Label* title_label = nullptr;
    Label* result_label = nullptr;
    RichTextLabel* result_text = nullptr;
    GridContainer* stats_grid = nullptr;
    Label* duration_label = nullptr;
    HBoxContainer* mvp_row = nullptr;
    Button* play_again_button = nullptr;
    Button* main_menu_button = nullptr;

    // The value cells of a row: [player, enemy]; rows in the grid's order.
    struct StatRow {
        std::string name;
        Label* player = nullptr;
        Label* enemy = nullptr;
    };
    std::vector<StatRow> stat_rows;

    // Colours of the values: highlighted player and enemy, and a plain value.
    static constexpr Color PLAYER_BETTER{0.3f, 1.0f, 0.3f, 1.0f};
    static constexpr Color ENEMY_BETTER{1.0f, 0.5f, 0.5f, 1.0f};
    static constexpr Color PLAIN_VALUE{0.8f, 0.8f, 0.8f, 1.0f};

    Signal<> return_to_menu_pressed;
    Signal<> play_again_pressed;

  protected:
    void _gui_input(InputEvent& event) override;

  private:
    void build();
    void leave(const char* scene_path, Signal<>& signal);
    int sz(float n) const { return static_cast<int>(n * scale_factor); }
};

} // namespace vordane
