#include "platform/linux/statvfs_disk_space.hpp"

#include <sys/statvfs.h>

namespace tarvello::platform {

std::optional<std::uint64_t> StatvfsDiskSpace::available_bytes(const std::filesystem::path& folder)
{
    // f_bavail leaves out the blocks reserved for the administrator: what this user may fill.
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

}
