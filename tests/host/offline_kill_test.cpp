/*
 * Kills a real process during a download and checks that the song already stored under the same id
 * is unchanged. The parent starts its own program again, filtered to the disabled test, and hands
 * over the data folder and the URL in environment variables. SIGKILL cannot be caught, so the
 * child gets no chance to tidy up.
 */
#include "offline/download.hpp"
#include "offline_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include "patience.hpp"

namespace tarvello::offline {
namespace {

using namespace std::chrono_literals;
using testing::read_file;
using testing::TestService;
using testing::write_file;

constexpr const char* kFolderVariable = "TARVELLO_OFFLINE_KILL_DATA";
constexpr const char* kUrlVariable = "TARVELLO_OFFLINE_KILL_URL";

// Run only as the child of the test below (it is started with the disabled tests allowed):
// downloads a slow song into the data folder it is given until it is killed.
TEST(OfflineKill, DISABLED_DownloadUntilKilled)
{
    const char* data = std::getenv(kFolderVariable);
    const char* url = std::getenv(kUrlVariable);
    // Fails at once when the disabled test is run by hand without the two variables.
    ASSERT_TRUE(data && url);
    testing::OfflineApp fixture;
    fixture.app.data_dir = data;
    auto running = fixture.start(download_song(fixture.app, "t", url, song_settings()));
    running.wait_for(60s);
}

TEST(OfflineKill, KilledHalfWayLeavesTheStoredSongAlone)
{
    ASSERT_TRUE(TestService::instance().running());
    testing::OfflineApp fixture;
    write_file(fixture.folder() / "t.audio", "the old song");
    // At 65,536 bytes a piece the song takes 306 pieces, so a 10 ms delay for each makes the
    // download last about 3 seconds.
    auto url = TestService::instance().url("/offline/song/k?bytes=20000000&piece=65536&pieceDelayMs=10");

    ::setenv(kFolderVariable, fixture.app.data_dir.c_str(), 1);
    ::setenv(kUrlVariable, url.c_str(), 1);
    const char* argv[] = { "tarvello_host_tests", "--gtest_filter=OfflineKill.DISABLED_DownloadUntilKilled", "--gtest_also_run_disabled_tests", nullptr };
    pid_t child = -1;
    // The child gets its copy of the environment here, so the variables must be set before this
    // call and can be removed right after it.
    ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    ::unsetenv(kFolderVariable);
    ::unsetenv(kUrlVariable);

    auto part = fixture.folder() / "t.audio.part";
    std::error_code error;
    for (auto deadline = std::chrono::steady_clock::now() + kPatience; std::filesystem::file_size(part, error) < 1'000'000 && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(10ms);
    EXPECT_GE(std::filesystem::file_size(part, error), 1'000'000u) << "the child never got half-way";
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Had the child finished or failed by itself, it would have exited normally and this would be
    // false. Waiting for it first also means that nothing is still writing when the song is read.
    EXPECT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(read_file(fixture.folder() / "t.audio"), "the old song");
}

}
}
