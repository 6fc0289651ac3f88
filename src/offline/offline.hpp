#pragma once

// The offline folder and its commands: stored songs and artwork in the per-user data folder.

#include "lib/command_error.hpp"
#include "lib/result.hpp"
#include "platform/disk_space.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::shell {
class AppHandle;
}

namespace tarvello::offline {

struct DownloadedFile {
    std::string file_name;
    uint64_t bytes { 0 };
};

// The "offline" folder inside the per-user data folder (not created here).
Result<std::filesystem::path> offline_dir(shell::AppHandle& app);
// Creates the offline folder and lets the asset protocol serve its files; failures are ignored.
void allow_offline_dir_in_asset_scope(shell::AppHandle& app);

// Synchronous commands.
Result<std::string> offline_directory(shell::AppHandle& app);
// The bytes free in the offline folder's file system; the folder is made first. Null when there
// is no folder or it cannot be made.
std::optional<uint64_t> offline_free_bytes(shell::AppHandle& app, platform::DiskSpace& disk);
void offline_cancel(const std::string& track_id);

// Asynchronous commands. `offline_files` fails with a message; the others with a CommandError.
boost::asio::awaitable<Result<std::vector<std::string>>> offline_files(shell::AppHandle& app);
boost::asio::awaitable<bool> offline_verify(shell::AppHandle& app, std::string file_name, uint64_t bytes);
boost::asio::awaitable<Result<void>> offline_remove(shell::AppHandle& app, std::string file_name);
boost::asio::awaitable<Result<DownloadedFile>> offline_download(shell::AppHandle& app, std::string track_id, std::string url);
boost::asio::awaitable<Result<std::string>> offline_save_artwork(shell::AppHandle& app, std::string track_id, std::string url);

}
