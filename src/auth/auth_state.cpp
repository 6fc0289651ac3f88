#include "auth/auth_state.hpp"

#include "config/build_settings.hpp"
#include "platform/fake/memory_credential_store.hpp"

namespace tarvello::auth {

AuthState::AuthState()
    : AuthState(std::string(config::build::kServiceOrigin), std::string(config::build::kAppIdentifier),
          std::make_shared<platform::MemoryCredentialStore>())
{
}

AuthState::AuthState(std::string service_origin, std::string credential_service, std::shared_ptr<platform::CredentialStore> store)
    : m_service_origin(std::move(service_origin))
    , m_credential_service(std::move(credential_service))
    , m_credential_account("refresh-token")
    , m_store(std::move(store))
{
}

}
