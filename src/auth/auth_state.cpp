#include "auth/auth_state.hpp"

#include "config/build_settings.hpp"

namespace tarvello::auth {

AuthState::AuthState()
    : m_service_origin(config::build::kServiceOrigin)
    , m_credential_account("refresh-token")
{
}

}
