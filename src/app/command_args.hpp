#pragma once

// The arguments of each own command that takes any, as one struct each. `fields` lists the keys
// in the order they are checked; `decode_args` (lib/command_args.hpp) reads them.

#include "lib/command_args.hpp"
#include "media/media.hpp"
#include "shell/shell.hpp"

#include <array>
#include <optional>
#include <cstdint>
#include <string>
#include <tuple>

namespace tarvello {

// media_update's `playing`: present and not null, then checked whole by media's own reader.
template<>
struct ArgReader<media::NowPlaying> {
    static Result<media::NowPlaying> read(const CommandArgs& args, std::string_view key);
};

// A window's size, {width, height}, each from 1 to the largest window dimension.
template<>
struct ArgReader<shell::Size> {
    static Result<shell::Size> read(const CommandArgs& args, std::string_view key);
};

// A window's position, {x, y}, each within the window system's coordinates.
template<>
struct ArgReader<shell::Position> {
    static Result<shell::Position> read(const CommandArgs& args, std::string_view key);
};

struct FullscreenArgs {
    bool enter { false };
    static constexpr std::tuple fields { arg_field("enter", &FullscreenArgs::enter) };
};

struct WindowChromeArgs {
    std::array<uint8_t, 3> background {};
    bool dark { false };
    static constexpr std::tuple fields { arg_field("background", &WindowChromeArgs::background),
        arg_field("dark", &WindowChromeArgs::dark) };
};

struct MediaUpdateArgs {
    media::NowPlaying playing;
    static constexpr std::tuple fields { arg_field("playing", &MediaUpdateArgs::playing) };
};

struct LoginArgs {
    std::string email;
    std::string password;
    static constexpr std::tuple fields { arg_field("email", &LoginArgs::email), arg_field("password", &LoginArgs::password) };
};

struct RegisterArgs {
    std::string email;
    std::string password;
    std::string display_name;
    static constexpr std::tuple fields { arg_field("email", &RegisterArgs::email), arg_field("password", &RegisterArgs::password),
        arg_field("displayName", &RegisterArgs::display_name) };
};

struct OAuthStartArgs {
    std::string provider;
    static constexpr std::tuple fields { arg_field("provider", &OAuthStartArgs::provider) };
};

struct TrackIdArgs {
    std::string track_id;
    static constexpr std::tuple fields { arg_field("trackId", &TrackIdArgs::track_id) };
};

struct FileNameArgs {
    std::string file_name;
    static constexpr std::tuple fields { arg_field("fileName", &FileNameArgs::file_name) };
};

struct VerifyArgs {
    std::string file_name;
    uint64_t bytes { 0 };
    static constexpr std::tuple fields { arg_field("fileName", &VerifyArgs::file_name), arg_field("bytes", &VerifyArgs::bytes) };
};

// The two download commands share their arguments.
struct TrackSourceArgs {
    std::string track_id;
    std::string url;
    static constexpr std::tuple fields { arg_field("trackId", &TrackSourceArgs::track_id), arg_field("url", &TrackSourceArgs::url) };
};

// The window commands: the optional window they act on (the caller's when none is named), then
// each operation's own arguments.
struct TargetArgs {
    std::optional<std::string> label;
    static constexpr std::tuple fields { arg_field("label", &TargetArgs::label) };
};

struct SettingArgs {
    bool value { false };
    static constexpr std::tuple fields { arg_field("value", &SettingArgs::value) };
};

struct SizeArgs {
    shell::Size size;
    static constexpr std::tuple fields { arg_field("size", &SizeArgs::size) };
};

// No size removes the smallest size.
struct MinSizeArgs {
    std::optional<shell::Size> size;
    static constexpr std::tuple fields { arg_field("size", &MinSizeArgs::size) };
};

struct PositionArgs {
    shell::Position position;
    static constexpr std::tuple fields { arg_field("position", &PositionArgs::position) };
};

struct EventArgs {
    std::string event;
    static constexpr std::tuple fields { arg_field("event", &EventArgs::event) };
};

struct UrlArgs {
    std::string url;
    static constexpr std::tuple fields { arg_field("url", &UrlArgs::url) };
};

}
