#pragma once

#include "lib/result.hpp"
#include "lib/json.hpp"

namespace tarvello {

// The failure record of the offline commands: a fixed code word and a finished sentence.
using CommandError = Error;

inline CommandError command_error(std::string_view code, std::string_view message)
{
    return CommandError { std::string(code), std::string(message) };
}

// One row of a module's error table (see offline/errors.hpp): a fixed code word and a fixed text.
struct ErrorText {
    std::string_view code;
    std::string_view message;

    operator Error() const { return make_error(std::string(code), std::string(message)); }
};

// {"code", "message"} and nothing else; the keys sort in that order.
inline Json serialize_command_error(CommandError error)
{
    return Json { { "code", std::move(error.code) }, { "message", std::move(error.message) } };
}

}
