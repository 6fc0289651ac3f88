#pragma once

// A stream over part of a file, for answers to Range requests. It reads the file in pieces as
// its reader asks, and WebKit asks asynchronously, so the pieces are read on GIO's worker
// threads: a large range neither sits in memory nor holds up the main thread.

#include "platform/linux/glib_ptr.hpp"

#include <gio/gio.h>

#include <cstdint>
#include <filesystem>

namespace tarvello::shell {

// The most one read hands over.
inline constexpr std::size_t kFileRangePiece = 256 * 1024;

// `length` bytes of the file from `offset` (fewer when the file is shorter); null when the
// file cannot be opened or positioned.
tarvello::GObjectPtr<GInputStream> open_file_range(const std::filesystem::path& path, uint64_t offset, uint64_t length);

}
