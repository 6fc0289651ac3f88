#pragma once

// The one command table: every name the page calls, the host's own 24 and the plugin commands
// ("plugin:<plugin>|<command>") a window's capability grants; their arguments, where each runs
// and how its result becomes the page's answer.

#include "lib/command_error.hpp"
#include "app/command_reply.hpp"
#include "shell/shell.hpp"

#include <string_view>

namespace tarvello {

// Dispatches a call from a window's page. Runs on the main thread. A plugin command the window's
// capability does not grant is refused before anything runs. The short commands answer before it
// returns, the notification questions from the main loop, the others from a task on the shared
// runtime. Any other name is rejected at once with a text naming it.
void invoke_handler(shell::AppHandle& app, shell::Invoke invoke);

// Whether `command` is one of the host's own commands, the ones without a plugin prefix (byte
// for byte).
bool is_own_command(std::string_view command);

// Rejection values: an account command's message as a string; an offline command's record.
Json into_auth_reply(const Error& error);
Json into_command_reply(CommandError error);

// The synchronous path of single commands: host values first, then the JSON keys in order.
CommandReply deep_link_ready_wrapper(shell::AppHandle& app, const shell::Invoke& invoke);
CommandReply window_chrome_wrapper(shell::AppHandle& app, const shell::Invoke& invoke);
CommandReply media_clear_wrapper(shell::AppHandle& app, const shell::Invoke& invoke);
CommandReply media_update_wrapper(shell::AppHandle& app, const shell::Invoke& invoke);

// Whether a refresh token is stored. Reads the credential store only; the token never leaves here.
bool auth_has_session(shell::AppHandle& app);

}
