// The initiative roll screen shown at the start of every round: every mech of both sides rolls 2d6, each
// die tumbling on its own timeline, the totals (plus each mech's tonnage bonus in local battles) appear in
// two result panels, and START reports one total per mech slot and frees the screen. The initiative
// presenter creates it, fills its inputs (names, destroyed flags, bonuses, server ids) and hears its
// result. In the guided tutorial's forced round the player's dice land on 6 and 6 and the enemy's on 1
// and 1. Online the server rolls; the screen's readiness handshake with the server belongs to the online
// client, and the screen shows a server result it is given (metadata "server_mode", "server_result").
//
// Sizes follow the visible viewport: s = We / 720 with We = min(W, 0.8 H), so the portrait layout of a
// 720-wide screen is kept exactly and a landscape window still holds every row, button and panel.
// Cosmetic randomness (tumbling faces, sideways drift) comes from the screen's own generator, so the
// animation never changes the battle's dice.
#pragma once

#include "battle/battle_initiative_presenter.hpp"
#include "engine/core/node_2d.hpp"
#include "engine/core/random.hpp"
#include "engine/core/task.hpp"
#include "engine/core/value.hpp"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vordane {

class Button;
class Control;
class Label;

// One die: a white face with rounded corners, a border and an outer glow in its side's colour, a drop
// shadow, and a face label. It turns and scales about its centre, which is its position.
class InitiativeDie : public Node2D {
  public:
    InitiativeDie(float size, Color side_color);

    float dice_size;
    Color glow_color;
    Vector2 original_pos;
    std::string face = "?";
    Color face_color = colors::BLACK;
    float border_width;
    Color border_color;
    float glow_width;
    Color glow_tint;
    bool is_dead = false;

    void set_face(std::string text, Color color = colors::BLACK);
    // Greyed, "✕", crossed by a red line; never animated.
    void mark_dead();
    void set_flash(bool on);

  protected:
    void _draw() override;
};

class InitiativeScreen : public InitiativeScreenBase {
  public:
    static constexpr int SLOTS = 4;
    static constexpr double ROLL_DURATION = 2.5;
    static constexpr double RESULTS_TO_START = 0.8;
    static constexpr double EXIT_DURATION = 0.6;
    static constexpr double DIE_STEP = 0.1;
    static constexpr const char* TITLE = "⚔ HARROWIND INITIATIVE ⚔";
    static constexpr const char* ROLL_TEXT = "🎲 ROLL DICE 🎲";
    static constexpr const char* START_TEXT = "⚔ START BATTLE ⚔";

    InitiativeScreen();
    ~InitiativeScreen() override;

    // --- State ---
    std::array<std::array<int, 2>, SLOTS> player_results{};
    std::array<std::array<int, 2>, SLOTS> enemy_results{};
    static const std::array<const char*, 6> dice_faces;
    bool is_rolling = false;
    bool is_tutorial_mode = false;
    bool is_multiplayer_mode = false;
    int match_id = -1;
    bool waiting_for_opponent_roll = false;
    bool waiting_for_opponent_start = false;
    // Slot i owns dice 2i and 2i + 1.
    std::vector<InitiativeDie*> player_dice;
    std::vector<InitiativeDie*> enemy_dice;
    Button* roll_button = nullptr;
    Button* continue_button = nullptr;
    Label* subtitle_label = nullptr;
    Control* result_label = nullptr;
    std::vector<Label*> player_name_labels;
    std::vector<Label*> enemy_name_labels;
    // The result panels' score labels, one per slot in use (after the results appear).
    std::vector<Label*> player_score_labels;
    std::vector<Label*> enemy_score_labels;

    // Layout scale and margin.
    float scale() const { return _s; }
    float margin() const { return _m; }

    void refresh_mech_display() override;
    void setup_ui();
    InitiativeDie* create_3d_dice(Vector2 pos, Color glow, float size);
    Task<> animate_dice_3d(InitiativeDie* die, int final_result, double delay);
    void show_results();
    // The totals of both sides as the result reports them.
    Dict build_result() const;
    // A slot's total: its dice plus its tonnage bonus where the bonus applies.
    int slot_total(bool player_side, int slot) const;
    bool bonus_applies() const { return !is_multiplayer_mode && !_server_mode; }

    // The server's dice for every slot with a server id in "mech_rolls", shown as a roll (no bonuses).
    void show_server_result(const Dict& result);

  protected:
    void _enter_tree() override;

  private:
    void _on_roll_pressed();
    void _on_start_pressed();
    Task<> _roll_locally();
    Task<> _results_after(double seconds);
    Task<> _exit();
    Task<> _show_start_after(double seconds);
    void _fade(Control* control, float to, double duration, double delay = 0.0);
    Label* _label(Control* parent, const std::string& text, int size, Color color, Rect2 rect, int align = 0);

    float _s = 1.0f;
    float _m = 10.0f;
    float _w = 720.0f;
    float _h = 1280.0f;
    float _d = 50.0f;
    Control* _root = nullptr;
    bool _server_mode = false;
    bool _completed = false;
    Random _cosmetic;
};

} // namespace vordane
