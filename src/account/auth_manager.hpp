// The authentication service node "AuthManager": the screens sign the player in and out through it. It
// owns one AuthManagerCore for the run, decides online or offline once at start, and turns the core's
// results into dictionaries: AuthUserInfo {"id", "username", "display_name", "email", "is_guest",
// "provider", "elo_rating", "c_bills"} and AuthErrorInfo {"message", "code"}.
//
// The backend token of each online sign-in, and each token the backend client refreshes, goes to the
// network service through NetworkTokenReceiver (found by the service name "NetworkManager"; "" at
// sign-out). A local token of an offline sign-in never leaves this layer. A session remembered on the
// device signs the player in again at start when it was made in the mode this run decided on (an online
// one only once the backend has accepted its token); listeners then hear auth_state_changed(true) and
// login_completed as after a sign-in.
#pragma once

#include "account/auth_manager_core.hpp"
#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/task.hpp"
#include "engine/core/value.hpp"

#include <memory>
#include <string>

namespace vordane {

class NetworkTokenReceiver;

class AuthManager : public Node {
  public:
    static constexpr const char* SERVICE_NAME = "AuthManager";
    static constexpr const char* NETWORK_SERVICE_NAME = "NetworkManager";
    static constexpr int DEFAULT_ELO = 1000;

    explicit AuthManager(std::shared_ptr<CredentialStore> credentials = nullptr);
    ~AuthManager() override;

    Signal<const Dict&> login_completed;
    Signal<const Dict&> login_failed;
    // A registration succeeded. It signs in as well, except an online registration whose follow-up login
    // failed: then is_authenticated() stays false and the user info carries "signed_in": false.
    Signal<const Dict&> registration_completed;
    Signal<const Dict&> registration_failed;
    Signal<> logout_completed;
    Signal<bool> auth_state_changed;

    // True once the start-up mode decision (and the check of a remembered session) has finished.
    bool connection_check_done = false;

    void login_with_credentials(const std::string& username, const std::string& password,
                                bool remember_me = true);
    void register_user(const std::string& username, const std::string& password,
                       const std::string& email = "");
    void login_as_guest();
    void logout();
    bool is_authenticated() const { return _signed_in; }
    // AuthUserInfo of the signed-in user; {} when signed out.
    const Dict& get_current_user() const { return _current_user; }
    bool is_online() const { return _core && _core->is_online(); }
    // The backend token of the current online sign-in; "" offline and when signed out.
    const std::string& get_auth_token() const { return _auth_token; }
    // The network service reports that the backend refused the token.
    void _on_network_session_expired();

    AuthManagerCore* get_core() const { return _core.get(); }

    static Dict user_info(const UserData& user, bool registration = false);
    static Dict error_info(const AuthResult& result, const char* fallback_message);

  protected:
    void _enter_tree() override;

  private:
    Task<> _decide_mode();
    Task<bool> _resume_remembered_session();
    void _on_sign_in_result(const AuthResult& result, bool registration);
    void _hand_over_token(const std::string& token);
    NetworkTokenReceiver* _network_service() const;

    std::shared_ptr<CredentialStore> _credentials;
    std::shared_ptr<AuthManagerCore> _core;
    Dict _current_user;
    bool _signed_in = false;
    std::string _auth_token;
};

} // namespace vordane
