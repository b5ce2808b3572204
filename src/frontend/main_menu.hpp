// The main menu, root of "scenes/main_menu", the program's first scene: it decides the role of the run
// (a headless or dedicated-server start switches to the server scene), drops a match still open, lays
// the sign-in screen over itself while nobody is signed in, loads the signed-in player's data, and offers
// the six buttons under a user bar, the options with the three volume sliders and the tutorial question.
#pragma once

#include "engine/core/ui/popup_panel.hpp"
#include "engine/core/ui/slider.hpp"
#include "frontend/frontend_screen.hpp"

#include <cstdint>

namespace vordane {

class MainMenu : public FrontendScreen {
  public:
    static constexpr const char* SCENE_PATH = "scenes/main_menu";

    MainMenu();

    // "1,234,567": a comma between groups of three digits from the right.
    static std::string format_thousands(int64_t value);
    // The user bar's text for the signed-in state the services report.
    std::string user_info_text() const;

    bool menu_built() const { return _menu != nullptr; }
    bool overlay_shown() const;
    Control* options_panel() const { return _options_panel; }
    AcceptDialog* tutorial_dialog() const { return _tutorial_dialog; }
    Label* user_info_label() const { return _user_info; }
    HSlider* volume_slider(int index) const { return _sliders.at(static_cast<size_t>(index)); }

    void on_login_successful(const Dict& user_data);
    void on_login_cancelled();
    void new_game();
    void logout();

  protected:
    void _ready() override;
    void _apply_orientation(bool portrait) override;

  private:
    void _show_login_overlay();
    void _load_player_data(const Dict& user_data);
    void _setup_menu();
    void _build_user_bar();
    void _build_options_panel();
    void _start_tutorial();
    void _skip_tutorial();

    Control* _menu = nullptr;
    Label* _user_info = nullptr;
    Button* _logout_button = nullptr;
    Control* _options_panel = nullptr;
    AcceptDialog* _tutorial_dialog = nullptr;
    std::array<HSlider*, 3> _sliders{};
};

} // namespace vordane
