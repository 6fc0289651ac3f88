/*
 * Turns JSON command arguments into typed values for the commands that take them. Each reader
 * fetches the value under its key, converts it and reports a failure through the arguments object,
 * so the error names the key. Size and position share one helper and differ only in field names
 * and limits.
 */
#include "app/command_args.hpp"

namespace tarvello {

namespace {

// X11 carries window geometry in 16-bit fields.
constexpr int64_t kMinCoordinate = -32768;
constexpr int64_t kMaxCoordinate = 32767;
constexpr int64_t kMaxDimension = 32767;

// Reads the two integers of the object under `key`; an error names the key, then the field.
Result<std::pair<int, int>> integer_pair(const CommandArgs& args, std::string_view key, std::string_view first,
    std::string_view second, int64_t min, int64_t max)
{
    auto value = args.value(key);
    if (!value)
        return value.error();
    // Wraps the nested object as arguments of the same command, so its fields go through the same
    // integer checks as top-level ones.
    CommandArgs inner(args.command(), *value);
    auto a = inner.integer(first, min, max);
    if (!a)
        return args.invalid(key, a.error().message);
    auto b = inner.integer(second, min, max);
    if (!b)
        return args.invalid(key, b.error().message);
    // The limits passed in fit in 16 bits, so narrowing to int loses nothing.
    return std::pair { static_cast<int>(*a), static_cast<int>(*b) };
}

}

Result<media::NowPlaying> ArgReader<media::NowPlaying>::read(const CommandArgs& args, std::string_view key)
{
    auto value = args.value(key);
    if (!value)
        return value.error();
    auto playing = media::now_playing_from_json(*value);
    if (!playing)
        return args.invalid(key, playing.error().message);
    return playing;
}

Result<shell::Size> ArgReader<shell::Size>::read(const CommandArgs& args, std::string_view key)
{
    // The lower limit is 1, so a zero width or height is an error.
    auto pair = integer_pair(args, key, "width", "height", 1, kMaxDimension);
    if (!pair)
        return pair.error();
    return shell::Size { pair->first, pair->second };
}

Result<shell::Position> ArgReader<shell::Position>::read(const CommandArgs& args, std::string_view key)
{
    // Negative values are allowed here: x = -100 is accepted, -32769 is not.
    auto pair = integer_pair(args, key, "x", "y", kMinCoordinate, kMaxCoordinate);
    if (!pair)
        return pair.error();
    return shell::Position { pair->first, pair->second };
}

}
