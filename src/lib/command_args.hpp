#pragma once

// Reads the named arguments of one command call. Every reader names the key and the command in
// its error, so the page learns which argument of which call was wrong.

#include "lib/result.hpp"
#include "lib/json.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <tuple>
#include <type_traits>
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

    std::string_view command() const { return m_command; }

private:
    // The value under `key`, or the error for a missing (or null) one.
    Result<const Json*> find(std::string_view key) const;

    std::string_view m_command;
    const Json& m_args;
};

// How a command's arguments are decoded into its struct: `ArgReader<T>::read` reads one key into
// a field of type T. Strings, booleans, unsigned integers and colours are read here; a module
// adds a specialisation for a value of its own.
template<typename T>
struct ArgReader;

template<>
struct ArgReader<std::string> {
    static Result<std::string> read(const CommandArgs& args, std::string_view key) { return args.string(key); }
};
template<>
struct ArgReader<bool> {
    static Result<bool> read(const CommandArgs& args, std::string_view key) { return args.boolean(key); }
};
template<>
struct ArgReader<uint64_t> {
    static Result<uint64_t> read(const CommandArgs& args, std::string_view key) { return args.unsigned_integer(key); }
};
template<>
struct ArgReader<std::array<uint8_t, 3>> {
    static Result<std::array<uint8_t, 3>> read(const CommandArgs& args, std::string_view key) { return args.rgb(key); }
};

// An optional argument: none when the key is missing or null (or the arguments are no object),
// else read as T.
template<typename T>
struct ArgReader<std::optional<T>> {
    static Result<std::optional<T>> read(const CommandArgs& args, std::string_view key)
    {
        if (!args.value(key))
            return std::optional<T>();
        auto value = ArgReader<T>::read(args, key);
        if (!value)
            return value.error();
        return std::optional<T>(std::move(*value));
    }
};

// One field of an arguments struct: the JSON key and the member it fills.
template<typename Args, typename T>
struct ArgField {
    std::string_view key;
    T Args::*member;
};

template<typename Args, typename T>
constexpr ArgField<Args, T> arg_field(std::string_view key, T Args::*member)
{
    return { key, member };
}

// Decodes `json` into `Args`, whose `static constexpr std::tuple fields` lists its keys in the
// order they are checked: the first key that is missing or wrong is the error, naming the key and
// `command`, and no later key is read.
template<typename Args>
Result<Args> decode_args(std::string_view command, const Json& json)
{
    CommandArgs reader(command, json);
    Args args {};
    std::optional<Error> failure;
    auto read = [&](const auto& field) {
        if (failure)
            return;
        using Value = std::remove_cvref_t<decltype(args.*(field.member))>;
        auto value = ArgReader<Value>::read(reader, field.key);
        if (!value) {
            failure = value.error();
            return;
        }
        args.*(field.member) = std::move(*value);
    };
    std::apply([&](const auto&... field) { (read(field), ...); }, Args::fields);
    if (failure)
        return *failure;
    return args;
}

// The text the shell rejects a call of an unknown command with.
std::string unknown_command_text(std::string_view command);

}
