#include "shell/unsaved_writes.hpp"

#include "lib/ascii.hpp"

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

// Only the user's own changes, which the page marks, hold a quit: what the page sends on its own
// (presence, play logs, the likes lookup sent as POST) does not, and a mark it did not mean
// (another value, two of them, on a read) counts for nothing. The mark never reaches a handler.
TEST(UnsavedWrites, only_a_marked_change_holds_the_quit_and_its_mark_goes_no_further)
{
    struct Case {
        const char* name;
        std::string method;
        Headers marks;
        bool change;
    };
    const std::vector<Case> cases {
        { "an unmarked POST (presence, a play log, a lookup)", "POST", {}, false },
        { "an unmarked PATCH", "PATCH", {}, false },
        { "a marked POST", "POST", { { "x-tarvello-change", "1" } }, true },
        { "a marked PUT", "PUT", { { "x-tarvello-change", "1" } }, true },
        { "a marked PATCH", "PATCH", { { "x-tarvello-change", "1" } }, true },
        { "a marked DELETE", "DELETE", { { "x-tarvello-change", "1" } }, true },
        { "a mark in another case", "POST", { { "X-Tarvello-Change", "1" } }, true },
        { "a marked GET", "GET", { { "x-tarvello-change", "1" } }, false },
        { "a marked preflight", "OPTIONS", { { "x-tarvello-change", "1" } }, false },
        { "a mark of another value", "POST", { { "x-tarvello-change", "true" } }, false },
        { "a padded mark", "POST", { { "x-tarvello-change", " 1" } }, false },
        { "an empty mark", "POST", { { "x-tarvello-change", "" } }, false },
        { "two marks", "POST", { { "x-tarvello-change", "1" }, { "x-tarvello-change", "1" } }, false },
        { "a near name", "POST", { { "x-tarvello-changes", "1" } }, false },
    };
    const Headers kept { { "content-type", "application/json" }, { "authorization", "Bearer t" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Headers headers { kept.front() };
        headers.insert(headers.end(), c.marks.begin(), c.marks.end());
        headers.push_back(kept.back());
        EXPECT_EQ(take_user_change_mark(c.method, headers), c.change);
        Headers left = kept;
        // A field of another name is no mark and stays as it came.
        if (c.marks.size() == 1 && !ascii_iequals(c.marks.front().name, kUserChangeHeader))
            left.insert(left.begin() + 1, c.marks.front());
        EXPECT_EQ(headers, left);
    }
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
