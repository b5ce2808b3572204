/*
 * Turns users into dictionaries and back, makes guest accounts, and words and packs the outcome of
 * a request. The constructor stamps both times from Host; create_guest adds the guest's names on
 * top, while from_dict overwrites every field with what the dictionary holds. The provider travels
 * as a plain integer: to_dict casts it and from_dict brings it back through
 * auth_provider_from_int.
 */
#include "account/auth_types.hpp"

#include "engine/core/host.hpp"
#include "engine/core/random.hpp"

namespace vordane {

AuthProvider auth_provider_from_int(int64_t value) {
    // The upper bound is the last enumerator, so 4 gives APPLE while 5 and -1 give NONE. A
    // provider added after APPLE must move this bound, or it would be read back as NONE.
    if (value < 0 || value > static_cast<int64_t>(AuthProvider::APPLE)) return AuthProvider::NONE;
    return static_cast<AuthProvider>(value);
}

UserData::UserData(std::string p_user_id, std::string p_username, AuthProvider p_provider)
    : user_id(std::move(p_user_id)), username(std::move(p_username)), provider(p_provider),
      is_guest(p_provider == AuthProvider::GUEST) {
    created_at = Host::get().unix_time();
    // Copied instead of asking the clock again, so both times of a new user are equal.
    last_login = created_at;
}

std::shared_ptr<UserData> UserData::create_guest() {
    auto guest = std::make_shared<UserData>("guest_" + _generate_random_string(8) + "_" +
                                                std::to_string(Host::get().unix_time()),
                                            "Guest", AuthProvider::GUEST);
    guest->display_name = "Invitado";
    guest->is_guest = true;
    return guest;
}

Dict UserData::to_dict() const {
    return Dict{{"user_id", user_id},
                {"username", username},
                {"display_name", display_name},
                {"email", email},
                {"provider", static_cast<int>(provider)},
                {"is_guest", is_guest},
                {"created_at", created_at},
                {"last_login", last_login},
                {"metadata", metadata}};
}

std::shared_ptr<UserData> UserData::from_dict(const Dict& data) {
    auto user = std::make_shared<UserData>();
    user->user_id = data.get_string("user_id");
    user->username = data.get_string("username");
    user->display_name = data.get_string("display_name");
    user->email = data.get_string("email");
    user->provider = auth_provider_from_int(data.get_int("provider", 0));
    // Read from its own key and not derived from the provider, so the two come back just as they
    // were stored.
    user->is_guest = data.get_bool("is_guest", false);
    user->created_at = data.get_int("created_at", 0);
    user->last_login = data.get_int("last_login", 0);
    user->metadata = data.get("metadata").dict_or_empty();
    return user;
}

std::string UserData::_generate_random_string(size_t length) {
    return secure_random_text(length, RANDOM_ALPHABET);
}

std::string AuthError::get_user_message() const {
    switch (type) {
    case AuthErrorType::INVALID_CREDENTIALS:
        return "Usuario o contraseña incorrectos";
    case AuthErrorType::USER_NOT_FOUND:
        return "Usuario no encontrado";
    case AuthErrorType::USER_ALREADY_EXISTS:
        return "El usuario ya existe";
    case AuthErrorType::WEAK_PASSWORD:
        return "La contraseña es muy débil. Usa al menos 8 caracteres";
    case AuthErrorType::NETWORK_ERROR:
        return "Error de conexión. Comprueba tu internet";
    case AuthErrorType::SERVER_ERROR:
        return "Error del servidor. Inténtalo más tarde";
    case AuthErrorType::TOKEN_EXPIRED:
        return "Tu sesión ha expirado. Inicia sesión de nuevo";
    case AuthErrorType::RATE_LIMITED:
        return "Demasiados intentos. Espera un momento";
    // These types have no wording of their own and fall through to the general text below. With no
    // default label, a compiler can warn when a new type is not listed.
    case AuthErrorType::NONE:
    case AuthErrorType::PROVIDER_ERROR:
    case AuthErrorType::UNKNOWN:
        break;
    }
    return "Error desconocido. Inténtalo de nuevo";
}

AuthResult AuthResult::ok(std::shared_ptr<UserData> user_data, std::string auth_token) {
    AuthResult r;
    // signed_in keeps its default of false, so a caller that did sign in has to set it on the
    // result.
    r.success = true;
    r.user = std::move(user_data);
    r.token = std::move(auth_token);
    return r;
}

AuthResult AuthResult::fail(AuthError auth_error) {
    // success stays false, user null and token empty; only the error is filled in.
    AuthResult r;
    r.error = std::move(auth_error);
    return r;
}

} // namespace vordane
