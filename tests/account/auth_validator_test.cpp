// The sign-in forms' own rules: first failing rule, its English message and field, trimming, settings.
#include "account/auth_validator.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vordane {
namespace {

struct Expect {
    const char* message; // "" for a pass
    const char* field;
};

void check(const AuthValidator::ValidationResult& r, const Expect& e, const std::string& what) {
    EXPECT_EQ(r.is_valid, std::string(e.message).empty()) << what;
    EXPECT_EQ(r.error_message, e.message) << what;
    EXPECT_EQ(r.field, e.field) << what;
}

TEST(AuthValidator, SignInFormRules) {
    AuthValidator v;
    struct Case {
        const char* username;
        const char* password;
        Expect expect;
    };
    std::vector<Case> cases = {
        {"", "", {"Please enter your username", "username"}},
        {"   ", "x", {"Please enter your username", "username"}},
        {"ab", "", {"Username must be at least 3 characters", "username"}},
        {"abc", "", {"Please enter your password", "password"}},
        {"  abc  ", "x", {"", ""}},
        {"ana", "1", {"", ""}},
    };
    for (const auto& c : cases)
        check(v.validate_login(c.username, c.password), c.expect, std::string(c.username) + "/" + c.password);
    v.min_username_length = 5;
    check(v.validate_login("abcd", "x"), {"Username must be at least 5 characters", "username"},
          "raised minimum");
}

TEST(AuthValidator, RegistrationFormRules) {
    AuthValidator v;
    struct Case {
        std::string username, password, confirm, email;
        Expect expect;
    };
    std::vector<Case> cases = {
        {"", "", "", "bad", {"Please enter a username", "username"}},
        {"ab", "", "", "", {"Username must be at least 3 characters", "username"}},
        {std::string(21, 'a'), "", "", "", {"Username must be 20 characters or less", "username"}},
        {"ana maria", "", "", "", {"Username can only contain letters, numbers and underscore", "username"}},
        {"ana@x", "", "", "", {"Username can only contain letters, numbers and underscore", "username"}},
        {"ana_1", "", "", "nope", {"Please enter a valid email address", "email"}},
        {"ana_1", "", "", "", {"Please enter a password", "password"}},
        {"ana_1", "12345", "12345", "", {"Password must be at least 6 characters", "password"}},
        {"ana_1", "123456", "123457", "", {"Passwords do not match", "confirm_password"}},
        {"ana_1", "123456", "123456", "", {"", ""}},
        {std::string(20, 'a'), "123456", "123456", "  ana@x.y  ", {"", ""}},
    };
    for (const auto& c : cases)
        check(v.validate_registration(c.username, c.password, c.confirm, c.email), c.expect, c.username);
    v.min_password_length = 8;
    check(v.validate_registration("ana_1", "123456", "123456"),
          {"Password must be at least 8 characters", "password"}, "raised minimum");
}

TEST(AuthValidator, EmailRule) {
    AuthValidator v;
    struct Case {
        const char* email;
        bool valid;
    };
    std::vector<Case> cases = {
        {"", true},
        {"   ", true},
        {"ana@mail.com", true},
        {"ana@mail.c", true},
        {"a.b@sub.mail.org", true},
        {"ana.mail.com", false},
        {"@mail.com", false},
        {"ana@", false},
        {"ana@mailcom", false},
        {"an a@mail.com", false},
        {"ana@@mail.com", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(v.validate_email(c.email).is_valid, c.valid) << c.email;
}

TEST(AuthValidator, PatternsAreCompiledOnFirstUseAndKept) {
    AuthValidator v;
    EXPECT_TRUE(v.validate_username_for_registration("ana").is_valid);
    v.username_pattern = "^[0-9]+$";
    EXPECT_TRUE(v.validate_username_for_registration("ana").is_valid) << "a later pattern is not picked up";
    AuthValidator fresh;
    fresh.username_pattern = "^[0-9]+$";
    EXPECT_FALSE(fresh.validate_username_for_registration("ana").is_valid);
}

TEST(AuthValidator, Sanitizers) {
    EXPECT_EQ(AuthValidator::sanitize_username("  Ana_1 \t"), "Ana_1");
    EXPECT_EQ(AuthValidator::sanitize_email("  Ana.Maria@Mail.COM \n"), "ana.maria@mail.com");
}

} // namespace
} // namespace vordane
