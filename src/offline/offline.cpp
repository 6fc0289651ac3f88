/*
 * Carries out the offline commands: finding the folder, listing, checking and removing its files,
 * and starting or cancelling downloads. Folder paths come from `offline_dir`, which builds the
 * path but creates nothing. Listing, checking and removing do their disk work through
 * `run_blocking` and await it, while the asset-scope and free-space functions call the file system
 * directly. Downloads are passed on with the settings for a song or for artwork.
 */
#include "offline/offline.hpp"

#include "offline/download.hpp"
#include "offline/errors.hpp"
#include "offline/names.hpp"
#include "lib/utf8.hpp"
#include "shell/protocols.hpp"
#include "shell/runtime.hpp"
#include "shell/shell.hpp"

#include <cerrno>
#include <sys/stat.h>

namespace tarvello::offline {

Result<std::filesystem::path> offline_dir(shell::AppHandle& app)
{
    auto data = app.app_local_data_dir();
    if (data.empty())
        return CommandError(errors::kNoDataFolder);
    return data / "offline";
}

void allow_offline_dir_in_asset_scope(shell::AppHandle& app)
{
    auto dir = offline_dir(app);
    if (!dir)
        return;
    posix_file_system().create_directories(*dir);
    // The scope compares folders by their canonical path, so this one entry also covers the
    // folder under any other name (a symbolic link in the data folder's path).
    app.asset_scope().allow_directory(*dir);
}

Result<std::string> offline_directory(shell::AppHandle& app)
{
    auto dir = offline_dir(app);
    if (!dir)
        return dir.error();
    // The path's bytes need not be valid UTF-8, so this text is for display or messages and may
    // differ from the real path.
    return lossy_utf8(dir->native());
}

std::optional<uint64_t> offline_free_bytes(shell::AppHandle& app, platform::DiskSpace& disk)
{
    auto dir = offline_dir(app);
    if (!dir)
        return std::nullopt;
    // The result is not needed: if creation fails, the directory check below answers with no
    // value.
    posix_file_system().create_directories(*dir);
    std::error_code error;
    if (!std::filesystem::is_directory(*dir, error))
        return std::nullopt;
    return disk.available_bytes(*dir);
}

void offline_cancel(const std::string& track_id)
{
    cancel_downloads(track_id);
}

boost::asio::awaitable<Result<std::vector<std::string>>> offline_files(shell::AppHandle& app)
{
    auto dir = offline_dir(app);
    // No data folder counts as nothing stored, so the caller gets an empty list and not an error.
    if (!dir)
        co_return std::vector<std::string> {};
    // The work captures by reference only: GCC 12 may destroy a coroutine's by-value callable
    // twice, which is harmless only when it owns nothing.
    const auto& folder = *dir;
    auto list = [&folder] {
        std::vector<std::string> names;
        std::error_code error;
        std::filesystem::directory_iterator entries(folder, error);
        // An error ends the loop without throwing. A folder that does not exist yet gives an empty
        // list, and a failure midway keeps the names gathered so far.
        for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
            auto name = entries->path().filename().native();
            if (is_valid_utf8(name))
                names.push_back(std::move(name));
        }
        return names;
    };
    auto names = co_await app.runtime().run_blocking(std::move(list));
    co_return names;
}

boost::asio::awaitable<bool> offline_verify(shell::AppHandle& app, std::string file_name, uint64_t bytes)
{
    // Checked before the name is joined to the folder, so a name with a slash, such as "a/b",
    // never reaches the disk.
    if (!is_stored_file_name(file_name))
        co_return false;
    auto dir = offline_dir(app);
    if (!dir)
        co_return false;
    auto path = *dir / file_name;
    auto check = [&path, bytes] {
        struct stat info {};
        // The size is compared only for a regular file, since `st_size` means something else for a
        // folder. `stat` follows symbolic links, so the target is what gets measured.
        return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) == bytes;
    };
    bool matches = co_await app.runtime().run_blocking(std::move(check));
    co_return matches;
}

boost::asio::awaitable<Result<void>> offline_remove(shell::AppHandle& app, std::string file_name)
{
    if (!is_stored_file_name(file_name))
        co_return CommandError(errors::kNotStoredFile);
    auto dir = offline_dir(app);
    if (!dir)
        co_return dir.error();
    auto path = *dir / file_name;
    auto remove = [&path] { return posix_file_system().remove_file(path); };
    int error = co_await app.runtime().run_blocking(std::move(remove));
    // A file that is already gone counts as removed, so repeating the command succeeds.
    if (error != 0 && error != ENOENT)
        co_return CommandError(errors::kNotDeleted);
    co_return Result<void> {};
}

// Not a coroutine itself: it returns the awaitable of `download_song`, whose own frame holds the
// moved strings.
boost::asio::awaitable<Result<DownloadedFile>> offline_download(shell::AppHandle& app, std::string track_id, std::string url)
{
    return download_song(app, std::move(track_id), std::move(url), song_settings());
}

boost::asio::awaitable<Result<std::string>> offline_save_artwork(shell::AppHandle& app, std::string track_id, std::string url)
{
    return save_artwork(app, std::move(track_id), std::move(url), artwork_settings());
}

}
