#include "net/http_client.hpp"
#include "offline/download.hpp"
#include "offline_support.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include "patience.hpp"

namespace tarvello::offline {
namespace {

using namespace std::chrono_literals;
using testing::OfflineApp;
using testing::read_file;
using testing::service_pattern;
using testing::TestService;
using testing::write_file;

const CommandError kNotSaved { "unavailable", "The download could not be saved." };
const CommandError kStorageFull { "storage_full", "Not enough free space on this computer." };
const CommandError kConnectionLost { "network", "Connection lost." };
const CommandError kCancelled { "cancelled", "Cancelled." };
const CommandError kIncomplete { "corrupt", "The download was incomplete." };
const CommandError kNotArtwork { "corrupt", "Not artwork." };

// Short limits, so that stalls and silent servers are found in a test's time.
DownloadSettings quick(FileSystem* file_system = &posix_file_system())
{
    DownloadSettings settings;
    settings.file_system = file_system;
    settings.limits.answer_wait = 1500ms;
    settings.limits.stall = 1500ms;
    return settings;
}

DownloadSettings quick_artwork()
{
    auto settings = artwork_settings();
    settings.artwork_over_http = true;
    settings.limits.overall = 1500ms;
    return settings;
}

// Fails chosen operations the way a full disk or a refused permission does.
class FailingFileSystem final : public FileSystem {
public:
    int create_directories(const std::filesystem::path& directory) override
    {
        return mkdir_error ? mkdir_error : FileSystem::create_directories(directory);
    }
    int open_for_writing(const std::filesystem::path& file, int& fd) override
    {
        return open_error ? open_error : FileSystem::open_for_writing(file, fd);
    }
    int write(int fd, std::string_view data) override
    {
        written += data.size();
        if (write_error && written > fail_after)
            return write_error;
        return FileSystem::write(fd, data);
    }
    int sync(int fd) override { return sync_error ? sync_error : FileSystem::sync(fd); }
    int rename(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        return rename_error ? rename_error : FileSystem::rename(from, to);
    }

    int mkdir_error { 0 };
    int open_error { 0 };
    int write_error { 0 };
    uint64_t fail_after { 0 };
    uint64_t written { 0 };
    int sync_error { 0 };
    int rename_error { 0 };
};

class OfflineDownload : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(TestService::instance().running()) << "the test service did not start (node, tests/node_modules)"; }

    static std::string song(const std::string& query) { return TestService::instance().url("/offline/song/s?" + query); }
    static std::string image(const std::string& query) { return TestService::instance().url("/offline/image/i?" + query); }

    Result<DownloadedFile> download(const std::string& id, const std::string& url, DownloadSettings settings = quick())
    {
        return fixture.run(download_song(fixture.app, id, url, settings));
    }

    std::filesystem::path stored(const std::string& name) const { return fixture.folder() / name; }

    // Nothing but the listed names is left in the folder.
    void expect_folder(const std::vector<std::string>& names) const
    {
        std::vector<std::string> found;
        if (std::filesystem::exists(fixture.folder())) {
            for (const auto& entry : std::filesystem::directory_iterator(fixture.folder()))
                found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        auto expected = names;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
    }

    // Waits until the partial file of `name` holds at least `bytes`.
    void wait_for_part(const std::string& name, uint64_t bytes) const
    {
        auto part = stored(name + ".part");
        for (auto deadline = std::chrono::steady_clock::now() + kPatience; std::chrono::steady_clock::now() < deadline;) {
            std::error_code error;
            if (std::filesystem::file_size(part, error) >= bytes && !error)
                return;
            std::this_thread::sleep_for(10ms);
        }
        FAIL() << "the download never wrote " << bytes << " bytes";
    }

    OfflineApp fixture;
};

TEST_F(OfflineDownload, StoresTheSongAndReportsProgress)
{
    auto file = download("A/b c.mp3", song("bytes=1000000&piece=65536"));
    ASSERT_TRUE(file) << file.error().message;
    EXPECT_EQ(file->file_name, "A_b_c_mp3.audio");
    EXPECT_EQ(file->bytes, 1'000'000u);
    EXPECT_EQ(read_file(stored("A_b_c_mp3.audio")), service_pattern(1'000'000));
    expect_folder({ "A_b_c_mp3.audio" });

    auto events = fixture.window->events();
    ASSERT_FALSE(events.empty());
    uint64_t last = 0;
    for (const auto& event : events) {
        EXPECT_EQ(event.event, "offline://progress");
        EXPECT_EQ(event.payload["trackId"], "A/b c.mp3");
        EXPECT_EQ(event.payload["total"], 1'000'000);
        uint64_t received = event.payload["received"];
        EXPECT_GE(received - last, kProgressStep);
        last = received;
    }
    EXPECT_LE(last, 1'000'000u);
}

TEST_F(OfflineDownload, LengthIsUnknownWhenChunkedOrDecoded)
{
    for (const std::string query : { "bytes=700000&framing=chunked", "bytes=700000&encoding=gzip" }) {
        fixture.window->emitted.clear();
        auto file = download("t", song(query));
        ASSERT_TRUE(file) << query << ": " << file.error().message;
        EXPECT_EQ(file->bytes, 700'000u) << query;
        EXPECT_EQ(read_file(stored("t.audio")), service_pattern(700'000)) << query;
        for (const auto& event : fixture.window->events())
            EXPECT_EQ(event.payload["total"], 0) << query;
        EXPECT_FALSE(fixture.window->events().empty()) << query;
    }
}

TEST_F(OfflineDownload, SmallSongsSendNoProgress)
{
    auto file = download("t", song("bytes=200000"));
    ASSERT_TRUE(file);
    EXPECT_TRUE(fixture.window->events().empty());
    // A scheme in capitals is still a web address.
    auto upper = song("bytes=10");
    upper.replace(0, 4, "HTTP");
    EXPECT_TRUE(download("u", upper));
}

TEST_F(OfflineDownload, EachFailureHasItsCodeAndLeavesNoFile)
{
    struct Case {
        std::string url;
        CommandError error;
    };
    const std::vector<Case> cases {
        { song("status=401"), { "forbidden", "This song can't be downloaded." } },
        { song("status=403"), { "forbidden", "This song can't be downloaded." } },
        { song("status=404"), { "unavailable", "The song's source did not answer." } },
        { song("status=503"), { "unavailable", "The song's source did not answer." } },
        { song("bytes=0"), kIncomplete },
        // A clean close short of the announced length.
        { song("bytes=1000000&cut=600000"), kIncomplete },
        { song("bytes=1000000&cut=600000&end=reset"), kConnectionLost },
        // Without a length, a closed connection is all there is to tell.
        { song("bytes=1000000&cut=600000&framing=chunked"), kConnectionLost },
        { song("bytes=1000000&cut=300000&end=stall"), { "network", "The download stalled." } },
        { song("headerDelayMs=10000"), kConnectionLost },
        { "http://127.0.0.1:1/nothing-listens", kConnectionLost },
        { "not an address", { "unavailable", "The song's source is not a valid address." } },
        { "ftp://127.0.0.1/song", { "unavailable", "The song's source is not a web address." } },
    };
    for (const auto& c : cases) {
        auto file = download("t", c.url);
        ASSERT_FALSE(file) << c.url;
        EXPECT_EQ(file.error(), c.error) << c.url;
        expect_folder({});
    }
}

TEST_F(OfflineDownload, FailedDownloadKeepsTheStoredSong)
{
    write_file(stored("t.audio"), "the old song");
    write_file(stored("t.audio.part"), "an older run's leftover");
    EXPECT_EQ(download("t", song("bytes=1000000&cut=500000&end=reset")).error(), kConnectionLost);
    EXPECT_EQ(read_file(stored("t.audio")), "the old song");
    expect_folder({ "t.audio" });

    FailingFileSystem disk;
    disk.rename_error = EACCES;
    EXPECT_EQ(download("t", song("bytes=300000"), quick(&disk)).error(), kNotSaved);
    EXPECT_EQ(read_file(stored("t.audio")), "the old song");
    expect_folder({ "t.audio" });

    // The disk fills up half-way through the body, with more of it already received.
    FailingFileSystem full;
    full.write_error = ENOSPC;
    full.fail_after = 3'000'000;
    EXPECT_EQ(download("t", song("bytes=8000000&piece=262144"), quick(&full)).error(), kStorageFull);
    EXPECT_EQ(read_file(stored("t.audio")), "the old song");
    expect_folder({ "t.audio" });

    ASSERT_TRUE(download("t", song("bytes=300000")));
    EXPECT_EQ(read_file(stored("t.audio")), service_pattern(300'000));
}

TEST_F(OfflineDownload, FileSystemFailures)
{
    struct Case {
        std::string what;
        std::function<void(FailingFileSystem&)> arrange;
        CommandError error;
    };
    const std::vector<Case> cases {
        { "disk full while writing", [](auto& disk) { disk.write_error = ENOSPC; disk.fail_after = 400'000; }, kStorageFull },
        { "quota exhausted", [](auto& disk) { disk.write_error = EDQUOT; disk.fail_after = 0; }, kStorageFull },
        { "folder refused", [](auto& disk) { disk.mkdir_error = EACCES; }, kNotSaved },
        { "partial file refused", [](auto& disk) { disk.open_error = EACCES; }, kNotSaved },
        { "read-only disk", [](auto& disk) { disk.open_error = EROFS; }, kNotSaved },
        { "sync failed", [](auto& disk) { disk.sync_error = EIO; }, kNotSaved },
        { "no room to sync", [](auto& disk) { disk.sync_error = ENOSPC; }, kStorageFull },
    };
    for (const auto& c : cases) {
        FailingFileSystem disk;
        c.arrange(disk);
        auto file = download("t", song("bytes=1000000"), quick(&disk));
        ASSERT_FALSE(file) << c.what;
        EXPECT_EQ(file.error(), c.error) << c.what;
        expect_folder({});
    }
}

// Records the write-back requests and what had been synced when the file was.
class WriteBackRecorder final : public FileSystem {
public:
    struct Step {
        uint64_t offset;
        uint64_t length;
        uint64_t wait_before;
    };

    int write(int fd, std::string_view data) override
    {
        written += data.size();
        return FileSystem::write(fd, data);
    }
    int write_back(int fd, uint64_t offset, uint64_t length, uint64_t wait_before) override
    {
        steps.push_back({ offset, length, wait_before });
        return fail ? EIO : FileSystem::write_back(fd, offset, length, wait_before);
    }
    int sync(int fd) override
    {
        written_at_sync = written;
        return FileSystem::sync(fd);
    }

    bool fail { false };
    uint64_t written { 0 };
    uint64_t written_at_sync { 0 };
    std::vector<Step> steps;
};

TEST_F(OfflineDownload, WritesBackWhileDownloadingAndLeavesTheSyncTheRest)
{
    constexpr uint64_t size = 20'000'000;
    constexpr uint64_t step = 8ull << 20;
    for (bool fail : { false, true }) {
        WriteBackRecorder disk;
        disk.fail = fail;
        auto file = download("t", song("bytes=20000000&piece=1048576"), quick(&disk));
        // Write-back is advisory: a refused one still stores the song whole.
        ASSERT_TRUE(file) << fail << ": " << file.error().message;
        EXPECT_EQ(read_file(stored("t.audio")), service_pattern(size)) << fail;
        EXPECT_EQ(disk.written_at_sync, size);
        // Two steps, back to back from the start, each waiting for the one before it.
        ASSERT_EQ(disk.steps.size(), 2u) << fail;
        uint64_t next = 0, previous = 0;
        for (const auto& s : disk.steps) {
            EXPECT_EQ(s.offset, next);
            EXPECT_GE(s.length, step);
            EXPECT_LT(s.length, step + (1u << 20));
            EXPECT_EQ(s.wait_before, previous);
            next = s.offset + s.length;
            previous = s.length;
        }
    }
}

// Holds the first write of the partial file until the test lets it go, as a disk that stops
// answering for a while does.
class HeldDisk final : public FileSystem {
public:
    int write(int fd, std::string_view data) override
    {
        std::unique_lock lock(m_mutex);
        if (!m_held) {
            m_held = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_released; });
        }
        lock.unlock();
        return FileSystem::write(fd, data);
    }

    bool wait_until_held()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kPatience, [this] { return m_held; });
    }

    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held { false };
    bool m_released { false };
};

TEST_F(OfflineDownload, AHeldDiskHoldsUpNoOtherExchangeAndLosesNothing)
{
    // The service's client shares the transport with the downloads.
    net::PreferredAddress preferred;
    net::HttpClient client({}, net::system_host_lookup(), preferred);
    for (const std::string query : { "bytes=8000000&piece=262144", "bytes=8000000&framing=chunked", "bytes=8000000&encoding=gzip" }) {
        SCOPED_TRACE(query);
        HeldDisk disk;
        auto settings = quick(&disk);
        settings.limits.stall = 400ms;
        auto running = fixture.start(download_song(fixture.app, "h", song(query), settings));
        ASSERT_TRUE(disk.wait_until_held());

        auto answer = fixture.start(client.send({ "GET", song("bytes=10"), {}, {} }));
        bool answered = answer.wait_for(kPatience) == std::future_status::ready;
        // Waiting for the disk is not a stall of the network, however long it takes.
        std::this_thread::sleep_for(1000ms);
        disk.release();
        auto file = running.get();
        ASSERT_TRUE(answered) << "the service's exchange waited for the disk";
        auto response = answer.get();
        ASSERT_TRUE(response) << response.error().message;
        EXPECT_EQ(response->body, service_pattern(10));

        ASSERT_TRUE(file) << file.error().message;
        EXPECT_EQ(file->bytes, 8'000'000u);
        EXPECT_EQ(read_file(stored("h.audio")), service_pattern(8'000'000));
    }
}

TEST_F(OfflineDownload, CancelWhileTheDiskIsHeld)
{
    HeldDisk disk;
    auto running = fixture.start(download_song(fixture.app, "x", song("bytes=8000000&piece=262144"), quick(&disk)));
    ASSERT_TRUE(disk.wait_until_held());
    offline_cancel("x");
    disk.release();
    EXPECT_EQ(running.get().error(), kCancelled);
    expect_folder({});
}

TEST_F(OfflineDownload, EmptyTrackIdIsRefusedBeforeTheDisk)
{
    EXPECT_EQ(download("", song("bytes=10")).error(), kNotSaved);
    EXPECT_EQ(fixture.run(save_artwork(fixture.app, "", image("bytes=10"), quick_artwork())).error(), kNotSaved);
    EXPECT_FALSE(std::filesystem::exists(fixture.folder()));
}

TEST_F(OfflineDownload, CancelStopsTheStream)
{
    auto running = fixture.start(download_song(fixture.app, "c", song("bytes=20000000&piece=65536&pieceDelayMs=20"), quick()));
    wait_for_part("c.audio", 200'000);
    offline_cancel("c");
    EXPECT_EQ(running.get().error(), kCancelled);
    expect_folder({});
    // Nothing is registered any more: a late cancel does nothing.
    offline_cancel("c");
    EXPECT_TRUE(download("c", song("bytes=1000")));
}

TEST_F(OfflineDownload, CancelEndsTheWaitForAnAnswer)
{
    // The service holds its answer far longer than the test waits, so only the cancel can end
    // the download before the patience runs out.
    auto settings = quick();
    settings.limits.answer_wait = 10min;
    auto running = fixture.start(download_song(fixture.app, "w", song("headerDelayMs=120000"), settings));
    // A cancel that comes before the download has registered finds nothing to cancel, so it is
    // repeated until the download has ended.
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (running.wait_for(100ms) != std::future_status::ready && std::chrono::steady_clock::now() < deadline)
        offline_cancel("w");
    ASSERT_EQ(running.wait_for(0s), std::future_status::ready) << "the cancel never ended the wait";
    EXPECT_EQ(running.get().error(), kCancelled);
}

TEST_F(OfflineDownload, DownloadsOfOneNameTakeTurns)
{
    // Two ids that sanitise alike, and one id twice (a reloaded page asking again).
    const std::string url = song("bytes=3000000&piece=65536&pieceDelayMs=2");
    auto first = fixture.start(download_song(fixture.app, "a.b", url, quick()));
    auto second = fixture.start(download_song(fixture.app, "a_b", url, quick()));
    auto third = fixture.start(download_song(fixture.app, "a_b", url, quick()));
    for (auto* running : { &first, &second, &third }) {
        auto file = running->get();
        ASSERT_TRUE(file) << file.error().message;
        EXPECT_EQ(file->bytes, 3'000'000u);
    }
    EXPECT_EQ(read_file(stored("a_b.audio")), service_pattern(3'000'000));
    expect_folder({ "a_b.audio" });
}

TEST_F(OfflineDownload, CancelReachesEveryDownloadOfTheId)
{
    const std::string url = song("bytes=20000000&piece=65536&pieceDelayMs=20");
    auto first = fixture.start(download_song(fixture.app, "d", url, quick()));
    auto second = fixture.start(download_song(fixture.app, "d", url, quick()));
    wait_for_part("d.audio", 100'000);
    offline_cancel("d");
    EXPECT_EQ(first.get().error(), kCancelled);
    EXPECT_EQ(second.get().error(), kCancelled);
    expect_folder({});
}

TEST_F(OfflineDownload, Artwork)
{
    auto save = [&](const std::string& id, const std::string& url, DownloadSettings settings = quick_artwork()) {
        return fixture.run(save_artwork(fixture.app, id, url, settings));
    };
    auto name = save("t/1", image("bytes=48000"));
    ASSERT_TRUE(name) << name.error().message;
    EXPECT_EQ(*name, "t_1.art");
    EXPECT_EQ(read_file(stored("t_1.art")), service_pattern(48'000));

    // Exactly the limit is stored and replaces the earlier image.
    EXPECT_TRUE(save("t/1", image("bytes=5242880")));
    EXPECT_EQ(std::filesystem::file_size(stored("t_1.art")), 5'242'880u);

    struct Case {
        std::string url;
        CommandError error;
    };
    const std::vector<Case> cases {
        { image("bytes=5242881"), kNotArtwork },
        // No length announced: stopped once the bytes read pass the limit.
        { image("bytes=20000000&framing=chunked"), kNotArtwork },
        { image("bytes=0"), kNotArtwork },
        { image("status=403"), { "unavailable", "The artwork did not load." } },
        { image("status=404"), { "unavailable", "The artwork did not load." } },
        { image("bytes=100000&cut=1000&end=stall"), kConnectionLost },
        { image("headerDelayMs=10000"), kConnectionLost },
        { "::", { "unavailable", "Not a valid address." } },
    };
    for (const auto& c : cases) {
        auto refused = save("t/1", c.url);
        ASSERT_FALSE(refused) << c.url;
        EXPECT_EQ(refused.error(), c.error) << c.url;
        expect_folder({ "t_1.art" });
        EXPECT_EQ(std::filesystem::file_size(stored("t_1.art")), 5'242'880u);
    }
    // Only "https" outside tests.
    EXPECT_EQ(save("t", image("bytes=10"), artwork_settings()).error(), make_error("unavailable", "Not a web address."));
}

}
}
