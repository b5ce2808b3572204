// The login and registration screen drawn by the real renderer under the offscreen GL driver, landscape
// (1280 x 720) and portrait (720 x 1280): signed out, a form error on the registration panel, the
// offline notice, and the notice after a logout that could not save the progress. Screenshots go to the build
// tree's screenshots folder (or $VORDANE_SCREENSHOT_DIR) as auth_<state>_<width>x<height>.png and are probed:
// the card inside the window, its controls inside the card and apart from each other, the message line in its
// colour.
#include "account/account_test_support.hpp"
#include "account/auth_manager.hpp"
#include "account/auth_preview_scene.hpp"
#include "account/auth_screen.hpp"
#include "account/player_data.hpp"
#include "account/player_save_file.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/image.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/label.hpp"
#include "engine/core/ui/line_edit.hpp"
#include "engine/core/user_dir.hpp"
#include "engine/core/viewport.hpp"
#include "engine/media/media_display.hpp"
#include "support/screenshot.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace vordane {
namespace {

struct Size {
    int width, height;
};

int count_near(const Image& img, const Rect2& r, const Color& c, float tolerance) {
    int n = 0;
    for (int y = std::max(0, static_cast<int>(r.position.y));
         y < std::min(img.height, static_cast<int>(r.end().y)); ++y)
        for (int x = std::max(0, static_cast<int>(r.position.x));
             x < std::min(img.width, static_cast<int>(r.end().x)); ++x) {
            const Color p = img.get_pixel(x, y);
            if (std::fabs(p.r - c.r) < tolerance && std::fabs(p.g - c.g) < tolerance &&
                std::fabs(p.b - c.b) < tolerance)
                ++n;
        }
    return n;
}

class AuthScreenScreenshot : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(test::shared_display().has_renderer()) << "no OpenGL 3.3 under the offscreen driver";
        ASSERT_TRUE(test::portrait_display().has_renderer());
        for (const std::string& name : UserDir::list("user://"))
            std::filesystem::remove_all(UserDir::resolve(name));
    }
    void TearDown() override { Viewport::main().set_size(1280, 720); }

    // Lays the tree out at the size, draws it on the window of that size and keeps the picture.
    Image shoot(test::TreeHarness& h, Size size, const std::string& state) {
        Viewport::main().set_size(size.width, size.height);
        // A wrapped line measures itself at the width of the frame before: after a change of window size
        // the layout takes a few frames to settle, as a player's window does.
        for (int frame = 0; frame < 4; ++frame)
            h.advance(1.0 / 60.0);
        const Vector2 window(static_cast<float>(size.width), static_cast<float>(size.height));
        return test::shoot_png(*h.tree, window, test::shot_name("auth", state, window));
    }

    // The layout every picture must have: the card inside the window, the visible controls inside the
    // card and none over another.
    void check_layout(AuthScreen& s, Size size) {
        const Rect2 window{{0, 0}, {static_cast<float>(size.width), static_cast<float>(size.height)}};
        const Rect2 card = s.card()->get_global_rect();
        EXPECT_TRUE(test::inside(window, card)) << "card " << card.position.x << "," << card.position.y << " "
                                                << card.size.x << "x" << card.size.y;
        std::vector<Control*> shown;
        Control* panel = s.get_mode() == AuthScreen::Mode::LOGIN ? s.login_panel() : s.register_panel();
        for (Node* child : panel->get_children())
            if (auto* c = dynamic_cast<Control*>(child); c && c->is_visible_in_tree()) shown.push_back(c);
        ASSERT_GE(shown.size(), 6u);
        for (size_t i = 0; i < shown.size(); ++i) {
            const Rect2 r = shown[i]->get_global_rect();
            EXPECT_TRUE(test::inside(card, r)) << shown[i]->get_name();
            EXPECT_GT(r.size.y, 0.0f) << shown[i]->get_name();
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(r.intersects(shown[j]->get_global_rect()))
                    << shown[i]->get_name() << " over " << shown[j]->get_name();
        }
    }

    OutputCapture output;
};

struct ScreenRun : test::BackendFixture {
    explicit ScreenRun(bool online) : test::BackendFixture(online) {
        backend.script("GET", "/health", 200, "{}");
        auth = static_cast<AuthManager*>(h.tree->add_service(std::make_unique<AuthManager>(keys)));
        data = static_cast<PlayerData*>(h.tree->add_service(std::make_unique<PlayerData>()));
        h.tree->change_scene_to_node(std::make_unique<AuthPreviewScene>());
        h.advance(1.0 / 60.0);
        screen = AuthScreen::find_in(*h.tree->current_scene());
        pump_until([&] { return auth->connection_check_done; });
        h.advance(0.2);
    }
    std::shared_ptr<test::MemoryCredentialStore> keys = std::make_shared<test::MemoryCredentialStore>();
    AuthManager* auth = nullptr;
    PlayerData* data = nullptr;
    AuthScreen* screen = nullptr;
};

const Size SIZES[] = {{1280, 720}, {720, 1280}};

TEST_F(AuthScreenScreenshot, SignedOut) {
    for (Size size : SIZES) {
        ScreenRun run(true);
        ASSERT_NE(run.screen, nullptr);
        ASSERT_TRUE(run.auth->is_online());
        Image img = shoot(run.h, size, "signed_out");
        ASSERT_EQ(img.width, size.width);
        check_layout(*run.screen, size);
        EXPECT_FALSE(run.screen->login_error()->is_visible());
        // The card's fill, and the primary button's blue.
        const Rect2 card = run.screen->card()->get_global_rect();
        EXPECT_GT(count_near(img, card, Color{0.11f, 0.12f, 0.16f}, 0.03f), 1000);
        EXPECT_GT(
            count_near(img, run.screen->login_button()->get_global_rect(), Color{0.16f, 0.42f, 0.72f}, 0.05f),
            500);
        // The backdrop outside the card.
        EXPECT_GT(count_near(img, Rect2{{0, 0}, {20, 20}}, Color{0.035f, 0.04f, 0.06f}, 0.06f), 300);
    }
}

TEST_F(AuthScreenScreenshot, FormErrorOnTheRegistrationPanel) {
    for (Size size : SIZES) {
        ScreenRun run(true);
        AuthScreen& s = *run.screen;
        s._switch_to(AuthScreen::Mode::REGISTER);
        s.register_username()->set_text("ana_1");
        s.register_email()->set_text("ana@example.com");
        s.register_password()->set_text("password1");
        s.register_confirm()->set_text("password2");
        s._on_register_pressed();
        ASSERT_EQ(s.register_error()->get_text(), "Passwords do not match");
        Image img = shoot(run.h, size, "form_error");
        check_layout(s, size);
        EXPECT_GT(count_near(img, s.register_error()->get_global_rect(), AuthScreen::ERROR_COLOR, 0.12f), 20);
    }
}

TEST_F(AuthScreenScreenshot, OfflineNotice) {
    for (Size size : SIZES) {
        ScreenRun run(false);
        AuthScreen& s = *run.screen;
        ASSERT_EQ(s.login_error()->get_text(), AuthScreen::OFFLINE_NOTICE);
        Image img = shoot(run.h, size, "offline_notice");
        check_layout(s, size);
        const Rect2 notice = s.login_error()->get_global_rect();
        EXPECT_GE(s.login_error()->get_lines().size(), 2u) << "the notice wraps inside the card";
        EXPECT_GT(count_near(img, notice, AuthScreen::NOTICE_COLOR, 0.12f), 40);
    }
}

TEST_F(AuthScreenScreenshot, UnsavedProgressNotice) {
    for (Size size : SIZES) {
        ScreenRun run(false);
        Viewport::main().set_size(size.width, size.height);
        run.h.advance(1.0 / 60.0);
        test::tap(*run.h.tree, run.screen->guest_button()->get_global_rect().center());
        run.h.advance(1.0 / 60.0);
        ASSERT_TRUE(run.auth->is_authenticated());
        run.data->save_loadout("atlas", Dict{{"name", "Siege"}});
        test::BlockedWrites blocked(PlayerSaveFile::OFFLINE_SAVE_PATH);
        auto* scene = dynamic_cast<AuthPreviewScene*>(run.h.tree->current_scene());
        test::tap(*run.h.tree, scene->logout_button()->get_global_rect().center());
        run.h.advance(0.3);
        AuthScreen* s = AuthScreen::find_in(*scene);
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->unsaved_notice()->is_visible_in_tree());
        Image img = shoot(run.h, size, "unsaved_progress");
        check_layout(*s, size);
        const Rect2 notice = s->unsaved_notice()->get_global_rect();
        EXPECT_TRUE(test::inside(s->card()->get_global_rect(), notice));
        EXPECT_FALSE(notice.intersects(s->login_panel()->get_global_rect())) << "above the sign-in panel";
        EXPECT_GE(s->unsaved_notice()->get_lines().size(), 2u) << "the notice wraps inside the card";
        EXPECT_GT(count_near(img, notice, AuthScreen::NOTICE_COLOR, 0.12f), 40);
    }
}

} // namespace
} // namespace vordane
