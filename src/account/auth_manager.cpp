/*
 * Wraps the sign-in core as a service node: it starts sign-ins, keeps the current user's
 * dictionary and backend token, and reports outcomes as signals. Entering the tree builds the
 * core, wires its signals and starts the mode check, which may resume a remembered session. Later
 * sign-ins all end in _on_sign_in_result(), which updates the state before it emits. Each backend
 * token taken over is also handed to the network service, and logout() hands over an empty one.
 */
#include "account/auth_manager.hpp"

#include "account/database_manager.hpp"
#include "account/network_token_receiver.hpp"
#include "engine/core/host.hpp"
#include "engine/core/scene_tree.hpp"
#include "foundation/log.hpp"

namespace vordane {

namespace {
constexpr const char* LOG_CATEGORY = "AuthSingleton";
} // namespace

AuthManager::AuthManager(std::shared_ptr<CredentialStore> credentials)
    : Node(SERVICE_NAME), _credentials(std::move(credentials)) {}

AuthManager::~AuthManager() = default;

void AuthManager::_enter_tree() {
    // A node that re-enters the tree keeps its core, so the signals below are not connected twice.
    if (_core) return;
    _core = std::make_shared<AuthManagerCore>(get_tree(), _credentials);
    // Updates state only; the completion signals for a sign-in come from _on_sign_in_result().
    _core->login_success.connect(
        [this](std::shared_ptr<UserData> user) {
            // A registration that did not sign in reports success too, but leaves nobody signed in.
            if (!user || !_core->is_authenticated || _core->current_user != user) return;
            _current_user = user_info(*user);
            _signed_in = true;
        },
        this);
    _core->login_failed.connect([this](const AuthError&) { _signed_in = false; }, this);
    _core->logout_completed.connect(
        [this] {
            _current_user = Dict{};
            _signed_in = false;
            logout_completed.emit();
        },
        this);
    _core->auth_state_changed.connect(
        [this](bool value) {
            _signed_in = value;
            auth_state_changed.emit(value);
        },
        this);
    if (DatabaseManager* db = _core->backend()) {
        // A refreshed token replaces the old one wherever the old one went.
        db->token_refreshed.connect(
            [this](const std::string& token) {
                // An empty _auth_token means no backend token was taken over, so there is nothing
                // to replace.
                if (!_signed_in || !_core->is_online() || _auth_token.empty() || token.empty()) return;
                _auth_token = token;
                _hand_over_token(token);
                log_debug(LOG_CATEGORY, "Refreshed auth token propagated");
            },
            this);
    }
    // Not awaited: entering the tree need not wait for the backend, and connection_check_done
    // tells when the mode is settled.
    _decide_mode();
    log_info(LOG_CATEGORY, "AuthManagerSingleton initialized");
}

Task<> AuthManager::_decide_mode() {
    // Must come first, because resuming compares the saved session's mode with the one found here.
    co_await _core->check_online_status();
    const bool resumed = co_await _resume_remembered_session();
    connection_check_done = true;
    log_info(LOG_CATEGORY, "Operation mode determined",
             {{"mode", _core->is_online() ? "online" : "offline"}});
    // Resuming sets the state directly, so it is announced here, after connection_check_done is
    // already true for listeners.
    if (resumed) {
        log_info(LOG_CATEGORY, "Remembered session resumed",
                 {{"mode", _core->is_online() ? "online" : "offline"}});
        auth_state_changed.emit(true);
        login_completed.emit(_current_user);
    }
}

// Returns true only when the remembered user has become the current one. Online, the backend must
// accept the token first; offline, the saved session is enough and _auth_token is left alone.
Task<bool> AuthManager::_resume_remembered_session() {
    auto mode = _core->restored_session_mode();
    if (!mode || !_core->is_authenticated || !_core->current_user) co_return false;
    const bool online = _core->is_online();
    if (*mode != (online ? OperationMode::ONLINE : OperationMode::OFFLINE)) {
        // Made in the other mode: its token means nothing to this run. The file stays for a later one.
        _core->forget_restored_session();
        co_return false;
    }
    if (online) {
        DatabaseManager* db = _core->backend();
        const std::string token = _core->session_token;
        // Compared by pointer after the wait, so a new sign-in that installs another UserData
        // object counts as a change even for the same account.
        const std::shared_ptr<UserData> remembered = _core->current_user;
        // The token is installed before the request that tests it, with its lifetime counted
        // afresh from now.
        db->set_tokens(token, "", Host::get().unix_time() + DatabaseManager::DEFAULT_TOKEN_LIFETIME);
        ApiResult check = co_await db->get_current_user();
        // A sign-in made while the backend answered wins over the remembered session.
        if (_core->current_user != remembered) co_return false;
        // Status 0 (no answer) or 500 drops only the tokens and the session in memory; 401 clears
        // the session file too.
        if (!check.success) {
            db->clear_tokens();
            _core->forget_restored_session();
            // Refused by the backend: the session is over. Any other failure may pass; the file stays.
            if (check.status_code == 401 || check.status_code == 403) _core->_clear_session_file();
            co_return false;
        }
        _auth_token = token;
        _hand_over_token(token);
    }
    _current_user = user_info(*_core->current_user);
    _signed_in = true;
    co_return true;
}

// Builds the dictionary that the completion signals carry. Null ratings and balances become
// DEFAULT_ELO and 0, and a registration is never reported as a guest.
Dict AuthManager::user_info(const UserData& user, bool registration) {
    const Value& elo = user.metadata.get("elo_rating");
    const Value& bills = user.metadata.get("c_bills");
    return Dict{{"id", user.user_id},
                {"username", user.username},
                {"display_name", user.display_name},
                {"email", user.email},
                {"is_guest", registration ? false : user.is_guest},
                {"provider", static_cast<int>(user.provider)},
                {"elo_rating", elo.is_null() ? Value(DEFAULT_ELO) : elo},
                {"c_bills", bills.is_null() ? Value(0) : bills}};
}

// A failure without error details still yields both keys, with the caller's text and code 0.
Dict AuthManager::error_info(const AuthResult& result, const char* fallback_message) {
    if (!result.error) return Dict{{"message", fallback_message}, {"code", 0}};
    return Dict{{"message", result.error->message}, {"code", static_cast<int>(result.error->type)}};
}

// Needs the core, so the node must have entered the tree; the same holds for the two sign-in
// methods below.
void AuthManager::login_with_credentials(const std::string& username, const std::string& password,
                                         bool remember_me) {
    _core->login_with_credentials(
        username, password, [this](const AuthResult& r) { _on_sign_in_result(r, false); }, remember_me);
}

void AuthManager::register_user(const std::string& username, const std::string& password,
                                const std::string& email) {
    _core->register_user(username, password, email,
                         [this](const AuthResult& r) { _on_sign_in_result(r, true); });
}

void AuthManager::login_as_guest() {
    _core->login_as_guest([this](const AuthResult& r) { _on_sign_in_result(r, false); });
}

// The flag picks the signal pair, and each path emits exactly one signal: failed, completed
// without a sign-in, or completed with one.
void AuthManager::_on_sign_in_result(const AuthResult& result, bool registration) {
    Signal<const Dict&>& completed = registration ? registration_completed : login_completed;
    Signal<const Dict&>& failed = registration ? registration_failed : login_failed;
    if (!result.success) {
        failed.emit(error_info(result, registration ? "Registration failed" : "Unknown error"));
        return;
    }
    if (!result.signed_in) {
        // The account exists but nobody is signed in: the state stays as it was.
        Dict info = result.user ? user_info(*result.user, registration) : Dict{};
        // Only this path sets the key, so listeners can tell a bare registration from a sign-in.
        // Without a user it is the only entry.
        info.set("signed_in", false);
        completed.emit(info);
        return;
    }
    // A signed-in result must carry a user, as it is dereferenced here. This also replaces what
    // the login_success handler stored, since that one does not pass the registration flag.
    _current_user = user_info(*result.user, registration);
    _signed_in = true;
    // Only a backend token goes on; an offline sign-in's local token stays here.
    if (!result.token.empty() && _core->is_online()) {
        _auth_token = result.token;
        _hand_over_token(result.token);
        log_info(LOG_CATEGORY, registration ? "Auth token received after registration and propagated"
                                            : "Auth token received and propagated");
    }
    // Emitted last, so listeners find the user, the flag and any token already in place.
    completed.emit(_current_user);
}

// Works without a core too, which is why the fields are cleared here as well as in the
// logout_completed handler. The empty token replaces the one the network service was given.
void AuthManager::logout() {
    if (_core) _core->logout();
    _current_user = Dict{};
    _signed_in = false;
    _auth_token.clear();
    _hand_over_token("");
}

// Clears the same fields as logout(), but tells the core of an expiry and hands nothing to the
// network service.
void AuthManager::_on_network_session_expired() {
    if (_core) _core->handle_session_expired();
    _current_user = Dict{};
    _signed_in = false;
    _auth_token.clear();
}

// Null when the node is outside a tree or the service found is not a NetworkTokenReceiver;
// _hand_over_token() then does nothing.
NetworkTokenReceiver* AuthManager::_network_service() const {
    SceneTree* tree = get_tree();
    if (!tree) return nullptr;
    return dynamic_cast<NetworkTokenReceiver*>(tree->get_service(NETWORK_SERVICE_NAME));
}

void AuthManager::_hand_over_token(const std::string& token) {
    if (NetworkTokenReceiver* network = _network_service()) {
        network->set_api_auth_token(token);
        log_debug(LOG_CATEGORY, "Auth token propagated to NetworkManager");
    }
}

} // namespace vordane
