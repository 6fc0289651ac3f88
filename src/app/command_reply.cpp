/*
 * Turns the outcome of a command body into one settling of the page's call, with `answer_from`
 * handing its reply on to `settle_reply`.
 */
#include "app/command_reply.hpp"

namespace tarvello {

void settle_reply(const shell::Resolver& resolver, CommandReply reply)
{
    // A trial write: the text is dropped, and only a throw matters here.
    try {
        (void)reply.value.dump();
    } catch (const Json::exception& error) {
        resolver.reject(std::string(error.what()));
        return;
    }
    if (reply.ok)
        resolver.resolve(std::move(reply.value));
    else
        resolver.reject(std::move(reply.value));
}

boost::asio::awaitable<void> answer_from(boost::asio::awaitable<CommandReply> body, shell::Resolver resolver, CommandReply on_failure)
{
    CommandReply reply;
    try {
        reply = co_await std::move(body);
    } catch (...) {
        reply = std::move(on_failure);
    }
    settle_reply(resolver, std::move(reply));
}

}
