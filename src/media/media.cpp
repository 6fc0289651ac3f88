#include "media/media.hpp"

#include "config/build_settings.hpp"
#include "media/errors.hpp"
#include "window/window.hpp"
#include "shell/shell.hpp"
#include "lib/uri.hpp"

#include <algorithm>
#include <limits>
#include <set>
#include <system_error>
#include <vector>

namespace tarvello::media {

namespace {

// URL schemes and host names compare without regard to ASCII case.
bool has_prefix(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && ascii_iequals(text.substr(0, prefix.size()), prefix);
}

Error field_error(std::string_view problem, std::string_view field)
{
    return make_error(std::string(errors::kInvalid), std::string(problem) + " `" + std::string(field) + "`");
}

// The value under `key`: null when the key is missing and `required` is false.
Result<const Json*> field(const Json& object, const char* key, bool required)
{
    auto found = object.find(key);
    if (found == object.end()) {
        if (required)
            return field_error("missing field", key);
        return static_cast<const Json*>(nullptr);
    }
    if (found->is_null())
        return required ? Result<const Json*>(field_error("null for required field", key)) : static_cast<const Json*>(nullptr);
    return &*found;
}

Result<std::string> required_text(const Json& object, const char* key)
{
    auto value = field(object, key, true);
    if (!value)
        return value.error();
    if (!(*value)->is_string())
        return field_error("expected a string for", key);
    return (*value)->get<std::string>();
}

Result<std::optional<std::string>> optional_text(const Json& object, const char* key)
{
    auto value = field(object, key, false);
    if (!value)
        return value.error();
    if (!*value)
        return std::optional<std::string>();
    if (!(*value)->is_string())
        return field_error("expected a string or null for", key);
    return std::optional((*value)->get<std::string>());
}

// A whole number of 0 or more that fits 64 bits; JSON numbers outside that range or with a
// fraction part are parsed as floating point, so they land here as mistyped.
Result<uint64_t> unsigned_number(const Json& object, const char* key)
{
    auto value = field(object, key, true);
    if (!value)
        return value.error();
    if (!(*value)->is_number_unsigned())
        return field_error("expected a whole number of 0 or more for", key);
    return (*value)->get<uint64_t>();
}

// The controls, under the lock; `poisoned` is set when `use` throws half-way.
template<typename Use>
Result<void> with_controls(MediaState& state, Use use)
{
    std::lock_guard lock(state.mutex);
    if (state.poisoned)
        return Error(errors::kPoisoned);
    if (!state.controls)
        return {};
    try {
        return use(*state.controls);
    } catch (...) {
        state.poisoned = true;
        return Error(errors::kPoisoned);
    }
}

// The listeners run outside the lock: they may take locks of their own.
void tell_listeners(shell::AppHandle& app, MediaState& state, const NowPlaying* playing)
{
    std::vector<std::shared_ptr<NowPlayingListener>> listeners;
    {
        std::lock_guard lock(state.mutex);
        listeners = state.listeners;
    }
    for (const auto& listener : listeners)
        listener->now_playing_changed(app, playing);
}

std::optional<std::filesystem::path> file_url_path(std::string_view url)
{
    constexpr std::string_view kFileScheme = "file://";
    if (!has_prefix(url, kFileScheme))
        return std::nullopt;
    std::string_view rest = url.substr(kFileScheme.size());
    // Only local files: "file:///path" or "file://localhost/path".
    if (has_prefix(rest, "localhost/"))
        rest.remove_prefix(std::string_view("localhost").size());
    if (rest.empty() || rest.front() != '/' || rest.find_first_of("?#") != std::string_view::npos)
        return std::nullopt;
    auto decoded = percent_decode(rest);
    if (!decoded || decoded->find('\0') != std::string::npos)
        return std::nullopt;
    return std::filesystem::path(*decoded);
}

bool is_inside(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    auto relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

void send_to_page(shell::AppHandle& app, const Json& payload)
{
    (void)app.emit_to(kMainWindow, kMediaCommandEvent, payload);
}

void send_or_hold(shell::AppHandle& app, Json payload)
{
    auto& commands = app.state<MediaState>().commands;
    {
        std::lock_guard lock(commands.mutex);
        if (!commands.page_listens) {
            if (commands.held.size() == kHeldMediaCommands)
                commands.held.pop_front();
            commands.held.push_back(std::move(payload));
            return;
        }
    }
    // Emitting may hop to the main thread; never with the lock held.
    send_to_page(app, payload);
}

void hold_until_the_page_listens(MediaCommandQueue& commands)
{
    std::lock_guard lock(commands.mutex);
    commands.page_listens = false;
}

std::string file_url_for(const std::filesystem::path& path)
{
    // Letters, digits and "/-._~" stay as written; every other byte is escaped.
    static constexpr std::string_view kEscapedPunctuation = " !\"#$%&'()*+,:;<=>?@[\\]^`{|}";
    return "file://" + percent_encode(path.string(), kEscapedPunctuation);
}

}

Result<NowPlaying> now_playing_from_json(const Json& value)
{
    if (!value.is_object())
        return Error(errors::kNotAnObject);
    auto title = required_text(value, "title");
    if (!title)
        return title.error();
    auto artist = required_text(value, "artist");
    if (!artist)
        return artist.error();
    auto album = optional_text(value, "album");
    if (!album)
        return album.error();
    auto artwork = optional_text(value, "artworkUrl");
    if (!artwork)
        return artwork.error();
    auto is_playing = field(value, "isPlaying", true);
    if (!is_playing)
        return is_playing.error();
    if (!(*is_playing)->is_boolean())
        return field_error("expected a boolean for", "isPlaying");
    auto position = unsigned_number(value, "positionMs");
    if (!position)
        return position.error();
    auto duration = unsigned_number(value, "durationMs");
    if (!duration)
        return duration.error();
    return NowPlaying { std::move(*title), std::move(*artist), std::move(*album), std::move(*artwork),
        (*is_playing)->get<bool>(), *position, *duration };
}

Result<NowPlaying> now_playing_from_text(std::string_view text)
{
    // One set of keys per open object; the parser reports each key before its value.
    std::vector<std::set<std::string>> open_objects;
    std::optional<std::string> duplicate;
    auto watch = [&](int, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::object_start) {
            open_objects.emplace_back();
        } else if (event == Json::parse_event_t::object_end) {
            open_objects.pop_back();
        } else if (event == Json::parse_event_t::key && !open_objects.empty()) {
            if (!open_objects.back().insert(parsed.get<std::string>()).second && !duplicate)
                duplicate = parsed.get<std::string>();
        }
        return true;
    };
    Json value = Json::parse(text, watch, false);
    if (value.is_discarded())
        return Error(errors::kNotJson);
    if (duplicate)
        return field_error("duplicate field", *duplicate);
    return now_playing_from_json(value);
}

std::optional<std::string> artwork_for_controls(const std::string& url, const std::filesystem::path& offline_dir)
{
    if (has_prefix(url, "https://"))
        return url;
    auto path = file_url_path(url);
    if (!path || offline_dir.empty())
        return std::nullopt;
    // Both sides canonical, so that neither "..", a symbolic link nor a second spelling of the
    // folder can lead outside it. A file that does not exist shows no artwork.
    std::error_code error;
    auto file = std::filesystem::canonical(*path, error);
    if (error)
        return std::nullopt;
    auto folder = std::filesystem::canonical(offline_dir, error);
    if (error || !is_inside(file, folder) || !std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    return file_url_for(file);
}

void emit_media_command(shell::AppHandle& app, platform::MediaAction action)
{
    send_or_hold(app, Json { { "action", std::string(platform::media_action_name(action)) } });
}

void emit_media_seek(shell::AppHandle& app, int64_t position_ms)
{
    uint64_t position = position_ms < 0 ? 0 : static_cast<uint64_t>(position_ms);
    send_or_hold(app, Json { { "action", "seek" }, { "positionMs", position } });
}

void emit_media_volume(shell::AppHandle& app, double volume)
{
    send_or_hold(app, Json { { "action", "volume" }, { "volume", volume } });
}

void page_listens_for_media_commands(shell::AppHandle& app)
{
    auto& commands = app.state<MediaState>().commands;
    std::deque<Json> held;
    {
        std::lock_guard lock(commands.mutex);
        commands.page_listens = true;
        held.swap(commands.held);
    }
    for (const auto& payload : held)
        send_to_page(app, payload);
}

Result<void> init_media_controls(shell::AppHandle& app)
{
    return init_media_controls(app, platform::create_media_controls);
}

Result<void> init_media_controls(shell::AppHandle& app, const platform::MediaControlsFactory& create)
{
    if (!app.get_window(kMainWindow))
        return Error(errors::kNoMainWindow);
    // The page that listened is gone: presses wait for the next one to listen.
    auto page_gone = [&app](shell::Window& window) {
        if (window.label() == kMainWindow)
            hold_until_the_page_listens(app.state<MediaState>().commands);
    };
    app.on_page_load_started(page_gone);
    app.on_web_process_ended(page_gone);
    platform::MediaControlsEvents events {
        [&app](platform::MediaAction action) { emit_media_command(app, action); },
        [&app](uint64_t position_ms) {
            emit_media_seek(app, static_cast<int64_t>(std::min<uint64_t>(position_ms, std::numeric_limits<int64_t>::max())));
        },
        [&app](double volume) { emit_media_volume(app, volume); },
        [&app] { restore_main_window(app); },
        [&app] { request_quit(app); },
    };
    auto controls = create({ "Tarvello", "tarvello", std::string(config::build::kAppIdentifier) }, std::move(events));
    if (!controls)
        return controls.error();
    auto& state = app.state<MediaState>();
    std::lock_guard lock(state.mutex);
    if (state.poisoned)
        return Error(errors::kPoisoned);
    state.controls = std::move(*controls);
    return {};
}

Result<void> media_update(shell::AppHandle& app, MediaState& state, const NowPlaying& playing)
{
    tell_listeners(app, state, &playing);
    std::optional<std::string> artwork;
    if (playing.artwork_url)
        artwork = artwork_for_controls(*playing.artwork_url, app.app_local_data_dir() / "offline");
    // Everything is written on every update, so a track without album or artwork never shows
    // the previous track's.
    platform::MediaMetadata metadata { playing.title, playing.artist, playing.album, std::move(artwork), playing.duration_ms };
    auto status = playing.is_playing ? platform::PlaybackStatus::Playing : platform::PlaybackStatus::Paused;
    return with_controls(state, [&](platform::MediaControls& controls) {
        return controls.set_now_playing(metadata, status, playing.position_ms);
    });
}

Result<void> media_clear(shell::AppHandle& app, MediaState& state)
{
    tell_listeners(app, state, nullptr);
    // Nothing of the last track stays on show: a desktop widget or the lock screen would tell
    // whoever sits at the computer next what was played.
    return with_controls(state, [](platform::MediaControls& controls) { return controls.clear(); });
}

}
