#pragma once

// How a command's answer reaches the page: once, as JSON, whatever the body did.

#include "shell/shell.hpp"

#include <boost/asio/awaitable.hpp>

namespace tarvello {

// What a command answers: a value that resolves the page's call, or one that rejects it.
struct CommandReply {
    bool ok { true };
    Json value;
};

inline CommandReply resolved(Json value)
{
    return { true, std::move(value) };
}

inline CommandReply rejected(Json value)
{
    return { false, std::move(value) };
}

// Settles the call with `reply`. A value that cannot be written as JSON (a text that is not
// UTF-8, say a file name) rejects the call with the writing error's text instead.
void settle_reply(const shell::Resolver& resolver, CommandReply reply);

// Awaits `body` and settles the call with its reply; a body that throws settles it with
// `on_failure`, so the page is answered exactly once.
boost::asio::awaitable<void> answer_from(boost::asio::awaitable<CommandReply> body, shell::Resolver resolver, CommandReply on_failure);

}
