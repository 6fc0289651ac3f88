#pragma once

// The few file operations the downloads make, behind one seam so that tests can make the disk
// fill up or refuse access (a permission check cannot be provoked for real as root). Every
// operation answers 0 or the error number; all of them are safe to call from any thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace tarvello::offline {

class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual int create_directories(const std::filesystem::path& directory);
    // Creates or empties the file; `fd` is set on success.
    virtual int open_for_writing(const std::filesystem::path& file, int& fd);
    // Writes all of `data`; a write that accepts nothing fails with EIO.
    virtual int write(int fd, std::string_view data);
    virtual int sync(int fd);
    // Starts writing `length` bytes from `offset` to the disk without waiting for them, and,
    // with `wait_before` bytes before `offset`, waits until those are written: a download
    // that keeps this going leaves its final sync little to do and never holds more than a
    // couple of steps of unwritten data. Advisory: the final sync still decides.
    virtual int write_back(int fd, uint64_t offset, uint64_t length, uint64_t wait_before);
    virtual int close(int fd);
    // Atomically replaces `to`.
    virtual int rename(const std::filesystem::path& from, const std::filesystem::path& to);
    // Removes a file, never a folder.
    virtual int remove_file(const std::filesystem::path& file);
};

// The real disk.
FileSystem& posix_file_system();

}
