#include "shell/unsaved_writes.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace tarvello::shell {
namespace {

TEST(UnsavedWrites, counts_the_page_s_writes_only_while_they_are_held)
{
    for (auto [method, write] : std::vector<std::pair<std::string, bool>> {
             { "GET", false }, { "HEAD", false }, { "OPTIONS", false }, { "POST", true }, { "PUT", true }, { "PATCH", true }, { "DELETE", true } }) {
        SCOPED_TRACE(method);
        EXPECT_EQ(is_write_method(method), write);
    }

    WritesInFlight writes;
    auto first = writes.hold();
    std::vector<std::thread> threads;
    // Holds are taken and dropped on the task threads.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&writes] {
            for (int n = 0; n < 1000; ++n)
                auto hold = writes.hold();
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(writes.count(), 1);
    auto copy = first;
    first.reset();
    EXPECT_EQ(writes.count(), 1) << "a hold counts until its last owner drops it";
    copy.reset();
    EXPECT_EQ(writes.count(), 0);
}

// A quit that cut a write off tells the next start, and that start only.
TEST(UnsavedWrites, the_note_of_a_quit_is_taken_by_one_start)
{
    auto dir = std::filesystem::temp_directory_path() / ("tarvello-unsaved-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    auto data_dir = dir / "not-made-yet";

    EXPECT_FALSE(take_unsaved_writes_note(data_dir));
    EXPECT_EQ(start_page_url("app://localhost", false), "app://localhost/");
    ASSERT_TRUE(note_unsaved_writes(data_dir));
    ASSERT_TRUE(note_unsaved_writes(data_dir)) << "a second quit's note stands for both";
    EXPECT_TRUE(take_unsaved_writes_note(data_dir));
    EXPECT_FALSE(take_unsaved_writes_note(data_dir));
    EXPECT_EQ(start_page_url("app://localhost", true), "app://localhost/?unsaved=1");

    EXPECT_FALSE(note_unsaved_writes({}));
    EXPECT_FALSE(take_unsaved_writes_note({}));
    std::filesystem::remove_all(dir);
}

}
}
