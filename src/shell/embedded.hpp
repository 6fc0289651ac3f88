#pragma once

#include <span>
#include <string_view>

namespace tarvello::shell {

// A file of the built page, compiled into the executable.
struct EmbeddedFile {
    std::string_view path; // relative, "/"-separated, e.g. "assets/index-1a2b.js"
    std::string_view mime;
    std::string_view bytes;
};

std::span<const EmbeddedFile> embedded_page_files();
const EmbeddedFile* find_embedded_file(std::span<const EmbeddedFile> files, std::string_view path);

// The application icon (PNG) for the window and the tray.
std::string_view embedded_app_icon_png();

}
