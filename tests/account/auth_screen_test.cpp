// The login and registration screen driven headless through the developer scene, as a player would: taps
// (mouse presses and releases at the controls' screen rectangles), typed text, Enter and Escape. The
// service node is real, offline or against the fake backend.
#include "account/auth_check_box.hpp"
#include "account/auth_manager.hpp"
#include "account/auth_preview_scene.hpp"
#include "account/auth_screen.hpp"
#include "account/player_data.hpp"
#include "account/player_save_file.hpp"
#include "account_test_support.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/json.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/gui_input.hpp"
#include "engine/core/ui/label.hpp"
#include "engine/core/ui/line_edit.hpp"
#include "engine/core/user_dir.hpp"
#include "foundation/log.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include <filesystem>

namespace vordane {
namespace {

using test::ScriptedAnswer;

void clear_files() {
    for (const std::string& name : UserDir::list("user://"))
        std::filesystem::remove_all(UserDir::resolve(name));
}

bool encloses(const Rect2& outer, const Rect2& inner) {
    return inner.position.x >= outer.position.x - 0.5f && inner.position.y >= outer.position.y - 0.5f &&
           inner.end().x <= outer.end().x + 0.5f && inner.end().y <= outer.end().y + 0.5f;
}

// The program's account services on a tree, the developer scene as the current scene, and a player's hands.
class ScreenRun : public test::BackendFixture {
  public:
    ScreenRun(bool with_backend, ScriptedAnswer health = ScriptedAnswer{200, "{}"})
        : test::BackendFixture(with_backend) {
        backend.script("GET", "/health", {health});
        auth = static_cast<AuthManager*>(h.tree->add_service(std::make_unique<AuthManager>(keys)));
        data = static_cast<PlayerData*>(h.tree->add_service(std::make_unique<PlayerData>()));
        h.tree->change_scene_to_node(std::make_unique<AuthPreviewScene>());
        frame();
        scene = dynamic_cast<AuthPreviewScene*>(h.tree->current_scene());
        screen = scene ? AuthScreen::find_in(*scene) : nullptr;
        if (screen) {
            screen->login_successful.connect([this](const Dict& user) { successes.push_back(user); });
            screen->login_cancelled.connect([this] { ++cancels; });
        }
        frame();
    }
    void frame() { h.advance(1.0 / 60.0); }
    // The mode decision has come and the screen has seen it (it looks every 0.1 s).
    bool ready() {
        if (!pump_until([&] { return auth->connection_check_done; })) return false;
        h.advance(0.2);
        return !screen->is_processing();
    }
    void tap(Control* control) {
        frame();
        const Vector2 at = control->get_global_rect().center();
        InputEvent down = InputEvent::mouse_button(MouseButton::LEFT, at, true);
        h.tree->push_input(down);
        InputEvent up = InputEvent::mouse_button(MouseButton::LEFT, at, false);
        h.tree->push_input(up);
        frame();
    }
    void type(LineEdit* field, const std::string& text) {
        tap(field);
        InputEvent e;
        e.type = InputEvent::Type::TEXT;
        e.text = text;
        h.tree->push_input(e);
    }
    void key(int code) {
        InputEvent e = InputEvent::key(code, true);
        h.tree->push_input(e);
        InputEvent release = InputEvent::key(code, false);
        h.tree->push_input(release);
        frame();
    }
    std::shared_ptr<test::MemoryCredentialStore> keys = std::make_shared<test::MemoryCredentialStore>();
    AuthManager* auth = nullptr;
    PlayerData* data = nullptr;
    AuthPreviewScene* scene = nullptr;
    AuthScreen* screen = nullptr;
    std::vector<Dict> successes;
    int cancels = 0;
};

class AuthScreenTest : public ::testing::Test {
  protected:
    void SetUp() override { clear_files(); }
    void TearDown() override { clear_files(); }
    OutputCapture output;
};

TEST_F(AuthScreenTest, StartsOnTheSignInPanelWithEmptyFieldsAndNoMessage) {
    ScreenRun run(true);
    ASSERT_TRUE(run.screen);
    ASSERT_TRUE(run.ready());
    run.h.advance(0.2);
    AuthScreen& s = *run.screen;
    EXPECT_EQ(s.get_mode(), AuthScreen::Mode::LOGIN);
    EXPECT_TRUE(s.login_panel()->is_visible_in_tree());
    EXPECT_FALSE(s.register_panel()->is_visible_in_tree());
    EXPECT_FALSE(s.login_error()->is_visible());
    EXPECT_FALSE(s.register_error()->is_visible());
    for (LineEdit* field : {s.login_username(), s.login_password(), s.register_username(), s.register_email(),
                            s.register_password(), s.register_confirm()})
        EXPECT_EQ(field->get_text(), "");
    EXPECT_TRUE(s.login_password()->is_secret());
    EXPECT_TRUE(s.register_password()->is_secret());
    EXPECT_TRUE(s.register_confirm()->is_secret());
    EXPECT_EQ(s.register_username()->get_max_length(), 20);
    EXPECT_TRUE(s.login_username()->has_focus());
    EXPECT_FALSE(s.login_button()->is_disabled());
    // The card fits the window, with every control inside it.
    const Rect2 card = s.card()->get_global_rect();
    EXPECT_GE(card.position.y, 0.0f);
    EXPECT_LE(card.end().y, 720.0f);
    for (Control* c : std::vector<Control*>{s.login_username(), s.login_password(), s.remember_me(),
                                            s.login_button(), s.guest_button(), s.register_link()})
        EXPECT_TRUE(encloses(card, c->get_global_rect())) << c->get_name();
}

TEST_F(AuthScreenTest, TheButtonsWaitForTheModeDecisionAtMostFourSeconds) {
    ScreenRun run(true, ScriptedAnswer{200, "{}", 0, false, true});
    AuthScreen& s = *run.screen;
    EXPECT_TRUE(s.is_processing());
    for (Button* b : {s.login_button(), s.guest_button(), s.register_button()})
        EXPECT_TRUE(b->is_disabled());
    EXPECT_FALSE(s.login_username()->is_editable());
    EXPECT_TRUE(s.login_loading()->is_visible());
    EXPECT_FALSE(s.remember_me()->is_disabled()) << "the check box and the links stay usable";
    EXPECT_FALSE(s.register_link()->is_disabled());
    run.tap(s.guest_button());
    EXPECT_FALSE(run.auth->is_authenticated());

    run.h.advance(3.8, 0.1);
    EXPECT_TRUE(s.is_processing());
    run.h.advance(0.3, 0.1);
    EXPECT_FALSE(s.is_processing()) << "given up after four seconds";
    EXPECT_FALSE(s.login_button()->is_disabled());
    EXPECT_TRUE(s.login_error()->is_visible());
    EXPECT_EQ(s.login_error()->get_text(), AuthScreen::OFFLINE_NOTICE);
    EXPECT_EQ(s.register_error()->get_text(), AuthScreen::OFFLINE_NOTICE);
    run.backend.release_held(1);
}

TEST_F(AuthScreenTest, FormErrorsAreShownAndNothingIsSent) {
    ScreenRun run(false);
    AuthScreen& s = *run.screen;
    EXPECT_EQ(s.login_error()->get_text(), AuthScreen::OFFLINE_NOTICE) << "no backend client: offline";
    run.tap(s.login_button());
    EXPECT_EQ(s.login_error()->get_text(), "Please enter your username");
    EXPECT_TRUE(s.login_username()->has_focus());
    run.type(s.login_username(), "ab");
    run.tap(s.login_button());
    EXPECT_EQ(s.login_error()->get_text(), "Username must be at least 3 characters");
    run.type(s.login_username(), "c");
    run.tap(s.login_button());
    EXPECT_EQ(s.login_error()->get_text(), "Please enter your password");
    EXPECT_TRUE(s.login_password()->has_focus());
    EXPECT_FALSE(run.auth->is_authenticated());
    EXPECT_FALSE(UserDir::exists(AuthManagerCore::USERS_FILE_PATH));

    // The core's own rule comes back through the service node into the same line.
    run.type(s.login_password(), "1234567");
    run.key(keys::ENTER);
    EXPECT_EQ(s.login_error()->get_text(), "Contraseña muy corta");
    EXPECT_FALSE(s.is_processing());
    EXPECT_TRUE(run.successes.empty());
}

TEST_F(AuthScreenTest, RegisteringThenSigningInWithSpacesAroundTheName) {
    ScreenRun run(false);
    AuthScreen& s = *run.screen;
    run.tap(s.register_link());
    EXPECT_EQ(s.get_mode(), AuthScreen::Mode::REGISTER);
    EXPECT_TRUE(s.register_panel()->is_visible_in_tree());
    EXPECT_FALSE(s.login_panel()->is_visible_in_tree());
    EXPECT_FALSE(s.register_error()->is_visible()) << "switching removes the offline notice";
    EXPECT_TRUE(s.register_username()->has_focus());

    run.type(s.register_username(), "ana_1");
    run.type(s.register_password(), "password1");
    run.type(s.register_confirm(), "password2");
    run.tap(s.register_button());
    EXPECT_EQ(s.register_error()->get_text(), "Passwords do not match");
    EXPECT_TRUE(s.register_confirm()->has_focus());
    s.register_confirm()->set_text("password1");
    run.key(keys::ENTER);
    ASSERT_EQ(run.successes.size(), 1u) << "a registration reports success as a sign-in does";
    EXPECT_EQ(run.successes[0].get_string("username"), "ana_1");
    EXPECT_EQ(run.successes[0].get_string("email"), "") << "an empty e-mail reaches the node as \"\"";
    // The scene took the screen away and shows the user bar's figures.
    run.frame();
    EXPECT_EQ(AuthScreen::find_in(*run.scene), nullptr);
    EXPECT_EQ(run.scene->status_label()->get_text(),
              "Signed in as ana_1  |  Level 1  |  ELO 1000  |  Credits 1000");

    // Logout brings the screen back; a name typed with spaces around it is sent without them.
    run.tap(run.scene->logout_button());
    run.frame();
    AuthScreen* again = AuthScreen::find_in(*run.scene);
    ASSERT_NE(again, nullptr);
    std::vector<Dict> second;
    again->login_successful.connect([&](const Dict& user) { second.push_back(user); });
    run.type(again->login_username(), "  ANA_1  ");
    run.type(again->login_password(), "password1");
    run.tap(again->login_button());
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].get_string("username"), "ana_1");
}

TEST_F(AuthScreenTest, GuestAndCancel) {
    ScreenRun run(false);
    AuthScreen& s = *run.screen;
    run.key(keys::ESCAPE);
    EXPECT_EQ(run.cancels, 1);
    // The developer scene answers a cancel as the main menu does: a guest sign-in.
    ASSERT_EQ(run.successes.size(), 1u);
    EXPECT_TRUE(run.successes[0].get_bool("is_guest"));
    EXPECT_EQ(run.scene->status_label()->get_text().rfind("Signed in as Invitado", 0), 0u);
    EXPECT_EQ(run.data->progress()->user_id, "offline_player");
    (void)s;
}

TEST_F(AuthScreenTest, WhileARequestIsUnderWayButtonsAndEnterDoNothingButCancelWorks) {
    ScreenRun run(true);
    ASSERT_TRUE(run.ready());
    run.backend.script(
        "POST", "/api/v1/auth/login",
        {ScriptedAnswer{200, R"({"access_token":"T","user":{"id":3,"username":"ana_1"}})", 400}});
    AuthScreen& s = *run.screen;
    run.type(s.login_username(), "ana_1");
    run.type(s.login_password(), "password1");
    run.tap(s.remember_me());
    EXPECT_FALSE(s.remember_me()->is_pressed());
    run.tap(s.login_button());
    EXPECT_TRUE(s.is_processing());
    EXPECT_TRUE(s.login_loading()->is_visible());
    run.tap(s.guest_button());
    s.login_password()->grab_focus();
    run.key(keys::ENTER);
    run.key(keys::ESCAPE);
    EXPECT_EQ(run.cancels, 1);
    ASSERT_TRUE(run.pump_until([&] { return !run.successes.empty(); }));
    EXPECT_EQ(run.backend.count("POST", "/api/v1/auth/login"), 1u);
    EXPECT_EQ(run.backend.count("POST", "/api/v1/auth/guest"), 0u);
    EXPECT_FALSE(UserDir::exists(AuthManagerCore::SESSION_FILE_PATH)) << "remember me was off";
}

TEST_F(AuthScreenTest, AFailureFromTheBackendIsShownOnThePanelThatAsked) {
    ScreenRun run(true);
    ASSERT_TRUE(run.ready());
    run.backend.script("POST", "/api/v1/auth/register", 409,
                       R"({"code":"USERNAME_TAKEN","message":"Name taken"})");
    AuthScreen& s = *run.screen;
    run.tap(s.register_link());
    run.type(s.register_username(), "ana_1");
    run.type(s.register_email(), "ana@example.com");
    run.type(s.register_password(), "password1");
    run.type(s.register_confirm(), "password1");
    run.tap(s.register_button());
    ASSERT_TRUE(run.pump_until([&] { return !s.is_processing(); }));
    EXPECT_EQ(s.register_error()->get_text(), "Name taken");
    EXPECT_FALSE(s.login_error()->is_visible());
}

TEST_F(AuthScreenTest, AnAccountCreatedWithoutASignInSendsThePlayerToSignIn) {
    ScreenRun run(true);
    ASSERT_TRUE(run.ready());
    run.backend.script("POST", "/api/v1/auth/register", 201, R"({"id":11})");
    run.backend.script("POST", "/api/v1/auth/login", 503, "");
    AuthScreen& s = *run.screen;
    run.tap(s.register_link());
    run.type(s.register_username(), "ana_1");
    run.type(s.register_password(), "password1");
    run.type(s.register_confirm(), "password1");
    run.tap(s.register_button());
    ASSERT_TRUE(run.pump_until([&] { return !s.is_processing(); }));
    EXPECT_TRUE(run.successes.empty());
    EXPECT_EQ(s.get_mode(), AuthScreen::Mode::LOGIN);
    EXPECT_EQ(s.login_username()->get_text(), "ana_1");
    EXPECT_EQ(s.login_error()->get_text(), AuthScreen::ACCOUNT_CREATED_TEXT);
    EXPECT_TRUE(s.login_password()->has_focus());
}

TEST_F(AuthScreenTest, WithoutTheServiceNodeTheScreenIsShownButInert) {
    test::TreeHarness h;
    h.tree->add_service(std::make_unique<Log>());
    h.tree->change_scene_to_node(std::make_unique<AuthScreen>());
    h.advance(1.0 / 60.0);
    auto* screen = dynamic_cast<AuthScreen*>(h.tree->current_scene());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(std::any_of(output.errors.begin(), output.errors.end(), [](const std::string& line) {
        return line.find("AuthManager not found!") != std::string::npos;
    }));
    screen->_on_login_pressed();
    EXPECT_FALSE(screen->login_error()->is_visible());
}

TEST_F(AuthScreenTest, APlainStartSendsNothingAndTheCardShowsTheOfflineNotice) {
    // A backend runs on this machine, but neither the project setting nor the environment names it.
    test::FakeBackend backend;
    backend.script("GET", "/health", 200, "{}");
    test::TreeHarness h;
    Host::get().set_env_override(DatabaseManager::API_URL_ENV, std::string());
    Host::get().set_project_setting(DatabaseManager::API_URL_SETTING, Value());
    h.tree->add_service(std::make_unique<Log>());
    auto* db = static_cast<DatabaseManager*>(h.tree->add_service(std::make_unique<DatabaseManager>()));
    auto* auth = static_cast<AuthManager*>(
        h.tree->add_service(std::make_unique<AuthManager>(std::make_shared<test::MemoryCredentialStore>())));
    h.tree->add_service(std::make_unique<PlayerData>());
    h.tree->change_scene_to_node(std::make_unique<AuthPreviewScene>());
    int most_requests = 0;
    ASSERT_TRUE(test::pump_tree(h, [&] {
        most_requests = std::max(most_requests, db->get_child_count());
        return auth->connection_check_done;
    }));
    h.advance(0.3);
    auto* scene = dynamic_cast<AuthPreviewScene*>(h.tree->current_scene());
    AuthScreen* screen = AuthScreen::find_in(*scene);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(auth->is_online());
    EXPECT_TRUE(screen->login_error()->is_visible_in_tree());
    EXPECT_EQ(screen->login_error()->get_text(), AuthScreen::OFFLINE_NOTICE);
    EXPECT_FALSE(screen->is_processing());

    // A guest plays offline, and still nothing goes out.
    h.advance(1.0 / 60.0);
    test::tap(*h.tree, screen->guest_button()->get_global_rect().center());
    h.advance(1.0 / 60.0);
    EXPECT_TRUE(auth->is_authenticated());
    EXPECT_EQ(scene->status_label()->get_text().rfind("Signed in as Invitado", 0), 0u);
    EXPECT_EQ(most_requests, 0) << "no HTTP request object was made";
    EXPECT_TRUE(backend.requests().empty());
    int offline_lines = 0;
    for (const std::string& line : output.printed) {
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
        if (line.find("No backend configured: playing offline") != std::string::npos) ++offline_lines;
    }
    EXPECT_EQ(offline_lines, 1);
    EXPECT_TRUE(output.errors.empty());
    for (const std::string& line : output.warnings)
        EXPECT_EQ(line.find("Servidor no disponible"), std::string::npos) << line;
    Host::get().reset_overrides();
}

TEST_F(AuthScreenTest, AfterALogoutThatCouldNotSaveTheCardSaysSoUntilItIsWritten) {
    ScreenRun run(false);
    ASSERT_TRUE(run.ready());
    run.tap(run.screen->guest_button());
    ASSERT_EQ(run.successes.size(), 1u);
    ASSERT_NE(run.data->progress(), nullptr);
    run.data->save_loadout("atlas", Dict{{"name", "Siege"}});
    {
        test::BlockedWrites blocked(PlayerSaveFile::OFFLINE_SAVE_PATH);
        ASSERT_TRUE(run.scene->logout_button()->is_visible_in_tree());
        run.tap(run.scene->logout_button());
        EXPECT_FALSE(run.auth->is_authenticated());
        EXPECT_TRUE(run.data->has_unsaved_records());
        AuthScreen* screen = AuthScreen::find_in(*run.scene);
        ASSERT_NE(screen, nullptr);
        run.frame();
        Label* notice = screen->unsaved_notice();
        ASSERT_TRUE(notice->is_visible_in_tree());
        EXPECT_EQ(notice->get_text(), AuthScreen::UNSAVED_PROGRESS_NOTICE);
        const Rect2 card = screen->card()->get_global_rect();
        EXPECT_TRUE(encloses(card, notice->get_global_rect()));
        for (Control* c : std::vector<Control*>{screen->login_username(), screen->login_password(),
                                                screen->login_button(), screen->guest_button()})
            EXPECT_FALSE(notice->get_global_rect().intersects(c->get_global_rect())) << c->get_name();
        EXPECT_FALSE(UserDir::exists(PlayerSaveFile::OFFLINE_SAVE_PATH));
    }
    // The disk takes writes again: the next sign-in's load writes what was held, and the notice goes.
    run.tap(AuthScreen::find_in(*run.scene)->guest_button());
    ASSERT_TRUE(run.auth->is_authenticated());
    EXPECT_EQ(AuthScreen::find_in(*run.scene), nullptr);
    EXPECT_FALSE(run.data->has_unsaved_records());
    auto saved = parse_json(*UserDir::read_text(PlayerSaveFile::OFFLINE_SAVE_PATH)).value;
    EXPECT_EQ(saved["inventory"]["saved_loadouts"]["atlas"].array()[0].get_string("name"), "Siege");
    EXPECT_EQ(run.data->get_loadout("atlas").get_string("name"), "Siege");
}

} // namespace
} // namespace vordane
