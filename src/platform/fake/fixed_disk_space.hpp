#pragma once

// Free space for tests: a set answer, and the folders it was asked about. Usable from any thread.

#include "platform/disk_space.hpp"

#include <mutex>
#include <vector>

namespace tarvello::platform {

class FixedDiskSpace final : public DiskSpace {
public:
    explicit FixedDiskSpace(std::optional<std::uint64_t> available = std::nullopt)
        : m_available(available)
    {
    }

    std::optional<std::uint64_t> available_bytes(const std::filesystem::path& folder) override
    {
        std::lock_guard lock(m_mutex);
        m_asked.push_back(folder);
        return m_available;
    }

    std::vector<std::filesystem::path> asked() const
    {
        std::lock_guard lock(m_mutex);
        return m_asked;
    }

private:
    mutable std::mutex m_mutex;
    std::optional<std::uint64_t> m_available;
    std::vector<std::filesystem::path> m_asked;
};

}
