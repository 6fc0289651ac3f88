/*
 * Wraps the POSIX calls behind the downloads and reports failures as errno values instead of
 * exceptions. The methods keep no state: the caller owns the descriptor from `open_for_writing`
 * and passes it to each later call until `close`. `posix_file_system` hands out one shared
 * instance.
 */
#include "offline/file_system.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tarvello::offline {

int FileSystem::create_directories(const std::filesystem::path& directory)
{
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    return error.value();
}

int FileSystem::open_for_writing(const std::filesystem::path& file, int& fd)
{
    fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return fd < 0 ? errno : 0;
}

int FileSystem::write(int fd, std::string_view data)
{
    // A write may take only part of the data, so the loop drops what was accepted and offers the
    // rest.
    while (!data.empty()) {
        auto written = ::write(fd, data.data(), data.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        // Without this, a write that accepts nothing would repeat forever.
        if (written == 0)
            return EIO;
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int FileSystem::sync(int fd)
{
    return ::fsync(fd) == 0 ? 0 : errno;
}

int FileSystem::write_back(int fd, uint64_t offset, uint64_t length, uint64_t wait_before)
{
    auto start = static_cast<off_t>(offset);
    if (::sync_file_range(fd, start, static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE) != 0)
        return errno;
    // With 8 MiB steps, the first call (offset 0, nothing before it) returns here; the second, at
    // offset 8 MiB, waits for bytes 0 to 8 MiB.
    if (wait_before == 0 || wait_before > offset)
        return 0;
    // Waits for the earlier step; its pages were handed to the disk one step ago.
    auto flags = SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
    return ::sync_file_range(fd, start - static_cast<off_t>(wait_before), static_cast<off_t>(wait_before), flags) == 0 ? 0 : errno;
}

int FileSystem::close(int fd)
{
    return ::close(fd) == 0 ? 0 : errno;
}

int FileSystem::rename(const std::filesystem::path& from, const std::filesystem::path& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int FileSystem::remove_file(const std::filesystem::path& file)
{
    return ::unlink(file.c_str()) == 0 ? 0 : errno;
}

FileSystem& posix_file_system()
{
    static FileSystem real;
    return real;
}

}
