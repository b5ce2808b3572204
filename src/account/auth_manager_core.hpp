// The authentication core: signs the player in and out, online through the backend client when its
// health check answered at start, offline against the accounts kept on the device otherwise. Results are
// delivered by signal first, then to the callback given with the request. Offline requests deliver before
// they return; online ones when the backend has answered.
//
// Kept on the device (per-user data folder, each written whole, atomically, owner-only): the offline
// accounts "users.json", the remembered session "session.json" (its token sealed with a key from the
// credential store) and the device id "device_id.txt". Stored passwords are salted PBKDF2-HMAC-SHA256
// digests in the form "<16-character salt>:<64 hex digits>"; salts, ids and tokens come from the system's
// secure random source. One sign-in or registration runs at a time; another one asked for meanwhile is
// refused through its callback.
#pragma once

#include "account/auth_types.hpp"
#include "account/credential_store.hpp"
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/task.hpp"
#include "engine/core/value.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vordane {

class DatabaseManager;
class SceneTree;
struct ApiResult;

class AuthManagerCore : public Object {
  public:
    using Callback = std::function<void(const AuthResult&)>;

    static constexpr const char* USERS_FILE_PATH = "users.json";
    static constexpr const char* SESSION_FILE_PATH = "session.json";
    static constexpr const char* DEVICE_ID_FILE_PATH = "device_id.txt";
    static constexpr int MIN_USERNAME_LENGTH = 3;
    static constexpr int MAX_USERNAME_LENGTH = 20;
    static constexpr int MIN_PASSWORD_LENGTH = 8;
    static constexpr int64_t SESSION_LIFETIME = 2592000;
    // Rounds of the password digest. Part of the stored form's meaning: changing it invalidates every
    // stored password.
    static constexpr int PASSWORD_HASH_ITERATIONS = 200000;
    static constexpr const char* SESSION_KEY_NAME = "session";
    // Size caps of the files read back, far above what this program writes (a session about 1 kB, an
    // account record about 0.5 kB, a device id 34 bytes). A larger file is not read: "users.json" counts as
    // damaged (set aside before a registration writes), "session.json" is set aside at once, the device id
    // is made anew.
    static constexpr size_t MAX_SESSION_FILE_BYTES = 64 * 1024;
    static constexpr size_t MAX_USERS_FILE_BYTES = 4 * 1024 * 1024;
    static constexpr size_t MAX_DEVICE_ID_FILE_BYTES = 256;

    // Looks up the backend client "DatabaseManager" among the tree's services (none: offline for the whole
    // run), then reads a remembered session back into its own state. `credentials` defaults to the file
    // store of the configuration folder.
    explicit AuthManagerCore(SceneTree* tree, std::shared_ptr<CredentialStore> credentials = nullptr);
    // The same with the backend client given directly (nullptr: none).
    AuthManagerCore(DatabaseManager* backend, std::shared_ptr<CredentialStore> credentials);
    ~AuthManagerCore() override;

    Signal<std::shared_ptr<UserData>> login_success;
    Signal<const AuthError&> login_failed;
    Signal<> logout_completed;
    Signal<bool> auth_state_changed;

    // State.
    std::shared_ptr<UserData> current_user;
    std::string session_token;
    AuthProvider current_provider = AuthProvider::NONE;
    bool is_authenticated = false;
    OperationMode operation_mode = OperationMode::OFFLINE;
    bool remember_session = true;

    Task<> check_online_status();
    bool is_online() const;
    DatabaseManager* backend() const;
    // A sign-in or registration is waiting for the backend.
    bool is_busy() const { return _busy; }

    void login_with_credentials(const std::string& username, const std::string& password,
                                Callback callback = {}, bool remember_me = true);
    void register_user(const std::string& username, const std::string& password,
                       const std::string& email = "", Callback callback = {});
    void login_as_guest(Callback callback = {});
    void login_with_google(Callback callback = {});
    void login_with_google_token(const std::string& id_token, Callback callback = {});
    Task<> logout();
    void handle_session_expired();
    bool has_valid_session() const;
    bool is_guest_user() const;
    std::string get_display_name() const;

    // A process-wide default core, created on first use; the service node owns its own instead.
    static std::shared_ptr<AuthManagerCore> get_instance();
    static void set_instance(std::shared_ptr<AuthManagerCore> instance);
    static void clear_instance();
    static void login(const std::string& username, const std::string& password, Callback callback = {});
    static void register_account(const std::string& username, const std::string& password,
                                 const std::string& email = "", Callback callback = {});
    static void guest_login(Callback callback = {});
    static void sign_out();
    static bool is_logged_in();
    static std::shared_ptr<UserData> get_current_user();
    static std::string get_user_display_name();

    // --- Device-kept data and credential rules ---
    std::optional<AuthError> _validate_credentials(const std::string& username,
                                                   const std::string& password) const;
    std::optional<AuthError> _validate_registration(const std::string& username, const std::string& password,
                                                    const std::string& email) const;
    static bool _is_valid_email(const std::string& email);
    // The whole store; {} when there is none. `damaged` tells a file that exists but holds no JSON object.
    Dict _load_users_db(bool* damaged = nullptr) const;
    Dict _find_user_by_username(const std::string& username) const;
    // Adds or replaces the record of the user's id. A damaged store is set aside first, never written
    // over; false (and `error` filled) when the store could not be written.
    bool _save_user(const UserData& user, const std::string& password_hash, std::string* error = nullptr);
    static std::string _hash_password(const std::string& password);
    static bool _verify_password(const std::string& password, const std::string& stored_hash);
    static std::string _generate_session_token();
    // The id in "device_id.txt" when it has the form this program writes ("device_", 16 of a-z0-9, "_",
    // the Unix time); otherwise a new one, written back.
    std::string _get_or_create_device_id() const;
    static bool _is_device_id(const std::string& id);
    bool _save_session();
    bool _try_restore_session();
    void _clear_session_file();
    // The mode a session read back at construction was made in; nullopt when none was read back.
    std::optional<OperationMode> restored_session_mode() const { return _restored_mode; }
    // Drops a session read back at construction from memory, quietly (no signal, the file stays): the
    // service node takes it over or not once the mode is known.
    void forget_restored_session();

  private:
    void _set_authenticated(std::shared_ptr<UserData> user, std::string token, AuthProvider provider);
    void _emit_login_result(const AuthResult& result, const Callback& callback);
    void _clear_local_session();
    // Refuses a request while another is waiting for the backend; true when refused.
    bool _refuse_if_busy(const Callback& callback);
    std::shared_ptr<UserData> _create_user_from_api_response(const Dict& data) const;
    static AuthError _create_error_from_api_response(const ApiResult& result, AuthProvider provider);
    std::optional<std::vector<uint8_t>> _session_key(bool create) const;

    Task<> _login_online(std::string username, std::string password, Callback callback);
    Task<> _register_online(std::string username, std::string password, std::string email, Callback callback);
    Task<> _guest_online(Callback callback);

    DatabaseManager* _backend = nullptr;
    std::weak_ptr<const void> _backend_life;
    std::shared_ptr<CredentialStore> _credentials;
    bool _busy = false;
    std::optional<OperationMode> _restored_mode;
    // Counts sign-ins and sign-outs: a logout that awaited the backend clears only the session it began
    // with, never one made while it waited.
    uint64_t _session_generation = 0;
};

} // namespace vordane
