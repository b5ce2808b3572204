// The authentication core: its rule tables, the offline store with its files, ids, tokens and password
// digests, the remembered session, and the online flows against the fake backend (error mapping, a
// registration that does not sign in, one sign-in at a time, a logout that must not undo a new sign-in).
#include "account/auth_manager_core.hpp"
#include "account_test_support.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/hashing.hpp"
#include "engine/core/json.hpp"
#include "engine/core/random.hpp"
#include "engine/core/secret_box.hpp"
#include "engine/core/user_dir.hpp"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace vordane {
namespace {

using test::MemoryCredentialStore;

// Permission bits of a file in the user folder, without type or set-id bits. A file that cannot be
// read by stat gives 0, so a missing file fails a comparison with 0600 instead of passing
// unnoticed. It follows links; the session key test has its own lstat version.
unsigned file_mode(const std::string& path) {
    struct stat st {};
    if (::stat(UserDir::resolve(path).c_str(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

// Empties the user folder, subfolders included. The accounts, the session, the device id and the
// copies set aside all outlive a core, so a file left by one test would change what the next core
// loads.
void clear_files() {
    for (const std::string& name : UserDir::list("user://"))
        std::filesystem::remove_all(UserDir::resolve(name));
}

// The copies set aside for one file. Searching backwards from position 0 can match only at the
// start of the entry, so this is a prefix test. The callers pass the path constants, so the listed
// entries must have the same form as those.
std::vector<std::string> corrupt_copies(const std::string& name) {
    std::vector<std::string> out;
    for (const std::string& entry : UserDir::list("user://"))
        if (entry.rfind(name + ".corrupt-", 0) == 0) out.push_back(entry);
    return out;
}

// Puts signals and callbacks into one list, so a test can check their order against each other and
// not only that each came. The connected lambdas hold a pointer to the recorder: after attach it
// must not be copied or moved, and it has to live as long as the core may still emit.
struct Recorder {
    std::vector<std::string> events;
    std::vector<AuthResult> results;
    void attach(AuthManagerCore& core) {
        core.login_success.connect([this](std::shared_ptr<UserData>) { events.push_back("login_success"); });
        core.login_failed.connect([this](const AuthError&) { events.push_back("login_failed"); });
        core.logout_completed.connect([this] { events.push_back("logout_completed"); });
        core.auth_state_changed.connect(
            [this](bool v) { events.push_back(v ? "state:true" : "state:false"); });
    }
    // One recorder can serve several requests. Results pile up in call order, so a test that reads
    // results[0] after a later request has to clear the list first.
    AuthManagerCore::Callback callback() {
        return [this](const AuthResult& r) {
            events.push_back("callback");
            results.push_back(r);
        };
    }
};

// Runs the core without a backend client, on an empty user folder and an empty key store. Cores
// made within one test share both, so making a second core stands for a restart of the game: it
// finds the files of the first and holds the key that opens its sealed session.
class OfflineCoreTest : public ::testing::Test {
  protected:
    // Clears before the test as well as after it, so a test does not depend on how the previous
    // one ended.
    void SetUp() override {
        clear_files();
        keys = std::make_shared<MemoryCredentialStore>();
    }
    void TearDown() override {
        clear_files();
        Host::get().reset_overrides();
    }
    // The null client is what makes the core offline. The constructor also takes back a remembered
    // session, so the session file has to be in place before this call.
    std::unique_ptr<AuthManagerCore> make_core() {
        return std::make_unique<AuthManagerCore>(static_cast<DatabaseManager*>(nullptr), keys);
    }
    std::shared_ptr<MemoryCredentialStore> keys;
    OutputCapture output;
};

// A name that is too short is reported before a password that is too short: "ab" with "x" breaks
// both rules and gets the name's message. The limits are 3 characters for the name and 8 for the
// password, so "abc" with 7 characters fails on the password alone.
TEST_F(OfflineCoreTest, SignInRulesComeInOrderWithTheirMessages) {
    auto core = make_core();
    struct Case {
        const char* username;
        const char* password;
        AuthErrorType type;
        const char* message;
    };
    std::vector<Case> cases = {
        {"ab", "x", AuthErrorType::INVALID_CREDENTIALS, "Usuario muy corto"},
        {"ab", "12345678", AuthErrorType::INVALID_CREDENTIALS, "Usuario muy corto"},
        {"abc", "1234567", AuthErrorType::WEAK_PASSWORD, "Contraseña muy corta"},
        {" ab", "1234567", AuthErrorType::WEAK_PASSWORD, "Contraseña muy corta"}, // no trimming here
        {"ñúé", "12345678", AuthErrorType::NONE, ""},                             // characters, not bytes
        {"abc", "12345678", AuthErrorType::NONE, ""},
    };
    for (const auto& c : cases) {
        auto error = core->_validate_credentials(c.username, c.password);
        // A check that passes returns an empty optional, which the table writes as NONE. The
        // message is read only when there is an error to read it from.
        EXPECT_EQ(error ? error->type : AuthErrorType::NONE, c.type) << c.username << " / " << c.password;
        if (error) {
            EXPECT_EQ(error->message, c.message);
        }
    }
}

// Registration is stricter than sign-in and words its messages differently. The first row breaks
// the name, password and email rules at once and gets the name's message, which fixes that the
// name is judged first.
TEST_F(OfflineCoreTest, RegistrationRulesComeInOrderWithTheirMessages) {
    auto core = make_core();
    const std::string ok_password = "password1";
    struct Case {
        std::string username, password, email;
        AuthErrorType type;
        const char* message;
    };
    // The rows sit on both sides of each limit: 20 characters pass and 21 do not, a 7-character
    // password fails, "mail.c" is refused while "mail.co" passes. A space or "@" in the name is
    // refused, and an empty email passes because the address is optional.
    std::vector<Case> cases = {
        {"ab", "1", "bad", AuthErrorType::INVALID_CREDENTIALS, "Usuario debe tener al menos 3 caracteres"},
        {std::string(21, 'a'), ok_password, "", AuthErrorType::INVALID_CREDENTIALS,
         "Usuario no puede tener más de 20 caracteres"},
        {std::string(20, 'a'), ok_password, "", AuthErrorType::NONE, ""},
        {"bad name", ok_password, "", AuthErrorType::INVALID_CREDENTIALS,
         "Usuario solo puede contener letras, números y guiones bajos"},
        {"bad@name", ok_password, "", AuthErrorType::INVALID_CREDENTIALS,
         "Usuario solo puede contener letras, números y guiones bajos"},
        {"pilot_7", "1234567", "", AuthErrorType::WEAK_PASSWORD,
         "Contraseña debe tener al menos 8 caracteres"},
        {"pilot_7", ok_password, "ana@mail.c", AuthErrorType::INVALID_CREDENTIALS, "Email no válido"},
        {"pilot_7", ok_password, "ana@mail", AuthErrorType::INVALID_CREDENTIALS, "Email no válido"},
        {"pilot_7", ok_password, "ana@mail.co", AuthErrorType::NONE, ""},
        {"pilot_7", ok_password, "a.b+c_d%e-f@sub.mail.org", AuthErrorType::NONE, ""},
        {"pilot_7", ok_password, "", AuthErrorType::NONE, ""},
    };
    for (const auto& c : cases) {
        auto error = core->_validate_registration(c.username, c.password, c.email);
        EXPECT_EQ(error ? error->type : AuthErrorType::NONE, c.type) << c.username << " / " << c.email;
        if (error) {
            EXPECT_EQ(error->message, c.message);
            EXPECT_EQ(error->provider, AuthProvider::CREDENTIALS);
        }
    }
}

// Follows one offline account from registration through sign-ins to a second registration of the
// same name. Names are matched without case, but the account keeps the spelling it was registered
// with.
TEST_F(OfflineCoreTest, OfflineAccountsSignInWithoutCaseAndRefuseWhatTheyShould) {
    auto core = make_core();
    Recorder rec;
    rec.attach(*core);
    core->register_user("pilot_one", "password1", "one@example.com", rec.callback());
    ASSERT_EQ(rec.results.size(), 1u) << "offline requests deliver before they return";
    EXPECT_TRUE(rec.results[0].success);
    EXPECT_TRUE(rec.results[0].signed_in);
    // A registration offline also signs in. The state changes first, then the signal comes, then
    // the callback, so a callback may already rely on the core being signed in.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"state:true", "login_success", "callback"}));
    EXPECT_EQ(core->get_display_name(), "pilot_one");
    // The returned task is dropped on purpose: offline, the logout has finished when the call
    // returns, as the next line relies on.
    core->logout();
    EXPECT_FALSE(core->is_authenticated);

    struct Case {
        const char* username;
        const char* password;
        bool success;
        AuthErrorType type;
        const char* message;
    };
    std::vector<Case> cases = {
        {"PILOT_ONE", "password1", true, AuthErrorType::NONE, ""},
        {"Pilot_One", "password1", true, AuthErrorType::NONE, ""},
        {"nobody", "password1", false, AuthErrorType::USER_NOT_FOUND, "Usuario no encontrado"},
        {"pilot_one", "password2", false, AuthErrorType::INVALID_CREDENTIALS, "Contraseña incorrecta"},
    };
    for (const auto& c : cases) {
        // Without this, results[0] would still be the answer of the registration or of the
        // previous row.
        rec.results.clear();
        core->login_with_credentials(c.username, c.password, rec.callback());
        ASSERT_EQ(rec.results.size(), 1u);
        const AuthResult& r = rec.results[0];
        EXPECT_EQ(r.success, c.success) << c.username;
        if (c.success) {
            // "PILOT_ONE" and "Pilot_One" both lead to the stored "pilot_one" and its email: the
            // user comes from the record, not from what was typed.
            EXPECT_EQ(r.user->username, "pilot_one");
            EXPECT_EQ(r.user->email, "one@example.com");
            EXPECT_EQ(r.token.size(), 64u);
            // Signs out so the next row starts from the same state. The refused rows never signed
            // in and need no logout.
            core->logout();
        } else {
            EXPECT_EQ(r.error->type, c.type);
            EXPECT_EQ(r.error->message, c.message);
        }
    }
    rec.results.clear();
    // The name differs from the stored one only in case, and the password and email differ too. It
    // is still a duplicate, since the name without its case decides.
    core->register_user("PILOT_one", "password9", "", rec.callback());
    ASSERT_EQ(rec.results.size(), 1u);
    EXPECT_EQ(rec.results[0].error->type, AuthErrorType::USER_ALREADY_EXISTS);
    EXPECT_EQ(rec.results[0].error->message, "El usuario ya existe");
}

// Guests share one user name and one display name, so only the id tells them apart. The sign-ins
// follow each other without a logout, which shows that a new guest may replace the current one.
TEST_F(OfflineCoreTest, OfflineGuestsAreInvitadoWithTheirOwnIds) {
    auto core = make_core();
    std::set<std::string> ids;
    const std::regex guest_id("^guest_[a-z0-9]{8}_[0-9]+$");
    for (int i = 0; i < 5; ++i) {
        // Declared inside the loop so that a callback that does not come leaves it empty and fails
        // the round, instead of passing on the previous guest.
        std::optional<AuthResult> got;
        core->login_as_guest([&](const AuthResult& r) { got = r; });
        ASSERT_TRUE(got && got->success);
        EXPECT_EQ(got->user->username, "Guest");
        EXPECT_EQ(got->user->display_name, "Invitado");
        EXPECT_TRUE(core->is_guest_user());
        EXPECT_TRUE(std::regex_match(got->user->user_id, guest_id)) << got->user->user_id;
        ids.insert(got->user->user_id);
    }
    // The set drops repeats, so 5 entries after 5 sign-ins mean that no id came twice.
    EXPECT_EQ(ids.size(), 5u);
}

// The two directions announce in opposite order: a sign-in changes the state before its own
// signal, a logout sends its signal before the state change. Listeners that read the state inside
// a handler depend on this. The guest sign-in gets no callback, so the list holds signals only.
TEST_F(OfflineCoreTest, OneSignInAndOneSignOutAnnounceExactlyThat) {
    auto core = make_core();
    EXPECT_EQ(core->get_display_name(), "No autenticado");
    Recorder rec;
    rec.attach(*core);
    core->logout();
    EXPECT_TRUE(rec.events.empty()) << "a logout while signed out emits nothing";
    core->login_as_guest();
    core->logout();
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{"state:true", "login_success", "logout_completed", "state:false"}));
}

// The request is answered through its callback before the call returns, with a typed error, so a
// caller needs no special path for this provider. The whole warning list is compared, which also
// means that building the core offline warns of nothing.
TEST_F(OfflineCoreTest, GoogleSignInIsNotAvailable) {
    auto core = make_core();
    std::optional<AuthResult> got;
    core->login_with_google([&](const AuthResult& r) { got = r; });
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->success);
    EXPECT_EQ(got->error->type, AuthErrorType::PROVIDER_ERROR);
    EXPECT_EQ(got->error->provider, AuthProvider::GOOGLE);
    EXPECT_EQ(got->error->message, "Google Sign-In no está disponible todavía");
    EXPECT_EQ(got->error->details.get_string("reason"), "requires_developer_account");
    EXPECT_EQ(output.warnings,
              (std::vector<std::string>{"[AuthManager] Google Sign-In no implementado aún"}));
}

TEST_F(OfflineCoreTest, IdsTokensAndPasswordDigestsHaveTheirFormsAndComeFromTheSecureSource) {
    auto core = make_core();
    std::optional<AuthResult> got;
    core->register_user("ana_1", "password1", "", [&](const AuthResult& r) { got = r; });
    ASSERT_TRUE(got && got->success);
    // The kinds of id differ in prefix and in the length of the random part: 12 characters for a
    // user, 16 for a device, 8 for a guest. A device id is later checked against its form when it
    // is read back, so the form is part of the file format.
    EXPECT_TRUE(std::regex_match(got->user->user_id, std::regex("^user_[a-z0-9]{12}_[0-9]+$")));
    EXPECT_TRUE(
        std::regex_match(core->_get_or_create_device_id(), std::regex("^device_[a-z0-9]{16}_[0-9]+$")));
    const std::string t1 = AuthManagerCore::_generate_session_token();
    const std::string t2 = AuthManagerCore::_generate_session_token();
    EXPECT_TRUE(std::regex_match(t1, std::regex("^[0-9a-f]{64}$")));
    EXPECT_NE(t1, t2);

    // The dice generator is not touched by any of it.
    Random::global().reset_draw_count();
    // The same password is hashed twice so that the two results can differ only through their
    // salts.
    const std::string h1 = AuthManagerCore::_hash_password("password1");
    const std::string h2 = AuthManagerCore::_hash_password("password1");
    EXPECT_EQ(Random::global().draw_count(), 0u);
    const std::regex shape("^[a-z0-9]{16}:[0-9a-f]{64}$");
    EXPECT_TRUE(std::regex_match(h1, shape)) << h1;
    // 16 characters of salt, a colon and 64 hex digits of SHA-256 output make 81. The form has no
    // place for an iteration count.
    EXPECT_EQ(h1.size(), 81u);
    EXPECT_NE(h1.substr(0, 16), h2.substr(0, 16)) << "distinct salts";
    EXPECT_NE(h1, h2);
    EXPECT_TRUE(AuthManagerCore::_verify_password("password1", h1));
    EXPECT_TRUE(AuthManagerCore::_verify_password("password1", h2));
    EXPECT_FALSE(AuthManagerCore::_verify_password("password2", h1));
    // A slow derivation, not a single SHA-256 of salt and password.
    const std::string salt = h1.substr(0, 16);
    // Position 17 skips the 16 salt characters and the colon. Deriving the digest again from the
    // stored salt fixes the function, the use of the salt and the iteration count together: a
    // change to any of them shows here.
    EXPECT_EQ(h1.substr(17), pbkdf2_sha256_hex("password1", salt, AuthManagerCore::PASSWORD_HASH_ITERATIONS));
    EXPECT_NE(h1.substr(17), sha256_hex(salt + "password1"));
    EXPECT_GE(AuthManagerCore::PASSWORD_HASH_ITERATIONS, 100000);
    // Stored text that is not exactly a salt and a digest is a failed check, not a crash: no
    // colon, too many parts, an empty digest, an empty salt, nothing at all, and a valid hash with
    // a part added. The correct password is used throughout, so only the form can cause the
    // refusal.
    for (const std::string& bad : {std::string("nocolon"), std::string("a:b:c"), salt + ":",
                                   std::string(":") + h1.substr(17), std::string(""), h1 + ":extra"})
        EXPECT_FALSE(AuthManagerCore::_verify_password("password1", bad)) << bad;
}

// Fixes the account file as later runs must find it: its permissions, its layout and the fields of
// a record. A change to any of these affects accounts players already have on disk.
TEST_F(OfflineCoreTest, TheAccountStoreIsWrittenWholeAndOwnerOnly) {
    auto core = make_core();
    core->register_user("ana_1", "password1", "ana@example.com");
    ASSERT_TRUE(UserDir::exists(AuthManagerCore::USERS_FILE_PATH));
    EXPECT_EQ(file_mode(AuthManagerCore::USERS_FILE_PATH), 0600u);
    const std::string text = *UserDir::read_text(AuthManagerCore::USERS_FILE_PATH);
    EXPECT_NE(text.find("\n\t\""), std::string::npos) << "one tab per level";
    EXPECT_EQ(text.find("password1"), std::string::npos) << "no password in the clear";
    Dict store = parse_json(text).value.dict();
    ASSERT_EQ(store.size(), 1u);
    // The store maps keys to records and holds just the one registered here, so the first entry is
    // that record whatever its key is.
    const Dict& record = store.begin()->second.dict();
    EXPECT_EQ(record.get("user_data").dict().get_string("username"), "ana_1");
    // The provider is saved as a number, 1 for an account with a password, so that number belongs
    // to the file format.
    EXPECT_EQ(record.get("user_data").dict().get_int("provider"), 1);
    EXPECT_EQ(record.get_string("password_hash").size(), 81u);
    EXPECT_TRUE(record.has("created_at"));
}

// A store that cannot be parsed counts as empty for a sign-in, which leaves the file alone. Only a
// registration, which has to write, moves it aside first. This way the old bytes stay available
// and the new account still gets saved.
TEST_F(OfflineCoreTest, ADamagedAccountStoreIsSetAsideNotWrittenOver) {
    const std::string damaged =
        "{\"user_x\": {\"user_data\": {\"username\": \"old\"}, \"password_hash\": \"abc";
    // The JSON is cut off in the middle of a string, as an interrupted write would leave it.
    ASSERT_TRUE(UserDir::write_atomic(AuthManagerCore::USERS_FILE_PATH, damaged));
    auto core = make_core();
    std::optional<AuthResult> got;
    core->login_with_credentials("old", "password1", [&](const AuthResult& r) { got = r; });
    EXPECT_EQ(got->error->type, AuthErrorType::USER_NOT_FOUND);
    EXPECT_EQ(*UserDir::read_text(AuthManagerCore::USERS_FILE_PATH), damaged) << "a sign-in only reads";

    core->register_user("newbie", "password1", "", [&](const AuthResult& r) { got = r; });
    ASSERT_TRUE(got->success);
    // One copy with the exact old bytes, and a new store with only the new account: nothing was
    // salvaged from the damaged text or merged into the new file.
    auto copies = corrupt_copies(AuthManagerCore::USERS_FILE_PATH);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(*UserDir::read_text(copies[0]), damaged);
    EXPECT_EQ(core->_load_users_db().size(), 1u);
}

// An account that is not on disk would be gone at the next start, so a failed write has to fail
// the whole registration. Nobody is signed in, and the missing "state:true" shows that the state
// did not change even for a moment.
TEST_F(OfflineCoreTest, ARegistrationThatCannotBeWrittenFails) {
    auto core = make_core();
    // A data folder that cannot exist (its parent is a file).
    Host::get().set_env_override("VORDANE_USER_DIR", std::string("/dev/null/vordane"));
    Recorder rec;
    rec.attach(*core);
    core->register_user("ana_1", "password1", "", rec.callback());
    ASSERT_EQ(rec.results.size(), 1u);
    EXPECT_FALSE(rec.results[0].success);
    EXPECT_EQ(rec.results[0].error->message, "No se pudo guardar la cuenta");
    EXPECT_FALSE(core->is_authenticated);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"login_failed", "callback"}));
}

// The id is created at the first request and then read from its file, so repeated calls agree.
// Surrounding white space is not part of it: the file written here ends in a newline and the id
// returned does not.
TEST_F(OfflineCoreTest, TheDeviceIdIsKeptOwnerOnlyAndReadBackTrimmed) {
    auto core = make_core();
    const std::string first = core->_get_or_create_device_id();
    EXPECT_TRUE(std::regex_match(first, std::regex("device_[a-z0-9]{16}_[0-9]+")));
    EXPECT_EQ(core->_get_or_create_device_id(), first);
    EXPECT_EQ(file_mode(AuthManagerCore::DEVICE_ID_FILE_PATH), 0600u);
    const std::string kept = "device_abcdefghij012345_1700000000";
    ASSERT_TRUE(UserDir::write_atomic(AuthManagerCore::DEVICE_ID_FILE_PATH, kept + "\n"));
    EXPECT_EQ(core->_get_or_create_device_id(), kept);
}

// An id is kept only if it is "device_", 16 lower-case letters or digits, "_" and 1 to 19 digits.
// Anything else in the file is replaced by a new id, not repaired, and the new one is saved at
// once so that the following calls return it too.
TEST_F(OfflineCoreTest, ADeviceIdNotOfTheFormTheGameWritesIsReplacedBeforeItIsSent) {
    auto core = make_core();
    // The control character stands in a literal of its own because a hex escape takes in all hex
    // digits that follow it: joined to the zeros it would be read as one oversized number. The
    // last row begins with a good id and has only spaces after it, so trimming alone would accept
    // it; it must be refused for its size.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", "  \n"},
        {"a name of its own", "device_kept_1"},
        {"upper case", "DEVICE_ABCDEFGHIJ012345_1700000000"},
        {"15 characters", "device_abcdefghij01234_1700000000"},
        {"17 characters", "device_abcdefghij0123456_1700000000"},
        {"no time", "device_abcdefghij012345_"},
        {"20 digits of time", "device_abcdefghij012345_17000000001700000000"},
        {"two lines", "device_abcdefghij012345_1700000000\ndevice_zzzzzzzzzzzzzzzz_1"},
        {"a control character", std::string("device_abcdefghij012345_17\x01") + "00000000"},
        {"a whole megabyte", std::string(1 << 20, 'a')},
        {"a megabyte after a good id", "device_abcdefghij012345_1700000000" + std::string(1 << 20, ' ')},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(UserDir::write_atomic(AuthManagerCore::DEVICE_ID_FILE_PATH, text));
        const std::string id = core->_get_or_create_device_id();
        EXPECT_TRUE(std::regex_match(id, std::regex("device_[a-z0-9]{16}_[0-9]{1,19}")));
        // The file holds exactly the returned id, without a newline, so the refused text is gone
        // and the next start sends the same id.
        EXPECT_EQ(*UserDir::read_text(AuthManagerCore::DEVICE_ID_FILE_PATH), id) << "written back";
        EXPECT_EQ(file_mode(AuthManagerCore::DEVICE_ID_FILE_PATH), 0600u);
    }
}

// The token is sealed with a key from the credential store, so the file alone does not reveal it.
// A second core with the same key store gets the same token and user back.
TEST_F(OfflineCoreTest, ARememberedSessionIsSealedOwnerOnlyAndReadBack) {
    std::string token, user_id;
    {
        auto core = make_core();
        core->register_user("ana_1", "password1", "");
        token = core->session_token;
        user_id = core->current_user->user_id;
    }
    ASSERT_TRUE(UserDir::exists(AuthManagerCore::SESSION_FILE_PATH));
    EXPECT_EQ(file_mode(AuthManagerCore::SESSION_FILE_PATH), 0600u);
    const std::string text = *UserDir::read_text(AuthManagerCore::SESSION_FILE_PATH);
    EXPECT_EQ(text.find(token), std::string::npos) << "the token is not in the clear";
    Dict session = parse_json(text).value.dict();
    // The prefix marks a sealed token. A token without it is not accepted on reading, as the table
    // of session files below shows.
    EXPECT_EQ(session.get_string("token").rfind("sealed1:", 0), 0u);
    EXPECT_EQ(session.get_string("mode"), "offline");
    EXPECT_GT(session.get_int("expires_at"), Host::get().unix_time());

    Recorder rec;
    auto restored = make_core();
    // The session is taken back in the constructor, before anything can connect. Whoever attaches
    // afterwards has to read is_authenticated for itself: no signal announces the restored session
    // later.
    rec.attach(*restored);
    EXPECT_TRUE(restored->is_authenticated);
    EXPECT_EQ(restored->session_token, token);
    EXPECT_EQ(restored->current_user->user_id, user_id);
    EXPECT_EQ(restored->current_provider, AuthProvider::CREDENTIALS);
    EXPECT_EQ(restored->restored_session_mode(), OperationMode::OFFLINE);
    EXPECT_TRUE(rec.events.empty());
}

// Two kinds of refusal are told apart. An expired session, one without an expiry date and one with
// an unsealed token are deleted. A seal that does not open, a missing or malformed user and text
// of the wrong shape leave the file where it is. Only text that is not JSON gives a warning.
TEST_F(OfflineCoreTest, SessionFilesThatMustNotBeTakenBack) {
    std::string good;
    {
        auto core = make_core();
        core->login_as_guest();
        good = *UserDir::read_text(AuthManagerCore::SESSION_FILE_PATH);
    }
    Dict base = parse_json(good).value.dict();
    // Works on a copy of the good session, so each row has exactly one defect and changes do not
    // add up from row to row.
    auto variant = [&](const std::function<void(Dict&)>& change) {
        Dict d = base;
        change(d);
        return to_json(Value(d));
    };
    const int64_t now = Host::get().unix_time();
    struct Case {
        const char* name;
        std::string text;
        bool restored;
        bool file_kept;
        bool warning;
    };
    // "As written" is the control: if it failed, the refusals below it would prove nothing. The
    // row with another key seals properly under a fresh key, so the form is right and only opening
    // it fails. The altered seal has a single character added.
    std::vector<Case> cases = {
        {"as written", good, true, true, false},
        {"expired", variant([&](Dict& d) { d.set("expires_at", now - 10); }), false, false, false},
        {"no expiry date", variant([](Dict& d) { d.erase("expires_at"); }), false, false, false},
        {"token in the clear", variant([](Dict& d) { d.set("token", "abcdef0123"); }), false, false, false},
        {"sealed with another key",
         variant([](Dict& d) { d.set("token", seal_secret(make_secret_key(), "other")); }), false, true,
         false},
        {"altered seal", variant([](Dict& d) { d.set("token", d.get_string("token") + "A"); }), false, true,
         false},
        {"user not an object", variant([](Dict& d) { d.set("user", "ana"); }), false, true, false},
        {"no user", variant([](Dict& d) { d.erase("user"); }), false, true, false},
        {"not JSON", "{\"user\": ", false, true, true},
        {"an array", "[1, 2]", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each row, since a row before may have had its file deleted. The
        // warnings are cleared too, so what is found afterwards comes from this core alone.
        ASSERT_TRUE(UserDir::write_atomic(AuthManagerCore::SESSION_FILE_PATH, c.text));
        output.warnings.clear();
        auto core = make_core();
        EXPECT_EQ(core->is_authenticated, c.restored);
        EXPECT_EQ(UserDir::exists(AuthManagerCore::SESSION_FILE_PATH), c.file_kept);
        EXPECT_EQ(!output.warnings.empty(), c.warning);
        if (c.warning) {
            EXPECT_EQ(output.warnings[0], "[AuthManager] No se pudo parsear sesión guardada");
        }
    }
}

// std::time counts whole seconds, which sets the bounds. With an account made at 100.7, the time
// taken before is at most 100 and the one taken after is at least 100, so the upper bound needs
// the added second: 100.7 < 101.
TEST_F(OfflineCoreTest, AccountRecordsKeepTheFractionOfTheirCreationTime) {
    const double before = static_cast<double>(std::time(nullptr));
    auto core = make_core();
    core->register_user("ana_1", "password1", "");
    const Dict store = parse_json(*UserDir::read_text(AuthManagerCore::USERS_FILE_PATH)).value.dict();
    const Value& created = store.begin()->second.dict().get("created_at");
    ASSERT_TRUE(created.is_float()) << "written with its fraction";
    EXPECT_NE(created.as_float(), std::floor(created.as_float()));
    EXPECT_GE(created.as_float(), before);
    EXPECT_LT(created.as_float(), static_cast<double>(std::time(nullptr)) + 1.0);
}

// White space after a JSON value is legal, so the padded files would still parse, and a refusal
// can come only from their size. Both kinds of file are set aside whole, but the session at the
// next start and the accounts only when a registration has to write.
TEST_F(OfflineCoreTest, AccountAndSessionFilesFarLargerThanTheGameWritesAreNotRead) {
    // Valid JSON, only padded past the caps (a session is about 1 kB, an account record about 0.5 kB).
    std::string session;
    {
        auto core = make_core();
        core->register_user("ana_1", "password1", "");
        session = *UserDir::read_text(AuthManagerCore::SESSION_FILE_PATH);
    }
    const std::string users = *UserDir::read_text(AuthManagerCore::USERS_FILE_PATH);

    // Padding of the full cap on top of the session itself puts the file over the limit by the
    // length of the session.
    ASSERT_TRUE(UserDir::write_atomic(AuthManagerCore::SESSION_FILE_PATH,
                                      session + std::string(AuthManagerCore::MAX_SESSION_FILE_BYTES, ' ')));
    EXPECT_FALSE(make_core()->is_authenticated);
    EXPECT_FALSE(UserDir::exists(AuthManagerCore::SESSION_FILE_PATH));
    ASSERT_EQ(corrupt_copies(AuthManagerCore::SESSION_FILE_PATH).size(), 1u) << "set aside, not parsed";
    // The same session with only 1024 spaces is accepted, so neither the white space nor the
    // earlier refusal is what counts. The key is still in the shared key store, so the seal opens.
    ASSERT_TRUE(UserDir::write_atomic(AuthManagerCore::SESSION_FILE_PATH, session + std::string(1024, ' ')));
    EXPECT_TRUE(make_core()->is_authenticated) << "under the cap it is read";

    const std::string padded_users = users + std::string(AuthManagerCore::MAX_USERS_FILE_BYTES, ' ');
    ASSERT_TRUE(UserDir::write_atomic(AuthManagerCore::USERS_FILE_PATH, padded_users));
    auto core = make_core();
    std::optional<AuthResult> got;
    core->login_with_credentials("ana_1", "password1", [&](const AuthResult& r) { got = r; });
    ASSERT_TRUE(got.has_value());
    // The account "ana_1" is in the padded file with this very password. It is not found because
    // the file is not read at all.
    EXPECT_EQ(got->error->type, AuthErrorType::USER_NOT_FOUND);
    core->register_user("bob_22", "password1", "", [&](const AuthResult& r) { got = r; });
    ASSERT_TRUE(got->success);
    const auto copies = corrupt_copies(AuthManagerCore::USERS_FILE_PATH);
    ASSERT_EQ(copies.size(), 1u) << "set aside like a damaged store before the registration wrote";
    // The copy has the full padded length: the file was moved aside complete, not cut at the cap.
    EXPECT_EQ(UserDir::read_text(copies[0])->size(), padded_users.size());
    EXPECT_EQ(core->_load_users_db().size(), 1u);
}

// Uses the credential store that keeps keys in real files, since the subject is the permissions,
// owner and type of the key file and its folder. A key that fails these checks is not used, even
// though it would open the session. It is removed, and the next sign-in makes a new one.
TEST_F(OfflineCoreTest, ASessionKeyOthersCouldReachIsRefusedAndReplaced) {
    auto store = std::make_shared<FileCredentialStore>();
    const std::string folder = store->folder();
    const std::string key_file = folder + "/" + AuthManagerCore::SESSION_KEY_NAME + ".key";
    // Unlike file_mode, this does not follow links: a link in place of the key shows its own mode,
    // not that of the file it points to.
    auto mode_of = [](const std::string& path) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 0777) : 0u;
    };
    struct Case {
        const char* name;
        std::function<bool()> expose; // false: the case cannot be made here
        bool restored;
    };
    // Each case changes one thing about a key that was just written correctly. Giving a file to
    // another owner normally takes root, so that case may report false and be skipped. In the link
    // case the copy keeps its owner-only mode, so the link itself is the reason for the refusal;
    // the key has to be removed first to free its name.
    const std::vector<Case> cases = {
        {"as written", [] { return true; }, true},
        {"key readable by all", [&] { return ::chmod(key_file.c_str(), 0644) == 0; }, false},
        {"key readable by the group", [&] { return ::chmod(key_file.c_str(), 0640) == 0; }, false},
        {"folder open to all", [&] { return ::chmod(folder.c_str(), 0755) == 0; }, false},
        {"key owned by another user", [&] { return ::chown(key_file.c_str(), 65534, 65534) == 0; }, false},
        {"key a link to an owner-only copy",
         [&] {
             std::filesystem::copy_file(key_file, folder + "/copy");
             std::filesystem::remove(key_file);
             std::filesystem::create_symlink(folder + "/copy", key_file);
             return true;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a session, key or folder. The previous one has left changed
        // permissions or a replaced key, which would otherwise decide the outcome here.
        clear_files();
        std::filesystem::remove_all(folder);
        std::string old_key;
        {
            AuthManagerCore core(static_cast<DatabaseManager*>(nullptr), store);
            core.login_as_guest();
            ASSERT_TRUE(UserDir::exists(AuthManagerCore::SESSION_FILE_PATH));
            EXPECT_EQ(mode_of(key_file), 0600u);
            EXPECT_EQ(mode_of(folder), 0700u);
            // Kept to show later that the replacement is a different key and not the old one with
            // its permissions corrected.
            old_key = *UserDir::read_text(key_file);
        }
        if (!c.expose()) {
            GTEST_LOG_(INFO) << "case not possible for this user: " << c.name;
            continue;
        }
        // Built only after the change was made, because the constructor is where the key is
        // fetched and the session opened.
        AuthManagerCore restored(static_cast<DatabaseManager*>(nullptr), store);
        EXPECT_EQ(restored.is_authenticated, c.restored) << "a refused key opens nothing: sign in again";
        if (c.restored) continue;
        // symlink_status looks at the name itself, so a link left behind would count as existing
        // even if its target were gone.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(key_file)))
            << "the refused key is removed";
        // The next remembered sign-in seals under a fresh key, owner-only again.
        restored.login_as_guest();
        EXPECT_EQ(mode_of(key_file), 0600u);
        EXPECT_EQ(mode_of(folder), 0700u);
        EXPECT_NE(*UserDir::read_text(key_file), old_key);
        // A third start takes back the session sealed under the new key, so the store works again
        // without further help.
        EXPECT_TRUE(AuthManagerCore(static_cast<DatabaseManager*>(nullptr), store).is_authenticated);
    }
    std::filesystem::remove_all(folder);
}

// The last argument of the sign-in says whether to remember it. When it is false, the session file
// is neither written nor removed; a logout does remove it.
TEST_F(OfflineCoreTest, WithoutRememberingNoSessionIsWrittenAndNoneIsRemoved) {
    auto core = make_core();
    core->register_user("ana_1", "password1", "");
    core->logout();
    EXPECT_FALSE(UserDir::exists(AuthManagerCore::SESSION_FILE_PATH));
    core->login_with_credentials("ana_1", "password1", {}, false);
    EXPECT_TRUE(core->is_authenticated);
    EXPECT_FALSE(UserDir::exists(AuthManagerCore::SESSION_FILE_PATH));

    // The text is no real session, so any write by the sign-in would show as a difference. It has
    // to survive unchanged.
    ASSERT_TRUE(UserDir::write_atomic(AuthManagerCore::SESSION_FILE_PATH, "{\"kept\": true}"));
    core->login_with_credentials("ana_1", "password1", {}, false);
    EXPECT_EQ(*UserDir::read_text(AuthManagerCore::SESSION_FILE_PATH), "{\"kept\": true}");

    // No key can be kept: the session is not remembered rather than written in the clear.
    keys->refuse = true;
    keys->keys.clear();
    // Removes the marker text, so that a file found at the end could only come from the sign-in
    // that follows.
    UserDir::remove(AuthManagerCore::SESSION_FILE_PATH);
    core->login_with_credentials("ana_1", "password1", {}, true);
    EXPECT_TRUE(core->is_authenticated);
    EXPECT_FALSE(UserDir::exists(AuthManagerCore::SESSION_FILE_PATH));
}

// --- Online ---

class OnlineCoreTest : public ::testing::Test, public test::BackendFixture {
  protected:
    // A core counts as offline until its health check has answered, so the check is scripted and
    // pumped to its end before a test begins. Without the assertion a failed check would let the
    // online tests run against the offline store. The core belongs to this class and the client to
    // its base, so the core is destroyed first.
    void SetUp() override {
        clear_files();
        keys = std::make_shared<MemoryCredentialStore>();
        backend.script("GET", "/health", 200, R"({"status":"ok"})");
        core = std::make_unique<AuthManagerCore>(db, keys);
        run(core->check_online_status());
        ASSERT_TRUE(core->is_online());
    }
    void TearDown() override { clear_files(); }
    // Online answers arrive only while the tree runs, so this pumps until the callback has come.
    // If it does not come within the default five seconds the result is empty, and the callers
    // must check that before reading it.
    std::optional<AuthResult> login(const std::string& user, const std::string& password) {
        std::optional<AuthResult> got;
        core->login_with_credentials(user, password, [&](const AuthResult& r) { got = r; });
        pump_until([&] { return got.has_value(); });
        return got;
    }
    std::shared_ptr<MemoryCredentialStore> keys;
    std::unique_ptr<AuthManagerCore> core;
    OutputCapture output;
};

// Compares three cores on one tree: without a client, with a backend that answers 503 and with one
// that answers 200. The last answer has an empty body, so the status alone decides. The fixture is
// declared first and so outlives the cores that use its client.
TEST(AuthModeDecision, OnlineOnlyWhenTheHealthCheckAnswers) {
    test::BackendFixture f;
    auto keys = std::make_shared<MemoryCredentialStore>();
    OutputCapture output;
    AuthManagerCore without(static_cast<DatabaseManager*>(nullptr), keys);
    f.run(without.check_online_status());
    EXPECT_FALSE(without.is_online());

    f.backend.script("GET", "/health", 503, "");
    AuthManagerCore down(f.db, keys);
    EXPECT_FALSE(down.is_online()) << "offline until the check has answered";
    f.run(down.check_online_status());
    EXPECT_FALSE(down.is_online());
    ASSERT_FALSE(output.warnings.empty());
    // Takes the latest warning, so the check does not depend on whether the core without a client
    // has warned as well.
    EXPECT_EQ(output.warnings.back(), "[AuthManager] Modo offline - Servidor no disponible: HTTP Error 503");

    f.backend.script("GET", "/health", 200, "");
    AuthManagerCore up(f.db, keys);
    f.run(up.check_online_status());
    EXPECT_TRUE(up.is_online());
}

// Fixes how an answer becomes an error type. A known code in the body goes before the status: 400
// with EMAIL_TAKEN is an existing user, 400 with INTERNAL_ERROR a server error. Without a code the
// status decides, as with 404 or 401. The message is the one in the body, or "HTTP Error" with the
// status when the body is empty.
TEST_F(OnlineCoreTest, BackendFailuresBecomeTypedErrors) {
    struct Case {
        int status;
        const char* body;
        AuthErrorType type;
        const char* message;
    };
    std::vector<Case> cases = {
        {409, R"({"code":"USERNAME_TAKEN","message":"Taken"})", AuthErrorType::USER_ALREADY_EXISTS, "Taken"},
        {200, R"({"code":"EMAIL_TAKEN"})", AuthErrorType::SERVER_ERROR, "Invalid response from server"},
        {400, R"({"code":"EMAIL_TAKEN","message":"E"})", AuthErrorType::USER_ALREADY_EXISTS, "E"},
        {429, R"({"code":"SLOW_DOWN","message":"Wait"})", AuthErrorType::RATE_LIMITED, "Wait"},
        {401, "", AuthErrorType::INVALID_CREDENTIALS, "HTTP Error 401"},
        {404, R"({"message":"No user"})", AuthErrorType::USER_NOT_FOUND, "No user"},
        {422, R"({"code":"WEAK_PASSWORD","message":"Weak"})", AuthErrorType::WEAK_PASSWORD, "Weak"},
        {403, R"({"code":"TOKEN_EXPIRED","message":"Old"})", AuthErrorType::TOKEN_EXPIRED, "Old"},
        {502, "", AuthErrorType::SERVER_ERROR, "HTTP Error 502"},
        {418, "", AuthErrorType::UNKNOWN, "HTTP Error 418"},
        {400, R"({"code":"INTERNAL_ERROR","message":"Oops"})", AuthErrorType::SERVER_ERROR, "Oops"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
        backend.script("POST", "/api/v1/auth/login", c.status, c.body);
        auto got = login("ana_1", "password1");
        ASSERT_TRUE(got);
        ASSERT_FALSE(got->success);
        EXPECT_EQ(got->error->type, c.type);
        EXPECT_EQ(got->error->message, c.message);
        EXPECT_EQ(got->error->provider, AuthProvider::CREDENTIALS);
        // The status is kept in the details even where the code chose the type, so the 200 without
        // usable content can still be recognised as such.
        EXPECT_EQ(got->error->details.get_int("status_code"), c.status);
        EXPECT_FALSE(core->is_authenticated);
    }
    // The rules apply online too, before anything is sent.
    const size_t sent = backend.requests().size();
    auto short_password = login("ana_1", "1234567");
    EXPECT_EQ(short_password->error->message, "Contraseña muy corta");
    EXPECT_EQ(backend.requests().size(), sent);

    // Nothing listens on this port, so there is no HTTP status to translate. The failure to
    // connect has its own type, apart from the server errors above.
    ASSERT_TRUE(db->set_api_url("http://127.0.0.1:" + std::to_string(test::FakeBackend::closed_port())));
    auto unreachable = login("ana_1", "password1");
    EXPECT_EQ(unreachable->error->type, AuthErrorType::NETWORK_ERROR);
    EXPECT_EQ(unreachable->error->message, "Cannot connect to server");
}

TEST_F(OnlineCoreTest, AnOnlineSignInTakesTheUserAndTokensFromTheAnswer) {
    backend.script("POST", "/api/v1/auth/login", 200,
                   R"({"access_token":"T1","refresh_token":"R1","user":{"id":42,"username":"ana_1",)"
                   R"("email":"a@example.com","created_at":1600000000}})");
    // The answer gives the id as the number 42 and has no display name: the user gets the id as
    // text, and the user name takes the place of the missing one.
    auto got = login("ana_1", "password1");
    ASSERT_TRUE(got && got->success);
    EXPECT_EQ(got->token, "T1");
    EXPECT_EQ(got->user->user_id, "42");
    EXPECT_EQ(got->user->display_name, "ana_1");
    EXPECT_EQ(got->user->created_at, 1600000000);
    EXPECT_EQ(got->user->provider, AuthProvider::CREDENTIALS);
    // The token has to arrive in the result, in the client that sends it with later requests, and
    // in the core. If these differed, the session shown and the one used would not be the same.
    EXPECT_EQ(db->get_access_token(), "T1");
    EXPECT_EQ(core->session_token, "T1");
    EXPECT_EQ(parse_json(*UserDir::read_text(AuthManagerCore::SESSION_FILE_PATH)).value.get_string("mode"),
              "online");

    // A guest online: the device id travels, the answer's user becomes a guest.
    backend.script("POST", "/api/v1/auth/guest", 200,
                   R"({"access_token":"G1","id":"g-9","username":"anon"})");
    // This answer has the user's fields at the top level instead of in a "user" object, and does
    // not say that the user is a guest. The core has to add that itself.
    std::optional<AuthResult> guest;
    core->login_as_guest([&](const AuthResult& r) { guest = r; });
    ASSERT_TRUE(pump_until([&] { return guest.has_value(); }));
    ASSERT_TRUE(guest->success);
    EXPECT_TRUE(guest->user->is_guest);
    EXPECT_EQ(guest->user->provider, AuthProvider::GUEST);
    // The guest request is the latest one the backend received. Asking the core again gives the
    // same id because it is kept on file.
    EXPECT_EQ(parse_json(backend.requests().back().body).value.get_string("device_id"),
              core->_get_or_create_device_id());
}

// Online, a registration is two requests: one creates the account, the next signs in. When the
// second fails the account exists all the same, so the result is a success with signed_in false
// and an empty token. Callers have to look at signed_in before they treat the user as signed in.
TEST_F(OnlineCoreTest, ARegistrationWhoseLoginFailsLeavesNobodySignedIn) {
    backend.script("POST", "/api/v1/auth/register", 201, R"({"id":7,"username":"ana_1"})");
    backend.script("POST", "/api/v1/auth/login", 500, "");
    Recorder rec;
    rec.attach(*core);
    core->register_user("ana_1", "password1", "ana@example.com", rec.callback());
    ASSERT_TRUE(pump_until([&] { return !rec.results.empty(); }));
    const AuthResult& r = rec.results[0];
    EXPECT_TRUE(r.success);
    EXPECT_FALSE(r.signed_in);
    EXPECT_EQ(r.token, "");
    EXPECT_EQ(r.user->user_id, "7");
    // The scripted answer contains no email, so this one was taken from the request.
    EXPECT_EQ(r.user->email, "ana@example.com");
    EXPECT_FALSE(core->is_authenticated);
    EXPECT_FALSE(UserDir::exists(AuthManagerCore::SESSION_FILE_PATH));
    // login_success is sent here although nobody is signed in. What is missing compared with an
    // offline registration is "state:true", so only the state signal tells that a session has
    // begun.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"login_success", "callback"}));
}

// While one sign-in is on its way, a guest sign-in and a registration are refused on the spot and
// the first one goes on undisturbed. The tree is not pumped between the three calls, so the first
// cannot finish before the others are made.
TEST_F(OnlineCoreTest, OneSignInRunsAtATime) {
    backend.script(
        "POST", "/api/v1/auth/login",
        {test::ScriptedAnswer{200, R"({"access_token":"T","user":{"id":1,"username":"ana_1"}})", 300}});
    Recorder rec;
    rec.attach(*core);
    std::optional<AuthResult> first, second, third;
    core->login_with_credentials("ana_1", "password1", [&](const AuthResult& r) { first = r; });
    EXPECT_TRUE(core->is_busy());
    core->login_as_guest([&](const AuthResult& r) { second = r; });
    core->register_user("bob_22", "password1", "", [&](const AuthResult& r) { third = r; });
    // Both callbacks have run before their calls returned, without any pumping.
    ASSERT_TRUE(second && third) << "refused at once";
    EXPECT_FALSE(second->success);
    EXPECT_EQ(second->error->message, "Ya hay un inicio de sesión en curso");
    EXPECT_FALSE(third->success);
    // The refusals reach only their callers. Sending login_failed would make listeners believe
    // that the sign-in still running had failed.
    EXPECT_TRUE(rec.events.empty()) << "a refused request is not an account failure";
    ASSERT_TRUE(pump_until([&] { return first.has_value(); }));
    EXPECT_TRUE(first->success);
    // The core is free again once the answer is delivered, otherwise no further sign-in would be
    // possible.
    EXPECT_FALSE(core->is_busy());
    EXPECT_EQ(backend.count("POST", "/api/v1/auth/guest"), 0u);
}

// A logout online waits for the backend, and a new sign-in may be completed in the meantime. When
// the logout goes on, it must not clear the user, the token or the session file, since these now
// belong to the newer sign-in.
TEST_F(OnlineCoreTest, ALogoutStillWaitingDoesNotUndoANewerSignIn) {
    backend.script("POST", "/api/v1/auth/login", 200,
                   R"({"access_token":"T2","user":{"id":2,"username":"bob_22"}})");
    backend.script("POST", "/api/v1/auth/logout", {test::ScriptedAnswer{200, "{}", 400}});
    db->set_tokens("T1", "R1", Host::get().unix_time() + 1000);
    core->login_with_credentials("ana_1", "password1");
    ASSERT_TRUE(pump_until([&] { return core->is_authenticated; }));
    // The task is kept here, as the test has to know when the logout has run to its end.
    Task<> logout = core->logout();
    // Waits until the backend has received the logout. Only then is it certain that the logout
    // began before the next sign-in.
    ASSERT_TRUE(pump_until([&] { return backend.count("POST", "/api/v1/auth/logout") == 1; }));
    auto again = login("bob_22", "password1");
    ASSERT_TRUE(again && again->success);
    // The checks have to come after this. Made earlier, they would pass even if the logout cleared
    // everything in its last step.
    ASSERT_TRUE(pump_until([&] { return logout.done(); }));
    EXPECT_TRUE(core->is_authenticated);
    EXPECT_EQ(core->current_user->username, "bob_22");
    EXPECT_EQ(db->get_access_token(), "T2");
    EXPECT_TRUE(UserDir::exists(AuthManagerCore::SESSION_FILE_PATH));
}

} // namespace
} // namespace vordane
