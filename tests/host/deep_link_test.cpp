/*
 * Checks how links with the app's own scheme reach the page. A link is classified and then sent to
 * the page as an event, kept as a waiting path, handed to the sign-in, or dropped. A content path
 * waits in `DeepLinkState` until `deep_link_ready` collects it; from then on paths go out as
 * navigation events, until the main window starts loading a new page. The fixture joins real link
 * and sign-in state to a fake app, and the tests read the outcome from the window's recorded calls
 * and events and from `pending_path`.
 */
#include "auth/auth_state.hpp"
#include "deep_link/deep_link.hpp"
#include "fakes.hpp"
#include "platform/fake/memory_credential_store.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace tarvello::deep_link {
namespace {

using testing::FakeApp;
using testing::FakeWindow;

// Compared as a whole vector, so a missing, extra or reordered call fails the test.
const std::vector<std::string> kFocusCalls { "show", "unminimize", "set_focus" };

// GoogleTest builds a new fixture for each test, so each one begins with a page that is not ready,
// no waiting path and an empty record.
struct DeepLinkFixture : ::testing::Test {
    DeepLinkFixture()
    {
        app.manage(state);
        app.manage(auth);
        window = app.add_window();
    }

    std::vector<std::string> emitted_names() const
    {
        std::vector<std::string> names;
        for (const auto& event : window->events())
            names.push_back(event.event);
        return names;
    }

    // Leaves out the other events, such as connection callbacks. A navigation event without a
    // "path" makes `at` throw, which fails the test.
    std::vector<std::string> navigated_paths() const
    {
        std::vector<std::string> paths;
        for (const auto& event : window->events()) {
            if (event.event == kNavigateEvent)
                paths.push_back(event.payload.at("path").get<std::string>());
        }
        return paths;
    }

    // A sign-in callback's task looks for the waiting sign-in here; declared first, it outlives
    // the app's runtime and so any task still running on it.
    std::shared_ptr<auth::AuthState> auth = std::make_shared<auth::AuthState>(
        "http://127.0.0.1:47831", "example.tarvello.desktop", std::make_shared<platform::MemoryCredentialStore>());
    FakeApp app;
    // The same object the app hands to the code under test. The tests read `pending_path`
    // directly, without a lock, so they do so only while no other thread is routing links.
    std::shared_ptr<DeepLinkState> state = std::make_shared<DeepLinkState>();
    std::shared_ptr<FakeWindow> window;
};

// A `path` of nullopt means the link is dropped: nothing waits and the window stays where it is.
struct RouteCase {
    const char* name;
    std::string link;
    std::optional<std::string> path;
};

std::string id_of(size_t length)
{
    return std::string(length, 'a');
}

TEST_F(DeepLinkFixture, content_links_wait_for_the_page_and_bring_the_window_forward)
{
    // In the dot-segment row "." disappears and "%2e%2e" counts as "..", which removes "x"; what
    // remains is "/artist/y", and only then is the first segment taken. The two `id_of` rows sit
    // on either side of the length limit: 200 characters pass, 201 do not.
    const std::vector<RouteCase> cases {
        { "track", "tarvello://track/abc", "/track/abc" },
        { "only the first segment", "tarvello://playlist/abc/def?x=1#y", "/playlist/abc" },
        { "every kind", "tarvello://jam/J0in-c.o_de", "/jam/J0in-c.o_de" },
        { "scheme in capitals", "TARVELLO://album/xyz", "/album/xyz" },
        { "dot segments resolved first", "tarvello://artist/./x/%2e%2e/y", "/artist/y" },
        { "surrounding blanks trimmed", "  tarvello://user/me\n", "/user/me" },
        { "200 characters", "tarvello://blend/" + id_of(200), "/blend/" + id_of(200) },
        { "201 characters", "tarvello://blend/" + id_of(201), std::nullopt },
        { "empty segment", "tarvello://track/", std::nullopt },
        { "no path", "tarvello://track", std::nullopt },
        { "percent escape", "tarvello://user/a%20b", std::nullopt },
        { "raw space", "tarvello://user/a b", std::nullopt },
        { "plus", "tarvello://user/a+b", std::nullopt },
        { "non-ASCII", "tarvello://user/caf\xC3\xA9", std::nullopt },
        { "host in capitals", "tarvello://Track/abc", std::nullopt },
        { "unknown host", "tarvello://capsule", std::nullopt },
        { "import without callback", "tarvello://import", std::nullopt },
        { "spotify host", "tarvello://spotify/callback", std::nullopt },
        { "no host", "tarvello:/track/abc", std::nullopt },
        { "another scheme", "https://track/abc", std::nullopt },
        { "port out of range", "tarvello://track:70000/abc", std::nullopt },
        { "forbidden host character", "tarvello://tr|ack/abc", std::nullopt },
        { "not a URL", "track/abc", std::nullopt },
        { "not UTF-8", "tarvello://track/\xFF", std::nullopt },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // A dropped link leaves an earlier path in place, so without this reset a refused row
        // would see the path of the row before.
        state->pending_path.reset();
        window->calls.clear();
        handle_deep_link(app, row.link);
        EXPECT_EQ(state->pending_path, row.path);
        EXPECT_EQ(window->calls, row.path ? kFocusCalls : std::vector<std::string> {});
        // The page never reports ready in this test, so even an accepted path must not be emitted.
        EXPECT_TRUE(window->events().empty());
    }
}

TEST_F(DeepLinkFixture, sign_in_callbacks_go_to_the_sign_in_and_nothing_else)
{
    // Classified directly first, because handling this link leaves no trace on the window that a
    // test could read.
    auto action = classify_link("tarvello://auth/callback?code=c&state=s");
    auto* sign_in = std::get_if<SignInCallback>(&action);
    ASSERT_NE(sign_in, nullptr);
    EXPECT_EQ(sign_in->link.query, "code=c&state=s");

    // Both the host and the path must match, and the host is compared with its case: "Auth" is not
    // "auth".
    for (const char* ignored : { "tarvello://auth", "tarvello://auth/other", "tarvello://Auth/callback" })
        EXPECT_TRUE(std::holds_alternative<std::monostate>(classify_link(ignored))) << ignored;

    handle_deep_link(app, "tarvello://auth/callback?code=c&state=s");
    EXPECT_TRUE(window->events().empty());
    EXPECT_TRUE(window->calls.empty());
    EXPECT_EQ(state->pending_path, std::nullopt);
}

// Unlike content paths, these events do not wait: `deep_link_ready` is never called here, yet each
// callback is emitted at once.
TEST_F(DeepLinkFixture, connection_callbacks_emit_their_query_in_order_and_bring_the_window_forward)
{
    struct Case {
        std::string link;
        std::string payload;
    };
    // The query is a list of pairs, not an object, so a repeated "code" keeps both values in
    // order. In the last row the empty piece between "&&" is skipped, "=v" has an empty name and
    // "k" an empty value. "%FF" is not valid UTF-8 and becomes the replacement character, while
    // "%zz" is no escape and stays as written. The fragment and the extra "/more" segment have no
    // effect.
    const std::vector<Case> cases {
        { "tarvello://discord/callback?state=s&code=a+b&code=c",
            R"({"provider":"discord","query":[["state","s"],["code","a b"],["code","c"]]})" },
        { "tarvello://import/callback", R"({"provider":"spotify","query":[]})" },
        { "tarvello://import/callback/more?=v&&k&x=%E2%9C%93&bad=%FF&odd=%zz#frag",
            R"({"provider":"spotify","query":[["","v"],["k",""],["x","✓"],["bad","�"],["odd","%zz"]]})" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.link);
        window->emitted.clear();
        window->calls.clear();
        handle_deep_link(app, row.link);
        // Stops the test here on a wrong count, since the next lines index the first event.
        ASSERT_EQ(window->events().size(), 1u);
        EXPECT_EQ(window->events()[0].event, kConnectCallbackEvent);
        EXPECT_EQ(window->events()[0].payload, Json::parse(row.payload));
        EXPECT_EQ(window->calls, kFocusCalls);
    }

    // The key order is the page's contract: provider, then query.
    EXPECT_EQ(connect_callback_payload({ "discord", {} }).dump(), R"({"provider":"discord","query":[]})");
    for (const char* ignored : { "tarvello://discord", "tarvello://discord/other?code=x" })
        EXPECT_TRUE(std::holds_alternative<std::monostate>(classify_link(ignored))) << ignored;
}

TEST_F(DeepLinkFixture, the_page_receives_the_last_waiting_path_once_then_every_link_at_once)
{
    handle_deep_link(app, "tarvello://track/first");
    // There is room for one waiting path only, so this link replaces "/track/first", which is
    // never delivered.
    handle_deep_link(app, "tarvello://album/second");
    EXPECT_TRUE(window->events().empty());
    // This call does two things: it takes the waiting path out of the state and marks the page as
    // ready. The second call therefore finds nothing, and the next link is emitted instead of
    // stored.
    EXPECT_EQ(deep_link_ready(*state), "/album/second");
    EXPECT_EQ(deep_link_ready(*state), std::nullopt);

    handle_deep_link(app, "tarvello://artist/third");
    EXPECT_EQ(navigated_paths(), std::vector<std::string> { "/artist/third" });
    EXPECT_EQ(state->pending_path, std::nullopt);
}

TEST_F(DeepLinkFixture, a_reloading_page_gets_the_link_that_arrived_meanwhile)
{
    // Has to run before the page loads below, because it registers the listener that notices them.
    start_deep_links(app);
    EXPECT_EQ(deep_link_ready(*state), std::nullopt);

    // A load in another window must not make the main page count as not ready.
    auto other = app.add_window("mini");
    app.start_page_load(*other);
    handle_deep_link(app, "tarvello://track/still-listening");
    EXPECT_EQ(navigated_paths(), std::vector<std::string> { "/track/still-listening" });

    // From here the main page is not ready again: the next link waits, the count of events stays
    // at one, and the path is handed out by the next `deep_link_ready`.
    app.start_page_load(*window);
    handle_deep_link(app, "tarvello://track/during-reload");
    EXPECT_EQ(navigated_paths().size(), 1u);
    EXPECT_EQ(deep_link_ready(*state), "/track/during-reload");
}

TEST_F(DeepLinkFixture, start_up_routes_the_start_links_and_listens_for_new_ones)
{
    app.links.start_links = { "tarvello://track/at-start" };
    start_deep_links(app);
    EXPECT_EQ(state->pending_path, "/track/at-start");

    ASSERT_EQ(app.links.handlers.size(), 1u);
    app.links.handlers[0]({ "tarvello://album/announced" });
    EXPECT_EQ(state->pending_path, "/album/announced");
    // A batch is taken whole or not at all: "no url" is not a URL, so the valid link beside it is
    // dropped too and the earlier path keeps waiting.
    app.links.handlers[0]({ "tarvello://album/dropped", "no url" });
    EXPECT_EQ(state->pending_path, "/album/announced");
}

TEST_F(DeepLinkFixture, an_announcement_must_be_exactly_a_json_array_of_urls)
{
    struct Case {
        const char* name;
        std::string payload;
        std::vector<std::string> paths;
    };
    // One bad element rejects the whole array, even when a good link comes before it. A URL of
    // another scheme is not a bad element: it passes the check and simply leads to no navigation.
    const std::vector<Case> cases {
        { "two links", R"(["tarvello://track/a","tarvello://album/b"])", { "/track/a", "/album/b" } },
        { "trailing whitespace", "[\"tarvello://track/a\"] \t\r\n", { "/track/a" } },
        { "other URLs pass the check", R"(["https://example.com/","tarvello://track/a"])", { "/track/a" } },
        { "empty", "[]", {} },
        { "trailing text", R"(["tarvello://track/a"] x)", {} },
        { "one element is no URL", R"(["tarvello://track/a","::"])", {} },
        { "one element is no string", R"(["tarvello://track/a",5])", {} },
        { "an object", R"({"url":"tarvello://track/a"})", {} },
        { "a byte-order mark", "\xEF\xBB\xBF[\"tarvello://track/a\"]", {} },
        { "not JSON", "tarvello://track/a", {} },
    };
    // With the page ready, each accepted link becomes an event of its own. Otherwise the second
    // link of a row would replace the first and the order could not be seen.
    deep_link_ready(*state);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        window->emitted.clear();
        on_deep_link_event(app, row.payload);
        EXPECT_EQ(navigated_paths(), row.paths);
    }
}

TEST_F(DeepLinkFixture, a_second_start_hands_over_first_then_routes_its_links_then_brings_the_window_forward)
{
    deep_link_ready(*state);
    const std::vector<std::string> args { "/usr/bin/tarvello-desktop", "tarvello://track/abc", "TARVELLO://album/x", "--flag" };
    on_second_instance(app, args, "/tmp");
    // The deep-link service gets the complete argument list, program name and flags included, not
    // just the links.
    EXPECT_EQ(app.links.handled, std::vector<std::vector<std::string>> { args });
    // Only lower-case "tarvello://" arguments are scanned; the window comes forward once per link
    // and once more at the end.
    EXPECT_EQ(navigated_paths(), std::vector<std::string> { "/track/abc" });
    // One link was routed, which gives one round of focus calls, and the closing round makes two.
    std::vector<std::string> twice = kFocusCalls;
    twice.insert(twice.end(), kFocusCalls.begin(), kFocusCalls.end());
    EXPECT_EQ(window->calls, twice);

    window->calls.clear();
    window->emitted.clear();
    // Without any link the window still comes forward, exactly once.
    on_second_instance(app, { "/usr/bin/tarvello-desktop" }, "");
    EXPECT_TRUE(window->events().empty());
    EXPECT_EQ(window->calls, kFocusCalls);
}

TEST_F(DeepLinkFixture, links_from_other_threads_are_delivered_while_the_page_gets_ready)
{
    constexpr int kThreads = 4;
    constexpr int kLinksEach = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // `t` is captured by value because the loop changes it while the thread may still be
        // starting.
        threads.emplace_back([this, t] {
            for (int i = 0; i < kLinksEach; ++i)
                navigate_or_queue(app, "/track/" + std::to_string(t) + "-" + std::to_string(i));
        });
    }
    // Runs while the threads are sending. Paths that arrive earlier overwrite one another in the
    // single waiting slot, and later ones are emitted, so the number delivered varies from run to
    // run and is not checked.
    auto waiting = deep_link_ready(*state);
    for (auto& thread : threads)
        thread.join();
    // Nothing is left waiting once the page is ready, and nothing is delivered twice.
    EXPECT_EQ(state->pending_path, std::nullopt);
    auto paths = navigated_paths();
    // The waiting path was returned, not emitted. Adding it to the list shows that it was not also
    // sent as an event.
    if (waiting)
        paths.push_back(*waiting);
    // All 200 paths differ, and sorting puts equal ones side by side, so any neighbouring pair
    // means a double delivery.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(std::adjacent_find(paths.begin(), paths.end()), paths.end());
    navigate_or_queue(app, "/track/after");
    EXPECT_EQ(navigated_paths().back(), "/track/after");
}

}
}
