#pragma once

// Opens addresses in the user's default applications.

#include "shell/shell.hpp"

#include <optional>
#include <string>

namespace tarvello::shell {

// WebKit's web processes publish an MPRIS player of their own for any audio the page plays, and
// it would answer the media keys beside the host's player. They find the session bus through the
// environment they inherit, so once this process holds its own connection (which every GDBus user
// here shares) the variable points nowhere; programs the host opens get the bus back through their
// launch context. Answers the address children should see, nullopt when it was not set.
std::optional<std::string> hide_session_bus_from_web_processes();

class GioOpener final : public Opener {
public:
    void set_session_bus_address(std::optional<std::string> address)
    {
        m_bus_address = std::move(address);
        m_restore_bus = true;
    }

    Result<void> open_url(const std::string& url) override;

private:
    std::optional<std::string> m_bus_address;
    bool m_restore_bus { false };
};

}
