// The push inbox's records, the choice of new notifications and the state file.

#include "notifications/inbox.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace tarvello::testing {
namespace {

using notifications::Delivered;
using notifications::Page;
using notifications::Progress;

// Title and body are built from the id, so a test can predict the whole record from the id alone.
// The tests that need a broken item start from this one and erase or overwrite a key.
Json item(const std::string& id, const std::string& path = "/track/abc")
{
    return { { "id", id }, { "title", "Title " + id }, { "body", "Body " + id }, { "path", path } };
}

// Goes round the parser, so the selection tests can pair a cursor with items of their choosing,
// even ones that are not objects.
Page page_of(std::vector<Json> items, std::int64_t cursor)
{
    return Page { std::move(items), cursor };
}

// Keeps the order of delivery, so comparing the result checks the order as well as the choice.
std::vector<std::string> ids_of(const std::vector<Delivered>& delivered)
{
    std::vector<std::string> ids;
    for (const auto& d : delivered)
        ids.push_back(d.id);
    return ids;
}

// Copies the ids oldest first, so one comparison covers content and order.
std::vector<std::string> shown_of(const Progress& progress)
{
    return { progress.shown.begin(), progress.shown.end() };
}

// A page is accepted whole or refused whole: one JSON object, one "notifications" array and one
// integer cursor that fits in 64 signed bits. White space around it is allowed; further text after
// the object is not.
TEST(NotificationsInboxPage, answers_the_poller_accepts_and_refuses)
{
    struct Case {
        const char* name;
        std::string body;
        bool accepted;
        std::int64_t cursor;
        std::size_t items;
    };
    // The elements of the array are only counted here: [1,"x",null] passes as three items. An
    // unknown key may repeat, but a second "cursor" or "notifications" refuses the page. The
    // cursor goes by how it is written, not by its value: 2.0 is refused although it equals 2, and
    // 9223372036854775808 is refused for being one past INT64_MAX.
    const std::vector<Case> cases = {
        { "empty_page", R"({"notifications":[],"cursor":7})", true, 7, 0 },
        { "white_space_around", " \n\t{\"notifications\":[1,\"x\",null],\"cursor\":-3}\r\n ", true, -3, 3 },
        { "unknown_keys_ignored", R"({"notifications":[],"cursor":1,"more":true,"more":false})", true, 1, 0 },
        { "largest_cursor", R"({"notifications":[],"cursor":9223372036854775807})", true, INT64_MAX, 0 },
        { "smallest_cursor", R"({"notifications":[],"cursor":-9223372036854775808})", true, INT64_MIN, 0 },
        { "cursor_past_the_range", R"({"notifications":[],"cursor":9223372036854775808})", false, 0, 0 },
        { "fractional_cursor", R"({"notifications":[],"cursor":1.5})", false, 0, 0 },
        { "cursor_written_as_float", R"({"notifications":[],"cursor":2.0})", false, 0, 0 },
        { "cursor_as_text", R"({"notifications":[],"cursor":"7"})", false, 0, 0 },
        { "cursor_null", R"({"notifications":[],"cursor":null})", false, 0, 0 },
        { "cursor_missing", R"({"notifications":[]})", false, 0, 0 },
        { "cursor_given_twice", R"({"notifications":[],"cursor":1,"cursor":2})", false, 0, 0 },
        { "notifications_missing", R"({"cursor":1})", false, 0, 0 },
        { "notifications_not_an_array", R"({"notifications":{},"cursor":1})", false, 0, 0 },
        { "notifications_given_twice", R"({"notifications":[],"notifications":[],"cursor":1})", false, 0, 0 },
        { "not_an_object", R"([{"notifications":[],"cursor":1}])", false, 0, 0 },
        { "html_body", "<html><body>Service unavailable</body></html>", false, 0, 0 },
        { "two_values", R"({"notifications":[],"cursor":1} {})", false, 0, 0 },
        { "cut_short", R"({"notifications":[],"cur)", false, 0, 0 },
        { "empty_body", "", false, 0, 0 },
        { "comment", R"({"notifications":[],"cursor":1} // done)", false, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = notifications::parse_inbox_page(c.body);
        // A fatal check, because the lines below dereference the page; the first mismatch ends the
        // test, and the trace names its case.
        ASSERT_EQ(page.has_value(), c.accepted);
        if (!c.accepted)
            continue;
        EXPECT_EQ(page->cursor, c.cursor);
        EXPECT_EQ(page->notifications.size(), c.items);
    }
}

// One unusable item must not cost the page its other items, so the page parser lets it through and
// deserialize_delivered() decides about it later.
TEST(NotificationsInboxPage, each_item_is_read_on_its_own)
{
    struct Case {
        const char* name;
        std::string json;
        bool accepted;
    };
    // All four keys must be there exactly once and hold strings. An empty string is enough. A
    // known key given twice is refused even when both values agree, while the doubled "icon" does
    // no harm because that key is not read.
    const std::vector<Case> cases = {
        { "complete", R"({"id":"n1","title":"T","body":"B","path":"/track/a"})", true },
        { "extra_keys", R"({"id":"n1","title":"T","body":"B","path":"/x","icon":"i","icon":"j"})", true },
        { "empty_strings", R"({"id":"","title":"","body":"","path":""})", true },
        { "path_missing", R"({"id":"n1","title":"T","body":"B"})", false },
        { "path_null", R"({"id":"n1","title":"T","body":"B","path":null})", false },
        { "path_a_number", R"({"id":"n1","title":"T","body":"B","path":5})", false },
        { "id_a_number", R"({"id":1,"title":"T","body":"B","path":"/x"})", false },
        { "id_given_twice", R"({"id":"n1","title":"T","body":"B","path":"/x","id":"n2"})", false },
        { "title_given_twice_same", R"({"id":"n1","title":"T","title":"T","body":"B","path":"/x"})", false },
        { "not_an_object", R"("n1")", false },
        { "null", "null", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The item goes in as text, since item() writes each key once and could not express a
        // repeated one. The page keeps that repetition visible to the item's reader.
        auto page = notifications::parse_inbox_page(R"({"notifications":[)" + c.json + R"(],"cursor":1})");
        ASSERT_TRUE(page);
        ASSERT_EQ(page->notifications.size(), 1u);
        EXPECT_EQ(notifications::deserialize_delivered(page->notifications[0]).has_value(), c.accepted);
    }
    // The path has no leading slash and comes back unchanged: reading an item neither checks nor
    // completes its path.
    auto read = notifications::deserialize_delivered(item("n7", "track/x"));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (Delivered { "n7", "Title n7", "Body n7", "track/x" }));
}

// Without a stored cursor, whatever the service already holds counts as backlog and is not shown.
TEST(NotificationsSelection, the_first_answer_records_only_its_cursor)
{
    Progress progress;
    auto fresh = notifications::select_new_notifications(progress, page_of({ item("a"), item("b") }, 12));
    EXPECT_TRUE(fresh.empty());
    // The ids of the backlog are not recorded either: the list stays empty although the page held
    // "a" and "b".
    EXPECT_EQ(progress, (Progress { 12, {} }));

    fresh = notifications::select_new_notifications(progress, page_of({ item("a"), item("b"), item("c") }, 13));
    // "a" and "b" count as new here, because the first answer left no trace of their ids and the
    // second page repeats them.
    EXPECT_EQ(ids_of(fresh), (std::vector<std::string> { "a", "b", "c" }));
    EXPECT_EQ(progress.cursor, 13);
}

// The new cursor is the larger of the stored and the answered one, with a missing cursor counting
// as 0. So 20 answered by 7 stays 20, and a first answer of -3 gives 0. The pages are empty, which
// leaves the cursor as the only thing that can change.
TEST(NotificationsSelection, cursors_only_move_forward)
{
    struct Case {
        const char* name;
        std::optional<std::int64_t> before;
        std::int64_t answered;
        std::int64_t after;
    };
    const std::vector<Case> cases = {
        { "first_answer", std::nullopt, 7, 7 },
        { "first_answer_negative", std::nullopt, -3, 0 },
        { "larger", 7, 9, 9 },
        { "smaller", 20, 7, 20 },
        { "equal", 20, 20, 20 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Progress progress { c.before, {} };
        notifications::select_new_notifications(progress, page_of({}, c.answered));
        EXPECT_EQ(progress.cursor, c.after);
    }
}

// Each item is judged alone: a malformed one or a known id drops out, and the items after it are
// still considered.
TEST(NotificationsSelection, bad_items_and_repeats_are_skipped_alone)
{
    Progress progress { 5, { "old" } };
    Json no_path = item("p");
    no_path.erase("path");
    Json null_path = item("q");
    null_path["path"] = nullptr;
    // This item has to come from the parser, because the doubled "id" exists only in the text.
    auto page = notifications::parse_inbox_page(
        R"({"notifications":[{"id":"dup","title":"T","body":"B","path":"/x","id":"other"}],"cursor":6})");
    ASSERT_TRUE(page);
    // The page now holds eight items. "old" is known from before, the second "a" repeats one from
    // the same page, and four others are malformed, which leaves the first "a" and "b".
    page->notifications.insert(page->notifications.end(), { item("old"), no_path, item("a"), 42, null_path, item("a"), item("b") });

    auto fresh = notifications::select_new_notifications(progress, *page);
    EXPECT_EQ(ids_of(fresh), (std::vector<std::string> { "a", "b" }));
    // The ids of malformed items are not recorded, and "old" keeps its place at the front.
    EXPECT_EQ(shown_of(progress), (std::vector<std::string> { "old", "a", "b" }));

    // The next answer repeats them (the overlap below the cursor): nothing is shown twice.
    fresh = notifications::select_new_notifications(progress, page_of({ item("a"), item("b"), item("c") }, 7));
    EXPECT_EQ(ids_of(fresh), (std::vector<std::string> { "c" }));
}

TEST(NotificationsSelection, shown_keeps_the_newest_two_hundred)
{
    // The cursor is set to 0 because without one the page would be taken for backlog and no id
    // would be recorded.
    Progress progress { 0, {} };
    std::vector<Json> items;
    for (int i = 0; i < 250; ++i)
        items.push_back(item("n" + std::to_string(i)));
    auto fresh = notifications::select_new_notifications(progress, page_of(items, 250));
    // The limit applies to the remembered ids, not to what is delivered: all 250 come out, and the
    // oldest 50, "n0" to "n49", are then forgotten.
    EXPECT_EQ(fresh.size(), 250u);
    ASSERT_EQ(progress.shown.size(), 200u);
    EXPECT_EQ(progress.shown.front(), "n50");
    EXPECT_EQ(progress.shown.back(), "n249");

    // "n0" has dropped out, so it is shown again; "n100" has not.
    fresh = notifications::select_new_notifications(progress, page_of({ item("n0"), item("n100") }, 250));
    EXPECT_EQ(ids_of(fresh), (std::vector<std::string> { "n0" }));
    // Adding "n0" makes 201 ids, so "n50" goes. "n100" was recognised and stays where it was; a
    // repeat does not move an id to the back.
    EXPECT_EQ(progress.shown.front(), "n51");
    EXPECT_EQ(progress.shown.back(), "n0");
}

TEST(NotificationsSelection, an_oversized_shown_list_is_trimmed_by_the_next_id)
{
    Progress progress { 1, {} };
    for (int i = 0; i < 230; ++i)
        progress.shown.push_back("s" + std::to_string(i));
    // An empty page adds no id, and the list is cut only when one is added, so it stays at 230.
    notifications::select_new_notifications(progress, page_of({}, 1));
    EXPECT_EQ(progress.shown.size(), 230u);
    notifications::select_new_notifications(progress, page_of({ item("new") }, 2));
    ASSERT_EQ(progress.shown.size(), 200u);
    // 230 ids and "new" make 231; the 31 oldest, "s0" to "s30", are removed in one go.
    EXPECT_EQ(progress.shown.front(), "s31");
    EXPECT_EQ(progress.shown.back(), "new");
}

// The overlap lets late items with smaller cursors still arrive; the recorded ids weed out the
// repeats. The result stops at 0, so 10001 gives 1 while 10000 and 7 both give 0. Without a cursor
// there is no lower bound at all, which is not the same as 0.
TEST(NotificationsSelection, the_next_request_asks_from_ten_thousand_below_the_cursor)
{
    struct Case {
        std::optional<std::int64_t> cursor;
        std::optional<std::int64_t> after;
    };
    // INT64_MIN shows that the clamp must come before the subtraction: taking 10000 from it would
    // overflow.
    const std::vector<Case> cases = {
        { std::nullopt, std::nullopt },
        { 10500, 500 },
        { 10001, 1 },
        { 10000, 0 },
        { 7, 0 },
        { -3, 0 },
        { INT64_MIN, 0 },
        { INT64_MAX, INT64_MAX - 10000 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cursor ? std::to_string(*c.cursor) : "none");
        EXPECT_EQ(notifications::inbox_after(Progress { c.cursor, {} }), c.after);
    }
}

// Each test works in a new folder of its own, removed afterwards with everything in it.
class NotificationsStateFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An array and not a pointer to a literal, since mkdtemp() writes the final name over the
        // X's.
        char pattern[] = "/tmp/tarvello-notifications-XXXXXX";
        root = ::mkdtemp(pattern);
        // The "data" folder is not created here, so the first save has to create it.
        file = root / "data" / "notifications.json";
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // Replaces the earlier content. The temporary stream closes at the end of its statement, so
    // the text is on disk before the test loads it.
    void write(const std::string& text)
    {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    std::string read() const
    {
        std::ifstream in(file, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }

    std::filesystem::path root;
    std::filesystem::path file;
};

// The bytes are compared as well as the loaded value, so a change of key order, spacing or
// escaping shows up here. "b" before "a" shows that the ids keep their order and are not sorted.
TEST_F(NotificationsStateFile, progress_survives_a_save_and_a_load_in_the_exact_form)
{
    Progress progress { 42, { "b", "a\"\u00e9" } };
    notifications::save_inbox_progress(progress, file);
    EXPECT_EQ(read(), "{\"cursor\":42,\"shown\":[\"b\",\"a\\\"\u00e9\"]}");
    EXPECT_EQ(notifications::load_inbox_progress(file), progress);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));

    notifications::save_inbox_progress(Progress {}, file);
    // A missing cursor is written as null and not as 0, so after a restart the next answer is
    // still treated as the first.
    EXPECT_EQ(read(), R"({"cursor":null,"shown":[]})");
}

// Loading takes no half of a damaged file: with a number among the ids, the cursor 5 beside it is
// dropped too. A cursor that is absent or null is not damage, and the ids are kept.
TEST_F(NotificationsStateFile, damaged_files_start_from_nothing)
{
    struct Case {
        const char* name;
        std::string text;
        Progress expected;
    };
    const std::vector<Case> cases = {
        { "empty_object", "{}", {} },
        { "truncated", R"({"cursor":5,"shown":["a")", {} },
        { "fractional_cursor", R"({"cursor":1.5,"shown":[]})", {} },
        { "cursor_as_text", R"({"cursor":"5","shown":[]})", {} },
        { "cursor_twice", R"({"cursor":5,"cursor":6,"shown":[]})", {} },
        { "shown_twice", R"({"cursor":5,"shown":[],"shown":["a"]})", {} },
        { "shown_holds_a_number", R"({"cursor":5,"shown":["a",1]})", {} },
        { "garbage_after", R"({"cursor":5,"shown":[]}x)", {} },
        { "not_json", "not json", {} },
        { "only_shown", R"({"shown":["a"]})", { std::nullopt, { "a" } } },
        { "null_cursor", R"( {"cursor":null,"shown":["a"],"extra":1} )", { std::nullopt, { "a" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.text);
        EXPECT_EQ(notifications::load_inbox_progress(file), c.expected);
    }
    std::filesystem::remove(file);
    EXPECT_EQ(notifications::load_inbox_progress(file), Progress {});
    // No path at all gives the same fresh start as a missing file.
    EXPECT_EQ(notifications::load_inbox_progress(std::nullopt), Progress {});
}

TEST_F(NotificationsStateFile, a_failed_write_keeps_the_previous_file)
{
    notifications::save_inbox_progress(Progress { 1, { "a" } }, file);
    // A folder where the temporary file would go makes the write fail before the rename.
    std::filesystem::create_directory(file.string() + ".tmp");
    // The call returns normally although it could not write: a failed save is not reported to the
    // caller.
    notifications::save_inbox_progress(Progress { 2, { "a", "b" } }, file);
    EXPECT_EQ(read(), R"({"cursor":1,"shown":["a"]})");

    // Without a path nothing is written anywhere; a missing folder is created.
    notifications::save_inbox_progress(Progress { 3, {} }, std::nullopt);
    // Two levels of folders are missing here, not just one.
    auto nested = root / "a" / "b" / "notifications.json";
    notifications::save_inbox_progress(Progress { 3, {} }, nested);
    EXPECT_EQ(notifications::load_inbox_progress(nested), (Progress { 3, {} }));
}

}
}
