#include "offline/download.hpp"

#include "offline/errors.hpp"
#include "offline/names.hpp"
#include "shell/runtime.hpp"
#include "shell/shell.hpp"

#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace tarvello::offline {

namespace {

using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// Running and waiting downloads by track id. Several may share an id (a page reload while the
// host still downloads); each removes only its own flag and a cancel reaches all of them.
class CancelRegistry {
public:
    CancelFlag add(const std::string& track_id)
    {
        auto flag = std::make_shared<std::atomic<bool>>(false);
        std::lock_guard lock(m_mutex);
        m_flags.emplace(track_id, flag);
        return flag;
    }

    void remove(const std::string& track_id, const CancelFlag& flag)
    {
        std::lock_guard lock(m_mutex);
        auto [first, last] = m_flags.equal_range(track_id);
        for (auto it = first; it != last; ++it) {
            if (it->second == flag) {
                m_flags.erase(it);
                return;
            }
        }
    }

    void cancel(const std::string& track_id)
    {
        std::lock_guard lock(m_mutex);
        auto [first, last] = m_flags.equal_range(track_id);
        for (auto it = first; it != last; ++it)
            it->second->store(true);
    }

private:
    std::mutex m_mutex;
    std::multimap<std::string, CancelFlag> m_flags;
};

CancelRegistry& download_cancels()
{
    static CancelRegistry registry;
    return registry;
}

struct CancelEntry {
    explicit CancelEntry(std::string id)
        : track_id(std::move(id))
        , flag(download_cancels().add(track_id))
    {
    }
    ~CancelEntry() { download_cancels().remove(track_id, flag); }
    CancelEntry(const CancelEntry&) = delete;
    CancelEntry& operator=(const CancelEntry&) = delete;

    std::string track_id;
    CancelFlag flag;
};

// One download at a time per stored-file name: two of them would share the partial file.
class NameLocks {
public:
    boost::asio::awaitable<void> acquire(const std::string& name)
    {
        auto executor = co_await boost::asio::this_coro::executor;
        auto initiate = [this, executor, &name](auto handler) {
            auto shared = std::make_shared<decltype(handler)>(std::move(handler));
            std::function<void()> resume = [executor, shared] { boost::asio::post(executor, [shared] { std::move(*shared)(); }); };
            {
                std::lock_guard lock(m_mutex);
                auto [held, first] = m_waiting.try_emplace(name);
                if (!first) {
                    held->second.push_back(std::move(resume));
                    return;
                }
            }
            resume();
        };
        co_await boost::asio::async_initiate<decltype(boost::asio::use_awaitable), void()>(std::move(initiate), boost::asio::use_awaitable);
    }

    void release(const std::string& name)
    {
        std::function<void()> next;
        {
            std::lock_guard lock(m_mutex);
            auto held = m_waiting.find(name);
            if (held->second.empty()) {
                m_waiting.erase(held);
                return;
            }
            next = std::move(held->second.front());
            held->second.pop_front();
        }
        next();
    }

private:
    std::mutex m_mutex;
    // A name is held while it has an entry; the entry lists who waits for it.
    std::map<std::string, std::deque<std::function<void()>>> m_waiting;
};

NameLocks& name_locks()
{
    static NameLocks locks;
    return locks;
}

struct NameLease {
    explicit NameLease(std::string held)
        : name(std::move(held))
    {
    }
    ~NameLease() { name_locks().release(name); }
    NameLease(const NameLease&) = delete;
    NameLease& operator=(const NameLease&) = delete;

    std::string name;
};

using ProgressReport = std::function<void(uint64_t received, uint64_t total)>;

// Writes a transfer's body to the partial file as it arrives (on the client's thread: writes
// land in the page cache, and a slow disk simply slows the socket down, so nothing piles up in
// memory), then either moves it into place or deletes it.
class PartFileSink final : public TransferSink {
public:
    PartFileSink(FileSystem& file_system, std::filesystem::path part, uint64_t max_bytes, CancelFlag cancel, ProgressReport progress)
        : m_fs(file_system)
        , m_part(std::move(part))
        , m_max_bytes(max_bytes)
        , m_cancel(std::move(cancel))
        , m_progress(std::move(progress))
    {
    }

    bool on_response(long status, int64_t announced_length, bool decoded) override
    {
        m_status = status;
        if (refused())
            return false;
        m_total = decoded || announced_length < 0 ? 0 : static_cast<uint64_t>(announced_length);
        if (m_max_bytes > 0 && m_total > m_max_bytes) {
            m_too_large = true;
            return false;
        }
        m_storage_error = m_fs.open_for_writing(m_part, m_fd);
        return m_storage_error == 0;
    }

    bool on_body(std::string_view piece) override
    {
        if (m_max_bytes > 0 && m_meter.received() + piece.size() > m_max_bytes) {
            m_too_large = true;
            return false;
        }
        m_storage_error = m_fs.write(m_fd, piece);
        if (m_storage_error != 0)
            return false;
        write_back_due(piece.size());
        if (auto due = m_meter.add(piece.size()); due && m_progress)
            m_progress(*due, m_total);
        return !should_stop();
    }

    bool should_stop() override
    {
        m_cancelled = m_cancelled || (m_cancel && m_cancel->load());
        return m_cancelled;
    }

    // Syncs the partial file and renames it over `destination` in one step, so that an older
    // file stays whole until the new one is on the disk. Answers 0 or the error number; on
    // failure the partial file is removed and the older file kept.
    int commit(const std::filesystem::path& destination)
    {
        int error = m_fs.sync(m_fd);
        int closed = m_fs.close(std::exchange(m_fd, -1));
        error = error != 0 ? error : closed;
        if (error == 0)
            error = m_fs.rename(m_part, destination);
        if (error != 0)
            m_fs.remove_file(m_part);
        return error;
    }

    // Drops the partial file, whoever made it: an earlier run's leftover goes too.
    void discard()
    {
        if (m_fd >= 0)
            m_fs.close(std::exchange(m_fd, -1));
        m_fs.remove_file(m_part);
    }

    bool responded() const { return m_status != 0; }
    bool refused() const { return responded() && (m_status < 200 || m_status > 299); }
    long status() const { return m_status; }
    bool cancelled() const { return m_cancelled; }
    bool too_large() const { return m_too_large; }
    int storage_error_number() const { return m_storage_error; }
    uint64_t received() const { return m_meter.received(); }
    uint64_t total() const { return m_total; }

private:
    // Every few megabytes, hands what was written since to the disk and waits for the step
    // before it, so the sync before the rename has at most two steps left to write and
    // unwritten pages never pile up. A failure here is not final: the sync reports it.
    void write_back_due(uint64_t written)
    {
        m_unflushed += written;
        if (m_unflushed < kWriteBackStep)
            return;
        m_fs.write_back(m_fd, m_flushed, m_unflushed, m_last_step);
        m_last_step = m_unflushed;
        m_flushed += std::exchange(m_unflushed, 0);
    }

    static constexpr uint64_t kWriteBackStep = 8ull << 20;

    FileSystem& m_fs;
    std::filesystem::path m_part;
    uint64_t m_max_bytes;
    CancelFlag m_cancel;
    ProgressReport m_progress;
    ProgressMeter m_meter;
    int m_fd { -1 };
    uint64_t m_flushed { 0 };
    uint64_t m_unflushed { 0 };
    uint64_t m_last_step { 0 };
    long m_status { 0 };
    uint64_t m_total { 0 };
    int m_storage_error { 0 };
    bool m_cancelled { false };
    bool m_too_large { false };
};

std::optional<CommandError> song_failure(TransferEnd end, const PartFileSink& sink)
{
    if (sink.storage_error_number() != 0)
        return storage_error(sink.storage_error_number());
    if (sink.refused())
        return sink.status() == 401 || sink.status() == 403 ? errors::kForbidden : errors::kSourceNoAnswer;
    if (sink.cancelled())
        return errors::kCancelled;
    switch (end) {
    case TransferEnd::Complete:
        break;
    case TransferEnd::Stalled:
        return errors::kStalled;
    case TransferEnd::Short:
        // A clean end short of the announced length is an incomplete body, not a lost line.
        return sink.total() > 0 ? errors::kIncomplete : errors::kConnectionLost;
    case TransferEnd::Failed:
    case TransferEnd::Stopped:
        return errors::kConnectionLost;
    }
    if (sink.received() == 0 || (sink.total() > 0 && sink.total() != sink.received()))
        return errors::kIncomplete;
    return std::nullopt;
}

std::optional<CommandError> artwork_failure(TransferEnd end, const PartFileSink& sink)
{
    if (sink.storage_error_number() != 0)
        return storage_error(sink.storage_error_number());
    if (sink.refused())
        return errors::kArtworkNotLoaded;
    if (sink.too_large())
        return errors::kNotArtwork;
    if (end != TransferEnd::Complete)
        return errors::kConnectionLost;
    if (sink.received() == 0)
        return errors::kNotArtwork;
    return std::nullopt;
}

// The checks every download makes before it touches the disk, then the folder itself.
boost::asio::awaitable<Result<std::filesystem::path>> prepare_folder(shell::AppHandle& app, const std::string& track_id, FileSystem& file_system)
{
    // An empty id would name a hidden file that no later command could verify or remove.
    if (track_id.empty())
        co_return CommandError(errors::kNotSaved);
    auto folder = offline_dir(app);
    if (!folder)
        co_return folder.error();
    auto create = [&] { return file_system.create_directories(*folder); };
    int error = co_await app.runtime().run_blocking(create);
    if (error != 0)
        co_return storage_error(error);
    co_return *folder;
}

// Runs one transfer into `<name>.part` while holding the name, then stores or drops it.
template<typename Judge>
boost::asio::awaitable<Result<uint64_t>> store(shell::AppHandle& app, const std::filesystem::path& folder, const std::string& name,
    const std::string& url, const DownloadSettings& settings, std::shared_ptr<PartFileSink> sink, Judge judge)
{
    co_await name_locks().acquire(name);
    NameLease lease(name);
    auto end = sink->should_stop() ? TransferEnd::Stopped : co_await fetch(url, settings.limits, sink);
    auto failure = judge(end, *sink);
    if (failure) {
        auto discard = [&] { sink->discard(); };
        co_await app.runtime().run_blocking(discard);
        co_return *failure;
    }
    auto commit = [&] { return sink->commit(folder / name); };
    int error = co_await app.runtime().run_blocking(commit);
    if (error != 0)
        co_return storage_error(error);
    co_return sink->received();
}

std::filesystem::path part_path(const std::filesystem::path& folder, const std::string& name)
{
    return folder / (name + std::string(kPartSuffix));
}

bool is_web_scheme(const std::string& scheme)
{
    return scheme == "https" || scheme == "http";
}

}

std::optional<uint64_t> ProgressMeter::add(uint64_t piece)
{
    m_received += piece;
    if (m_received - m_last_reported < kProgressStep)
        return std::nullopt;
    m_last_reported = m_received;
    return m_received;
}

DownloadSettings song_settings()
{
    return {};
}

DownloadSettings artwork_settings()
{
    DownloadSettings settings;
    settings.limits.stall = std::chrono::milliseconds::zero();
    settings.limits.overall = std::chrono::seconds(30);
    return settings;
}

boost::asio::awaitable<Result<DownloadedFile>> download_song(shell::AppHandle& app, std::string track_id, std::string url, DownloadSettings settings)
{
    auto parsed = parse_url(url);
    if (!parsed)
        co_return CommandError(errors::kSongUrlInvalid);
    if (!is_web_scheme(parsed->scheme))
        co_return CommandError(errors::kSongUrlNotWeb);
    auto folder = co_await prepare_folder(app, track_id, *settings.file_system);
    if (!folder)
        co_return folder.error();

    auto name = song_file_name(track_id);
    CancelEntry cancel(track_id);
    auto progress = [&app, track_id](uint64_t received, uint64_t total) {
        app.emit_to("main", kProgressEvent, Json { { "trackId", track_id }, { "received", received }, { "total", total } });
    };
    auto sink = std::make_shared<PartFileSink>(*settings.file_system, part_path(*folder, name), 0, cancel.flag, progress);
    auto stored = co_await store(app, *folder, name, parsed->url, settings, sink, song_failure);
    if (!stored)
        co_return stored.error();
    co_return DownloadedFile { name, *stored };
}

boost::asio::awaitable<Result<std::string>> save_artwork(shell::AppHandle& app, std::string track_id, std::string url, DownloadSettings settings)
{
    auto parsed = parse_url(url);
    if (!parsed)
        co_return CommandError(errors::kArtworkUrlInvalid);
    if (parsed->scheme != "https" && !(settings.artwork_over_http && parsed->scheme == "http"))
        co_return CommandError(errors::kArtworkUrlNotWeb);
    auto folder = co_await prepare_folder(app, track_id, *settings.file_system);
    if (!folder)
        co_return folder.error();

    auto name = artwork_file_name(track_id);
    auto sink = std::make_shared<PartFileSink>(*settings.file_system, part_path(*folder, name), kArtworkLimit, nullptr, nullptr);
    auto stored = co_await store(app, *folder, name, parsed->url, settings, sink, artwork_failure);
    if (!stored)
        co_return stored.error();
    co_return name;
}

void cancel_downloads(const std::string& track_id)
{
    download_cancels().cancel(track_id);
}

}
