#include "deep_link/deep_link.hpp"

namespace tarvello::deep_link {

// Until browser sign-in exists no sign-in is ever pending, so a callback has nothing to complete.
boost::asio::awaitable<void> handle_sign_in_callback(shell::AppHandle&, LinkUrl)
{
    co_return;
}

}
