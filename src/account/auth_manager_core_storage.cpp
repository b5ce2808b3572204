// What the authentication core keeps on the device (offline accounts, remembered session, device id), its
// credential rules, and the generators of ids, tokens and password digests.
#include "account/auth_manager_core.hpp"

#include "account/bounded_file.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/hashing.hpp"
#include "engine/core/host.hpp"
#include "engine/core/json.hpp"
#include "engine/core/random.hpp"
#include "engine/core/secret_box.hpp"
#include "engine/core/user_dir.hpp"
#include "engine/core/utf8.hpp"

#include <cctype>
#include <chrono>
#include <cmath>
#include <regex>

namespace vordane {

namespace {

constexpr unsigned OWNER_ONLY = 0600;

void core_warning(const std::string& text) {
    EngineOutput::push_warning("[AuthManager] " + text);
}

int char_count(const std::string& text) {
    return static_cast<int>(utf8_decode(text).size());
}

std::string ascii_lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string format_message(const char* pattern, int value) {
    std::string text(pattern);
    const size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(value));
    return text;
}

std::string trim(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

std::string tab_json(const Dict& data) {
    return to_json(Value(data), JsonOptions{false, "\t"});
}

// The host's Unix time with the fraction of the current second.
double unix_time_with_fraction() {
    const double real =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    return static_cast<double>(Host::get().unix_time()) + (real - std::floor(real));
}

} // namespace

// --- Credential rules ---

std::optional<AuthError> AuthManagerCore::_validate_credentials(const std::string& username,
                                                                const std::string& password) const {
    if (char_count(username) < MIN_USERNAME_LENGTH)
        return AuthError(AuthErrorType::INVALID_CREDENTIALS, "Usuario muy corto", AuthProvider::CREDENTIALS);
    if (char_count(password) < MIN_PASSWORD_LENGTH)
        return AuthError(AuthErrorType::WEAK_PASSWORD, "Contraseña muy corta", AuthProvider::CREDENTIALS);
    return std::nullopt;
}

std::optional<AuthError> AuthManagerCore::_validate_registration(const std::string& username,
                                                                 const std::string& password,
                                                                 const std::string& email) const {
    static const std::regex USERNAME_PATTERN("^[a-zA-Z0-9_]+$");
    const int length = char_count(username);
    if (length < MIN_USERNAME_LENGTH)
        return AuthError(AuthErrorType::INVALID_CREDENTIALS,
                         format_message("Usuario debe tener al menos %d caracteres", MIN_USERNAME_LENGTH),
                         AuthProvider::CREDENTIALS);
    if (length > MAX_USERNAME_LENGTH)
        return AuthError(AuthErrorType::INVALID_CREDENTIALS,
                         format_message("Usuario no puede tener más de %d caracteres", MAX_USERNAME_LENGTH),
                         AuthProvider::CREDENTIALS);
    if (!std::regex_match(username, USERNAME_PATTERN))
        return AuthError(AuthErrorType::INVALID_CREDENTIALS,
                         "Usuario solo puede contener letras, números y guiones bajos",
                         AuthProvider::CREDENTIALS);
    if (char_count(password) < MIN_PASSWORD_LENGTH)
        return AuthError(AuthErrorType::WEAK_PASSWORD,
                         format_message("Contraseña debe tener al menos %d caracteres", MIN_PASSWORD_LENGTH),
                         AuthProvider::CREDENTIALS);
    if (!email.empty() && !_is_valid_email(email))
        return AuthError(AuthErrorType::INVALID_CREDENTIALS, "Email no válido", AuthProvider::CREDENTIALS);
    return std::nullopt;
}

bool AuthManagerCore::_is_valid_email(const std::string& email) {
    static const std::regex EMAIL_PATTERN("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}$");
    return std::regex_match(email, EMAIL_PATTERN);
}

// --- Generated secrets ---

std::string AuthManagerCore::_hash_password(const std::string& password) {
    const std::string salt = UserData::_generate_random_string(16);
    return salt + ":" + pbkdf2_sha256_hex(password, salt, PASSWORD_HASH_ITERATIONS);
}

bool AuthManagerCore::_verify_password(const std::string& password, const std::string& stored_hash) {
    const size_t colon = stored_hash.find(':');
    if (colon == std::string::npos || stored_hash.find(':', colon + 1) != std::string::npos) return false;
    const std::string salt = stored_hash.substr(0, colon);
    const std::string digest = stored_hash.substr(colon + 1);
    if (digest.empty()) return false;
    return constant_time_equal(pbkdf2_sha256_hex(password, salt, PASSWORD_HASH_ITERATIONS), digest);
}

std::string AuthManagerCore::_generate_session_token() {
    return sha256_hex(UserData::_generate_random_string(32) + std::to_string(Host::get().unix_time()));
}

// --- Offline accounts ---

Dict AuthManagerCore::_load_users_db(bool* damaged) const {
    if (damaged) *damaged = false;
    const BoundedFile::Read file = BoundedFile::read(USERS_FILE_PATH, MAX_USERS_FILE_BYTES);
    if (file.status == BoundedFile::Status::MISSING) return {};
    // Too large counts as damaged: set aside before a registration writes, never parsed.
    if (file.ok()) {
        JsonParseResult parsed = parse_json(file.text);
        if (parsed.ok && parsed.value.is_dict()) return parsed.value.dict();
    }
    if (damaged) *damaged = true;
    return {};
}

Dict AuthManagerCore::_find_user_by_username(const std::string& username) const {
    const std::string wanted = ascii_lower(username);
    for (const auto& [id, record] : _load_users_db()) {
        (void)id;
        if (!record.is_dict()) continue;
        const Value& user = record.dict().get("user_data");
        if (user.is_dict() && ascii_lower(user.dict().get_string("username")) == wanted) return record.dict();
    }
    return {};
}

bool AuthManagerCore::_save_user(const UserData& user, const std::string& password_hash, std::string* error) {
    bool damaged = false;
    Dict store = _load_users_db(&damaged);
    if (damaged) {
        // The accounts it holds may still be recovered by hand; a registration must not write over them.
        auto aside = UserDir::set_aside(USERS_FILE_PATH);
        if (!aside) {
            if (error) *error = "users.json is damaged and could not be set aside";
            return false;
        }
        core_warning("users.json dañado; guardado aparte como " + *aside);
    }
    store.set(user.user_id, Dict{{"user_data", user.to_dict()},
                                 {"password_hash", password_hash},
                                 {"created_at", unix_time_with_fraction()}});
    std::string write_error;
    if (!UserDir::write_atomic(USERS_FILE_PATH, tab_json(store), &write_error, OWNER_ONLY)) {
        if (error) *error = write_error;
        return false;
    }
    return true;
}

// --- Device id ---

bool AuthManagerCore::_is_device_id(const std::string& id) {
    static const std::regex DEVICE_ID_PATTERN("^device_[a-z0-9]{16}_[0-9]{1,19}$");
    return std::regex_match(id, DEVICE_ID_PATTERN);
}

std::string AuthManagerCore::_get_or_create_device_id() const {
    const BoundedFile::Read file = BoundedFile::read(DEVICE_ID_FILE_PATH, MAX_DEVICE_ID_FILE_BYTES);
    if (file.ok()) {
        std::string id = trim(file.text);
        // Only what this program writes goes to the backend; anything else is replaced.
        if (_is_device_id(id)) return id;
        if (!id.empty())
            core_warning("device_id.txt no tiene la forma de un id de dispositivo; se crea uno nuevo");
    } else if (file.status == BoundedFile::Status::TOO_LARGE) {
        core_warning("device_id.txt demasiado grande; se crea uno nuevo");
    }
    std::string id =
        "device_" + UserData::_generate_random_string(16) + "_" + std::to_string(Host::get().unix_time());
    // A failed write only means a new id next time.
    UserDir::write_atomic(DEVICE_ID_FILE_PATH, id, nullptr, OWNER_ONLY);
    return id;
}

// --- Remembered session ---

std::optional<std::vector<uint8_t>> AuthManagerCore::_session_key(bool create) const {
    if (!_credentials) return std::nullopt;
    if (auto key = _credentials->get_key(SESSION_KEY_NAME)) return key;
    if (!create) return std::nullopt;
    std::vector<uint8_t> key = make_secret_key();
    if (!_credentials->store_key(SESSION_KEY_NAME, key)) return std::nullopt;
    return key;
}

bool AuthManagerCore::_save_session() {
    if (!is_authenticated || !current_user) return false;
    auto key = _session_key(true);
    const std::string sealed = key ? seal_secret(*key, session_token) : std::string();
    if (sealed.empty()) {
        // Without a key the token would lie in the clear: the session is not remembered instead.
        core_warning("No se pudo proteger la sesión; no se recordará");
        return false;
    }
    const Dict session{{"user", current_user->to_dict()},
                       {"token", sealed},
                       {"provider", static_cast<int>(current_provider)},
                       {"expires_at", Host::get().unix_time() + SESSION_LIFETIME},
                       // Whose token it is: a backend token is never offered offline, nor a local one online.
                       {"mode", MODE_NAMES[static_cast<int>(operation_mode)]}};
    std::string error;
    if (!UserDir::write_atomic(SESSION_FILE_PATH, tab_json(session), &error, OWNER_ONLY)) {
        core_warning("No se pudo guardar la sesión: " + error);
        return false;
    }
    return true;
}

bool AuthManagerCore::_try_restore_session() {
    const BoundedFile::Read file = BoundedFile::read(SESSION_FILE_PATH, MAX_SESSION_FILE_BYTES);
    if (file.status == BoundedFile::Status::TOO_LARGE) {
        // Not one this program wrote: kept aside for a look, never parsed.
        if (auto aside = UserDir::set_aside(SESSION_FILE_PATH))
            core_warning("session.json demasiado grande; guardado aparte como " + *aside);
        return false;
    }
    if (!file.ok()) return false;
    JsonParseResult parsed = parse_json(file.text);
    if (!parsed.ok) {
        core_warning("No se pudo parsear sesión guardada");
        return false;
    }
    if (!parsed.value.is_dict()) return false;
    const Dict& session = parsed.value.dict();
    if (!session.has("user") || !session.has("token")) return false;
    const Value& expires = session.get("expires_at");
    const int64_t expires_at = expires.is_number() ? expires.as_int() : 0;
    // A session without an end date, or past it, is not taken back, and a token left in the clear is
    // removed from the disk.
    if (expires_at <= 0 || expires_at < Host::get().unix_time()) {
        _clear_session_file();
        return false;
    }
    const Value& token_value = session.get("token");
    if (!token_value.is_string() || !is_sealed_secret(token_value.as_string())) {
        _clear_session_file();
        return false;
    }
    const Value& user = session.get("user");
    if (!user.is_dict()) return false;
    auto key = _session_key(false);
    if (!key) return false;
    auto token = open_secret(*key, token_value.as_string());
    if (!token) return false;
    current_user = UserData::from_dict(user.dict());
    session_token = *token;
    current_provider = current_user->provider;
    is_authenticated = true;
    _restored_mode =
        session.get_string("mode") == MODE_NAMES[1] ? OperationMode::ONLINE : OperationMode::OFFLINE;
    return true;
}

void AuthManagerCore::forget_restored_session() {
    _restored_mode.reset();
    current_user.reset();
    session_token.clear();
    current_provider = AuthProvider::NONE;
    is_authenticated = false;
}

void AuthManagerCore::_clear_session_file() {
    if (UserDir::exists(SESSION_FILE_PATH)) UserDir::remove(SESSION_FILE_PATH);
}

} // namespace vordane
