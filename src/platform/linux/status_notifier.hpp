#pragma once

// The tray icon on Linux: a StatusNotifierItem with a com.canonical.dbusmenu menu on the session
// bus, which the desktop's panel (a StatusNotifier host) shows.

#include "lib/result.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::platform::status_notifier {

// An icon as the item hands it over: ARGB32 pixels in network byte order, rows from the top.
struct IconPixmap {
    int width { 0 };
    int height { 0 };
    std::vector<uint8_t> argb;
};

Result<IconPixmap> icon_pixmap_from_png(std::string_view png);

// dbusmenu reads "_" as the mark of an access key; a literal one is written twice.
std::string menu_label(std::string_view text);

}
