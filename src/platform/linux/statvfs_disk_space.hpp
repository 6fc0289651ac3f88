#pragma once

// Free space on Linux, from statvfs.

#include "platform/disk_space.hpp"

namespace tarvello::platform {

class StatvfsDiskSpace final : public DiskSpace {
public:
    std::optional<std::uint64_t> available_bytes(const std::filesystem::path& folder) override;
};

}
