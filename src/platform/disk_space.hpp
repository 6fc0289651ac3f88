#pragma once

// How much room the file system holding a folder has left for this user.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace tarvello::platform {

class DiskSpace {
public:
    virtual ~DiskSpace() = default;
    // The bytes this user may still write on the file system holding `folder` (an existing
    // folder); nullopt when the system cannot tell. Any thread.
    virtual std::optional<std::uint64_t> available_bytes(const std::filesystem::path& folder) = 0;
};

}
