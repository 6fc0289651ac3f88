/*
 * Reads a command's arguments by key from its JSON object, checking type and range. The getters
 * all begin with find, which yields a pointer to a present, non-null value or an error; they then
 * test the type before converting, so a mismatch comes back as invalid_args and not as an
 * exception.
 */
#include "lib/command_args.hpp"

#include <limits>

namespace tarvello {

namespace {

// Whether `value` is an integer (never a fraction) in [min, max]; on success `out` holds it.
bool integer_in_range(const Json& value, int64_t min, int64_t max, int64_t& out)
{
    if (value.is_number_unsigned()) {
        auto number = value.get<uint64_t>();
        // The first test protects the cast: a number above 9223372036854775807 would turn negative
        // and slip under `max`.
        if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) || static_cast<int64_t>(number) > max)
            return false;
        out = static_cast<int64_t>(number);
        // `out` may be written even when `min` refuses the number, so callers read it only after
        // true.
        return out >= min;
    }
    if (value.is_number_integer()) {
        out = value.get<int64_t>();
        return out >= min && out <= max;
    }
    return false;
}

}

Error CommandArgs::invalid(std::string_view key, std::string_view problem) const
{
    // The text names the key, the command and the problem, but does not repeat the value received.
    return make_error("invalid_args",
        "invalid argument `" + std::string(key) + "` for command `" + std::string(m_command) + "`: " + std::string(problem));
}

Result<const Json*> CommandArgs::find(std::string_view key) const
{
    // On an array or a string the library's lookup finds nothing, so without this test the error
    // would wrongly speak of a missing key.
    if (!m_args.is_object())
        return invalid(key, "the arguments are not an object");
    auto found = m_args.find(key);
    if (found == m_args.end())
        return invalid(key, "missing required key");
    if (found->is_null())
        return invalid(key, "must not be null");
    // Points into m_args, so it is valid only while those arguments exist unchanged.
    return &*found;
}

Result<Json> CommandArgs::value(std::string_view key) const
{
    auto found = find(key);
    if (!found)
        return found.error();
    // The first star opens the Result, the second follows the pointer; the caller gets a copy.
    return **found;
}

Result<std::string> CommandArgs::string(std::string_view key) const
{
    auto found = find(key);
    if (!found)
        return found.error();
    if (!(*found)->is_string())
        return invalid(key, "expected a string");
    return (*found)->get<std::string>();
}

Result<bool> CommandArgs::boolean(std::string_view key) const
{
    auto found = find(key);
    if (!found)
        return found.error();
    if (!(*found)->is_boolean())
        return invalid(key, "expected a boolean");
    return (*found)->get<bool>();
}

Result<uint64_t> CommandArgs::unsigned_integer(std::string_view key) const
{
    auto found = find(key);
    if (!found)
        return found.error();
    const Json& value = **found;
    if (value.is_number_unsigned())
        return value.get<uint64_t>();
    // A Json built from a signed C++ integer is stored as signed even when it is positive, so 5
    // may arrive in either form.
    if (value.is_number_integer() && value.get<int64_t>() >= 0)
        return static_cast<uint64_t>(value.get<int64_t>());
    return invalid(key, "expected an unsigned integer");
}

Result<int64_t> CommandArgs::integer(std::string_view key, int64_t min, int64_t max) const
{
    auto found = find(key);
    if (!found)
        return found.error();
    int64_t number = 0;
    if (!integer_in_range(**found, min, max, number))
        return invalid(key, "expected an integer from " + std::to_string(min) + " to " + std::to_string(max));
    return number;
}

Result<std::array<uint8_t, 3>> CommandArgs::rgb(std::string_view key) const
{
    auto found = find(key);
    if (!found)
        return found.error();
    const Json& value = **found;
    auto problem = "expected an array of exactly three integers from 0 to 255";
    // An object with three members also has size 3, hence the array test.
    if (!value.is_array() || value.size() != 3)
        return invalid(key, problem);
    std::array<uint8_t, 3> channels {};
    for (size_t i = 0; i < channels.size(); ++i) {
        int64_t channel = 0;
        if (!integer_in_range(value[i], 0, 255, channel))
            return invalid(key, problem);
        // The range check makes this narrowing lossless. [255, 128, 0] passes, while [256, 0, 0]
        // and [1.5, 0, 0] are refused.
        channels[i] = static_cast<uint8_t>(channel);
    }
    return channels;
}

std::string unknown_command_text(std::string_view command)
{
    return "command " + std::string(command) + " not found";
}

}
