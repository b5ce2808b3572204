// The sign-in flows of the authentication core: mode decision, credentials, registration, guest, sign-out.
// What the core keeps on the device and its credential rules are in auth_manager_core_storage.cpp.
#include "account/auth_manager_core.hpp"

#include "account/database_manager.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/host.hpp"
#include "engine/core/scene_tree.hpp"

namespace vordane {

namespace {

void core_warning(const std::string& text) {
    EngineOutput::push_warning("[AuthManager] " + text);
}

// The static is created on the first call and starts as null. It is returned by reference, so
// get_instance, set_instance and clear_instance all change the same pointer.
std::shared_ptr<AuthManagerCore>& default_instance() {
    static std::shared_ptr<AuthManagerCore> instance;
    return instance;
}

} // namespace

// A null tree is accepted and means no backend client: the delegated constructor then gets nullptr
// and the core can only work offline.
AuthManagerCore::AuthManagerCore(SceneTree* tree, std::shared_ptr<CredentialStore> credentials)
    : AuthManagerCore(tree ? tree->get_service_as<DatabaseManager>(DatabaseManager::SERVICE_NAME) : nullptr,
                      std::move(credentials)) {}

AuthManagerCore::AuthManagerCore(DatabaseManager* backend, std::shared_ptr<CredentialStore> credentials)
    : _backend(backend), _credentials(std::move(credentials)) {
    // The core does not own the client. It keeps a weak token of the client's life beside the raw
    // pointer, so that backend() can tell when the pointer must no longer be used.
    if (_backend) _backend_life = _backend->life_token();
    if (!_credentials) _credentials = std::make_shared<FileCredentialStore>();
    // Must come last, once the credential store is set, because the key that opens the session
    // file is kept there. The mode is still OFFLINE at this point, so restoring says nothing about
    // whether the backend answers.
    _try_restore_session();
}

AuthManagerCore::~AuthManagerCore() = default;

// The way to reach the client: nullptr when none was given or when it has gone since. Look it up
// again after each co_await instead of keeping an earlier pointer, because the client can go away
// during the wait.
DatabaseManager* AuthManagerCore::backend() const {
    if (!_backend || _backend_life.expired()) return nullptr;
    return _backend;
}

// Both conditions are needed. The mode is fixed by check_online_status and stays ONLINE when the
// client goes away, so the live pointer check is what sends later requests down the offline path.
bool AuthManagerCore::is_online() const {
    return operation_mode == OperationMode::ONLINE && backend() != nullptr;
}

// Until this has finished the mode is OFFLINE, so a sign-in requested earlier goes to the accounts
// on the device. It never fails towards the caller: an unsuccessful health check leaves a warning
// and the offline mode.
Task<> AuthManagerCore::check_online_status() {
    DatabaseManager* db = backend();
    // No backend configured: offline without asking anyone (the client said so once as it started).
    if (!db || !db->has_backend()) {
        operation_mode = OperationMode::OFFLINE;
        co_return;
    }
    ApiResult result = co_await db->check_health();
    if (result.success) {
        operation_mode = OperationMode::ONLINE;
    } else {
        operation_mode = OperationMode::OFFLINE;
        core_warning("Modo offline - Servidor no disponible: " +
                     (result.error_message.empty() ? std::string("unknown") : result.error_message));
    }
}

// The common end of each successful sign-in, online or offline. All state is in place before
// auth_state_changed goes out, so a listener can read the user and token at once; the login result
// follows only after this returns.
void AuthManagerCore::_set_authenticated(std::shared_ptr<UserData> user, std::string token,
                                         AuthProvider provider) {
    current_user = std::move(user);
    session_token = std::move(token);
    current_provider = provider;
    is_authenticated = true;
    // The session now belongs to a sign-in of this run, so restored_session_mode() must stop
    // reporting it as one read back from the device.
    _restored_mode.reset();
    // Makes a logout that is still waiting for the backend see that its session has been replaced.
    ++_session_generation;
    if (remember_session) _save_session();
    auth_state_changed.emit(true);
}

// Registrations report here too, so they raise login_success or login_failed like a sign-in.
// Success alone does not mean signed in: result.signed_in carries that. A failed result without an
// error still emits a default AuthError.
void AuthManagerCore::_emit_login_result(const AuthResult& result, const Callback& callback) {
    if (result.success)
        login_success.emit(result.user);
    else
        login_failed.emit(result.error ? *result.error : AuthError());
    if (callback) callback(result);
}

// Callers ask this before they change any state and return at once on true. Only the online paths
// set _busy, since the offline ones finish within the call.
bool AuthManagerCore::_refuse_if_busy(const Callback& callback) {
    if (!_busy) return false;
    // Not a failure of the account: the core's signals stay quiet, only the asker hears of it.
    if (callback)
        callback(AuthResult::fail(
            AuthError(AuthErrorType::UNKNOWN, "Ya hay un inicio de sesión en curso", AuthProvider::NONE)));
    return true;
}

void AuthManagerCore::login_with_credentials(const std::string& username, const std::string& password,
                                             Callback callback, bool remember_me) {
    if (_refuse_if_busy(callback)) return;
    // Set only after the busy check, so a refused request cannot alter the choice of the one still
    // waiting. The value outlasts this call: registration and guest sign-in take no such flag and
    // follow whatever was set last, true at first.
    remember_session = remember_me;
    // The same rules apply in both modes, so input that breaks them never reaches the backend or
    // the account store.
    if (auto error = _validate_credentials(username, password)) {
        _emit_login_result(AuthResult::fail(*error), callback);
        return;
    }
    if (is_online()) {
        // Set before the coroutine starts, so a second request made while it waits is turned away.
        // The coroutine clears it on each of its outcomes.
        _busy = true;
        _login_online(username, password, std::move(callback));
        return;
    }
    Dict record = _find_user_by_username(username);
    if (record.empty()) {
        _emit_login_result(AuthResult::fail(AuthError(AuthErrorType::USER_NOT_FOUND, "Usuario no encontrado",
                                                      AuthProvider::CREDENTIALS)),
                           callback);
        return;
    }
    if (!_verify_password(password, record.get_string("password_hash"))) {
        _emit_login_result(AuthResult::fail(AuthError(AuthErrorType::INVALID_CREDENTIALS,
                                                      "Contraseña incorrecta", AuthProvider::CREDENTIALS)),
                           callback);
        return;
    }
    auto user = UserData::from_dict(record.get("user_data").dict_or_empty());
    user->last_login = Host::get().unix_time();
    std::string token = _generate_session_token();
    _set_authenticated(user, token, AuthProvider::CREDENTIALS);
    AuthResult result = AuthResult::ok(user, token);
    result.signed_in = true;
    _emit_login_result(result, callback);
}

// The strings are taken by value because the coroutine outlives the call that started it;
// references to the caller's arguments could dangle once it resumes.
Task<> AuthManagerCore::_login_online(std::string username, std::string password, Callback callback) {
    ApiResult answer = co_await backend()->login(username, password);
    // Cleared before anything is emitted, so a listener or the callback can start another sign-in
    // straight away, for instance a retry after a failure.
    _busy = false;
    if (!answer.success) {
        _emit_login_result(
            AuthResult::fail(_create_error_from_api_response(answer, AuthProvider::CREDENTIALS)), callback);
        co_return;
    }
    // The user may be nested in the answer, but the token is read from its top level.
    auto user = _create_user_from_api_response(answer.data);
    const std::string token = answer.data.get_string("access_token");
    _set_authenticated(user, token, AuthProvider::CREDENTIALS);
    AuthResult result = AuthResult::ok(user, token);
    result.signed_in = true;
    _emit_login_result(result, callback);
}

void AuthManagerCore::register_user(const std::string& username, const std::string& password,
                                    const std::string& email, Callback callback) {
    if (_refuse_if_busy(callback)) return;
    if (auto error = _validate_registration(username, password, email)) {
        _emit_login_result(AuthResult::fail(*error), callback);
        return;
    }
    if (is_online()) {
        _busy = true;
        _register_online(username, password, email, std::move(callback));
        return;
    }
    // Offline there is no server to reject a taken name, so the check is made here. It has to
    // precede _save_user, which replaces records by user id and not by username.
    if (!_find_user_by_username(username).empty()) {
        _emit_login_result(AuthResult::fail(AuthError(AuthErrorType::USER_ALREADY_EXISTS,
                                                      "El usuario ya existe", AuthProvider::CREDENTIALS)),
                           callback);
        return;
    }
    // Random part plus Unix time, for example "user_" then 12 random characters then
    // "_1700000000". The id is the key under which _save_user files the record.
    const std::string id =
        "user_" + UserData::_generate_random_string(12) + "_" + std::to_string(Host::get().unix_time());
    auto user = std::make_shared<UserData>(id, username, AuthProvider::CREDENTIALS);
    user->display_name = username;
    user->email = email;
    std::string write_error;
    // The account must be on disk before the player is signed in; otherwise the session would
    // belong to an account that a later offline login could not find. Only the digest of the
    // password is handed to the store.
    if (!_save_user(*user, _hash_password(password), &write_error)) {
        core_warning("No se pudo guardar la cuenta: " + write_error);
        _emit_login_result(AuthResult::fail(AuthError(AuthErrorType::UNKNOWN, "No se pudo guardar la cuenta",
                                                      AuthProvider::CREDENTIALS)),
                           callback);
        return;
    }
    std::string token = _generate_session_token();
    _set_authenticated(user, token, AuthProvider::CREDENTIALS);
    AuthResult result = AuthResult::ok(user, token);
    result.signed_in = true;
    _emit_login_result(result, callback);
}

// Two backend calls in a row: create the account, then log in to obtain a token. _busy stays set
// across both, so no other sign-in can slip in between.
Task<> AuthManagerCore::_register_online(std::string username, std::string password, std::string email,
                                         Callback callback) {
    ApiResult created = co_await backend()->register_user(username, email, password);
    if (!created.success) {
        _busy = false;
        _emit_login_result(
            AuthResult::fail(_create_error_from_api_response(created, AuthProvider::CREDENTIALS)), callback);
        co_return;
    }
    // The preset failure stands if the client went away while the account was being created. The
    // flow then ends as a registration without a sign-in rather than as an error.
    ApiResult answer = ApiResult::fail("NETWORK_ERROR", "Cannot connect to server", 0);
    if (DatabaseManager* db = backend()) answer = co_await db->login(username, password);
    _busy = false;
    if (answer.success) {
        auto user = _create_user_from_api_response(answer.data);
        const std::string token = answer.data.get_string("access_token");
        _set_authenticated(user, token, AuthProvider::CREDENTIALS);
        AuthResult result = AuthResult::ok(user, token);
        result.signed_in = true;
        _emit_login_result(result, callback);
        co_return;
    }
    // The account exists on the backend, but nobody is signed in: the result says so.
    const Value& id = created.data.get("id");
    // _set_authenticated is not called here, so an earlier session, its token and the saved file
    // stay as they were. The token in the result is empty and signed_in is not set to true.
    auto user = std::make_shared<UserData>(id.is_null() ? std::string() : id.to_string(), username,
                                           AuthProvider::CREDENTIALS);
    user->email = email;
    _emit_login_result(AuthResult::ok(user, ""), callback);
}

void AuthManagerCore::login_as_guest(Callback callback) {
    if (_refuse_if_busy(callback)) return;
    if (is_online()) {
        _busy = true;
        _guest_online(std::move(callback));
        return;
    }
    // The guest gets a local token and no record in the account store; remember_session still
    // decides whether the session is saved.
    auto guest = UserData::create_guest();
    std::string token = _generate_session_token();
    _set_authenticated(guest, token, AuthProvider::GUEST);
    AuthResult result = AuthResult::ok(guest, token);
    result.signed_in = true;
    _emit_login_result(result, callback);
}

Task<> AuthManagerCore::_guest_online(Callback callback) {
    // The id is read back from the device when a well-formed one exists, so repeated guest
    // sign-ins present the same id to the backend.
    const std::string device_id = _get_or_create_device_id();
    ApiResult answer = co_await backend()->login_guest(device_id);
    _busy = false;
    if (!answer.success) {
        _emit_login_result(AuthResult::fail(_create_error_from_api_response(answer, AuthProvider::GUEST)),
                           callback);
        co_return;
    }
    auto user = _create_user_from_api_response(answer.data);
    // Guest status follows from the request made, not from the answer: a response lacking
    // "is_guest" would otherwise have produced a CREDENTIALS user.
    user->is_guest = true;
    user->provider = AuthProvider::GUEST;
    const std::string token = answer.data.get_string("access_token");
    _set_authenticated(user, token, AuthProvider::GUEST);
    AuthResult result = AuthResult::ok(user, token);
    result.signed_in = true;
    _emit_login_result(result, callback);
}

// Answers before it returns, with PROVIDER_ERROR through the usual signal and callback. The
// current session is left alone, and _busy is not consulted because no sign-in is started.
void AuthManagerCore::login_with_google(Callback callback) {
    core_warning("Google Sign-In no implementado aún");
    AuthError error(AuthErrorType::PROVIDER_ERROR, "Google Sign-In no está disponible todavía",
                    AuthProvider::GOOGLE);
    error.details = Dict{{"reason", "requires_developer_account"},
                         {"help", "Esta función requiere una cuenta de Google Play Developer ($25)"}};
    _emit_login_result(AuthResult::fail(error), callback);
}

void AuthManagerCore::login_with_google_token(const std::string& id_token, Callback callback) {
    (void)id_token;
    (void)callback;
}

// Does nothing when nobody is signed in, so no signals go out then. The backend's answer is not
// examined: the local session ends even if the server could not be told.
Task<> AuthManagerCore::logout() {
    if (!is_authenticated) co_return;
    // Example: logout starts at generation 4 and waits; a new sign-in raises it to 5; on resuming,
    // 4 differs from 5 and the new session is kept. An expiry handled during the wait raises it as
    // well, so logout_completed is not emitted twice.
    const uint64_t generation = _session_generation;
    DatabaseManager* db = backend();
    if (is_online() && !session_token.empty() && db) co_await db->logout();
    // A sign-in that completed while the backend answered keeps its session.
    if (generation != _session_generation) co_return;
    _clear_local_session();
}

// Shared by logout and session expiry. Memory, session file and the client's tokens are cleared
// before the first signal, so listeners already find the signed-out state and may sign in again
// from there.
void AuthManagerCore::_clear_local_session() {
    current_user.reset();
    session_token.clear();
    current_provider = AuthProvider::NONE;
    is_authenticated = false;
    _restored_mode.reset();
    ++_session_generation;
    _clear_session_file();
    // Needed on expiry, where db->logout() is not called and the client would otherwise keep the
    // refused tokens.
    if (DatabaseManager* db = backend()) db->clear_tokens();
    logout_completed.emit();
    auth_state_changed.emit(false);
}

// Unlike logout this makes no backend call, since the server has already refused the token. The
// guard makes repeated reports harmless: only the first one clears and signals.
void AuthManagerCore::handle_session_expired() {
    if (!is_authenticated) return;
    core_warning("Sesión rechazada por el servidor, cerrando sesión local");
    _clear_local_session();
}

// Looks at memory only. It neither asks the backend nor checks the age of the token.
bool AuthManagerCore::has_valid_session() const {
    return is_authenticated && current_user && !session_token.empty();
}

bool AuthManagerCore::is_guest_user() const {
    return is_authenticated && current_provider == AuthProvider::GUEST;
}

// Falls back from display name to username. Without a user it returns a text meant for the screen,
// so the result cannot serve as a sign-in test.
std::string AuthManagerCore::get_display_name() const {
    if (!current_user) return "No autenticado";
    return current_user->display_name.empty() ? current_user->username : current_user->display_name;
}

// Accepts both shapes of answer: {"user": {"id": 7, ...}} and the flat {"id": 7, ...}. If "user"
// is absent or not a dictionary, the fields are read from the top level.
std::shared_ptr<UserData> AuthManagerCore::_create_user_from_api_response(const Dict& data) const {
    const Value& nested = data.get("user");
    const Dict& source = nested.is_dict() ? nested.dict() : data;
    // Converts numbers to text, so an id of 7 becomes "7". Null is caught first and becomes "",
    // which the display name fallback below relies on.
    auto text = [&](const char* key) {
        const Value& v = source.get(key);
        return v.is_null() ? std::string() : v.to_string();
    };
    auto user = std::make_shared<UserData>();
    user->user_id = text("id");
    user->username = text("username");
    user->display_name = text("display_name");
    if (user->display_name.empty()) user->display_name = user->username;
    user->email = text("email");
    user->is_guest = source.get_bool("is_guest", false);
    // Unix seconds; an ISO date or anything else that is not a number reads as unknown (0).
    user->created_at = source.get("created_at").is_number() ? source.get_int("created_at", 0) : 0;
    // Taken from this device's clock, not from the answer.
    user->last_login = Host::get().unix_time();
    user->provider = user->is_guest ? AuthProvider::GUEST : AuthProvider::CREDENTIALS;
    return user;
}

// The error code decides first and the HTTP status only when the code matches nothing.
// "EMAIL_TAKEN" gives USER_ALREADY_EXISTS whatever the status; an unlisted code with 404 gives
// USER_NOT_FOUND, with 503 SERVER_ERROR, with 400 UNKNOWN. Status 0 without a known code counts as
// NETWORK_ERROR.
AuthError AuthManagerCore::_create_error_from_api_response(const ApiResult& result, AuthProvider provider) {
    // The substitute "UNKNOWN" matches no branch below, so an answer without a code is classified
    // by its status alone.
    const std::string code = result.error_code.empty() ? "UNKNOWN" : result.error_code;
    const std::string message = result.error_message.empty() ? "Error desconocido" : result.error_message;
    const int status = result.status_code;
    AuthErrorType type = AuthErrorType::UNKNOWN;
    if (code == "INVALID_CREDENTIALS" || code == "UNAUTHORIZED")
        type = AuthErrorType::INVALID_CREDENTIALS;
    else if (code == "USER_NOT_FOUND")
        type = AuthErrorType::USER_NOT_FOUND;
    else if (code == "USER_ALREADY_EXISTS" || code == "USERNAME_TAKEN" || code == "EMAIL_TAKEN")
        type = AuthErrorType::USER_ALREADY_EXISTS;
    else if (code == "WEAK_PASSWORD")
        type = AuthErrorType::WEAK_PASSWORD;
    else if (code == "NETWORK_ERROR" || code == "CONNECTION_ERROR")
        type = AuthErrorType::NETWORK_ERROR;
    else if (code == "SERVER_ERROR" || code == "INTERNAL_ERROR" || code == "INVALID_RESPONSE")
        type = AuthErrorType::SERVER_ERROR;
    else if (code == "TOKEN_EXPIRED" || code == "TOKEN_INVALID")
        type = AuthErrorType::TOKEN_EXPIRED;
    else if (code == "RATE_LIMITED" || code == "TOO_MANY_REQUESTS")
        type = AuthErrorType::RATE_LIMITED;
    else if (status == 401)
        type = AuthErrorType::INVALID_CREDENTIALS;
    else if (status == 404)
        type = AuthErrorType::USER_NOT_FOUND;
    else if (status == 409)
        type = AuthErrorType::USER_ALREADY_EXISTS;
    else if (status == 429)
        type = AuthErrorType::RATE_LIMITED;
    else if (status >= 500)
        type = AuthErrorType::SERVER_ERROR;
    else if (status == 0)
        type = AuthErrorType::NETWORK_ERROR;
    AuthError error(type, message, provider);
    // Keeps the raw code and status, because several of them fold into one AuthErrorType.
    error.details = Dict{{"api_code", code}, {"status_code", status}};
    return error;
}

// --- The process-wide default core ---

std::shared_ptr<AuthManagerCore> AuthManagerCore::get_instance() {
    // A reference, so the assignment below fills the shared slot. A core made here runs the
    // constructor, which also reads a remembered session, and it stays offline until someone
    // awaits check_online_status on it.
    auto& instance = default_instance();
    if (!instance) instance = std::make_shared<AuthManagerCore>(SceneTree::current());
    return instance;
}

// Passing null has the effect of clear_instance: the next get_instance builds a new core.
void AuthManagerCore::set_instance(std::shared_ptr<AuthManagerCore> instance) {
    default_instance() = std::move(instance);
}

// Drops only this reference. Whoever still holds the shared pointer keeps the old core alive, and
// its session file is not deleted.
void AuthManagerCore::clear_instance() {
    default_instance().reset();
}

void AuthManagerCore::login(const std::string& username, const std::string& password, Callback callback) {
    get_instance()->login_with_credentials(username, password, std::move(callback), true);
}

void AuthManagerCore::register_account(const std::string& username, const std::string& password,
                                       const std::string& email, Callback callback) {
    get_instance()->register_user(username, password, email, std::move(callback));
}

void AuthManagerCore::guest_login(Callback callback) {
    get_instance()->login_as_guest(std::move(callback));
}

void AuthManagerCore::sign_out() {
    // The task is not awaited. Online, the session can still be present when this returns;
    // logout_completed marks the moment it is cleared.
    get_instance()->logout();
}

bool AuthManagerCore::is_logged_in() {
    // Even this query creates the default core when there is none, so a session remembered on the
    // device can make the very first call return true.
    return get_instance()->has_valid_session();
}

std::shared_ptr<UserData> AuthManagerCore::get_current_user() {
    // Shares ownership of the user object, or gives null when signed out. A caller that keeps the
    // pointer still holds the old user after a sign-out, because the core only resets its own.
    return get_instance()->current_user;
}

std::string AuthManagerCore::get_user_display_name() {
    return get_instance()->get_display_name();
}

} // namespace vordane
