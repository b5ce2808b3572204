#include "account/auth_screen.hpp"

#include "account/auth_check_box.hpp"
#include "account/auth_manager.hpp"
#include "account/player_data.hpp"
#include "engine/core/canvas_layer.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/ui/basic_controls.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/containers.hpp"
#include "engine/core/ui/label.hpp"
#include "engine/core/ui/line_edit.hpp"
#include "engine/core/ui/style_box_flat.hpp"
#include "engine/core/viewport.hpp"
#include "foundation/audio_manager.hpp"
#include "foundation/log.hpp"

#include <algorithm>

namespace vordane {

namespace {

constexpr const char* LOG_CATEGORY = "Auth";
constexpr float FIELD_HEIGHT = 40.0f;
constexpr float BUTTON_HEIGHT = 44.0f;
constexpr float CARD_MAX_WIDTH = 460.0f;
// An upright screen (a phone held upright) gives the card most of its width.
constexpr float CARD_MAX_WIDTH_UPRIGHT = 640.0f;
constexpr float CARD_MIN_WIDTH = 300.0f;

const Color CAPTION_COLOR{0.70f, 0.73f, 0.80f};
const Color LINK_COLOR{0.55f, 0.75f, 1.0f};

Label* add_caption(VBoxContainer* column, const std::string& name, const std::string& text) {
    auto* label = column->add_child_as(std::make_unique<Label>(name, text));
    label->add_theme_font_size_override("font_size", 14);
    label->add_theme_color_override("font_color", CAPTION_COLOR);
    return label;
}

LineEdit* add_field(VBoxContainer* column, const std::string& name, const std::string& placeholder,
                    bool secret) {
    auto* field = column->add_child_as(std::make_unique<LineEdit>(name));
    field->set_placeholder(placeholder);
    field->set_secret(secret);
    field->set_custom_minimum_size({0.0f, FIELD_HEIGHT});
    field->set_focus_mode(Control::FocusMode::ALL);
    return field;
}

Button* add_button(VBoxContainer* column, const std::string& name, const std::string& text, bool primary) {
    auto* button = column->add_child_as(std::make_unique<Button>(name, text));
    button->set_custom_minimum_size({0.0f, BUTTON_HEIGHT});
    if (primary) {
        button->add_theme_stylebox_override("normal", make_style_box({0.16f, 0.42f, 0.72f, 1.0f}, 6));
        button->add_theme_stylebox_override("hover", make_style_box({0.22f, 0.50f, 0.82f, 1.0f}, 6));
        button->add_theme_stylebox_override("pressed", make_style_box({0.12f, 0.33f, 0.58f, 1.0f}, 6));
        button->add_theme_stylebox_override("disabled", make_style_box({0.20f, 0.24f, 0.30f, 1.0f}, 6));
    }
    return button;
}

// A button that reads as a link: no box, coloured text.
Button* add_link(VBoxContainer* column, const std::string& name, const std::string& text) {
    auto* link = column->add_child_as(std::make_unique<Button>(name, text));
    auto clear = make_style_box({0.0f, 0.0f, 0.0f, 0.0f}, 0);
    for (const char* state : {"normal", "hover", "pressed", "disabled"})
        link->add_theme_stylebox_override(state, clear);
    link->add_theme_color_override("font_color", LINK_COLOR);
    link->set_custom_minimum_size({0.0f, 34.0f});
    return link;
}

Label* add_message_line(VBoxContainer* column, const std::string& name) {
    auto* line = column->add_child_as(std::make_unique<Label>(name));
    line->set_autowrap(true);
    line->set_horizontal_alignment(HorizontalAlignment::CENTER);
    line->hide();
    return line;
}

Label* add_loading(VBoxContainer* column, const std::string& name) {
    auto* loading = column->add_child_as(std::make_unique<Label>(name, "Please wait..."));
    loading->set_horizontal_alignment(HorizontalAlignment::CENTER);
    loading->add_theme_color_override("font_color", CAPTION_COLOR);
    loading->hide();
    return loading;
}

} // namespace

const Color AuthScreen::ERROR_COLOR{1.0f, 0.35f, 0.35f};
const Color AuthScreen::NOTICE_COLOR{1.0f, 0.62f, 0.15f};
const Color AuthScreen::INFO_COLOR{0.45f, 0.85f, 0.5f};

AuthScreen::AuthScreen() : Control("AuthScreen") {
    set_anchors_preset(LayoutPreset::FULL_RECT);
    // Laid over a menu, it keeps the pointer from the buttons underneath.
    set_mouse_filter(MouseFilter::STOP);
    _build();
}

AuthScreen::~AuthScreen() = default;

void AuthScreen::_build() {
    auto* backdrop = add_child_as(std::make_unique<ColorRect>("Backdrop"));
    backdrop->set_color({0.035f, 0.04f, 0.06f, 0.94f});
    backdrop->set_anchors_preset(LayoutPreset::FULL_RECT);
    backdrop->set_mouse_filter(MouseFilter::IGNORE);

    auto* center = add_child_as(std::make_unique<CenterContainer>("Center"));
    center->set_anchors_preset(LayoutPreset::FULL_RECT);
    center->set_mouse_filter(MouseFilter::IGNORE);
    auto* card = center->add_child_as(std::make_unique<PanelContainer>("Card"));
    card->add_theme_stylebox_override(
        "panel", make_style_box({0.11f, 0.12f, 0.16f, 1.0f}, 10, 1, Color{0.28f, 0.32f, 0.42f, 1.0f}));
    _card = card;
    auto* margin = card->add_child_as(std::make_unique<MarginContainer>("Margin"));
    margin->set_margin_all(24);
    auto* column = margin->add_child_as(std::make_unique<VBoxContainer>("Column"));
    column->add_theme_constant_override("separation", 14);

    auto* title = column->add_child_as(std::make_unique<Label>("Title", "VORDANE"));
    title->add_theme_font_size_override("font_size", 34);
    title->set_horizontal_alignment(HorizontalAlignment::CENTER);
    _unsaved_notice = add_message_line(column, "UnsavedProgressNotice");
    _unsaved_notice->set_text(UNSAVED_PROGRESS_NOTICE);
    _unsaved_notice->add_theme_color_override("font_color", NOTICE_COLOR);

    auto* login_panel = column->add_child_as(std::make_unique<VBoxContainer>("LoginPanel"));
    login_panel->add_theme_constant_override("separation", 8);
    _login_panel = login_panel;
    auto* login_hint =
        login_panel->add_child_as(std::make_unique<Label>("Subtitle", "Sign in to your pilot account"));
    login_hint->set_horizontal_alignment(HorizontalAlignment::CENTER);
    login_hint->set_custom_minimum_size({0.0f, 30.0f});
    login_hint->add_theme_color_override("font_color", CAPTION_COLOR);
    add_caption(login_panel, "UsernameCaption", "Username");
    _login_username = add_field(login_panel, "UsernameField", "Pilot name", false);
    add_caption(login_panel, "PasswordCaption", "Password");
    _login_password = add_field(login_panel, "PasswordField", "Password", true);
    _remember_me =
        login_panel->add_child_as(std::make_unique<AuthCheckBox>("RememberMeCheck", "Remember me"));
    _remember_me->set_pressed_no_signal(true);
    _login_error = add_message_line(login_panel, "ErrorLabel");
    _login_button = add_button(login_panel, "LoginButton", "Sign In", true);
    _guest_button = add_button(login_panel, "GuestButton", "Play as Guest", false);
    _register_link = add_link(login_panel, "RegisterLink", "No account yet? Register");
    _login_loading = add_loading(login_panel, "LoadingIndicator");

    auto* register_panel = column->add_child_as(std::make_unique<VBoxContainer>("RegisterPanel"));
    register_panel->add_theme_constant_override("separation", 8);
    _register_panel = register_panel;
    auto* register_hint =
        register_panel->add_child_as(std::make_unique<Label>("Subtitle", "Create a pilot account"));
    register_hint->set_horizontal_alignment(HorizontalAlignment::CENTER);
    register_hint->set_custom_minimum_size({0.0f, 30.0f});
    register_hint->add_theme_color_override("font_color", CAPTION_COLOR);
    add_caption(register_panel, "UsernameCaption", "Username");
    _register_username = add_field(register_panel, "UsernameField", "3 to 20 letters, digits or _", false);
    _register_username->set_max_length(20);
    add_caption(register_panel, "EmailCaption", "E-mail (optional)");
    _register_email = add_field(register_panel, "EmailField", "name@example.com", false);
    add_caption(register_panel, "PasswordCaption", "Password");
    _register_password = add_field(register_panel, "PasswordField", "At least 8 characters", true);
    add_caption(register_panel, "ConfirmCaption", "Confirm password");
    _register_confirm = add_field(register_panel, "ConfirmPasswordField", "Password again", true);
    _register_error = add_message_line(register_panel, "ErrorLabel");
    _register_button = add_button(register_panel, "RegisterButton", "Create Account", true);
    _back_link = add_link(register_panel, "BackLink", "Already registered? Sign in");
    _register_loading = add_loading(register_panel, "LoadingIndicator");
    _register_panel->hide();
}

void AuthScreen::_ready() {
    SceneTree* tree = get_tree();
    _player_data = tree ? tree->get_service_as<PlayerData>(PlayerData::SERVICE_NAME) : nullptr;
    if (_player_data) _player_data_life = _player_data->life_token();
    _show_unsaved_notice_if_needed();
    _auth = tree ? tree->get_service_as<AuthManager>(AuthManager::SERVICE_NAME) : nullptr;
    if (!_auth) {
        log_error(LOG_CATEGORY, "AuthManager not found!");
        return;
    }
    _auth_life = _auth->life_token();
    _auth->login_completed.connect(this, &AuthScreen::_on_login_completed);
    _auth->login_failed.connect(this, &AuthScreen::_on_login_failed);
    _auth->registration_completed.connect(this, &AuthScreen::_on_registration_completed);
    _auth->registration_failed.connect(this, &AuthScreen::_on_registration_failed);

    _login_button->pressed.connect([this] { _on_login_pressed(); }, this);
    _login_password->text_submitted.connect([this](const std::string&) { _on_login_pressed(); }, this);
    _guest_button->pressed.connect([this] { _on_guest_pressed(); }, this);
    _register_link->pressed.connect([this] { _switch_to(Mode::REGISTER); }, this);
    _register_button->pressed.connect([this] { _on_register_pressed(); }, this);
    _register_confirm->text_submitted.connect([this](const std::string&) { _on_register_pressed(); }, this);
    _back_link->pressed.connect([this] { _switch_to(Mode::LOGIN); }, this);

    _mode = Mode::LOGIN;
    _login_panel->show();
    _register_panel->hide();
    _clear_errors();
    _set_loading(false);
    _login_username->grab_focus();
    log_info(LOG_CATEGORY, "AuthScreen initialized");
    _wait_for_connection_check();
}

void AuthScreen::_process(double delta) {
    (void)delta;
    _fit_card();
    _show_unsaved_notice_if_needed();
}

void AuthScreen::_show_unsaved_notice_if_needed() {
    const bool unsaved = _player_data && !_player_data_life.expired() && _player_data->has_unsaved_records();
    if (_unsaved_notice->is_visible() != unsaved) _unsaved_notice->set_visible(unsaved);
}

void AuthScreen::_fit_card() {
    const Vector2 screen = get_size();
    const float widest = screen.y > screen.x ? CARD_MAX_WIDTH_UPRIGHT : CARD_MAX_WIDTH;
    const float width = std::clamp(screen.x - 48.0f, CARD_MIN_WIDTH, widest);
    if (_card->get_custom_minimum_size().x != width) _card->set_custom_minimum_size({width, 0.0f});
}

Task<> AuthScreen::_wait_for_connection_check() {
    if (!_auth || _auth->connection_check_done) {
        _show_offline_notice_if_needed();
        co_return;
    }
    _set_loading(true);
    const int polls = static_cast<int>(CONNECTION_CHECK_TIMEOUT / CONNECTION_POLL_INTERVAL + 0.5);
    for (int i = 0; i < polls; ++i) {
        co_await get_tree()->wait(CONNECTION_POLL_INTERVAL);
        if (_auth_life.expired() || _auth->connection_check_done) break;
    }
    _set_loading(false);
    _show_offline_notice_if_needed();
}

void AuthScreen::_show_offline_notice_if_needed() {
    if (_auth_life.expired() || !_auth || _auth->is_online()) return;
    _show_error(_login_error, OFFLINE_NOTICE, NOTICE_COLOR);
    _show_error(_register_error, OFFLINE_NOTICE, NOTICE_COLOR);
}

void AuthScreen::_set_loading(bool loading) {
    _processing = loading;
    for (Button* button : {_login_button, _guest_button, _register_button})
        button->set_disabled(loading);
    for (LineEdit* field : {_login_username, _login_password, _register_username, _register_email,
                            _register_password, _register_confirm})
        field->set_editable(!loading);
    _login_loading->set_visible(loading);
    _register_loading->set_visible(loading);
}

void AuthScreen::_show_error(Label* line, const std::string& text, const Color& color) {
    line->set_text(text);
    line->add_theme_color_override("font_color", color);
    line->show();
}

void AuthScreen::_clear_errors() {
    for (Label* line : {_login_error, _register_error}) {
        line->set_text("");
        line->hide();
    }
}

void AuthScreen::_play(int sfx_id) {
    SceneTree* tree = get_tree();
    if (!tree) return;
    if (auto* audio = tree->get_service_as<AudioManager>(AudioManager::SERVICE_NAME)) audio->play_sfx(sfx_id);
}

void AuthScreen::_on_login_pressed() {
    if (_processing || !_auth) return;
    const std::string username = AuthValidator::sanitize_username(_login_username->get_text());
    const std::string password = _login_password->get_text();
    const bool remember = _remember_me->is_pressed();
    AuthValidator::ValidationResult check = _validator.validate_login(username, password);
    if (!check.is_valid) {
        _show_error(_login_error, check.error_message, ERROR_COLOR);
        (check.field == "password" ? _login_password : _login_username)->grab_focus();
        return;
    }
    _clear_errors();
    _set_loading(true);
    log_info(LOG_CATEGORY, "Attempting login", {{"username", username}, {"remember_me", remember}});
    _auth->login_with_credentials(username, password, remember);
}

void AuthScreen::_on_guest_pressed() {
    if (_processing || !_auth) return;
    _clear_errors();
    _set_loading(true);
    log_info(LOG_CATEGORY, "Attempting guest login");
    _auth->login_as_guest();
}

void AuthScreen::_on_register_pressed() {
    if (_processing || !_auth) return;
    const std::string username = AuthValidator::sanitize_username(_register_username->get_text());
    const std::string email = AuthValidator::sanitize_username(_register_email->get_text());
    const std::string password = _register_password->get_text();
    const std::string confirm = _register_confirm->get_text();
    AuthValidator::ValidationResult check =
        _validator.validate_registration(username, password, confirm, email);
    if (!check.is_valid) {
        _show_error(_register_error, check.error_message, ERROR_COLOR);
        LineEdit* focus = _register_username;
        if (check.field == "email") focus = _register_email;
        if (check.field == "password") focus = _register_password;
        if (check.field == "confirm_password") focus = _register_confirm;
        focus->grab_focus();
        return;
    }
    _clear_errors();
    _set_loading(true);
    log_info(LOG_CATEGORY, "Attempting registration", {{"username", username}});
    _auth->register_user(username, password, email);
}

void AuthScreen::_switch_to(Mode mode) {
    _mode = mode;
    _login_panel->set_visible(mode == Mode::LOGIN);
    _register_panel->set_visible(mode == Mode::REGISTER);
    _clear_errors();
    (mode == Mode::LOGIN ? _login_username : _register_username)->grab_focus();
}

void AuthScreen::_on_login_completed(const Dict& user) {
    _set_loading(false);
    log_info(LOG_CATEGORY, "Login successful");
    _play(AudioManager::SFX_UI_CONFIRM);
    login_successful.emit(user);
}

void AuthScreen::_on_login_failed(const Dict& error) {
    _set_loading(false);
    const Value& message = error.get("message");
    const std::string text =
        message.is_string() && !message.as_string().empty() ? message.as_string() : LOGIN_FAILED_TEXT;
    log_warning(LOG_CATEGORY, "Login failed", error);
    _show_error(_login_error, text, ERROR_COLOR);
    _play(AudioManager::SFX_UI_ERROR);
}

void AuthScreen::_on_registration_completed(const Dict& user) {
    _set_loading(false);
    if (_auth && !_auth_life.expired() && !_auth->is_authenticated()) {
        // The account exists, but its first sign-in did not go through: the player signs in by hand.
        log_info(LOG_CATEGORY, "Registration successful, sign-in needed");
        const std::string username = _register_username->get_text();
        _switch_to(Mode::LOGIN);
        _login_username->set_text(AuthValidator::sanitize_username(username));
        _login_password->grab_focus();
        _show_error(_login_error, ACCOUNT_CREATED_TEXT, INFO_COLOR);
        _play(AudioManager::SFX_UI_CONFIRM);
        return;
    }
    log_info(LOG_CATEGORY, "Registration successful");
    _play(AudioManager::SFX_UI_CONFIRM);
    login_successful.emit(user);
}

void AuthScreen::_on_registration_failed(const Dict& error) {
    _set_loading(false);
    const Value& message = error.get("message");
    const std::string text =
        message.is_string() && !message.as_string().empty() ? message.as_string() : REGISTRATION_FAILED_TEXT;
    log_warning(LOG_CATEGORY, "Registration failed", error);
    _show_error(_register_error, text, ERROR_COLOR);
    _play(AudioManager::SFX_UI_ERROR);
}

bool AuthScreen::_handle_cancel(InputEvent& event) {
    if (event.type != InputEvent::Type::KEY || !event.is_action_pressed("ui_cancel")) return false;
    event.handled = true;
    login_cancelled.emit();
    return true;
}

void AuthScreen::_gui_input(InputEvent& event) {
    if (_handle_cancel(event)) accept_event();
}

void AuthScreen::_input(InputEvent& event) {
    if (is_visible_in_tree()) _handle_cancel(event);
}

AuthScreen* AuthScreen::lay_over(Node& scene) {
    if (AuthScreen* existing = find_in(scene)) return existing;
    auto* layer = scene.add_child_as(std::make_unique<CanvasLayer>(OVERLAY_LAYER_NAME, OVERLAY_LAYER));
    return layer->add_child_as(std::make_unique<AuthScreen>());
}

AuthScreen* AuthScreen::find_in(const Node& scene) {
    Node* layer = scene.get_node_or_null(OVERLAY_LAYER_NAME);
    return layer ? dynamic_cast<AuthScreen*>(layer->get_node_or_null("AuthScreen")) : nullptr;
}

bool AuthScreen::remove_from(Node& scene) {
    Node* layer = scene.get_node_or_null(OVERLAY_LAYER_NAME);
    if (!layer || !find_in(scene)) return false;
    layer->queue_free();
    return true;
}

} // namespace vordane
