/*
 * Checks how a remembered server address reorders lookup answers and how it is kept in a file
 * between runs. The resolver tests feed fixed answers through a fake lookup and run the coroutine
 * to its end on a runtime. The storage tests follow one pattern: make an empty folder, load() from
 * it, remember() an address, then compare the file's bytes and current(). Most of them call
 * flush() before looking at the file, so that the result does not depend on when remember()
 * writes.
 */
#include "net/preferred_address.hpp"

#include "net_loopback_server.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace tarvello::net {
namespace {

using testing::run_on;

// The process id keeps test processes that run at the same time apart. Within one process the same
// name gives the same path, so whatever an earlier use left there is removed first.
std::filesystem::path fresh_dir(const std::string& name)
{
    auto dir = std::filesystem::temp_directory_path() / ("tarvello-net-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Returns nothing for a file that cannot be opened and an empty string for an empty one, so a
// comparison can tell the two apart. Binary mode keeps the bytes as they are, including a stray
// line end.
std::optional<std::string> file_text(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<IpAddress> addresses(std::initializer_list<const char*> texts)
{
    std::vector<IpAddress> out;
    for (auto text : texts)
        out.push_back(boost::asio::ip::make_address(text));
    return out;
}

boost::asio::awaitable<Result<std::vector<IpAddress>>> answer_lookup(std::vector<std::string>* asked, std::string host,
    std::vector<IpAddress> answer)
{
    // The list is written without a lock; the test reads it only after run_on() has returned, when
    // the coroutine is done. The pointer must stay valid until then.
    asked->push_back(std::move(host));
    co_return answer;
}

// Records the names asked for; the coroutine gets its state as arguments, not captures.
HostLookup recording_lookup(std::vector<std::string>* asked, std::vector<IpAddress> answer)
{
    return [asked, answer](std::string host) { return answer_lookup(asked, std::move(host), answer); };
}

// Each case gives the lookup's answer and the expected order. Matches move to the front and the
// rest keep their order: 1, 2, 3, 2 with 2 remembered becomes 2, 2, 1, 3, duplicates included. An
// address that is remembered but not in the answer is not inserted.
TEST(PreferredAddressResolver, PutsTheRememberedAddressFirstAndAddsNothing)
{
    struct Case {
        const char* name;
        std::vector<IpAddress> lookup;
        std::optional<const char*> remembered;
        std::vector<IpAddress> expected;
    };
    const Case cases[] = {
        { "remembered_in_the_middle", addresses({ "10.0.0.1", "10.0.0.2", "10.0.0.3" }), "10.0.0.2", addresses({ "10.0.0.2", "10.0.0.1", "10.0.0.3" }) },
        { "remembered_listed_twice_keeps_both_first", addresses({ "10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.2" }), "10.0.0.2", addresses({ "10.0.0.2", "10.0.0.2", "10.0.0.1", "10.0.0.3" }) },
        { "nothing_remembered", addresses({ "10.0.0.1", "10.0.0.2" }), std::nullopt, addresses({ "10.0.0.1", "10.0.0.2" }) },
        { "remembered_no_longer_listed", addresses({ "10.0.0.1", "10.0.0.3" }), "10.0.0.2", addresses({ "10.0.0.1", "10.0.0.3" }) },
        { "ipv4_never_equals_ipv6_nor_its_mapped_form", addresses({ "2001:db8::1", "::ffff:10.0.0.2" }), "10.0.0.2", addresses({ "2001:db8::1", "::ffff:10.0.0.2" }) },
        { "ipv6_remembered", addresses({ "10.0.0.1", "2001:db8::2" }), "2001:db8::2", addresses({ "2001:db8::2", "10.0.0.1" }) },
        { "one_address_unchanged", addresses({ "10.0.0.1" }), "10.0.0.2", addresses({ "10.0.0.1" }) },
        { "no_address_unchanged", {}, "10.0.0.2", {} },
    };
    shell::Runtime runtime(1, 1);
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // A new object for each case, so an address remembered in one case cannot affect the next.
        // It is never given a folder here, so load() is not needed for remember() to influence the
        // order.
        PreferredAddress preferred;
        if (item.remembered)
            preferred.remember(boost::asio::ip::make_address(*item.remembered));
        std::vector<std::string> asked;
        PreferredAddressResolver resolver(recording_lookup(&asked, item.lookup), preferred);
        auto answer = run_on(runtime, resolver.resolve("api.tarvello.test"));
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, item.expected);
        // Compares the whole list, so a second lookup or an altered host name fails as well.
        EXPECT_EQ(asked, std::vector<std::string> { "api.tarvello.test" });
    }
}

TEST(PreferredAddressResolver, PassesALookupFailureOn)
{
    shell::Runtime runtime(1, 1);
    PreferredAddress preferred;
    // Nothing is remembered, and the lookup ends in an error value rather than an exception; the
    // resolver has to return that error with its code intact.
    PreferredAddressResolver resolver([](std::string) -> boost::asio::awaitable<Result<std::vector<IpAddress>>> { co_return make_error("network", "no such host"); }, preferred);
    auto answer = run_on(runtime, resolver.resolve("nowhere.test"));
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error().code, "network");
}

// Only a file holding exactly one address, with optional white space around it, is accepted. A
// host name, a port, brackets, a second address or invalid UTF-8 leaves nothing remembered, and so
// does an empty or absent file.
TEST(PreferredAddress, ReadsTheFileItFindsAtStart)
{
    struct Case {
        const char* name;
        // No content means that the file is not created at all, unlike an empty string, which
        // creates a file of zero bytes.
        std::optional<std::string> content;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        { "plain_ipv4", "10.0.0.2", "10.0.0.2" },
        { "spaces_and_line_end_around", "  10.0.0.2 \n", "10.0.0.2" },
        { "ipv6", "2001:db8::7", "2001:db8::7" },
        { "not_an_address", "tarvello.example", std::nullopt },
        { "address_with_port", "10.0.0.2:443", std::nullopt },
        { "bracketed_ipv6", "[2001:db8::7]", std::nullopt },
        { "two_addresses", "10.0.0.2 10.0.0.3", std::nullopt },
        { "not_utf8", std::string("\xff\xfe\x31"), std::nullopt },
        { "empty", "", std::nullopt },
        { "no_file", std::nullopt, std::nullopt },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // Every case uses the same folder name, so it must start empty; otherwise "no_file" would
        // find the file of the case before it.
        auto dir = fresh_dir("read");
        if (item.content)
            std::ofstream(dir / "preferred-address", std::ios::binary) << *item.content;
        PreferredAddress preferred;
        preferred.load(dir);
        auto current = preferred.current();
        // Compares the formatted text, or nothing when no address was accepted, so one expectation
        // covers both outcomes.
        EXPECT_EQ(current ? std::optional(format_ip_address(*current)) : std::nullopt, item.expected);
        std::filesystem::remove_all(dir);
    }
}

TEST(PreferredAddress, SurvivesARestart)
{
    auto dir = fresh_dir("restart");
    {
        // The inner scope plays the first run. There is no flush() here: the address has to be in
        // the file once the object is destroyed.
        PreferredAddress first_run;
        first_run.load(dir);
        first_run.remember(boost::asio::ip::make_address("2001:db8:0:0:0:0:0:9"));
    }
    // The file holds the shortened form, not the text passed in: 2001:db8:0:0:0:0:0:9 is stored as
    // 2001:db8::9.
    EXPECT_EQ(file_text(dir / "preferred-address"), "2001:db8::9");
    PreferredAddress second_run;
    second_run.load(dir);
    ASSERT_TRUE(second_run.current());
    EXPECT_EQ(format_ip_address(*second_run.current()), "2001:db8::9");
    std::filesystem::remove_all(dir);
}

TEST(PreferredAddress, RewritesAnUnreadableFileAtTheFirstAnswer)
{
    auto dir = fresh_dir("garbage");
    // Content that load() rejects must not block later writes; the first remembered address
    // replaces it entirely.
    std::ofstream(dir / "preferred-address") << "not an address";
    PreferredAddress preferred;
    preferred.load(dir);
    preferred.remember(boost::asio::ip::make_address("10.0.0.4"));
    preferred.flush();
    EXPECT_EQ(file_text(dir / "preferred-address"), "10.0.0.4");
    std::filesystem::remove_all(dir);
}

TEST(PreferredAddress, WritesOnlyWhenTheAddressChanges)
{
    auto dir = fresh_dir("same");
    PreferredAddress preferred;
    preferred.load(dir);
    auto address = boost::asio::ip::make_address("10.0.0.5");
    preferred.remember(address);
    preferred.flush();
    // Deleting the file makes a write visible: if remembering the same address again wrote
    // anything, the file would be back after flush().
    std::filesystem::remove(dir / "preferred-address");
    preferred.remember(address);
    preferred.remember(address);
    preferred.flush();
    EXPECT_FALSE(std::filesystem::exists(dir / "preferred-address"));
    // A different address must be written again, which shows that the silence above came from the
    // address being equal and not from writing having stopped.
    preferred.remember(boost::asio::ip::make_address("10.0.0.6"));
    preferred.flush();
    EXPECT_EQ(file_text(dir / "preferred-address"), "10.0.0.6");
    std::filesystem::remove_all(dir);
}

TEST(PreferredAddress, ManyConcurrentChangesLeaveTheNewestWholeAddress)
{
    auto dir = fresh_dir("race");
    PreferredAddress preferred;
    preferred.load(dir);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Long and short texts alternate, so a mix of two writes would show.
                auto text = (i + t) % 2 ? "2001:db8:aaaa:bbbb:cccc:dddd:eeee:" + std::to_string(t) : "10.0." + std::to_string(t) + "." + std::to_string(i);
                preferred.remember(boost::asio::ip::make_address(text));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    preferred.flush();
    auto newest = preferred.current();
    ASSERT_TRUE(newest);
    // Which thread comes last is not known, so the file is compared with current() instead of a
    // fixed address. An older address written after a newer one would show up here.
    EXPECT_EQ(file_text(dir / "preferred-address"), format_ip_address(*newest));
    // No temporary file may be left beside the real one once the writes are done.
    EXPECT_FALSE(std::filesystem::exists(dir / "preferred-address.tmp"));
    std::filesystem::remove_all(dir);
}

TEST(PreferredAddress, WithoutADataFolderRemembersForTheRunOnly)
{
    auto dir = fresh_dir("nodir");
    PreferredAddress preferred;
    // An empty path stands for having no data folder. The address must still be available from
    // current() after a flush() that has nowhere to write.
    preferred.load({});
    preferred.remember(boost::asio::ip::make_address("10.0.0.8"));
    preferred.flush();
    ASSERT_TRUE(preferred.current());
    EXPECT_EQ(format_ip_address(*preferred.current()), "10.0.0.8");
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    std::filesystem::remove_all(dir);
}

TEST(PreferredAddress, CreatesAMissingDataFolder)
{
    // Only the parent exists at this point; "nested" has to be created by the code under test
    // before the file can be written.
    auto dir = fresh_dir("missing") / "nested";
    PreferredAddress preferred;
    preferred.load(dir);
    preferred.remember(boost::asio::ip::make_address("10.0.0.9"));
    preferred.flush();
    EXPECT_EQ(file_text(dir / "preferred-address"), "10.0.0.9");
    // Removes the parent, because fresh_dir() created that one and deleting "nested" alone would
    // leave it behind.
    std::filesystem::remove_all(dir.parent_path());
}

}
}
