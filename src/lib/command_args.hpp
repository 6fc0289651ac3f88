#pragma once

// Reads the named arguments of one command call. Every reader names the key and the command in
// its error, so the page learns which argument of which call was wrong.

#include "lib/result.hpp"
#include "lib/json.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvello {

class CommandArgs {
public:
    CommandArgs(std::string_view command, const Json& args)
        : m_command(command)
        , m_args(args)
    {
    }

    Result<std::string> string(std::string_view key) const;
    Result<bool> boolean(std::string_view key) const;
    Result<uint64_t> unsigned_integer(std::string_view key) const;
    // An integer in [min, max].
    Result<int64_t> integer(std::string_view key, int64_t min, int64_t max) const;
    // Exactly three integers from 0 to 255.
    Result<std::array<uint8_t, 3>> rgb(std::string_view key) const;
    // The raw value, present and not null; its reader checks the rest.
    Result<Json> value(std::string_view key) const;

    // The argument error for `key`, with `problem` saying what was wrong.
    Error invalid(std::string_view key, std::string_view problem) const;

private:
    // The value under `key`, or the error for a missing (or null) one.
    Result<const Json*> find(std::string_view key) const;

    std::string_view m_command;
    const Json& m_args;
};

// The text the shell rejects a call of an unknown command with.
std::string unknown_command_text(std::string_view command);

}
