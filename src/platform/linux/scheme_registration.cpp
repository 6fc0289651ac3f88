/*
 * Makes the program the desktop's handler for its own URL schemes. It writes a desktop entry that
 * starts the program with the clicked URL, then names that entry as the default in the user's
 * mimeapps.list. Both steps must use the same file name, since that is how the list refers to the
 * entry. The text helpers build the entry, applying the quoting for a command line and the
 * escaping for a file value as two separate layers.
 */
#include "platform/linux/scheme_registration.hpp"

#include "config/context.hpp"

#include <glib.h>

#include <algorithm>
#include <system_error>

namespace tarvello::platform::desktop_entry {

namespace {

// An argument holding one of these must be quoted in an Exec line. The percent sign is not among
// them, as it is doubled whether quoted or not.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
constexpr const char* kDefaultsGroup = "Default Applications";
constexpr const char* kAddedGroup = "Added Associations";

Result<void> write_file(const std::filesystem::path& path, const std::string& text)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error)
        return make_error("scheme_registration", "cannot create " + path.parent_path().string() + ": " + error.message());
    g_autoptr(GError) failure = nullptr;
    // Written to a temporary file and renamed, so a reader never sees half an entry.
    if (!g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()), &failure))
        return make_error("scheme_registration", failure->message);
    return {};
}

// Makes `desktop_id` the default handler of each scheme and lists it first among the added
// associations, keeping every other entry of the file.
Result<void> set_default_handler(const std::filesystem::path& mimeapps, const std::string& desktop_id, const std::vector<std::string>& schemes)
{
    g_autoptr(GKeyFile) file = g_key_file_new();
    g_autoptr(GError) failure = nullptr;
    // A missing file is fine and leaves the key file empty. Other failures stop here, because
    // going on would replace the user's existing associations with ours alone.
    if (!g_key_file_load_from_file(file, mimeapps.c_str(), static_cast<GKeyFileFlags>(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS), &failure)
        && !g_error_matches(failure, G_FILE_ERROR, G_FILE_ERROR_NOENT))
        return make_error("scheme_registration", std::string("cannot read mimeapps.list: ") + failure->message);
    for (const auto& scheme : schemes) {
        auto type = "x-scheme-handler/" + scheme;
        g_key_file_set_string(file, kDefaultsGroup, type.c_str(), desktop_id.c_str());
        // Our id goes first and is skipped among the old ones, so registering again adds no
        // duplicate: "a;ours;b" becomes "ours;a;b". The pointers borrow from desktop_id and
        // existing, which both outlive the call that copies them.
        std::vector<const char*> added { desktop_id.c_str() };
        g_auto(GStrv) existing = g_key_file_get_string_list(file, kAddedGroup, type.c_str(), nullptr, nullptr);
        for (auto** entry = existing; entry && *entry; ++entry) {
            if (desktop_id != *entry)
                added.push_back(*entry);
        }
        g_key_file_set_string_list(file, kAddedGroup, type.c_str(), added.data(), added.size());
    }
    gsize length = 0;
    g_autofree char* text = g_key_file_to_data(file, &length, nullptr);
    return write_file(mimeapps, std::string(text, length));
}

}

std::string quote_exec_argument(std::string_view argument)
{
    // An empty argument needs quotes too, or it would vanish from the command line.
    bool quoted = argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
    std::string text = quoted ? "\"" : "";
    for (char c : argument) {
        if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\'))
            text += '\\';
        // A single percent sign would start a field code such as %u, so "100%" is written as
        // "100%%".
        if (c == '%')
            text += '%';
        text += c;
    }
    if (quoted)
        text += '"';
    return text;
}

std::string escape_value(std::string_view value)
{
    std::string text;
    for (size_t i = 0; i < value.size(); ++i) {
        switch (value[i]) {
        case '\\':
            text += "\\\\";
            break;
        case '\n':
            text += "\\n";
            break;
        case '\r':
            text += "\\r";
            break;
        case '\t':
            text += "\\t";
            break;
        case ' ':
            // Readers strip blanks after the equals sign, so a leading space has to be written as
            // \s; later ones survive as they are.
            text += i == 0 ? "\\s" : " ";
            break;
        default:
            text += value[i];
        }
    }
    return text;
}

// The order in Exec matters. The path is quoted first and " %u" is added after, so its percent
// sign is not doubled. The whole is then escaped as a value, which doubles backslashes: a "$" in
// the path becomes "\$" and then "\\$".
std::string handler_entry(std::string_view name, std::string_view executable, const std::vector<std::string>& schemes)
{
    std::string mime_types;
    for (const auto& scheme : schemes)
        mime_types += "x-scheme-handler/" + scheme + ";";
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name="
        + escape_value(name) + "\n"
        + "Exec=" + escape_value(quote_exec_argument(executable) + " %u") + "\n"
        + "Terminal=false\n"
          "NoDisplay=true\n"
          "MimeType="
        + mime_types + "\n";
}

std::string handler_file_name(std::string_view identifier)
{
    return std::string(identifier) + "-handler.desktop";
}

Result<void> register_url_schemes(const config::Context& context, const std::string& executable, const std::filesystem::path& data_home,
    const std::filesystem::path& config_home)
{
    // Checked even when there are no schemes. The desktop starts the entry from a directory of its
    // own choosing, where a relative path would not lead back to the program.
    if (!std::filesystem::path(executable).is_absolute())
        return make_error("scheme_registration", "the program's path is not absolute");
    // Succeeds without writing anything; entries from an earlier registration stay.
    if (context.deep_link_schemes.empty())
        return {};
    auto file_name = handler_file_name(context.identifier);
    // The entry is written first, so the defaults are not pointed at a file that could not be
    // created. If the second step fails, the entry stays behind.
    if (auto written = write_file(data_home / "applications" / file_name, handler_entry(context.product_name, executable, context.deep_link_schemes));
        !written)
        return written;
    return set_default_handler(config_home / "mimeapps.list", file_name, context.deep_link_schemes);
}

Result<void> register_url_schemes(const config::Context& context, const std::string& executable)
{
    // GLib gives the user's own directories, following XDG_DATA_HOME and XDG_CONFIG_HOME when they
    // are set.
    return register_url_schemes(context, executable, g_get_user_data_dir(), g_get_user_config_dir());
}

}
