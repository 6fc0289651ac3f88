#include "offline/offline.hpp"

#include "shell/protocols.hpp"
#include "shell/shell.hpp"

#include <sys/statvfs.h>

namespace tarvello::offline {

namespace {

CommandError not_yet()
{
    return command_error("unavailable", "Offline storage is not available yet.");
}

}

Result<std::filesystem::path> offline_dir(shell::AppHandle& app)
{
    auto data = app.app_local_data_dir();
    if (data.empty())
        return command_error("unavailable", "The offline folder could not be found.");
    return data / "offline";
}

void allow_offline_dir_in_asset_scope(shell::AppHandle& app)
{
    auto dir = offline_dir(app);
    if (!dir)
        return;
    std::error_code error;
    std::filesystem::create_directories(*dir, error);
    app.asset_scope().allow_directory(*dir);
}

Result<std::string> offline_directory(shell::AppHandle& app)
{
    auto dir = offline_dir(app);
    if (!dir)
        return dir.error();
    return dir->string();
}

std::optional<uint64_t> offline_free_bytes(shell::AppHandle& app)
{
    auto dir = offline_dir(app);
    if (!dir)
        return std::nullopt;
    std::error_code error;
    std::filesystem::create_directories(*dir, error);
    struct statvfs info {};
    if (::statvfs(dir->c_str(), &info) != 0)
        return std::nullopt;
    return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

void offline_cancel(const std::string&)
{
}

boost::asio::awaitable<Result<std::vector<std::string>>> offline_files(shell::AppHandle&)
{
    co_return std::vector<std::string> {};
}

boost::asio::awaitable<bool> offline_verify(shell::AppHandle&, std::string, uint64_t)
{
    co_return false;
}

boost::asio::awaitable<Result<void>> offline_remove(shell::AppHandle&, std::string)
{
    co_return not_yet();
}

boost::asio::awaitable<Result<DownloadedFile>> offline_download(shell::AppHandle&, std::string, std::string)
{
    co_return not_yet();
}

boost::asio::awaitable<Result<std::string>> offline_save_artwork(shell::AppHandle&, std::string, std::string)
{
    co_return not_yet();
}

}
