#pragma once

#include "platform/credential_store.hpp"

#include <memory>
#include <string>

namespace tarvello::auth {

// The managed session. Its constructor takes no arguments: the service origin is built in and the
// credential entry is fixed.
class AuthState {
public:
    AuthState();
    AuthState(std::string service_origin, std::string credential_service, std::shared_ptr<platform::CredentialStore> store);

    const std::string& service_origin() const { return m_service_origin; }
    const std::string& credential_service() const { return m_credential_service; }
    const std::string& credential_account() const { return m_credential_account; }
    platform::CredentialStore& credentials() { return *m_store; }

private:
    std::string m_service_origin;
    std::string m_credential_service;
    std::string m_credential_account;
    std::shared_ptr<platform::CredentialStore> m_store;
};

}
