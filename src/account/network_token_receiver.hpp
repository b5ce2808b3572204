// What the account layer asks of the network service: take the backend token of the current sign-in ("" at
// sign-out) for the matchmaking calls it makes. The network service node ("NetworkManager") implements it;
// the account layer finds it by that service name and hands nothing over while it is absent (a client
// built without online play, the tests).
#pragma once

#include <string>

namespace vordane {

class NetworkTokenReceiver {
  public:
    virtual ~NetworkTokenReceiver() = default;
    virtual void set_api_auth_token(const std::string& token) = 0;
};

} // namespace vordane
