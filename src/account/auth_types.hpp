// The records of the authentication core: the signed-in user (UserData), a failed sign-in (AuthError) and
// the outcome of one request (AuthResult), with the enumerations whose integer values travel in files and
// dictionaries.
#pragma once

#include "engine/core/value.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vordane {

enum class AuthProvider : int { NONE = 0, CREDENTIALS = 1, GUEST = 2, GOOGLE = 3, APPLE = 4 };
enum class OperationMode : int { OFFLINE = 0, ONLINE = 1 };
enum class AuthErrorType : int {
    NONE = 0,
    INVALID_CREDENTIALS = 1,
    USER_NOT_FOUND = 2,
    USER_ALREADY_EXISTS = 3,
    WEAK_PASSWORD = 4,
    NETWORK_ERROR = 5,
    SERVER_ERROR = 6,
    TOKEN_EXPIRED = 7,
    PROVIDER_ERROR = 8,
    RATE_LIMITED = 9,
    UNKNOWN = 10
};

inline constexpr std::array<const char*, 5> PROVIDER_NAMES = {"none", "credentials", "guest", "google",
                                                              "apple"};
inline constexpr std::array<const char*, 2> MODE_NAMES = {"offline", "online"};

// Any integer read from a file or an answer; unknown values give NONE.
AuthProvider auth_provider_from_int(int64_t value);

class UserData {
  public:
    // Alphabet of generated ids.
    static constexpr const char* RANDOM_ALPHABET = "abcdefghijklmnopqrstuvwxyz0123456789";

    std::string user_id;
    std::string username;
    std::string display_name;
    std::string email;
    AuthProvider provider = AuthProvider::NONE;
    bool is_guest = false;
    int64_t created_at = 0;
    int64_t last_login = 0;
    Dict metadata;

    // Stamps created_at and last_login with now; a GUEST provider makes a guest.
    explicit UserData(std::string p_user_id = "", std::string p_username = "",
                      AuthProvider p_provider = AuthProvider::NONE);

    // "guest_" + 8 random characters + "_" + the Unix time; "Guest", shown as "Invitado".
    static std::shared_ptr<UserData> create_guest();
    Dict to_dict() const;
    // Missing keys give "" / NONE / false / 0 / {} (a missing created_at is 0, not now).
    static std::shared_ptr<UserData> from_dict(const Dict& data);
    // `length` characters of RANDOM_ALPHABET from the system's secure random source.
    static std::string _generate_random_string(size_t length);
};

class AuthError {
  public:
    AuthErrorType type = AuthErrorType::NONE;
    std::string message;
    AuthProvider provider = AuthProvider::NONE;
    Dict details;

    AuthError() = default;
    AuthError(AuthErrorType p_type, std::string p_message, AuthProvider p_provider = AuthProvider::NONE)
        : type(p_type), message(std::move(p_message)), provider(p_provider) {}
    // The standard wording of the type, for callers that do not show `message`.
    std::string get_user_message() const;
};

class AuthResult {
  public:
    bool success = false;
    std::shared_ptr<UserData> user;
    std::optional<AuthError> error;
    std::string token;
    // Whether the request left the core signed in. Every successful sign-in does; an online registration
    // whose follow-up login failed created the account without signing in.
    bool signed_in = false;

    static AuthResult ok(std::shared_ptr<UserData> user_data, std::string auth_token = "");
    static AuthResult fail(AuthError auth_error);
};

} // namespace vordane
