#pragma once

// Tells the desktop that links of the application's URL schemes open this program: a desktop
// entry in the user's applications folder, made the default handler of each scheme in the
// user's mimeapps.list. Only AppImage runs do this; an installed package brings its own entry.
// Nothing here runs a program or a shell.

#include "lib/result.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::config {
struct Context;
}

namespace tarvello::platform::desktop_entry {

// One argument of an Exec line: as it is, or in double quotes with `"`, "`", "$" and "\"
// escaped when it holds a reserved character; "%" is doubled either way.
std::string quote_exec_argument(std::string_view argument);

// A string value of a desktop entry or key file, with "\", line ends, tabs and a leading space
// escaped.
std::string escape_value(std::string_view value);

// The handler's entry: opens the links with `executable` and the link as its one argument.
std::string handler_entry(std::string_view name, std::string_view executable, const std::vector<std::string>& schemes);

std::string handler_file_name(std::string_view identifier);

// Registers `executable` (an absolute path) for the context's schemes under the XDG data and
// config folders of the user.
Result<void> register_url_schemes(const config::Context& context, const std::string& executable);
Result<void> register_url_schemes(const config::Context& context, const std::string& executable, const std::filesystem::path& data_home,
    const std::filesystem::path& config_home);

}
