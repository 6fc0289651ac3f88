#pragma once

// The system's store of secrets, by service and account. The refresh token lives only here.

#include "lib/result.hpp"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello::platform {

// Error codes a store answers with that callers tell apart from a refused write.
// No Secret Service answers on the session bus (or there is no session bus).
inline constexpr std::string_view kNoSecretService = "no_secret_service";
// The service runs but its default collection is missing or locked.
inline constexpr std::string_view kCredentialStoreLocked = "locked";

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // nullopt when there is no entry; an error when the store cannot be read.
    virtual Result<std::optional<std::string>> read(const std::string& service, const std::string& account) = 0;
    virtual Result<void> write(const std::string& service, const std::string& account, const std::string& secret) = 0;
    // Deleting an entry that does not exist succeeds.
    virtual Result<void> erase(const std::string& service, const std::string& account) = 0;
};

}
