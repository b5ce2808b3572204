// The tutorial's hint window over the battle: a canvas layer at 100 that the battle scene creates in a
// tutorial battle (as its child "TutorialHintPopup", processing while the game is paused) and the
// tutorial service feeds with every hint. One hint at a time, in one of two panels:
// - the normal panel, centred, with its button (and a close control "✕" when the hint does not block);
//   while it is up every click lands on the popup; a blocking hint also dims the screen and pauses the
//   game until its button is pressed;
// - the action-required panel (a hint whose button text is ""), small, in the top-right corner, without
//   button or close control: every click passes through it to the battle, and only the tutorial removes
//   it (a silent hide, or the next hint in its place). It moves to another corner while the top-right one
//   would cover what it asks the player to tap.
// A dismissal (button, close control, cancel key) hides the hint, resumes the game it paused, and only
// then tells the tutorial service (notify_hint_dismissed), so the next step starts on a running game.
//
// A new hint takes the place of the one on show at once: a hide still under way is cancelled (it neither
// hides the new hint nor reports anything), and a game paused by the previous hint resumes when the new
// one does not block.
#pragma once

#include "engine/core/canvas_layer.hpp"
#include "engine/core/math_types.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/task.hpp"
#include "engine/core/value.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vordane {

class Button;
class CenterContainer;
class ColorRect;
class Control;
class HBoxContainer;
class PanelContainer;
class RichTextLabel;
class Tween;
class VBoxContainer;

class TutorialHintPopup : public CanvasLayer {
  public:
    static constexpr const char* NODE_NAME = "TutorialHintPopup";
    static constexpr int LAYER = 100;
    static constexpr double SHOW_DURATION = 0.3;
    static constexpr double HIDE_DURATION = 0.2;
    static constexpr const char* DEFAULT_TITLE = "HINT";
    static constexpr const char* DEFAULT_BUTTON_TEXT = "GOT IT";
    // The normal panel's minimum size and the action-required panel's, with its corner placement:
    // from 370 to 20 px left of the right edge, from 20 to 190 px below the top.
    static constexpr float PANEL_MIN_WIDTH = 500.0f;
    static constexpr float PANEL_MIN_HEIGHT = 200.0f;
    static constexpr float CORNER_PANEL_MIN_WIDTH = 350.0f;
    static constexpr float CORNER_PANEL_MIN_HEIGHT = 150.0f;
    static constexpr float CORNER_LEFT = 370.0f;
    static constexpr float CORNER_RIGHT = 20.0f;
    static constexpr float CORNER_TOP = 20.0f;
    static constexpr float CORNER_BOTTOM = 190.0f;

    // The corners the action-required panel may take, tried in this order: the top-right one above is
    // its place unless it would cover what the hint asks the player to tap.
    enum class Corner { TOP_RIGHT, TOP_LEFT, BOTTOM_RIGHT, BOTTOM_LEFT };

    TutorialHintPopup();
    ~TutorialHintPopup() override;

    // --- State ---
    std::string current_hint_id;
    bool blocks_game = false;
    bool action_required_mode = false;

    // --- Signals ---
    Signal<> hint_dismissed;
    // The hint's id, when its button is pressed.
    Signal<std::string> hint_action_requested;

    // Shows the hint, replacing any hint on show.
    void show_hint(const Dict& hint_data);
    // Dismisses the hint on show: hides it (0.2 s), resumes the game it paused, then emits hint_dismissed
    // and tells the tutorial service.
    Task<> hide_hint();
    // Hides the hint on show without telling anyone. Await it to continue once the popup is hidden.
    Task<> hide_hint_silent();
    // Whether a hint is on show (also while it is being hidden).
    bool is_popup_visible() const { return is_visible(); }

    // Where on screen the things an action-required hint asks for lie now (controls, hexes); the panel
    // takes the first corner that covers none of them, else the one that covers least. Without a source
    // it stays in the top-right corner.
    void set_keep_clear_source(std::function<std::vector<Rect2>()> source) {
        _keep_clear = std::move(source);
    }
    Corner get_corner() const { return _corner; }
    // The screen rectangle of the corner box on a screen of this size.
    static Rect2 corner_rect(Corner corner, Vector2 screen);

    // --- Controls (built when the popup enters the tree) ---
    ColorRect* background = nullptr;
    CenterContainer* center_container = nullptr;
    PanelContainer* panel = nullptr;
    VBoxContainer* layout_box = nullptr;
    HBoxContainer* header = nullptr;
    RichTextLabel* title_label = nullptr;
    Button* close_button = nullptr;
    Control* separator = nullptr;
    RichTextLabel* content_label = nullptr;
    RichTextLabel* tip_label = nullptr;
    Control* spacer = nullptr;
    HBoxContainer* button_row = nullptr;
    Button* action_button = nullptr;

  protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _input(InputEvent& event) override;
    void _process(double delta) override;

  private:
    void _place_corner_panel();
    void _build();
    void _apply_normal_layout(bool blocking);
    void _apply_action_required_layout();
    void _play_show();
    Task<> _hide(bool report);
    void _on_action_button_pressed();

    bool _built = false;
    // Counts the hints shown; a hide only acts while the hint it began with is still on show.
    uint64_t _generation = 0;
    // The hint whose hide is under way (0: none).
    uint64_t _hiding_generation = 0;
    std::shared_ptr<Tween> _tween;
    std::function<std::vector<Rect2>()> _keep_clear;
    Corner _corner = Corner::TOP_RIGHT;
};

} // namespace vordane
