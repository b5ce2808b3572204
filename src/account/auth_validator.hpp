// The sign-in and registration forms' own checks, run before anything is sent: the first rule that fails
// gives an English message and the field it is about. Looser than the core's rules (which follow), so a
// form may pass and the core still refuse. Usernames and e-mail addresses are checked without surrounding
// white space, passwords exactly as typed; lengths count characters.
#pragma once

#include <memory>
#include <regex>
#include <string>

namespace vordane {

class AuthValidator {
  public:
    struct ValidationResult {
        bool is_valid = true;
        std::string error_message;
        std::string field; // "username", "email", "password", "confirm_password" or ""

        static ValidationResult success() { return {}; }
        static ValidationResult failure(std::string message, std::string field_name = "") {
            return {false, std::move(message), std::move(field_name)};
        }
    };

    int min_username_length = 3;
    int max_username_length = 20;
    int min_password_length = 6;
    // Compiled on first use and kept: a pattern changed afterwards is not picked up.
    std::string username_pattern = "^[a-zA-Z0-9_]+$";
    std::string email_pattern = "^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$";

    ValidationResult validate_login(const std::string& username, const std::string& password);
    ValidationResult validate_username_for_login(const std::string& username);
    ValidationResult validate_password_for_login(const std::string& password);
    ValidationResult validate_registration(const std::string& username, const std::string& password,
                                           const std::string& confirm_password,
                                           const std::string& email = "");
    ValidationResult validate_username_for_registration(const std::string& username);
    ValidationResult validate_password_for_registration(const std::string& password);
    ValidationResult validate_password_confirmation(const std::string& password, const std::string& confirm);
    ValidationResult validate_email(const std::string& email);

    static std::string sanitize_username(const std::string& username);
    static std::string sanitize_email(const std::string& email);

  private:
    const std::regex& _username_regex();
    const std::regex& _email_regex();

    std::unique_ptr<std::regex> _username_compiled;
    std::unique_ptr<std::regex> _email_compiled;
};

} // namespace vordane
