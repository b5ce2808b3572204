// The backend client against the fake backend over real HTTP: endpoint URLs, methods and bodies, headers,
// every kind of answer turned into an ApiResult, signed-in requests that send nothing, tokens and their
// refresh, the queue's retries and its four places, and where the base URL comes from.
#include "account/database_manager.hpp"
#include "account_test_support.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/json.hpp"
#include "foundation/log.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vordane {
namespace {

using test::BackendFixture;
using test::ScriptedAnswer;

constexpr int64_t NOW = 1'700'000'000;

Value body_of(const test::RecordedRequest& r) {
    if (r.body.empty()) return Value();
    return parse_json(r.body).value;
}

class DatabaseManagerTest : public ::testing::Test, public BackendFixture {
  protected:
    void SetUp() override { Host::get().set_unix_time_override(NOW); }
    void sign_in(const std::string& access = "tok-A", const std::string& refresh = "ref-R",
                 int64_t expiry = NOW + 1000) {
        db->set_tokens(access, refresh, expiry);
    }
    OutputCapture output;
};

using Call = std::function<Task<ApiResult>(DatabaseManager&)>;

struct EndpointCase {
    const char* name;
    Call call;
    const char* method;
    const char* target;
    Value body; // null: no body sent
};

TEST_F(DatabaseManagerTest, EveryEndpointReachesItsUrlWithItsMethodAndBody) {
    const Dict mech{{"name", "Atlas"}, {"tonnage", 100}};
    const Dict pilot{{"callsign", "Ace"}};
    std::vector<EndpointCase> cases = {
        {"check_health", [](DatabaseManager& d) { return d.check_health(); }, "GET", "/health", Value()},
        {"register_user",
         [](DatabaseManager& d) { return d.register_user("ana", "ana@example.com", "secret99"); }, "POST",
         "/api/v1/auth/register",
         Dict{{"username", "ana"}, {"email", "ana@example.com"}, {"password", "secret99"}}},
        {"login_guest", [](DatabaseManager& d) { return d.login_guest("device_x"); }, "POST",
         "/api/v1/auth/guest", Dict{{"device_id", "device_x"}}},
        {"login", [](DatabaseManager& d) { return d.login("ana", "secret99"); }, "POST", "/api/v1/auth/login",
         Dict{{"username", "ana"}, {"password", "secret99"}}},
        {"get_current_user", [](DatabaseManager& d) { return d.get_current_user(); }, "GET",
         "/api/v1/users/me", Value()},
        {"update_user",
         [](DatabaseManager& d) {
             return d.update_user(Dict{{"display_name", "Ana"}});
         },
         "PUT", "/api/v1/users/me", Dict{{"display_name", "Ana"}}},
        {"get_mechs", [](DatabaseManager& d) { return d.get_mechs(); }, "GET", "/api/v1/mechs/", Value()},
        // Ids are encoded: a slash or a space cannot change the path.
        {"get_mech", [](DatabaseManager& d) { return d.get_mech("a b/../c"); }, "GET",
         "/api/v1/mechs/a%20b%2F..%2Fc", Value()},
        {"create_mech", [&](DatabaseManager& d) { return d.create_mech(mech); }, "POST", "/api/v1/mechs/",
         mech},
        {"update_mech", [&](DatabaseManager& d) { return d.update_mech("7", mech); }, "PUT",
         "/api/v1/mechs/7", mech},
        {"delete_mech", [](DatabaseManager& d) { return d.delete_mech("7"); }, "DELETE", "/api/v1/mechs/7",
         Value()},
        {"get_pilots", [](DatabaseManager& d) { return d.get_pilots(); }, "GET", "/api/v1/pilots/", Value()},
        {"get_pilot", [](DatabaseManager& d) { return d.get_pilot("p?1"); }, "GET", "/api/v1/pilots/p%3F1",
         Value()},
        {"create_pilot", [&](DatabaseManager& d) { return d.create_pilot(pilot); }, "POST", "/api/v1/pilots/",
         pilot},
        {"update_pilot", [&](DatabaseManager& d) { return d.update_pilot("3", pilot); }, "PUT",
         "/api/v1/pilots/3", pilot},
        {"delete_pilot", [](DatabaseManager& d) { return d.delete_pilot("3"); }, "DELETE", "/api/v1/pilots/3",
         Value()},
        {"do_refresh_token", [](DatabaseManager& d) { return d.do_refresh_token(); }, "POST",
         "/api/v1/auth/refresh", Dict{{"refresh_token", "ref-R"}}},
        {"logout", [](DatabaseManager& d) { return d.logout(); }, "POST", "/api/v1/auth/logout",
         Dict{{"refresh_token", "ref-R"}}},
    };
    const std::string token_answer = R"({"access_token":"tok-A","refresh_token":"ref-R","expires_in":1000})";
    backend.script("GET", "/health", 200, "{}");
    for (const char* method : {"GET", "POST", "PUT", "DELETE"})
        for (const char* path :
             {"/api/v1/users/me", "/api/v1/mechs/", "/api/v1/mechs/7", "/api/v1/pilots/", "/api/v1/pilots/3",
              "/api/v1/auth/register", "/api/v1/auth/logout", "/api/v1/mechs/a b/../c", "/api/v1/pilots/p?1"})
            backend.script(method, path, 200, "{}");
    for (const char* path : {"/api/v1/auth/login", "/api/v1/auth/guest", "/api/v1/auth/refresh"})
        backend.script("POST", path, 200, token_answer);

    sign_in();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = backend.requests().size();
        auto result = run(c.call(*db));
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->success) << result->error_code << " " << result->error_message;
        auto requests = backend.requests();
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().method, c.method);
        EXPECT_EQ(requests.back().target, c.target);
        EXPECT_EQ(body_of(requests.back()), c.body);
    }
    // The logout ended the sign-in.
    EXPECT_EQ(db->get_access_token(), "");
}

TEST_F(DatabaseManagerTest, UrlsGetThePrefixUnlessTheyAreRootEndpointsAndQueryValuesAreEncoded) {
    const std::string base = backend.url();
    struct Case {
        const char* endpoint;
        Dict query;
        std::string url;
    };
    std::vector<Case> cases = {
        {"/health", {}, base + "/health"},
        {"/health/deep", {}, base + "/health/deep"},
        {"/docs", {}, base + "/docs"},
        {"/openapi.json", {}, base + "/openapi.json"},
        {"/auth/refresh", {}, base + "/api/v1/auth/refresh"},
        {"/users/me", {}, base + "/api/v1/users/me"},
        {"/matches", Dict{{"q", "a b&c=d"}, {"n", 5}, {"on", true}, {"name", "Ñu/é"}},
         base + "/api/v1/matches?q=a%20b%26c%3Dd&n=5&on=true&name=%C3%91u%2F%C3%A9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db->_build_url(c.endpoint, c.query), c.url) << c.endpoint;

    // Over the wire the query arrives as built.
    backend.script("GET", "/api/v1/matches", 200, "{}");
    auto result = run(db->get_async("/matches", Dict{{"q", "a b&c=d"}}, false));
    ASSERT_TRUE(result);
    EXPECT_EQ(backend.requests().back().target, "/api/v1/matches?q=a%20b%26c%3Dd");
}

TEST_F(DatabaseManagerTest, HeadersComeInOrderAndTheBearerOnlyWhereASignInIsNeeded) {
    const std::vector<std::string> plain = {"Content-Type: application/json", "Accept: application/json",
                                            "X-Client-Version: 1.0.0"};
    EXPECT_EQ(db->_build_headers(true), plain) << "no token stored: no Authorization";
    sign_in("tok-123");
    EXPECT_EQ(db->_build_headers(false), plain);
    std::vector<std::string> with_bearer = plain;
    with_bearer.push_back("Authorization: Bearer tok-123");
    EXPECT_EQ(db->_build_headers(true), with_bearer);

    backend.script("GET", "/api/v1/users/me", 200, "{}");
    backend.script("GET", "/health", 200, "{}");
    ASSERT_TRUE(run(db->get_current_user()));
    ASSERT_TRUE(run(db->check_health()));
    auto requests = backend.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer tok-123");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].header("Accept"), "application/json");
    EXPECT_EQ(requests[0].header("X-Client-Version"), "1.0.0");
    EXPECT_FALSE(requests[1].has_header("Authorization"));
    // A GET with no body sends none (not "{}").
    EXPECT_EQ(requests[0].body, "");
}

TEST_F(DatabaseManagerTest, EveryKindOfAnswerBecomesOneApiResult) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        bool success;
        int status;
        const char* code;
        const char* message;
        Dict data;
    };
    std::vector<Case> cases = {
        {"200 object", {200, R"({"a":1,"b":"x"})"}, true, 200, "", "", Dict{{"a", 1}, {"b", "x"}}},
        {"201 empty body", {201, ""}, true, 201, "", "", Dict{}},
        {"200 garbage", {200, "not json {"}, true, 200, "", "", Dict{}},
        {"200 array", {200, "[1,2,3]"}, true, 200, "", "", Dict{}},
        {"200 too deep", {200, std::string(5000, '[') + std::string(5000, ']')}, true, 200, "", "", Dict{}},
        {"404 message only",
         {404, R"({"message":"No such thing"})"},
         false,
         404,
         "HTTP_ERROR",
         "No such thing",
         {}},
        {"409 code and message",
         {409, R"({"code":"USERNAME_TAKEN","message":"Taken"})"},
         false,
         409,
         "USERNAME_TAKEN",
         "Taken",
         {}},
        {"500 empty body", {500, ""}, false, 500, "HTTP_ERROR", "HTTP Error 500", {}},
        {"503 html", {503, "<html>busy</html>"}, false, 503, "HTTP_ERROR", "HTTP Error 503", {}},
        {"dropped connection",
         ScriptedAnswer{200, "", 0, true},
         false,
         0,
         "NETWORK_ERROR",
         "Connection error",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.script("GET", "/api/v1/probe", {c.answer});
        auto result = run(db->get_async("/probe", {}, false));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->success, c.success);
        EXPECT_EQ(result->status_code, c.status);
        EXPECT_EQ(result->error_code, c.code);
        EXPECT_EQ(result->error_message, c.message);
        EXPECT_EQ(result->data, c.data);
    }

    // Failures below HTTP: nothing listens on the port, and an answer slower than the time-out.
    const std::string working = db->get_api_url();
    ASSERT_TRUE(db->set_api_url("http://127.0.0.1:" + std::to_string(test::FakeBackend::closed_port())));
    auto refused = run(db->get_async("/probe", {}, false));
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->success);
    EXPECT_EQ(refused->status_code, 0);
    EXPECT_EQ(refused->error_code, "NETWORK_ERROR");
    EXPECT_EQ(refused->error_message, "Cannot connect to server");

    ASSERT_TRUE(db->set_api_url(working));
    db->set_request_timeout(0.3);
    backend.script("GET", "/api/v1/slow", {ScriptedAnswer{200, "{}", 1200}});
    auto late = run(db->get_async("/slow", {}, false));
    ASSERT_TRUE(late);
    EXPECT_EQ(late->error_code, "NETWORK_ERROR");
    EXPECT_EQ(late->error_message, "Request timed out");
    EXPECT_EQ(late->status_code, 0);

    // The dictionary form of both outcomes.
    EXPECT_EQ(ApiResult::ok(Dict{{"a", 1}}, 200).to_dict(),
              (Dict{{"success", true}, {"data", Dict{{"a", 1}}}, {"status_code", 200}}));
    EXPECT_EQ(late->to_dict(),
              (Dict{{"success", false},
                    {"error", Dict{{"code", "NETWORK_ERROR"}, {"message", "Request timed out"}}},
                    {"status_code", 0}}));
}

TEST_F(DatabaseManagerTest, SignedInRequestsWithoutAValidTokenSendNothing) {
    std::vector<Call> calls = {
        [](DatabaseManager& d) { return d.get_current_user(); },
        [](DatabaseManager& d) { return d.update_user({}); },
        [](DatabaseManager& d) { return d.get_mechs(); },
        [](DatabaseManager& d) { return d.get_mech("1"); },
        [](DatabaseManager& d) { return d.create_mech({}); },
        [](DatabaseManager& d) { return d.update_mech("1", {}); },
        [](DatabaseManager& d) { return d.delete_mech("1"); },
        [](DatabaseManager& d) { return d.get_pilots(); },
        [](DatabaseManager& d) { return d.get_pilot("1"); },
        [](DatabaseManager& d) { return d.create_pilot({}); },
        [](DatabaseManager& d) { return d.update_pilot("1", {}); },
        [](DatabaseManager& d) { return d.delete_pilot("1"); },
        [](DatabaseManager& d) { return d.get_async("/users/me"); },
    };
    // No token at all, then a token that ran out (and no refresh token to renew it).
    for (bool expired : {false, true}) {
        if (expired) db->set_tokens("old", "", NOW - 1);
        for (const Call& call : calls) {
            auto result = run(call(*db));
            ASSERT_TRUE(result);
            EXPECT_FALSE(result->success);
            EXPECT_EQ(result->error_code, "AUTH_REQUIRED");
            EXPECT_EQ(result->error_message, "Authentication required");
            EXPECT_EQ(result->status_code, 401);
        }
    }
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(DatabaseManagerTest, TokensDecideTheSignedInStateAndAnnounceIt) {
    std::vector<bool> announced;
    db->connection_status_changed.connect([&](bool c) { announced.push_back(c); });
    EXPECT_FALSE(db->is_authenticated());
    EXPECT_FALSE(db->get_connection_status());
    EXPECT_EQ(db->get_access_token(), "");
    EXPECT_EQ(db->get_refresh_token(), "");

    db->set_tokens("a", "r", NOW + 10);
    EXPECT_TRUE(db->is_authenticated());
    EXPECT_TRUE(db->get_connection_status());
    db->set_tokens("b", "r2", NOW - 10);
    EXPECT_FALSE(db->is_authenticated());
    EXPECT_EQ(db->get_access_token(), "b");
    db->set_tokens("", "r3", NOW + 10);
    EXPECT_FALSE(db->is_authenticated());
    EXPECT_FALSE(db->get_connection_status());
    db->clear_tokens();
    EXPECT_EQ(db->get_refresh_token(), "");
    EXPECT_EQ(db->get_token_expiry(), 0);
    EXPECT_EQ(announced, (std::vector<bool>{true, true, false, false}));
}

TEST_F(DatabaseManagerTest, ASignInAnswerWithoutATokenIsAFailure) {
    struct Case {
        const char* body;
        bool success;
        const char* access;
        const char* refresh;
        int64_t expiry;
    };
    std::vector<Case> cases = {
        {"garbage, not JSON", false, "", "", 0},
        {R"({"user":{"id":1}})", false, "", "", 0},
        {R"({"access_token":""})", false, "", "", 0},
        {R"({"access_token":"A","refresh_token":"R","expires_in":60})", true, "A", "R", NOW + 60},
        {R"({"access_token":"A2"})", true, "A2", "", NOW + 1800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        db->clear_tokens();
        backend.script("POST", "/api/v1/auth/login", 200, c.body);
        auto result = run(db->login("ana", "secret99"));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->success, c.success);
        if (!c.success) {
            EXPECT_EQ(result->error_code, "INVALID_RESPONSE");
        }
        EXPECT_EQ(db->get_access_token(), c.access);
        EXPECT_EQ(db->get_refresh_token(), c.refresh);
        EXPECT_EQ(db->get_token_expiry(), c.expiry);
    }
}

TEST_F(DatabaseManagerTest, TokenLifetimesFromAnAnswerAreClampedBeforeTheyAreAdded) {
    const int64_t MAX = DatabaseManager::MAX_TOKEN_LIFETIME;
    const int64_t DEFAULT = DatabaseManager::DEFAULT_TOKEN_LIFETIME;
    struct Case {
        const char* expires_in; // JSON text; nullptr: absent
        int64_t lifetime;
    };
    const std::vector<Case> cases = {
        {"3600", 3600},
        {"9223372036854775807", MAX},
        {"-9223372036854775808", 0},
        {"18446744073709551615", MAX},
        {"-5", 0},
        {"0", 0},
        {"2592001", MAX},
        {"1e300", MAX},
        {"-1e300", 0},
        {"1.5e19", MAX},
        {"3600.7", 3600},
        {"\"3600\"", DEFAULT},
        {"true", DEFAULT},
        {"null", DEFAULT},
        {"{}", DEFAULT},
        {nullptr, DEFAULT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expires_in ? c.expires_in : "absent");
        const std::string body =
            c.expires_in
                ? std::string(R"({"access_token":"A","refresh_token":"R","expires_in":)") + c.expires_in + "}"
                : std::string(R"({"access_token":"A","refresh_token":"R"})");
        db->clear_tokens();
        backend.script("POST", "/api/v1/auth/login", 200, body);
        auto login = run(db->login("ana", "secret99"));
        ASSERT_TRUE(login && login->success);
        EXPECT_EQ(db->get_token_expiry(), NOW + c.lifetime);
        backend.script("POST", "/api/v1/auth/refresh", 200, body);
        auto refresh = run(db->do_refresh_token());
        ASSERT_TRUE(refresh && refresh->success);
        EXPECT_EQ(db->get_token_expiry(), NOW + c.lifetime) << "the refresh answer likewise";
    }
}

TEST_F(DatabaseManagerTest, RedirectsAreFailuresAndNeverSignAnyoneIn) {
    const std::string tokens = R"({"access_token":"A","refresh_token":"R","expires_in":600})";
    for (int status : {300, 301, 302, 303, 304, 307, 308}) {
        SCOPED_TRACE(status);
        db->clear_tokens();
        backend.script("POST", "/api/v1/auth/login", status, tokens);
        backend.script("POST", "/api/v1/auth/guest", status, tokens);
        backend.script("GET", "/health", status, "{}");
        for (auto* call : {+[](DatabaseManager& d) { return d.login("ana", "secret99"); },
                           +[](DatabaseManager& d) { return d.login_guest("device_abcdefghij012345_1"); },
                           +[](DatabaseManager& d) { return d.check_health(); }}) {
            auto result = run(call(*db));
            ASSERT_TRUE(result);
            EXPECT_FALSE(result->success);
            EXPECT_EQ(result->error_code, "INVALID_RESPONSE");
            EXPECT_EQ(result->status_code, status);
            EXPECT_TRUE(result->data.empty());
        }
        EXPECT_EQ(db->get_access_token(), "");
        EXPECT_FALSE(db->get_connection_status());
    }
    // Success is still every status of 2xx.
    backend.script("POST", "/api/v1/auth/login", 201, tokens);
    auto created = run(db->login("ana", "secret99"));
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->success);
}

TEST_F(DatabaseManagerTest, ARefreshKeepsTheOldRefreshTokenWhenNoneComesBack) {
    std::vector<std::string> refreshed;
    int expired = 0, status_changes = 0;
    db->token_refreshed.connect([&](const std::string& t) { refreshed.push_back(t); });
    db->token_expired.connect([&] { ++expired; });
    db->connection_status_changed.connect([&](bool) { ++status_changes; });
    sign_in("A", "R", NOW + 100);
    status_changes = 0;

    backend.script("POST", "/api/v1/auth/refresh", 200, R"({"access_token":"B"})");
    auto first = run(db->do_refresh_token());
    ASSERT_TRUE(first && first->success);
    EXPECT_EQ(db->get_access_token(), "B");
    EXPECT_EQ(db->get_refresh_token(), "R");
    EXPECT_EQ(db->get_token_expiry(), NOW + 1800);
    EXPECT_EQ(body_of(backend.requests().back()), Value(Dict{{"refresh_token", "R"}}));
    EXPECT_FALSE(backend.requests().back().has_header("Authorization"));

    backend.script("POST", "/api/v1/auth/refresh", 200,
                   R"({"access_token":"C","refresh_token":"R2","expires_in":90})");
    ASSERT_TRUE(run(db->do_refresh_token()));
    EXPECT_EQ(db->get_refresh_token(), "R2");
    EXPECT_EQ(db->get_token_expiry(), NOW + 90);
    EXPECT_EQ(refreshed, (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(status_changes, 0) << "a refresh does not change the connected flag";

    backend.script("POST", "/api/v1/auth/refresh", 401, R"({"code":"TOKEN_INVALID"})");
    auto failed = run(db->do_refresh_token());
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->success);
    EXPECT_EQ(db->get_access_token(), "");
    EXPECT_EQ(expired, 1);

    // Nothing to refresh with: nothing sent, the expiry is announced.
    const size_t sent = backend.requests().size();
    ASSERT_TRUE(run(db->do_refresh_token()));
    EXPECT_EQ(backend.requests().size(), sent);
    EXPECT_EQ(expired, 2);
}

TEST_F(DatabaseManagerTest, TheExpiryCheckRenewsTokensThatRunOutOrSoonWill) {
    backend.script("POST", "/api/v1/auth/refresh", 200, R"({"access_token":"fresh","expires_in":1800})");
    int expired = 0;
    db->token_expired.connect([&] { ++expired; });
    struct Case {
        const char* name;
        int64_t expiry;
        const char* refresh;
        bool refreshes;
        int expired_signals;
    };
    std::vector<Case> cases = {
        {"plenty of time left", NOW + 3600, "R", false, 0},
        {"under five minutes left", NOW + 200, "R", true, 0},
        {"already expired, renewable", NOW - 50, "R", true, 0},
        {"already expired, no refresh token", NOW - 50, "", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expired = 0;
        db->set_tokens("old", c.refresh, c.expiry);
        const size_t before = backend.count("POST", "/api/v1/auth/refresh");
        db->_check_token_expiry();
        if (c.refreshes) {
            ASSERT_TRUE(pump_until([&] { return db->get_access_token() == "fresh"; }));
        } else {
            pump_until([] { return false; }, 0.2);
            EXPECT_EQ(db->get_access_token(), "old");
        }
        EXPECT_EQ(backend.count("POST", "/api/v1/auth/refresh"), before + (c.refreshes ? 1 : 0));
        EXPECT_EQ(expired, c.expired_signals);
    }
}

TEST_F(DatabaseManagerTest, TheExpiryCheckRunsEveryMinute) {
    backend.script("POST", "/api/v1/auth/refresh", 200, R"({"access_token":"fresh"})");
    db->set_tokens("old", "R", NOW + 100);
    h.advance(59.0, 1.0);
    pump_until([] { return false; }, 0.1, 0.0);
    EXPECT_EQ(backend.count("POST", "/api/v1/auth/refresh"), 0u);
    h.advance(1.0, 1.0);
    ASSERT_TRUE(pump_until([&] { return db->get_access_token() == "fresh"; }, 5.0, 0.0));
    EXPECT_EQ(backend.count("POST", "/api/v1/auth/refresh"), 1u);
}

TEST_F(DatabaseManagerTest, LogoutEndsTheSessionOnTheServerAlsoWithAnExpiredToken) {
    backend.script("POST", "/api/v1/auth/logout", 200, "{}");
    backend.script("POST", "/api/v1/auth/refresh", 200, R"({"access_token":"renewed"})");
    sign_in("stale", "R", NOW - 30);
    auto result = run(db->logout());
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->success);
    auto requests = backend.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/api/v1/auth/refresh");
    EXPECT_EQ(requests[1].path, "/api/v1/auth/logout");
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer renewed");
    EXPECT_EQ(body_of(requests[1]), Value(Dict{{"refresh_token", "R"}}));
    EXPECT_EQ(db->get_access_token(), "");

    // A refused logout still drops the tokens.
    backend.script("POST", "/api/v1/auth/logout", 500, "");
    sign_in("live", "R", NOW + 500);
    auto refused = run(db->logout());
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->success);
    EXPECT_EQ(db->get_access_token(), "");
    EXPECT_FALSE(db->get_connection_status());
}

TEST_F(DatabaseManagerTest, ASignInDuringALogoutKeepsItsTokens) {
    backend.script("POST", "/api/v1/auth/logout", {ScriptedAnswer{200, "{}", 300}});
    sign_in("first", "R1", NOW + 500);
    Task<ApiResult> logout = db->logout();
    ASSERT_TRUE(pump_until([&] { return backend.count("POST", "/api/v1/auth/logout") == 1; }));
    db->set_tokens("second", "R2", NOW + 500);
    ASSERT_TRUE(run_task(h, logout));
    EXPECT_EQ(db->get_access_token(), "second");
}

TEST_F(DatabaseManagerTest, QueuedRequestsRetryOnlyRetryableFailuresOneSecondApart) {
    struct Case {
        const char* name;
        std::vector<ScriptedAnswer> answers;
        size_t sends;
        bool completes;
        int final_status;
    };
    std::vector<Case> cases = {
        {"503 every time", {{503, ""}}, 4, false, 503},
        {"404", {{404, R"({"message":"gone"})"}}, 1, false, 404},
        {"408 then 200", {{408, ""}, {200, "{}"}}, 2, true, 200},
        {"500, 502, then 200", {{500, ""}, {502, ""}, {200, R"({"ok":true})"}}, 3, true, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("/q") + std::to_string(&c - &cases[0]);
        backend.script("POST", "/api/v1" + path, c.answers);
        int completed = 0, failed = 0, last_status = -1;
        db->request_completed.connect([&](const std::string& endpoint, const ApiResult& r) {
            if (endpoint != path) return;
            ++completed;
            last_status = r.status_code;
        });
        db->request_failed.connect([&](const std::string& endpoint, const ApiResult& r) {
            if (endpoint != path) return;
            ++failed;
            last_status = r.status_code;
        });
        std::vector<double> arrivals;
        db->post_request(path, Dict{{"n", 1}}, false);
        ASSERT_TRUE(pump_until(
            [&] {
                while (arrivals.size() < backend.count("POST", "/api/v1" + path))
                    arrivals.push_back(static_cast<double>(h.time.clock.ticks_usec()) / 1e6);
                return completed + failed > 0;
            },
            10.0, 0.05));
        EXPECT_EQ(backend.count("POST", "/api/v1" + path), c.sends);
        EXPECT_EQ(completed, c.completes ? 1 : 0);
        EXPECT_EQ(failed, c.completes ? 0 : 1);
        EXPECT_EQ(last_status, c.final_status);
        for (size_t i = 1; i < arrivals.size(); ++i)
            EXPECT_GE(arrivals[i] - arrivals[i - 1], DatabaseManager::RETRY_DELAY - 0.01);
        db->request_completed.disconnect_all();
        db->request_failed.disconnect_all();
    }
}

TEST_F(DatabaseManagerTest, TheFifthQueuedRequestWaitsForAFreePlace) {
    backend.script("GET", "/api/v1/slow", {ScriptedAnswer{200, "{}", 0, false, true}});
    int completed = 0;
    db->request_completed.connect([&](const std::string&, const ApiResult&) { ++completed; });
    std::vector<int> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(db->get_request("/slow", {}, false));
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(db->in_flight_request_count(), 4);
    EXPECT_EQ(db->pending_request_count(), 1u);
    ASSERT_TRUE(pump_until([&] { return backend.held_now() == 4; }));
    pump_until([] { return false; }, 0.3);
    EXPECT_EQ(backend.count("GET", "/api/v1/slow"), 4u) << "the fifth must not be sent yet";

    backend.release_held(1);
    ASSERT_TRUE(pump_until([&] { return backend.count("GET", "/api/v1/slow") == 5; }));
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(db->pending_request_count(), 0u);
    backend.release_held(4);
    ASSERT_TRUE(pump_until([&] { return completed == 5; }));
    EXPECT_EQ(db->in_flight_request_count(), 0);

    // Ids keep counting across every kind of queued request.
    backend.script("POST", "/api/v1/x", 200, "{}");
    backend.script("PUT", "/api/v1/x", 200, "{}");
    backend.script("DELETE", "/api/v1/x", 200, "{}");
    EXPECT_EQ(db->post_request("/x", {}, false), 6);
    EXPECT_EQ(db->put_request("/x", {}, false), 7);
    EXPECT_EQ(db->delete_request("/x", false), 8);
    ASSERT_TRUE(pump_until([&] { return completed == 8; }));
}

TEST(DatabaseManagerConfiguration, TheBaseUrlComesFromTheEnvironmentThenTheSettingThenTheDefault) {
    struct Case {
        const char* name;
        std::optional<std::string> setting;
        std::optional<std::string> env;
        std::string expected;
        bool refusal_logged;
    };
    std::vector<Case> cases = {
        {"nothing set", std::nullopt, std::nullopt, DatabaseManager::DEFAULT_API_URL, false},
        {"project setting", "https://setting.example", std::nullopt, "https://setting.example", false},
        {"environment wins", "https://setting.example", "https://env.example/", "https://env.example", false},
        {"empty environment", "https://setting.example", "", "https://setting.example", false},
        {"plain http environment refused", "https://setting.example", "http://env.example",
         "https://setting.example", true},
        {"plain http setting refused", "http://setting.example", std::nullopt,
         DatabaseManager::DEFAULT_API_URL, true},
        {"loopback over http", std::nullopt, "http://127.0.0.1:8080", "http://127.0.0.1:8080", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TreeHarness h;
        OutputCapture output;
        if (c.setting) Host::get().set_project_setting(DatabaseManager::API_URL_SETTING, *c.setting);
        Host::get().set_env_override(DatabaseManager::API_URL_ENV, c.env);
        h.tree->add_service(std::make_unique<Log>());
        auto* db = static_cast<DatabaseManager*>(h.tree->add_service(std::make_unique<DatabaseManager>()));
        EXPECT_EQ(db->get_api_url(), c.expected);
        bool refused = false;
        for (const auto& line : output.errors)
            if (line.find("API URL setting refused") != std::string::npos) refused = true;
        EXPECT_EQ(refused, c.refusal_logged);
    }
}

TEST(DatabaseManagerConfiguration, WithoutABackendNothingIsSentAndOneInfoLineSaysSo) {
    // A backend runs on this machine, but nothing names it.
    test::FakeBackend backend;
    backend.script("GET", "/health", 200, "{}");
    test::TreeHarness h;
    OutputCapture output;
    Host::get().set_env_override(DatabaseManager::API_URL_ENV, std::string());
    Host::get().set_project_setting(DatabaseManager::API_URL_SETTING, Value());
    h.tree->add_service(std::make_unique<Log>());
    auto* db = static_cast<DatabaseManager*>(h.tree->add_service(std::make_unique<DatabaseManager>()));
    EXPECT_EQ(db->get_api_url(), "");
    EXPECT_FALSE(db->has_backend());

    int failed = 0, completed = 0;
    db->request_failed.connect([&](const std::string&, const ApiResult& r) {
        ++failed;
        EXPECT_EQ(r.error_code, "NO_BACKEND");
    });
    db->request_completed.connect([&](const std::string&, const ApiResult&) { ++completed; });
    db->get_request("/users/me", {}, false);
    db->set_tokens("tok", "ref", Host::get().unix_time() + 600);
    using Call = Task<ApiResult> (*)(DatabaseManager&);
    for (Call call : {+[](DatabaseManager& d) { return d.check_health(); },
                      +[](DatabaseManager& d) { return d.login("ana_1", "password1"); },
                      +[](DatabaseManager& d) { return d.login_guest("device_abcdefghij012345_1"); },
                      +[](DatabaseManager& d) { return d.register_user("ana_1", "", "password1"); },
                      +[](DatabaseManager& d) { return d.get_current_user(); },
                      +[](DatabaseManager& d) { return d.do_refresh_token(); }}) {
        Task<ApiResult> task = call(*db);
        auto result = test::run_task(h, task);
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->success);
        EXPECT_EQ(result->error_code, "NO_BACKEND");
        EXPECT_EQ(db->get_child_count(), 0) << "no HTTP request object was made";
    }
    // Not retried: a missing backend does not come back a second later.
    h.advance(5.0, 0.25);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(backend.requests().empty());

    int offline_lines = 0;
    for (const std::string& line : output.printed) {
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
        if (line.find("No backend configured: playing offline") != std::string::npos) ++offline_lines;
    }
    EXPECT_EQ(offline_lines, 1);
    EXPECT_TRUE(output.errors.empty());
    Host::get().reset_overrides();
}

TEST(DatabaseManagerConfiguration, OnlyHttpsOrHttpToALoopbackAddressIsAccepted) {
    struct Case {
        const char* url;
        bool accepted;
    };
    std::vector<Case> cases = {
        {"https://api.example.com", true},
        {"https://api.example.com:8443/base/", true},
        {"HTTPS://API.EXAMPLE.COM", true},
        {"http://127.0.0.1:8000", true},
        {"http://127.5.6.7", true},
        {"http://localhost:3000", true},
        {"http://[::1]:8080", true},
        {"http://example.com", false},
        {"http://192.168.1.20", false},
        {"http://127.0.0.1.evil.example", false},
        {"http://[::2]", false},
        {"ftp://files.example.com", false},
        {"", false},
        {"https://", false},
        {"api.example.com", false},
        {"https://user:secret@api.example.com", false},
        {"https://api.example.com:99999", false},
        {"https://api.example.com:", false},
        {"https://api example.com", false},
        {"https://api.example.com/?debug=1", false},
        {"https://api.example.com/#x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DatabaseManager::check_api_url(c.url).empty(), c.accepted) << c.url;

    test::TreeHarness h;
    OutputCapture output;
    auto* db = static_cast<DatabaseManager*>(h.tree->add_service(std::make_unique<DatabaseManager>()));
    ASSERT_TRUE(db->set_api_url("https://ok.example"));
    EXPECT_FALSE(db->set_api_url("http://plain.example"));
    EXPECT_FALSE(db->set_api_url(""));
    EXPECT_EQ(db->get_api_url(), "https://ok.example");
}

} // namespace
} // namespace vordane
