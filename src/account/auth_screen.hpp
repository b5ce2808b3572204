// The login and registration screen: a full-screen control with a sign-in panel and a registration panel,
// one visible at a time. It checks the form (AuthValidator), sends the request to the service node
// "AuthManager" and waits for its answer; it never removes itself. Whoever shows it listens to
// login_successful (a sign-in, guest sign-in or registration succeeded, with the AuthUserInfo) and
// login_cancelled (Escape).
//
// Until the service node's start-up mode decision is known (at most 4 s) the three action buttons are
// disabled and the fields read-only; then, when the mode is offline, both panels show the offline notice.
// While the player data service holds progress that a logout could not write, a notice under the title
// says so, until it is written.
//
// lay_over(scene) puts the screen on a canvas layer of its own above the scene (the main menu does this
// while nobody is signed in); remove_from(scene) takes it away again.
#pragma once

#include "account/auth_validator.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/task.hpp"
#include "engine/core/ui/control.hpp"
#include "engine/core/value.hpp"

#include <string>

namespace vordane {

class AuthManager;
class PlayerData;
class AuthCheckBox;
class Button;
class Label;
class LineEdit;
class VBoxContainer;

class AuthScreen : public Control {
  public:
    static constexpr const char* SCENE_PATH = "scenes/auth_screen";
    static constexpr const char* OVERLAY_LAYER_NAME = "AuthScreenLayer";
    static constexpr int OVERLAY_LAYER = 150;
    static constexpr double CONNECTION_CHECK_TIMEOUT = 4.0;
    static constexpr double CONNECTION_POLL_INTERVAL = 0.1;
    static constexpr const char* OFFLINE_NOTICE =
        "Sin conexión con el servidor. Puedes seguir, pero esta cuenta no "
        "se sincronizará hasta que haya conexión.";
    static constexpr const char* UNSAVED_PROGRESS_NOTICE =
        "No se pudo guardar tu progreso. Se guardará en cuanto se pueda escribir de nuevo.";
    static constexpr const char* LOGIN_FAILED_TEXT = "Login failed. Please try again.";
    static constexpr const char* REGISTRATION_FAILED_TEXT = "Registration failed. Please try again.";
    static constexpr const char* ACCOUNT_CREATED_TEXT = "Account created. Please sign in.";
    static const Color ERROR_COLOR;
    static const Color NOTICE_COLOR;
    static const Color INFO_COLOR;

    enum class Mode { LOGIN, REGISTER };

    AuthScreen();
    ~AuthScreen() override;

    Signal<const Dict&> login_successful;
    Signal<> login_cancelled;

    static AuthScreen* lay_over(Node& scene);
    static AuthScreen* find_in(const Node& scene);
    // False when the scene holds no laid-over screen.
    static bool remove_from(Node& scene);

    Mode get_mode() const { return _mode; }
    bool is_processing() const { return _processing; }
    AuthValidator& validator() { return _validator; }

    // The sign-in handler (button, or Enter in the password field).
    void _on_login_pressed();
    void _on_guest_pressed();
    void _on_register_pressed();
    void _switch_to(Mode mode);

    // Controls, by the names of the form.
    LineEdit* login_username() const { return _login_username; }
    LineEdit* login_password() const { return _login_password; }
    AuthCheckBox* remember_me() const { return _remember_me; }
    Button* login_button() const { return _login_button; }
    Button* guest_button() const { return _guest_button; }
    Button* register_link() const { return _register_link; }
    Label* login_error() const { return _login_error; }
    Label* login_loading() const { return _login_loading; }
    LineEdit* register_username() const { return _register_username; }
    LineEdit* register_email() const { return _register_email; }
    LineEdit* register_password() const { return _register_password; }
    LineEdit* register_confirm() const { return _register_confirm; }
    Button* register_button() const { return _register_button; }
    Button* back_link() const { return _back_link; }
    Label* register_error() const { return _register_error; }
    Label* register_loading() const { return _register_loading; }
    Control* login_panel() const { return _login_panel; }
    Control* register_panel() const { return _register_panel; }
    Control* card() const { return _card; }
    Label* unsaved_notice() const { return _unsaved_notice; }

  protected:
    void _ready() override;
    void _gui_input(InputEvent& event) override;
    void _input(InputEvent& event) override;
    void _process(double delta) override;

  private:
    void _build();
    Task<> _wait_for_connection_check();
    void _set_loading(bool loading);
    void _show_offline_notice_if_needed();
    void _show_error(Label* line, const std::string& text, const Color& color);
    void _clear_errors();
    void _play(int sfx_id);
    bool _handle_cancel(InputEvent& event);
    void _fit_card();
    void _show_unsaved_notice_if_needed();

    void _on_login_completed(const Dict& user);
    void _on_login_failed(const Dict& error);
    void _on_registration_completed(const Dict& user);
    void _on_registration_failed(const Dict& error);

    Mode _mode = Mode::LOGIN;
    bool _processing = false;
    AuthValidator _validator;
    AuthManager* _auth = nullptr;
    std::weak_ptr<const void> _auth_life;

    PlayerData* _player_data = nullptr;
    std::weak_ptr<const void> _player_data_life;
    Control* _card = nullptr;
    Label* _unsaved_notice = nullptr;
    Control* _login_panel = nullptr;
    Control* _register_panel = nullptr;
    LineEdit* _login_username = nullptr;
    LineEdit* _login_password = nullptr;
    AuthCheckBox* _remember_me = nullptr;
    Button* _login_button = nullptr;
    Button* _guest_button = nullptr;
    Button* _register_link = nullptr;
    Label* _login_error = nullptr;
    Label* _login_loading = nullptr;
    LineEdit* _register_username = nullptr;
    LineEdit* _register_email = nullptr;
    LineEdit* _register_password = nullptr;
    LineEdit* _register_confirm = nullptr;
    Button* _register_button = nullptr;
    Button* _back_link = nullptr;
    Label* _register_error = nullptr;
    Label* _register_loading = nullptr;
};

} // namespace vordane
