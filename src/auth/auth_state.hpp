#pragma once

#include <string>

namespace tarvello::auth {

// The managed session. Its constructor takes no arguments: the service origin is built in and the
// credential account is fixed.
class AuthState {
public:
    AuthState();

    const std::string& service_origin() const { return m_service_origin; }
    const std::string& credential_account() const { return m_credential_account; }

private:
    std::string m_service_origin;
    std::string m_credential_account;
};

}
