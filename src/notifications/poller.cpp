#include "notifications/poller.hpp"

namespace tarvello::notifications {

// Until the inbox is polled there is nothing to show; the task ends at once.
boost::asio::awaitable<void> poll_push_inbox(shell::AppHandle&)
{
    co_return;
}

}
