// The developer scene "auth" ("--scene auth"): the login screen laid over a plain backdrop the way the main
// menu lays it over itself. After a sign-in it loads the player's data and shows the user bar's figures
// (name, level, rating, credits) with a sign-out button that brings the screen back; Escape on the screen
// plays as a guest, as the menu does.
#pragma once

#include "engine/core/ui/control.hpp"

namespace vordane {

class Button;
class Label;

class AuthPreviewScene : public Control {
  public:
    static constexpr const char* SCENE_PATH = "auth";

    AuthPreviewScene();
    Label* status_label() const { return _status; }
    Button* logout_button() const { return _logout; }

  protected:
    void _ready() override;

  private:
    void _show_screen();
    void _on_signed_in(const Dict& user);
    void _on_logout();

    Label* _status = nullptr;
    Button* _logout = nullptr;
};

} // namespace vordane
