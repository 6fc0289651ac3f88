/*
 * A credential store held in a map, where one mutex covers each operation from its counter to its
 * result. Public flags choose which operations fail, and a failed one leaves the stored entries
 * untouched.
 */
#pragma once

#include "platform/credential_store.hpp"

namespace tarvello::platform {

// Keeps secrets in memory for tests; can be told to fail each operation.
class MemoryCredentialStore final : public CredentialStore {
public:
    Result<std::optional<std::string>> read(const std::string& service, const std::string& account) override
    {
        std::lock_guard lock(m_mutex);
        // Counted before the failure test, so refused reads count too; erase() does the same.
        ++reads;
        if (fail_reads)
            return make_error("credential_store", "the store is locked");
        auto found = m_entries.find({ service, account });
        if (found == m_entries.end())
            return std::optional<std::string>();
        return std::optional<std::string>(found->second);
    }

    Result<void> write(const std::string& service, const std::string& account, const std::string& secret) override
    {
        std::lock_guard lock(m_mutex);
        if (fail_writes)
            return make_error("credential_store", "the store refused the write");
        m_entries[{ service, account }] = secret;
        return {};
    }

    Result<void> erase(const std::string& service, const std::string& account) override
    {
        std::lock_guard lock(m_mutex);
        ++erases;
        if (fail_erases)
            return make_error("credential_store", "the store refused the deletion");
        m_entries.erase({ service, account });
        return {};
    }

    // The mutex is private and does not cover direct access, so set the flags before other threads
    // use the store.
    bool fail_reads { false };
    bool fail_writes { false };
    bool fail_erases { false };
    int reads { 0 };
    int erases { 0 };

private:
    std::mutex m_mutex;
    // Keyed by the pair, so ("a", "bc") and ("ab", "c") stay separate entries.
    std::map<std::pair<std::string, std::string>, std::string> m_entries;
};

}
