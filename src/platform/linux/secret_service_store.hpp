#pragma once

// The credential store on Linux: the freedesktop Secret Service (GNOME Keyring, KWallet) through
// libsecret. Entries are items with the attributes "service" and "account" in the default
// collection. Nothing ever prompts: a locked keyring counts as unreadable, so a call can never
// wait on a dialog nobody answers. Safe to call from any thread.

#include "platform/credential_store.hpp"

namespace tarvello::platform {

class SecretServiceStore final : public CredentialStore {
public:
    Result<std::optional<std::string>> read(const std::string& service, const std::string& account) override;
    Result<void> write(const std::string& service, const std::string& account, const std::string& secret) override;
    Result<void> erase(const std::string& service, const std::string& account) override;
};

}
