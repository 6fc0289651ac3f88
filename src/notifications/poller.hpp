#pragma once

// The notification poller: started once by the start-up hook as a detached task of the task
// runtime, it lives for the whole run and reports nothing to the hook.

#include <boost/asio/awaitable.hpp>

namespace tarvello::shell {
class AppHandle;
}

namespace tarvello::notifications {

// Reads the service's notification inbox with the session's token and shows what is new as
// desktop notifications.
boost::asio::awaitable<void> poll_push_inbox(shell::AppHandle& app);

}
