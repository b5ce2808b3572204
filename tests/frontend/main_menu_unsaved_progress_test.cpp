// The main menu's Logout with the account layer's real services when the player save cannot be written:
// the player is signed out all the same, the sign-in overlay that comes back says the progress is not
// on disk, and the next sign-in, once the disk takes writes again, stores what was held. Both screen sizes.
#include "account/auth_screen.hpp"
#include "account/player_save_file.hpp"
#include "engine/core/json.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/label.hpp"
#include "engine/core/ui/line_edit.hpp"
#include "engine/core/user_dir.hpp"
#include "frontend/main_menu.hpp"
#include "frontend_flow.hpp"

#include <filesystem>
#include <unistd.h>

using namespace vordane;
using vordane::test::Flow;
using vordane::test::FlowOptions;

namespace {

bool inside(const Rect2& outer, const Rect2& inner) {
    return inner.position.x >= outer.position.x - 0.5f && inner.position.y >= outer.position.y - 0.5f &&
           inner.end().x <= outer.end().x + 0.5f && inner.end().y <= outer.end().y + 0.5f;
}

} // namespace

TEST(MainMenuLogout, AWriteThatFailsKeepsTheProgressAndTheOverlaySaysSo) {
    for (auto [width, height] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        Flow flow(FlowOptions{.signed_in = false, .real_accounts = true, .width = width, .height = height});
        flow.open(MAIN_MENU_SCENE);
        AuthScreen* overlay = AuthScreen::find_in(*flow.scene());
        ASSERT_NE(overlay, nullptr);
        flow.frames(30); // the mode decision, then the screen's look at it
        flow.press(overlay->guest_button());
        flow.frames(1);
        ASSERT_TRUE(flow.auth->is_authenticated());
        ASSERT_NE(flow.data->progress(), nullptr);
        flow.data->save_loadout("atlas", Dict{{"name", "Siege"}});

        // A folder where the writer's temporary file goes: every write of the guests' save fails.
        const std::string blocked =
            UserDir::resolve(PlayerSaveFile::OFFLINE_SAVE_PATH) + ".tmp-" + std::to_string(::getpid());
        std::filesystem::create_directories(blocked);
        flow.press("LogoutButton");
        flow.frames(2);
        EXPECT_FALSE(flow.auth->is_authenticated());
        EXPECT_TRUE(flow.data->has_unsaved_records());
        overlay = AuthScreen::find_in(*flow.scene());
        ASSERT_NE(overlay, nullptr);
        Label* notice = overlay->unsaved_notice();
        ASSERT_TRUE(notice->is_visible_in_tree());
        EXPECT_EQ(notice->get_text(), AuthScreen::UNSAVED_PROGRESS_NOTICE);
        const Rect2 window{{0, 0}, {static_cast<float>(width), static_cast<float>(height)}};
        const Rect2 card = overlay->card()->get_global_rect();
        EXPECT_TRUE(inside(window, card));
        EXPECT_TRUE(inside(card, notice->get_global_rect()));
        for (Control* c : std::vector<Control*>{overlay->login_username(), overlay->login_password(),
                                                overlay->login_button(), overlay->guest_button()}) {
            EXPECT_TRUE(inside(card, c->get_global_rect())) << c->get_name();
            EXPECT_FALSE(notice->get_global_rect().intersects(c->get_global_rect())) << c->get_name();
        }
        EXPECT_FALSE(UserDir::exists(PlayerSaveFile::OFFLINE_SAVE_PATH));

        // The disk takes writes again: the next guest sign-in's load writes what was held first.
        std::filesystem::remove_all(blocked);
        flow.press(overlay->guest_button());
        flow.frames(1);
        ASSERT_TRUE(flow.auth->is_authenticated());
        EXPECT_FALSE(flow.data->has_unsaved_records());
        const Value saved = parse_json(*UserDir::read_text(PlayerSaveFile::OFFLINE_SAVE_PATH)).value;
        EXPECT_EQ(saved["inventory"]["saved_loadouts"]["atlas"].array()[0].get_string("name"), "Siege");
    }
}
