/*
 * Finds a page file by binary search, returning a pointer into the caller's table, or null when no
 * path matches exactly.
 */
#include "shell/embedded.hpp"

#include <algorithm>

namespace tarvello::shell {

const EmbeddedFile* find_embedded_file(std::span<const EmbeddedFile> files, std::string_view path)
{
    // The table is sorted by path.
    auto found = std::lower_bound(files.begin(), files.end(), path, [](const EmbeddedFile& file, std::string_view key) { return file.path < key; });
    if (found == files.end() || found->path != path)
        return nullptr;
    return &*found;
}

}
