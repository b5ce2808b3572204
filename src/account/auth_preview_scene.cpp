#include "account/auth_preview_scene.hpp"

#include "account/auth_manager.hpp"
#include "account/auth_screen.hpp"
#include "account/player_data.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/ui/basic_controls.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/containers.hpp"
#include "engine/core/ui/label.hpp"

namespace vordane {

AuthPreviewScene::AuthPreviewScene() : Control("AuthPreview") {
    set_anchors_preset(LayoutPreset::FULL_RECT);
    auto* backdrop = add_child_as(std::make_unique<ColorRect>("Backdrop"));
    backdrop->set_color({0.09f, 0.12f, 0.18f, 1.0f});
    backdrop->set_anchors_preset(LayoutPreset::FULL_RECT);
    auto* center = add_child_as(std::make_unique<CenterContainer>("Center"));
    center->set_anchors_preset(LayoutPreset::FULL_RECT);
    auto* column = center->add_child_as(std::make_unique<VBoxContainer>("Column"));
    column->add_theme_constant_override("separation", 12);
    _status = column->add_child_as(std::make_unique<Label>("Status", "Signed out"));
    _status->set_horizontal_alignment(HorizontalAlignment::CENTER);
    _logout = column->add_child_as(std::make_unique<Button>("Logout", "Logout"));
    _logout->set_custom_minimum_size({200.0f, 44.0f});
    _logout->hide();
}

void AuthPreviewScene::_ready() {
    _logout->pressed.connect([this] { _on_logout(); }, this);
    auto* auth = get_tree()->get_service_as<AuthManager>(AuthManager::SERVICE_NAME);
    if (auth && auth->is_authenticated())
        _on_signed_in(auth->get_current_user());
    else
        _show_screen();
}

void AuthPreviewScene::_show_screen() {
    AuthScreen* screen = AuthScreen::lay_over(*this);
    screen->login_successful.connect([this](const Dict& user) { _on_signed_in(user); }, this);
    screen->login_cancelled.connect(
        [this] {
            if (auto* auth = get_tree()->get_service_as<AuthManager>(AuthManager::SERVICE_NAME))
                auth->login_as_guest();
        },
        this);
}

void AuthPreviewScene::_on_signed_in(const Dict& user) {
    AuthScreen::remove_from(*this);
    std::string text = user.get_string("display_name", user.get_string("username"));
    if (auto* data = get_tree()->get_service_as<PlayerData>(PlayerData::SERVICE_NAME)) {
        std::string id = user.get_string("user_id");
        if (id.empty()) id = user.get_string("id");
        if (user.get_bool("is_guest"))
            data->load_offline_data();
        else if (!id.empty())
            data->load_player_data(id);
        if (auto progress = data->progress())
            text += "  |  Level " + std::to_string(progress->level) + "  |  ELO " +
                    std::to_string(progress->elo_rating) + "  |  Credits " +
                    std::to_string(progress->credits);
    }
    _status->set_text("Signed in as " + text);
    _logout->show();
}

void AuthPreviewScene::_on_logout() {
    if (auto* data = get_tree()->get_service_as<PlayerData>(PlayerData::SERVICE_NAME)) data->on_logout();
    if (auto* auth = get_tree()->get_service_as<AuthManager>(AuthManager::SERVICE_NAME)) auth->logout();
    _status->set_text("Signed out");
    _logout->hide();
    _show_screen();
}

} // namespace vordane
