// The authentication service node: its start-up decision, the dictionaries and signals it gives the
// screens, what it hands to the network service (backend tokens only, refreshed ones too, "" at sign-out),
// a remembered session signing in again at start, and that no password, token or digest reaches a log.
#include "account/auth_manager.hpp"
#include "account/network_token_receiver.hpp"
#include "account_test_support.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/json.hpp"
#include "engine/core/user_dir.hpp"
#include "foundation/log.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace vordane {
namespace {

using test::MemoryCredentialStore;
using test::ScriptedAnswer;

// Records the hand-overs instead of acting on them. It is a Node so the tree can own it as a
// service, and a NetworkTokenReceiver so the authentication node can pass it tokens.
class FakeNetworkService : public Node, public NetworkTokenReceiver {
  public:
    FakeNetworkService() : Node("NetworkManager") {}
    // Each call is appended, repeats and empty strings included, so a test can tell "never called"
    // (an empty vector) from "told to forget the token" (one entry holding "").
    void set_api_auth_token(const std::string& token) override { tokens.push_back(token); }
    std::vector<std::string> tokens;
};

// Empties the whole user directory, sub-directories included. A session or users file left behind
// would change how the next node starts.
void clear_files() {
    for (const std::string& name : UserDir::list("user://"))
        std::filesystem::remove_all(UserDir::resolve(name));
}

// Keeps the order of the signals as text. Only the four signals with a dictionary replace last;
// logout_completed and auth_state_changed leave it as it was. The handlers capture this, so the
// object has to stay at one address once attached.
struct Heard {
    std::vector<std::string> events;
    Dict last;
    void attach(AuthManager& auth) {
        auth.login_completed.connect(
            [this](const Dict& d) { events.push_back("login_completed"), last = d; });
        auth.login_failed.connect([this](const Dict& d) { events.push_back("login_failed"), last = d; });
        auth.registration_completed.connect(
            [this](const Dict& d) { events.push_back("registration_completed"), last = d; });
        auth.registration_failed.connect(
            [this](const Dict& d) { events.push_back("registration_failed"), last = d; });
        auth.logout_completed.connect([this] { events.push_back("logout_completed"); });
        auth.auth_state_changed.connect(
            [this](bool v) { events.push_back(v ? "state:true" : "state:false"); });
    }
};

// A run of the program's services: optionally the backend client, the network service, the node.
class AuthRun : public test::BackendFixture {
  public:
    // The order of the steps matters: the health answer is scripted, the network service joins the
    // tree, then the node starts, and only then are the listeners attached. Signals sent while the
    // node is being added are therefore not in heard, while those sent during later pumping are.
    AuthRun(std::shared_ptr<MemoryCredentialStore> keys, bool with_backend, bool health_ok = true,
            int health_delay_ms = 0)
        : test::BackendFixture(with_backend) {
        // Scripted before the node exists: its health check goes out as it starts.
        backend.script("GET", "/health", {ScriptedAnswer{health_ok ? 200 : 503, "{}", health_delay_ms}});
        // The tree takes ownership through the unique_ptr; network and auth are borrowed pointers,
        // valid only while the tree keeps the services.
        network =
            static_cast<FakeNetworkService*>(h.tree->add_service(std::make_unique<FakeNetworkService>()));
        auth = static_cast<AuthManager*>(h.tree->add_service(std::make_unique<AuthManager>(std::move(keys))));
        heard.attach(*auth);
    }
    // Drives the tree until the start-up decision is made. The result tells whether that happened,
    // so callers assert it before relying on the online or offline mode.
    bool settle() {
        return pump_until([&] { return auth->connection_check_done; });
    }
    FakeNetworkService* network = nullptr;
    AuthManager* auth = nullptr;
    Heard heard;
};

// Files are cleared on both sides of a test, so neither an earlier run nor this one can leave a
// session to be picked up at start.
class AuthManagerTest : public ::testing::Test {
  protected:
    void SetUp() override { clear_files(); }
    void TearDown() override { clear_files(); }
    // Shared rather than owned by a run: a second AuthRun in the same test gets the same store, as
    // a restarted program would.
    std::shared_ptr<MemoryCredentialStore> keys = std::make_shared<MemoryCredentialStore>();
    OutputCapture output;
};

// Nothing is pumped here, so the flag has to be set by the time the node has been added.
TEST_F(AuthManagerTest, WithoutABackendClientTheDecisionIsOfflineAtOnce) {
    AuthRun run(keys, false);
    EXPECT_TRUE(run.auth->connection_check_done);
    EXPECT_FALSE(run.auth->is_online());
    EXPECT_FALSE(run.auth->is_authenticated());
    EXPECT_EQ(run.auth->get_current_user(), Dict{});
    EXPECT_EQ(run.auth->get_auth_token(), "");
}

TEST_F(AuthManagerTest, TheDecisionWaitsForTheHealthCheck) {
    // The answer is held back for 300 ms and the next two checks run before any pumping, so they
    // see the undecided state, which counts as not online.
    AuthRun slow(keys, true, true, 300);
    EXPECT_FALSE(slow.auth->connection_check_done);
    EXPECT_FALSE(slow.auth->is_online());
    ASSERT_TRUE(slow.settle());
    EXPECT_TRUE(slow.auth->is_online());
}

TEST_F(AuthManagerTest, OfflineSignInsGiveUserInfoAndKeepTheLocalTokenHere) {
    AuthRun run(keys, false);
    run.auth->register_user("ana_1", "password1", "ana@example.com");
    EXPECT_EQ(run.heard.events, (std::vector<std::string>{"state:true", "registration_completed"}));
    // A reference, not a copy: it follows heard.last. It stays good through the checks below
    // because no further dictionary signal is sent before they end.
    const Dict& info = run.heard.last;
    EXPECT_EQ(info.get_string("username"), "ana_1");
    EXPECT_EQ(info.get_string("display_name"), "ana_1");
    EXPECT_EQ(info.get_string("email"), "ana@example.com");
    // The fallback is the opposite of the expected value, so a missing key fails the check instead
    // of passing as false.
    EXPECT_FALSE(info.get_bool("is_guest", true));
    EXPECT_EQ(info.get_int("provider"), 1);
    EXPECT_EQ(info.get_int("elo_rating"), 1000);
    EXPECT_EQ(info.get_int("c_bills"), 0);
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test.
    EXPECT_EQ(info.get_string("id").rfind("user_", 0), 0u);
    // The seven keys checked above plus id make eight, so an extra entry such as a token or a
    // password hash would be noticed.
    EXPECT_EQ(info.size(), 8u);
    EXPECT_TRUE(run.auth->is_authenticated());
    EXPECT_EQ(run.auth->get_current_user(), info);
    EXPECT_TRUE(run.network->tokens.empty()) << "an offline token never leaves the account layer";
    EXPECT_EQ(run.auth->get_auth_token(), "");

    run.heard.events.clear();
    run.auth->logout();
    // Sign-out reports completion before the state change; sign-in does it the other way round.
    EXPECT_EQ(run.heard.events, (std::vector<std::string>{"logout_completed", "state:false"}));
    // The empty token is sent even though no token was handed over before it.
    EXPECT_EQ(run.network->tokens, (std::vector<std::string>{""}));
    EXPECT_FALSE(run.auth->is_authenticated());

    run.heard.events.clear();
    run.auth->login_as_guest();
    EXPECT_EQ(run.heard.events, (std::vector<std::string>{"state:true", "login_completed"}));
    EXPECT_TRUE(run.heard.last.get_bool("is_guest"));
    EXPECT_EQ(run.heard.last.get_int("provider"), 2);

    run.heard.events.clear();
    // Seven characters, one short of the minimum of 8. A refusal gives a single event and no state
    // change.
    run.auth->register_user("bob_22", "1234567");
    EXPECT_EQ(run.heard.events, (std::vector<std::string>{"registration_failed"}));
    EXPECT_EQ(run.heard.last,
              (Dict{{"message", "Contraseña debe tener al menos 8 caracteres"}, {"code", 4}}));
}

// Follows one token from login through a refresh to sign-out, checking at each step both what the
// node returns and what the network service was given.
TEST_F(AuthManagerTest, OnlineTokensGoToTheNetworkServiceAndFollowRefreshes) {
    AuthRun run(keys, true);
    ASSERT_TRUE(run.settle());
    ASSERT_TRUE(run.auth->is_online());
    run.backend.script("POST", "/api/v1/auth/login", 200,
                       R"({"access_token":"T1","refresh_token":"R1","user":{"id":5,"username":"ana_1"}})");
    run.backend.script("POST", "/api/v1/auth/refresh", 200, R"({"access_token":"T2"})");
    run.backend.script("POST", "/api/v1/auth/logout", 200, "{}");
    run.auth->login_with_credentials("ana_1", "password1");
    ASSERT_TRUE(run.pump_until([&] { return run.auth->is_authenticated(); }));
    EXPECT_EQ(run.heard.events, (std::vector<std::string>{"state:true", "login_completed"}));
    EXPECT_EQ(run.auth->get_auth_token(), "T1");
    EXPECT_EQ(run.network->tokens, (std::vector<std::string>{"T1"}));

    // The refresh is started directly and not through the node, so T2 reaching the network service
    // shows that the node follows renewals it did not ask for.
    ASSERT_TRUE(run.run(run.db->do_refresh_token()));
    EXPECT_EQ(run.auth->get_auth_token(), "T2");
    EXPECT_EQ(run.network->tokens, (std::vector<std::string>{"T1", "T2"}));

    run.auth->logout();
    // Checked before any pumping: the token is withdrawn at once, without waiting for the backend
    // to answer the logout request.
    EXPECT_EQ(run.network->tokens.back(), "");
    // The sign-in events were not cleared, so back() has an element to read even before the logout
    // events arrive.
    ASSERT_TRUE(run.pump_until([&] { return run.heard.events.back() == "state:false"; }));
    // A refresh after the sign-out reaches nobody.
    run.db->set_tokens("X", "R", Host::get().unix_time() + 100);
    ASSERT_TRUE(run.run(run.db->do_refresh_token()));
    EXPECT_EQ(run.network->tokens.back(), "");
}

// The account is created (201) but the login that follows fails (503). The outcome is still
// registration_completed, with signed_in set to false and no state change. The numeric id 9 from
// the backend comes out as the string "9".
TEST_F(AuthManagerTest, ARegistrationThatDidNotSignInIsReportedAsSuch) {
    AuthRun run(keys, true);
    ASSERT_TRUE(run.settle());
    run.backend.script("POST", "/api/v1/auth/register", 201, R"({"id":9})");
    run.backend.script("POST", "/api/v1/auth/login", 503, "");
    run.auth->register_user("ana_1", "password1");
    ASSERT_TRUE(run.pump_until([&] { return !run.heard.events.empty(); }));
    EXPECT_EQ(run.heard.events, (std::vector<std::string>{"registration_completed"}));
    EXPECT_FALSE(run.heard.last.get_bool("signed_in", true));
    EXPECT_EQ(run.heard.last.get_string("id"), "9");
    EXPECT_FALSE(run.auth->is_authenticated());
    EXPECT_EQ(run.auth->get_current_user(), Dict{});
    EXPECT_TRUE(run.network->tokens.empty());
}

// Unlike logout(), this path does not even send "" to the network service, yet it gives the same
// two events and removes the session file.
TEST_F(AuthManagerTest, ASessionTheServerRejectedEndsWithoutAHandOver) {
    AuthRun run(keys, false);
    run.auth->login_as_guest();
    ASSERT_TRUE(UserDir::exists(AuthManagerCore::SESSION_FILE_PATH));
    run.heard.events.clear();
    run.auth->_on_network_session_expired();
    EXPECT_EQ(run.heard.events, (std::vector<std::string>{"logout_completed", "state:false"}));
    EXPECT_FALSE(run.auth->is_authenticated());
    EXPECT_FALSE(UserDir::exists(AuthManagerCore::SESSION_FILE_PATH));
    EXPECT_TRUE(run.network->tokens.empty());
}

// The inner block destroys the first run before the second starts; only the files and the
// credential store carry over.
TEST_F(AuthManagerTest, ARememberedSessionSignsInAgainInTheModeItWasMadeIn) {
    {
        AuthRun first(keys, false);
        first.auth->register_user("ana_1", "password1");
    }
    AuthRun again(keys, false);
    EXPECT_TRUE(again.auth->is_authenticated());
    EXPECT_EQ(again.heard.events, (std::vector<std::string>{}))
        << "the node was listening only after its start; it announced to whoever came before";
    EXPECT_EQ(again.auth->get_current_user().get_string("username"), "ana_1");
    EXPECT_TRUE(again.network->tokens.empty());
}

TEST_F(AuthManagerTest, AnOnlineRememberedSessionIsCheckedWithTheBackendFirst) {
    // Leaves behind a session made online. The waits inside are not asserted; the check for the
    // session file after each call shows whether one was made.
    auto make_online_session = [&] {
        AuthRun first(keys, true);
        first.settle();
        first.backend.script("POST", "/api/v1/auth/login", 200,
                             R"({"access_token":"KEEP-T","user":{"id":5,"username":"ana_1"}})");
        first.auth->login_with_credentials("ana_1", "password1");
        first.pump_until([&] { return first.auth->is_authenticated(); });
    };
    // One row per outcome: whether the health check succeeds, the status of the profile request,
    // whether the user ends up signed in, and whether the session file survives. Only the 401
    // removes the file; a 500 or an offline start keeps it for a later run. In the offline row the
    // scripted 200 does not lead to a sign-in.
    struct Case {
        const char* name;
        bool online;
        int me_status;
        bool resumed;
        bool file_kept;
    };
    std::vector<Case> cases = {
        {"accepted", true, 200, true, true},
        {"refused by the backend", true, 401, false, false},
        {"backend trouble", true, 500, false, true},
        {"made online, this run offline", false, 200, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, not per row, so each row clears the files itself and
        // begins with a fresh session.
        clear_files();
        make_online_session();
        ASSERT_TRUE(UserDir::exists(AuthManagerCore::SESSION_FILE_PATH));
        AuthRun run(keys, true, c.online);
        // Scripted before settle() pumps, so the answer is ready when the node checks the kept
        // token.
        run.backend.script("GET", "/api/v1/users/me", c.me_status, R"({"id":5})");
        ASSERT_TRUE(run.settle());
        EXPECT_EQ(run.auth->is_authenticated(), c.resumed);
        EXPECT_EQ(UserDir::exists(AuthManagerCore::SESSION_FILE_PATH), c.file_kept);
        if (c.resumed) {
            // These events are heard, unlike in the offline case, because the resume waits for
            // backend answers and so happens after the listeners were attached.
            EXPECT_EQ(run.heard.events, (std::vector<std::string>{"state:true", "login_completed"}));
            EXPECT_EQ(run.network->tokens, (std::vector<std::string>{"KEEP-T"}));
            // The last request carried the kept token, so the session was checked with it and not
            // with a new login.
            EXPECT_EQ(run.backend.requests().back().header("Authorization"), "Bearer KEEP-T");
        } else {
            EXPECT_TRUE(run.heard.events.empty());
            EXPECT_TRUE(run.network->tokens.empty());
            EXPECT_FALSE(run.auth->get_core()->is_authenticated);
        }
    }
}

// Takes every secret through refused, successful and failing requests, then searches all output
// for them. The services are built by hand, not with AuthRun, so that the log is in place before
// the others start.
TEST_F(AuthManagerTest, NoPasswordTokenOrDigestReachesTheLog) {
    const std::string password = "Sup3rSecretPw";
    const std::string access = "ACCESS-TOKEN-7c1e";
    const std::string refresh = "REFRESH-TOKEN-99ab";
    // Declared outside the block because they are needed after the services have been destroyed.
    std::string log_path, digest;
    {
        test::TreeHarness h;
        test::FakeBackend backend;
        // Set before the backend client is created, so that it talks to the fake backend.
        Host::get().set_env_override(DatabaseManager::API_URL_ENV, backend.url());
        auto* log = static_cast<Log*>(h.tree->add_service(std::make_unique<Log>()));
        log_path = log->get_log_path();
        auto* db = static_cast<DatabaseManager*>(h.tree->add_service(std::make_unique<DatabaseManager>()));
        backend.script("GET", "/health", 200, "{}");
        backend.script("POST", "/api/v1/auth/register", 409,
                       R"({"code":"USERNAME_TAKEN","message":"Taken"})");
        backend.script("POST", "/api/v1/auth/login", 200,
                       R"({"access_token":")" + access + R"(","refresh_token":")" + refresh +
                           R"(","user":{"id":1,"username":"ana_1"}})");
        // The renewed token is the first one with a 2 added, ACCESS-TOKEN-7c1e2, so searching for
        // access finds either of them.
        backend.script("POST", "/api/v1/auth/refresh", 200, R"({"access_token":")" + access + R"(2"})");
        // The failing logout exercises the error path; the wait further down shows that the user
        // is signed out locally all the same.
        backend.script("POST", "/api/v1/auth/logout", 500, "");
        auto* auth = static_cast<AuthManager*>(h.tree->add_service(std::make_unique<AuthManager>(keys)));
        ASSERT_TRUE(test::pump_tree(h, [&] { return auth->connection_check_done; }));
        bool refused = false;
        auth->registration_failed.connect([&](const Dict&) { refused = true; });
        auth->register_user("ana_1", password);
        ASSERT_TRUE(test::pump_tree(h, [&] { return refused; }));
        auth->login_with_credentials("ana_1", password);
        ASSERT_TRUE(test::pump_tree(h, [&] { return auth->is_authenticated(); }));
        Task<ApiResult> renewal = db->do_refresh_token();
        ASSERT_TRUE(test::run_task(h, renewal));
        auth->logout();
        ASSERT_TRUE(test::pump_tree(h, [&] { return !auth->get_core()->is_authenticated; }));
        // And an offline account, whose digest lands in users.json.
        AuthManagerCore offline(static_cast<DatabaseManager*>(nullptr), keys);
        // Uses no backend client, so the account is stored locally and the users file can be read
        // straight away.
        offline.register_user("bob_22", password);
        // Takes the first account in the file and drops the first 17 characters of its stored
        // hash, so the search looks for the remaining part alone. The stored value must be longer
        // than that.
        digest = parse_json(*UserDir::read_text(AuthManagerCore::USERS_FILE_PATH))
                     .value.dict()
                     .begin()
                     ->second.get_string("password_hash")
                     .substr(17);
        // Written out before the block ends, so the file read below holds all that was logged up
        // to here.
        log->flush();
    }
    std::vector<std::string> lines = output.printed;
    lines.insert(lines.end(), output.warnings.begin(), output.warnings.end());
    lines.insert(lines.end(), output.errors.begin(), output.errors.end());
    // The whole log file goes in as one entry, next to the captured output, so both places are
    // searched.
    if (auto file = UserDir::read_text(log_path)) lines.push_back(*file);
    // Guards against an empty pass: with nothing captured, the loop below would find no secret and
    // prove nothing.
    ASSERT_GT(lines.size(), 5u);
    for (const std::string& line : lines)
        for (const std::string& secret : {password, access, refresh, digest})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

} // namespace
} // namespace vordane
