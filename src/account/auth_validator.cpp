/*
 * Checks form input against length limits and patterns, and tidies names and addresses.
 * validate_login and validate_registration run the single-field checks in turn and hand back the
 * first failure unchanged. The checks and the sanitizers strip with the same helper, so the name
 * that passed is the one sanitize_username returns; passwords never go through it. The two
 * patterns are compiled when a check first needs them and stay with the object.
 */
#include "account/auth_validator.hpp"

#include "engine/core/utf8.hpp"

#include <cctype>

namespace vordane {

namespace {

// Surrounding white space (ASCII blanks, tabs and line ends).
std::string strip(const std::string& text) {
    auto is_blank_at = [&](size_t i, size_t& width) {
        // Testing single bytes is enough even from the end: the bytes of a multi-byte UTF-8
        // character are all 0x80 or above, so none can be taken for a blank.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            width = 1;
            return true;
        }
        return false;
    };
    size_t begin = 0, end = text.size(), width = 0;
    while (begin < end && is_blank_at(begin, width))
        begin += width;
    // " ab " gives begin 1 and end 3, hence "ab". For text that is all blanks, begin has already
    // reached end, so this loop does not run and the result is empty.
    while (end > begin && is_blank_at(end - 1, width))
        end -= width;
    return text.substr(begin, end - begin);
}

int length_of(const std::string& text) {
    // Counts decoded characters, not bytes: "ñandú" takes 7 bytes but has length 5.
    return static_cast<int>(utf8_decode(text).size());
}

std::string with_number(const char* pattern, int value) {
    std::string text(pattern);
    const size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(value));
    return text;
}

using Result = AuthValidator::ValidationResult;

} // namespace

const std::regex& AuthValidator::_username_regex() {
    // A malformed pattern makes std::regex throw here; the pointer then stays null and the next
    // call tries again.
    if (!_username_compiled) _username_compiled = std::make_unique<std::regex>(username_pattern);
    return *_username_compiled;
}

const std::regex& AuthValidator::_email_regex() {
    if (!_email_compiled) _email_compiled = std::make_unique<std::regex>(email_pattern);
    return *_email_compiled;
}

Result AuthValidator::validate_username_for_login(const std::string& username) {
    const std::string name = strip(username);
    if (name.empty()) return Result::failure("Please enter your username", "username");
    // Sign-in checks only the minimum, so a name that registration would refuse for its length or
    // characters can still pass.
    if (length_of(name) < min_username_length)
        return Result::failure(with_number("Username must be at least %d characters", min_username_length),
                               "username");
    return Result::success();
}

Result AuthValidator::validate_password_for_login(const std::string& password) {
    // Not stripped, so a password made of blanks counts as entered.
    if (password.empty()) return Result::failure("Please enter your password", "password");
    return Result::success();
}

Result AuthValidator::validate_login(const std::string& username, const std::string& password) {
    Result r = validate_username_for_login(username);
    if (!r.is_valid) return r;
    return validate_password_for_login(password);
}

Result AuthValidator::validate_username_for_registration(const std::string& username) {
    const std::string name = strip(username);
    if (name.empty()) return Result::failure("Please enter a username", "username");
    const int length = length_of(name);
    if (length < min_username_length)
        return Result::failure(with_number("Username must be at least %d characters", min_username_length),
                               "username");
    if (length > max_username_length)
        return Result::failure(with_number("Username must be %d characters or less", max_username_length),
                               "username");
    // Runs after the length checks, so a name that is both too long and badly spelled gets the
    // length message. The default pattern takes ASCII letters only: "ñandú" passes on length and
    // fails here.
    if (!std::regex_match(name, _username_regex()))
        return Result::failure("Username can only contain letters, numbers and underscore", "username");
    return Result::success();
}

Result AuthValidator::validate_email(const std::string& email) {
    const std::string address = strip(email);
    // The address is optional, so a blank one passes.
    if (address.empty()) return Result::success();
    if (!std::regex_match(address, _email_regex()))
        return Result::failure("Please enter a valid email address", "email");
    return Result::success();
}

Result AuthValidator::validate_password_for_registration(const std::string& password) {
    if (password.empty()) return Result::failure("Please enter a password", "password");
    if (length_of(password) < min_password_length)
        return Result::failure(with_number("Password must be at least %d characters", min_password_length),
                               "password");
    return Result::success();
}

Result AuthValidator::validate_password_confirmation(const std::string& password,
                                                     const std::string& confirm) {
    if (password != confirm) return Result::failure("Passwords do not match", "confirm_password");
    return Result::success();
}

Result AuthValidator::validate_registration(const std::string& username, const std::string& password,
                                            const std::string& confirm_password, const std::string& email) {
    Result r = validate_username_for_registration(username);
    if (!r.is_valid) return r;
    // The address is checked before the passwords although it is the last parameter, so with both
    // wrong the message is about the address.
    r = validate_email(email);
    if (!r.is_valid) return r;
    r = validate_password_for_registration(password);
    if (!r.is_valid) return r;
    return validate_password_confirmation(password, confirm_password);
}

std::string AuthValidator::sanitize_username(const std::string& username) {
    return strip(username);
}

std::string AuthValidator::sanitize_email(const std::string& email) {
    std::string address = strip(email);
    // The cast matters: std::tolower is undefined for negative values, which bytes above 127
    // become where char is signed.
    for (char& c : address)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return address;
}

} // namespace vordane
