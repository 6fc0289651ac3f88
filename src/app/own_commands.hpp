#pragma once

// The host's own commands, the 24 names the page calls without a plugin prefix: each body
// decodes its arguments (app/command_args.hpp), runs its module's command and turns the result
// into the page's answer. Their rows are in the one command table (app/commands.cpp).

#include "app/command_reply.hpp"
#include "lib/command_error.hpp"
#include "shell/shell.hpp"

#include <boost/asio/awaitable.hpp>

namespace tarvello {

// Rejection values: an account command's message as a string; an offline command's record.
Json into_auth_reply(const Error& error);
Json into_command_reply(CommandError error);

// Synchronous commands, on the main thread: host values first, then the JSON keys in order.
CommandReply app_quit_wrapper(shell::AppHandle& app, const shell::Invoke& invoke);
CommandReply window_chrome_wrapper(shell::AppHandle& app, const shell::Invoke& invoke);
CommandReply window_set_fullscreen_wrapper(shell::AppHandle& app, const shell::Invoke& invoke);
CommandReply deep_link_ready_wrapper(shell::AppHandle& app, const shell::Invoke& invoke);
CommandReply media_update_wrapper(shell::AppHandle& app, const shell::Invoke& invoke);
CommandReply media_clear_wrapper(shell::AppHandle& app, const shell::Invoke& invoke);
CommandReply auth_has_session_wrapper(shell::AppHandle& app, const shell::Invoke& invoke);
CommandReply offline_directory_wrapper(shell::AppHandle& app, const shell::Invoke& invoke);
CommandReply offline_free_bytes_wrapper(shell::AppHandle& app, const shell::Invoke& invoke);
CommandReply offline_cancel_wrapper(shell::AppHandle& app, const shell::Invoke& invoke);

// Whether a refresh token is stored. Reads the credential store only; the token never leaves here.
bool auth_has_session(shell::AppHandle& app);

// Asynchronous commands: tasks on the shared runtime, each decoding its arguments inside.
boost::asio::awaitable<CommandReply> auth_status_task(shell::AppHandle& app, const shell::Invoke& invoke);
boost::asio::awaitable<CommandReply> auth_login_task(shell::AppHandle& app, const shell::Invoke& invoke);
boost::asio::awaitable<CommandReply> auth_register_task(shell::AppHandle& app, const shell::Invoke& invoke);
boost::asio::awaitable<CommandReply> auth_oauth_start_task(shell::AppHandle& app, const shell::Invoke& invoke);
boost::asio::awaitable<CommandReply> auth_access_token_task(shell::AppHandle& app, const shell::Invoke& invoke);
boost::asio::awaitable<CommandReply> auth_refresh_task(shell::AppHandle& app, const shell::Invoke& invoke);
boost::asio::awaitable<CommandReply> auth_logout_task(shell::AppHandle& app, const shell::Invoke& invoke);
boost::asio::awaitable<CommandReply> auth_logout_all_task(shell::AppHandle& app, const shell::Invoke& invoke);
boost::asio::awaitable<CommandReply> auth_forget_task(shell::AppHandle& app, const shell::Invoke& invoke);
boost::asio::awaitable<CommandReply> offline_files_task(shell::AppHandle& app, const shell::Invoke& invoke);
boost::asio::awaitable<CommandReply> offline_verify_task(shell::AppHandle& app, const shell::Invoke& invoke);
boost::asio::awaitable<CommandReply> offline_remove_task(shell::AppHandle& app, const shell::Invoke& invoke);
boost::asio::awaitable<CommandReply> offline_download_task(shell::AppHandle& app, const shell::Invoke& invoke);
boost::asio::awaitable<CommandReply> offline_save_artwork_task(shell::AppHandle& app, const shell::Invoke& invoke);

}
