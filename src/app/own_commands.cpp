/*
 * Connects the page's calls to the modules for windows, media, accounts, deep links and offline
 * files. A body that takes arguments decodes them through `args_of` and answers a decoding error
 * with `argument_error`, so its module is not run on bad input. Small helpers then turn the
 * module's result into a reply and fix whether a rejection is a string or a record. State that
 * outlives a call is held by the app handle and fetched by its type.
 */
#include "app/own_commands.hpp"

#include "app/command_args.hpp"
#include "auth/auth_state.hpp"
#include "auth/commands.hpp"
#include "deep_link/deep_link.hpp"
#include "window/window.hpp"
#include "media/media.hpp"
#include "offline/offline.hpp"
#include "platform/disk_space.hpp"

namespace tarvello {

namespace {

using boost::asio::awaitable;
using shell::AppHandle;
using shell::Invoke;

// The shell's argument error: a text naming the key and the command.
CommandReply argument_error(const Error& error)
{
    // Stays plain text even for commands that otherwise reject with a record, such as
    // `offline_remove_task`, so the page can meet both shapes from one command.
    return rejected(error.message);
}

// Window and media commands: null, or their short text.
CommandReply null_or_text(const Result<void>& result)
{
    return result ? resolved(nullptr) : rejected(result.error().message);
}

// The same as `null_or_text` on success, but a failure goes through `into_command_reply` and
// reaches the page as a record.
CommandReply null_or_record(const Result<void>& result)
{
    return result ? resolved(nullptr) : rejected(into_command_reply(result.error()));
}

// `Args` supplies the keys and their order through its `fields`; the command's name goes along for
// the error text.
template<typename Args>
Result<Args> args_of(const Invoke& invoke)
{
    return decode_args<Args>(invoke.command, invoke.args);
}

// Awaits an account call and moves its JSON into the reply. An exception is not caught here: it
// travels up through the command's task to `answer_from`, which answers with the fallback.
awaitable<CommandReply> auth_reply(awaitable<Result<Json>> body)
{
    auto result = co_await std::move(body);
    if (!result)
        co_return rejected(into_auth_reply(result.error()));
    co_return resolved(std::move(*result));
}

auth::AuthState& auth_state(AppHandle& app)
{
    return app.state<auth::AuthState>();
}

}

// Synchronous commands.

CommandReply app_quit_wrapper(AppHandle& app, const Invoke&)
{
    app_quit(app);
    return resolved(nullptr);
}

CommandReply window_set_fullscreen_wrapper(AppHandle& app, const Invoke& invoke)
{
    // The window is looked up before the arguments are decoded, so a call with both a missing
    // window and bad arguments is told about the window.
    auto window = app.get_window(invoke.window_label);
    if (!window)
        return rejected("the window that called " + invoke.command + " is gone");
    auto args = args_of<FullscreenArgs>(invoke);
    if (!args)
        return argument_error(args.error());
    return null_or_text(window_set_fullscreen(*window, args->enter));
}

CommandReply auth_has_session_wrapper(AppHandle& app, const Invoke&)
{
    return resolved(auth_has_session(app));
}

CommandReply offline_directory_wrapper(AppHandle& app, const Invoke&)
{
    auto directory = offline::offline_directory(app);
    if (!directory)
        return rejected(into_command_reply(directory.error()));
    return resolved(*directory);
}

CommandReply offline_free_bytes_wrapper(AppHandle& app, const Invoke&)
{
    auto free = offline::offline_free_bytes(app, app.state<platform::DiskSpace>());
    // Having no figure is not a failure: the call resolves with null, so the page must expect
    // either a number or null.
    return resolved(free ? Json(*free) : Json(nullptr));
}

CommandReply offline_cancel_wrapper(AppHandle&, const Invoke& invoke)
{
    auto args = args_of<TrackIdArgs>(invoke);
    if (!args)
        return argument_error(args.error());
    // Once the id is decoded the answer is null, and nothing in it tells the page whether there
    // was a download to cancel.
    offline::offline_cancel(args->track_id);
    return resolved(nullptr);
}

// Keeps the message alone; whatever else the error holds does not reach the page.
Json into_auth_reply(const Error& error)
{
    return error.message;
}

Json into_command_reply(CommandError error)
{
    return serialize_command_error(std::move(error));
}

CommandReply deep_link_ready_wrapper(AppHandle& app, const Invoke&)
{
    // An empty result resolves with null, so having no path to open is an ordinary answer and not
    // a rejection.
    auto path = deep_link::deep_link_ready(app.state<deep_link::DeepLinkState>());
    return resolved(path ? Json(std::move(*path)) : Json(nullptr));
}

CommandReply window_chrome_wrapper(AppHandle& app, const Invoke& invoke)
{
    auto args = args_of<WindowChromeArgs>(invoke);
    if (!args)
        return argument_error(args.error());
    // Works through the app, not through the calling window, so there is no window lookup that
    // could fail as in `window_set_fullscreen_wrapper`.
    return null_or_text(window_chrome(app, args->background, args->dark));
}

CommandReply media_clear_wrapper(AppHandle& app, const Invoke&)
{
    return null_or_text(media::media_clear(app, app.state<media::MediaState>()));
}

CommandReply media_update_wrapper(AppHandle& app, const Invoke& invoke)
{
    auto& state = app.state<media::MediaState>();
    auto args = args_of<MediaUpdateArgs>(invoke);
    if (!args)
        return argument_error(args.error());
    return null_or_text(media::media_update(app, state, args->playing));
}

bool auth_has_session(AppHandle& app)
{
    auto& state = app.state<auth::AuthState>();
    auto stored = state.credentials().read(state.credential_service(), state.credential_account());
    // Two layers have to hold: the read succeeded, and it found an entry. A store that cannot be
    // read therefore gives false, just like an empty one, and the page sees no error.
    return stored.has_value() && stored->has_value();
}

// Asynchronous commands. Each decodes its arguments inside its task.

awaitable<CommandReply> auth_status_task(AppHandle& app, const Invoke&)
{
    co_return co_await auth_reply(auth::auth_status(auth_state(app)));
}

awaitable<CommandReply> auth_login_task(AppHandle& app, const Invoke& invoke)
{
    auto& state = auth_state(app);
    auto args = args_of<LoginArgs>(invoke);
    if (!args)
        co_return argument_error(args.error());
    // `args` belongs to this coroutine and is not read again, so both strings can be moved out of
    // it.
    co_return co_await auth_reply(auth::auth_login(state, std::move(args->email), std::move(args->password)));
}

awaitable<CommandReply> auth_register_task(AppHandle& app, const Invoke& invoke)
{
    auto& state = auth_state(app);
    auto args = args_of<RegisterArgs>(invoke);
    if (!args)
        co_return argument_error(args.error());
    co_return co_await auth_reply(
        auth::auth_register(state, std::move(args->email), std::move(args->password), std::move(args->display_name)));
}

awaitable<CommandReply> auth_oauth_start_task(AppHandle& app, const Invoke& invoke)
{
    auto& state = auth_state(app);
    auto args = args_of<OAuthStartArgs>(invoke);
    if (!args)
        co_return argument_error(args.error());
    co_return co_await auth_reply(auth::auth_oauth_start(app, state, std::move(args->provider)));
}

awaitable<CommandReply> auth_access_token_task(AppHandle& app, const Invoke&)
{
    co_return co_await auth_reply(auth::auth_access_token(auth_state(app)));
}

awaitable<CommandReply> auth_refresh_task(AppHandle& app, const Invoke&)
{
    co_return co_await auth_reply(auth::auth_refresh(auth_state(app)));
}

namespace {

// Once an account has signed out, the system's media controls show nothing of what it played,
// whether or not its page told them so before it left for the sign-in screen.
void forget_the_accounts_song(AppHandle& app)
{
    // The callers are tasks on the shared runtime, while the media commands run on the main
    // thread, so the clearing is handed over to it. Its result is dropped because the reply to the
    // sign-out does not depend on it. The lambda holds `app` by reference, so the handle must
    // outlive the queued work.
    app.run_on_main([&app] { (void)media::media_clear(app, app.state<media::MediaState>()); });
}

}

awaitable<CommandReply> auth_logout_task(AppHandle& app, const Invoke&)
{
    // The controls are cleared only after the sign-out has finished. If it throws, the clearing is
    // skipped and the page gets the fallback rejection; otherwise the answer is null.
    co_await auth::auth_logout(auth_state(app));
    forget_the_accounts_song(app);
    co_return resolved(nullptr);
}

awaitable<CommandReply> auth_logout_all_task(AppHandle& app, const Invoke&)
{
    // Keeps the same order as `auth_logout_task`: sign out first, then clear the song.
    co_await auth::auth_logout_all(auth_state(app));
    forget_the_accounts_song(app);
    co_return resolved(nullptr);
}

awaitable<CommandReply> auth_forget_task(AppHandle& app, const Invoke&)
{
    // Unlike the two sign-out tasks, this one does not call `forget_the_accounts_song`.
    co_await auth::auth_forget(auth_state(app));
    co_return resolved(nullptr);
}

awaitable<CommandReply> offline_files_task(AppHandle& app, const Invoke&)
{
    auto files = co_await offline::offline_files(app);
    // Rejects with the bare message, in line with its table row, which does not ask for a record
    // as the download and remove rows do.
    if (!files)
        co_return rejected(files.error().message);
    co_return resolved(std::move(*files));
}

awaitable<CommandReply> offline_verify_task(AppHandle& app, const Invoke& invoke)
{
    auto args = args_of<VerifyArgs>(invoke);
    if (!args)
        co_return argument_error(args.error());
    // The outcome of the check resolves the call as it stands. A rejection comes only from
    // arguments that do not decode, from an exception, or from a value that cannot be written as
    // JSON.
    co_return resolved(co_await offline::offline_verify(app, std::move(args->file_name), args->bytes));
}

awaitable<CommandReply> offline_remove_task(AppHandle& app, const Invoke& invoke)
{
    auto args = args_of<FileNameArgs>(invoke);
    if (!args)
        co_return argument_error(args.error());
    co_return null_or_record(co_await offline::offline_remove(app, std::move(args->file_name)));
}

awaitable<CommandReply> offline_download_task(AppHandle& app, const Invoke& invoke)
{
    auto source = args_of<TrackSourceArgs>(invoke);
    if (!source)
        co_return argument_error(source.error());
    auto file = co_await offline::offline_download(app, std::move(source->track_id), std::move(source->url));
    if (!file)
        co_return rejected(into_command_reply(file.error()));
    // Each inner pair starts with a string, so the list becomes an object: a file "a.bin" of 10
    // bytes gives {"fileName": "a.bin", "bytes": 10}.
    co_return resolved(Json { { "fileName", std::move(file->file_name) }, { "bytes", file->bytes } });
}

awaitable<CommandReply> offline_save_artwork_task(AppHandle& app, const Invoke& invoke)
{
    auto source = args_of<TrackSourceArgs>(invoke);
    if (!source)
        co_return argument_error(source.error());
    auto file_name = co_await offline::offline_save_artwork(app, std::move(source->track_id), std::move(source->url));
    if (!file_name)
        co_return rejected(into_command_reply(file_name.error()));
    // Resolves with the file name as a bare string, not with an object like the one
    // `offline_download_task` returns, although both take the same arguments.
    co_return resolved(std::move(*file_name));
}

}
