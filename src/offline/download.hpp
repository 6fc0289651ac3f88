#pragma once

// Song and artwork downloads into the offline folder, with the knobs tests turn: the file-system
// seam and the network limits.

#include "lib/result.hpp"
#include "offline/file_system.hpp"
#include "offline/offline.hpp"
#include "offline/transfer.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace tarvello::offline {

inline constexpr std::string_view kProgressEvent = "offline://progress";
inline constexpr uint64_t kProgressStep = 262144;
inline constexpr uint64_t kArtworkLimit = 5 * 1024 * 1024;

// Counts the bytes written and says when the page is due a progress event: once at least one
// step has been written since the last event.
class ProgressMeter {
public:
    // Adds a written piece; answers the running total when an event is due.
    std::optional<uint64_t> add(uint64_t piece);
    uint64_t received() const { return m_received; }

private:
    uint64_t m_received { 0 };
    uint64_t m_last_reported { 0 };
};

struct DownloadSettings {
    FileSystem* file_system { &posix_file_system() };
    TransferLimits limits;
    // Artwork is fetched over "https" only; tests lift that to reach the loopback test service.
    bool artwork_over_http { false };
};

DownloadSettings song_settings();
DownloadSettings artwork_settings();

boost::asio::awaitable<Result<DownloadedFile>> download_song(shell::AppHandle& app, std::string track_id, std::string url, DownloadSettings settings);
boost::asio::awaitable<Result<std::string>> save_artwork(shell::AppHandle& app, std::string track_id, std::string url, DownloadSettings settings);

// Sets the cancel flag of every running or waiting download of `track_id`.
void cancel_downloads(const std::string& track_id);

}
