// The battle HUD's panels outside the order dialogs: the pause menu behind the "☰" button (it keeps
// running while the game is paused) and the game-over panel shown once when a battle ends. Both report
// their buttons by signals; BattleUI pauses, asks for confirmation and leaves the scene.
//
// Both panels keep the layout's size unless their rows need more: then they grow to fit (up to the
// screen), so no row is cut or drawn over another at any window shape.
#pragma once

#include "engine/core/ui/basic_controls.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/containers.hpp"
#include "engine/core/ui/label.hpp"
#include "engine/core/ui/rich_text_label.hpp"
#include "engine/core/ui/slider.hpp"
#include "hud/battle_ui_factory.hpp"
#include "hud/hud_layout.hpp"

#include <string>

namespace vordane {

class PauseMenu : public Panel {
  public:
    PauseMenu(const BattleUIFactory& factory, const HudLayout& layout, double master_volume);

    Label* title = nullptr;
    Button* resume_button = nullptr;
    Label* volume_label = nullptr;
    HSlider* volume_slider = nullptr;
    Button* exit_button = nullptr;
    Button* quit_button = nullptr;

    Signal<> resume_pressed;
    Signal<> exit_pressed;
    Signal<> quit_pressed;
    Signal<double> volume_changed;
};

class GameOverPanel : public Panel {
  public:
    // Names and reason go into the panel as literal text (the reason may come from the game server).
    GameOverPanel(const BattleUIFactory& factory, const HudLayout& layout, Vector2 viewport,
                  const std::string& winner_name, const std::string& loser_name,
                  const std::string& loser_death_reason);

    // "[center][color=RED]☠ LOSER ☠[/color]\n\n[color=ORANGE]reason[/color][/center]", both escaped.
    static std::string death_markup(const std::string& loser_name, const std::string& reason);

    Label* title = nullptr;
    Label* victor_label = nullptr;
    RichTextLabel* death_label = nullptr;
    Button* return_button = nullptr;

    Signal<> return_pressed;
};

// ASCII letters upper-cased; other bytes (UTF-8 sequences) kept.
std::string ascii_upper(std::string text);

} // namespace vordane
