// The poller against a scripted service: what it asks, what it shows, what it keeps on disk, and
// that every failure is silent and changes nothing.

#include "auth_fakes.hpp"
#include "deep_link/deep_link.hpp"
#include "fakes.hpp"
#include "notifications/poller.hpp"
#include "platform/fake/recording_notifier.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <unistd.h>

namespace tarvello::testing {
namespace {

using notifications::CycleOutcome;

// One hour in milliseconds, the unit of the fixture's clock; tokens that expire this far ahead
// stay valid throughout a test.
constexpr std::int64_t kHour = 3'600'000;

// The title is free so that a test can recognise a toast by it; body and path follow from the id.
Json inbox_item(const std::string& id, const std::string& title = "Title")
{
    return { { "id", id }, { "title", title }, { "body", "Body " + id }, { "path", "/track/" + id } };
}

Result<net::HttpResponse> inbox_answer(std::vector<Json> items, std::int64_t cursor)
{
    return answer(200, Json { { "notifications", std::move(items) }, { "cursor", cursor } });
}

// Runs the poller against scripted routes, a recording notifier and a temporary data folder. The
// routes are registered once in SetUp() and look up `handler` at each request, so a test can
// change the inbox's answers midway.
class NotificationsPoller : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tarvello-poller-XXXXXX";
        root = ::mkdtemp(pattern);
        app.data_dir = root / "data";
        // The fixture owns the session; the application only borrows it.
        app.manage(std::shared_ptr<auth::AuthState>(std::shared_ptr<void>(), &fixture.state));
        app.manage(std::make_shared<deep_link::DeepLinkState>());
        // The session starts from a stored token alone; the refresh route below turns it into the
        // access token "at-1", and so into account "u1".
        fixture.store_token("rt-1");
        fixture.transport->on("POST /api/v1/auth/refresh",
            [this](const net::HttpRequest&) { return answer(200, token_pair("at-1", "rt-1", fixture.now_ms + kHour)); });
        // Each access token "at-N" is account "uN"'s.
        fixture.transport->on("GET /api/v1/me", [](const net::HttpRequest& r) {
            // Takes the last character of the header: "Bearer at-2" names "u2". Account numbers in
            // these tests therefore have one digit.
            auto bearer = find_header(r.headers, "authorization").value_or("");
            return answer(200, me_answer("u" + bearer.substr(bearer.size() - 1), "listener@tarvello.test"));
        });
        // The scripted transport matches whole request targets, query included.
        for (auto query : { "", "?after=0", "?after=500", "?after=502", "?after=90000", "?after=90001" })
            fixture.transport->on(std::string("GET /api/v1/push/inbox") + query, [this](const net::HttpRequest& r) { return handler(r); });
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // Answers the next inbox requests in turn; the last answer repeats.
    void answer_inbox(std::vector<Result<net::HttpResponse>> answers)
    {
        // Shared, because copies of a std::function copy its captures; with a plain counter each
        // copy would count for itself.
        auto next = std::make_shared<std::size_t>(0);
        handler = [answers, next](const net::HttpRequest&) {
            // Three answers are served as 0, 1, 2, 2 and so on. The list must hold at least one
            // answer, since size() - 1 wraps round for an empty one.
            auto index = std::min((*next)++, answers.size() - 1);
            return answers[index];
        };
    }

    // Runs the poller for `cycles` cycles without waiting between them; their outcomes.
    std::vector<CycleOutcome> poll(std::size_t cycles)
    {
        // Filled through a reference by keep_going, which sees the outcome of each cycle and ends
        // the loop once `cycles` of them are in.
        std::vector<CycleOutcome> outcomes;
        notifications::PollerSettings settings {
            .after_processed = std::chrono::milliseconds(0),
            .after_failed = std::chrono::milliseconds(0),
            .notifier = notifier,
            .keep_going = [&outcomes, cycles](CycleOutcome outcome) {
                outcomes.push_back(outcome);
                return outcomes.size() < cycles;
            },
        };
        // Each call starts a new poller that holds no progress yet and has to take it from the
        // state file, so two calls in a row act as a restart.
        run(app.runtime(), notifications::run_inbox_poller(app, std::move(settings)));
        return outcomes;
    }

    // Leaves out the refresh and account requests and cuts off the origin, so tests compare the
    // path and query in the order asked.
    std::vector<std::string> inbox_urls() const
    {
        std::vector<std::string> urls;
        for (const auto& request : fixture.transport->requests())
            if (request.url.find("/push/inbox") != std::string::npos)
                urls.push_back(request.url.substr(std::string(kOrigin).size()));
        return urls;
    }

    // Reads the current notifier only; a test that puts a new one in place starts with an empty
    // list.
    std::vector<std::string> toast_titles() const
    {
        std::vector<std::string> titles;
        for (const auto& toast : notifier->shown())
            titles.push_back(toast.title);
        return titles;
    }

    // One cycle of a poller that goes on holding `held`, as the running loop does.
    CycleOutcome poll_once(std::optional<notifications::AccountProgress>& held)
    {
        // `held` belongs to the caller, so progress carries over from call to call in memory,
        // unlike with poll().
        return run(app.runtime(), notifications::poll_inbox_once(app, held, notifier));
    }

    // Signs `account` ("1", "2", ...) in, as the page's sign-in form does.
    void sign_in(const std::string& account)
    {
        // The pair already brings a valid access token, so the next poll runs as the new account
        // without a refresh.
        auto pair = auth::parse_token_pair(token_pair("at-" + account, "rt-" + account, fixture.now_ms + kHour).dump());
        // A failed check leaves only this helper; the calling test goes on and is still marked as
        // failed.
        ASSERT_TRUE(pair);
        ASSERT_TRUE(run(app.runtime(), fixture.state.store_session(*pair, auth::SessionSource::SignIn)));
    }

    // The default is the account that the stored token leads to.
    std::filesystem::path state_file(const std::string& account_id = "u1") const
    {
        return app.data_dir / "notifications" / notifications::inbox_state_name(account_id);
    }
    // A missing file reads as empty text, the same as an empty one.
    std::string state_text(const std::string& account_id = "u1") const
    {
        std::ifstream in(state_file(account_id), std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }

    std::filesystem::path root;
    // Declared before `app`, which holds a pointer to its state without owning it: members are
    // destroyed in reverse order, so the state outlives its borrower.
    AuthFixture fixture;
    FakeApp app;
    std::shared_ptr<platform::RecordingNotifier> notifier = std::make_shared<platform::RecordingNotifier>();
    // Empty until a test sets it; calling an empty std::function throws, so the answers must be in
    // place before the first poll.
    std::function<Result<net::HttpResponse>(const net::HttpRequest&)> handler;
};

TEST_F(NotificationsPoller, a_fresh_installation_skips_the_backlog_then_shows_what_is_new)
{
    answer_inbox({
        inbox_answer({ inbox_item("old-1"), inbox_item("old-2") }, 10500),
        inbox_answer({ inbox_item("old-2"), inbox_item("n1", "First"), inbox_item("n2", "Second") }, 10502),
        inbox_answer({}, 7),
    });
    EXPECT_EQ(poll(3), (std::vector<CycleOutcome> { CycleOutcome::Processed, CycleOutcome::Processed, CycleOutcome::Processed }));

    // The first request has no cursor to send. After that each asks from 10000 below the stored
    // one: 10500 gives 500 and 10502 gives 502.
    EXPECT_EQ(inbox_urls(), (std::vector<std::string> { "/api/v1/push/inbox", "/api/v1/push/inbox?after=500", "/api/v1/push/inbox?after=502" }));
    // The first answer records no id, so "old-2", which the overlap brings back, is new to the
    // second one.
    EXPECT_EQ(toast_titles(), (std::vector<std::string> { "Title", "First", "Second" }));
    EXPECT_EQ(notifier->shown()[1].body, "Body n1");
    // A smaller cursor in the last answer leaves the stored one alone; the file is still written.
    EXPECT_EQ(state_text(), R"({"cursor":10502,"shown":["old-2","n1","n2"]})");

    auto sent = fixture.transport->requests().back();
    EXPECT_EQ(sent.method, "GET");
    // The whole header list is compared, so an additional header would fail the test too.
    EXPECT_EQ(sent.headers, (shell::Headers { { "authorization", "Bearer at-1" } }));
    EXPECT_EQ(sent.timeout, std::chrono::seconds(20));
    EXPECT_FALSE(sent.remember_address);
}

TEST_F(NotificationsPoller, progress_survives_a_restart)
{
    // The first answer only sets the cursor to 100000. The second shows both "a" and "b", since
    // the first recorded no id.
    answer_inbox({ inbox_answer({ inbox_item("a") }, 100000), inbox_answer({ inbox_item("a"), inbox_item("b") }, 100001) });
    poll(2);
    EXPECT_EQ(toast_titles().size(), 2u);

    // The next run starts from the file: "b" is known, the cursor asks from 90001.
    notifier = std::make_shared<platform::RecordingNotifier>();
    answer_inbox({ inbox_answer({ inbox_item("b"), inbox_item("c", "Third") }, 100002) });
    poll(1);
    EXPECT_EQ(inbox_urls().back(), "/api/v1/push/inbox?after=90001");
    // "b" is in the new answer too; only the ids read back from the file keep it from being shown
    // again.
    EXPECT_EQ(toast_titles(), (std::vector<std::string> { "Third" }));
}

// The causes range from error statuses and transport errors to unusable bodies. A 304 with a
// well-formed page fails as well: the status has to be right, not just the body.
TEST_F(NotificationsPoller, failures_are_silent_and_change_nothing)
{
    struct Case {
        const char* name;
        Result<net::HttpResponse> answer;
    };
    const std::vector<Case> cases = {
        { "unauthorized", answer(401, Json { { "error", { { "code", "unauthorized" }, { "message", "No." } } } }) },
        { "server_error", answer(500, Json { { "error", { { "code", "internal" }, { "message", "Oops." } } } }) },
        { "timed_out", make_error("timeout", "no answer within 20 s") },
        { "unreachable", unreachable() },
        { "not_json", answer(200, std::string("<html>maintenance</html>")) },
        { "fractional_cursor", answer(200, std::string(R"({"notifications":[],"cursor":10501.5})")) },
        { "redirect_status", answer(304, std::string(R"({"notifications":[],"cursor":1})")) },
    };
    const std::string before = R"({"cursor":10500,"shown":["a"]})";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(state_file().parent_path());
        // Written anew for each case, so one case cannot lean on what another left behind.
        std::ofstream(state_file(), std::ios::binary) << before;
        // The second answer is a good one on purpose: a poller that asked again within the same
        // cycle would take it, report Processed and show "After".
        answer_inbox({ c.answer, inbox_answer({ inbox_item("b", "After") }, 10501) });
        // A failed cycle keeps the old progress: the retry asks from the same place.
        EXPECT_EQ(poll(1), (std::vector<CycleOutcome> { CycleOutcome::Failed }));
        EXPECT_EQ(state_text(), before);
        EXPECT_TRUE(notifier->shown().empty());
    }
    // The file still holds the cursor 10500, so both cycles ask with after=500, and the comparison
    // of the last two requests below confirms it.
    answer_inbox({ answer(500, std::string("{}")), inbox_answer({ inbox_item("b", "After") }, 10501) });
    EXPECT_EQ(poll(2), (std::vector<CycleOutcome> { CycleOutcome::Failed, CycleOutcome::Processed }));
    EXPECT_EQ(toast_titles(), (std::vector<std::string> { "After" }));
    auto urls = inbox_urls();
    EXPECT_EQ(urls[urls.size() - 2], urls.back());
}

// Progress is kept per account, so without an account id there is nowhere to read it from or store
// it, and the cycle must end before the inbox request. An empty id counts as no id.
TEST_F(NotificationsPoller, cycles_without_a_known_account_fail_without_asking_the_inbox)
{
    struct Case {
        const char* name;
        const char* path;
        Result<net::HttpResponse> answer;
    };
    const std::vector<Case> cases = {
        { "signed_out", "POST /api/v1/auth/refresh", answer(401, Json { { "error", { { "code", "unauthorized" }, { "message", "No." } } } }) },
        { "user_not_named", "GET /api/v1/me", answer(500, Json { { "error", { { "code", "internal" }, { "message", "Oops." } } } }) },
        { "user_without_id", "GET /api/v1/me", answer(200, me_answer("", "a@tarvello.test")) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A session of its own for each case, since a token obtained in one would carry over to
        // the next. It is declared before the application that borrows its state.
        AuthFixture fresh;
        FakeApp signed_out;
        signed_out.data_dir = root / c.name;
        signed_out.manage(std::shared_ptr<auth::AuthState>(std::shared_ptr<void>(), &fresh.state));
        fresh.store_token("rt-1");
        fresh.transport->on("POST /api/v1/auth/refresh",
            [&fresh](const net::HttpRequest&) { return answer(200, token_pair("at-1", "rt-1", fresh.now_ms + kHour)); });
        // Takes the place of the working route when the path is the same, as in "signed_out",
        // where the refresh itself is refused.
        fresh.transport->on(c.path, [&c](const net::HttpRequest&) { return c.answer; });
        // This route would answer well, so a count of 0 shows that the poller did not ask, not
        // that asking failed.
        fresh.transport->on("GET /api/v1/push/inbox", [](const net::HttpRequest&) { return inbox_answer({ inbox_item("a") }, 1); });
        std::optional<notifications::AccountProgress> held;
        // The second cycle reuses `held`, to check that a failed one leaves nothing there that
        // would let the next go ahead.
        for (int cycle = 0; cycle < 2; ++cycle)
            EXPECT_EQ(run(signed_out.runtime(), notifications::poll_inbox_once(signed_out, held, notifier)), CycleOutcome::Failed);
        EXPECT_EQ(fresh.transport->count("GET /api/v1/push/inbox"), 0);
        // Not even the data folder is created for an unknown account.
        EXPECT_FALSE(std::filesystem::exists(signed_out.data_dir));
    }
    EXPECT_TRUE(notifier->shown().empty());
}

TEST_F(NotificationsPoller, each_account_reads_on_from_its_own_progress_across_sign_ins)
{
    // Kept across the sign-ins on purpose: the poller itself must notice that the progress in it
    // belongs to someone else and switch to the other account's.
    std::optional<notifications::AccountProgress> held;
    answer_inbox({ inbox_answer({ inbox_item("a") }, 100000), inbox_answer({ inbox_item("a"), inbox_item("b", "For u1") }, 100001) });
    EXPECT_EQ(poll_once(held), CycleOutcome::Processed);
    EXPECT_EQ(poll_once(held), CycleOutcome::Processed);
    const std::string first = state_text("u1");
    EXPECT_EQ(first, R"({"cursor":100001,"shown":["a","b"]})");

    struct Step {
        const char* account;
        std::vector<Json> items;
        std::int64_t cursor;
        // What the poll asked after, and what it showed.
        const char* asked;
        std::vector<std::string> shown;
    };
    // For the second account, 7 less 10000 stops at 0, hence after=0. For the first, 100001 less
    // 10000 gives 90001, the place where it left off before the other account came.
    const std::vector<Step> steps = {
        // The next account starts afresh: its backlog is not shown, nothing of u1's is read.
        { "2", { inbox_item("x") }, 7, "/api/v1/push/inbox", {} },
        { "2", { inbox_item("y", "For u2") }, 8, "/api/v1/push/inbox?after=0", { "For u2" } },
        // Back to the first account: from its own cursor, its own ids weeding out "b".
        { "1", { inbox_item("b"), inbox_item("c", "Again u1") }, 100002, "/api/v1/push/inbox?after=90001", { "Again u1" } },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string("account ") + step.account + " asked " + step.asked);
        // The second step signs in an account that is already current: its progress must go on,
        // not start afresh.
        sign_in(step.account);
        // A new notifier for each step, so the titles below are those of this step alone.
        notifier = std::make_shared<platform::RecordingNotifier>();
        answer_inbox({ inbox_answer(step.items, step.cursor) });
        EXPECT_EQ(poll_once(held), CycleOutcome::Processed);
        EXPECT_EQ(inbox_urls().back(), step.asked);
        EXPECT_EQ(toast_titles(), step.shown);
    }
    // "x" is missing because it was backlog, whose ids are not recorded.
    EXPECT_EQ(state_text("u2"), R"({"cursor":8,"shown":["y"]})");
    EXPECT_EQ(state_text("u1"), R"({"cursor":100002,"shown":["a","b","c"]})");
}

// Checking the account before the request is not enough: it can change while the answer is under
// way, and one user's notifications would then appear in another's session.
TEST_F(NotificationsPoller, an_answer_that_arrives_after_another_account_signed_in_is_not_shown)
{
    std::optional<notifications::AccountProgress> held;
    answer_inbox({ inbox_answer({ inbox_item("a") }, 100000) });
    EXPECT_EQ(poll_once(held), CycleOutcome::Processed);
    const std::string before = state_text("u1");

    // The second account signs in while the first account's inbox answer is on its way.
    handler = [this](const net::HttpRequest&) {
        sign_in("2");
        return inbox_answer({ inbox_item("a"), inbox_item("b", "For u1") }, 100001);
    };
    EXPECT_EQ(poll_once(held), CycleOutcome::Failed);
    EXPECT_TRUE(toast_titles().empty());
    // Neither the cursor nor the ids moved on, which is what lets "b" be delivered later.
    EXPECT_EQ(state_text("u1"), before);

    // Back to the first account: what it was not shown is shown now.
    sign_in("1");
    answer_inbox({ inbox_answer({ inbox_item("b", "For u1") }, 100001) });
    EXPECT_EQ(poll_once(held), CycleOutcome::Processed);
    // The cursor is still 100000 and "b" is not among the recorded ids, so it counts as new.
    EXPECT_EQ(toast_titles(), std::vector<std::string> { "For u1" });
}

TEST_F(NotificationsPoller, the_single_file_of_earlier_versions_is_neither_read_nor_changed)
{
    // Whose it is cannot be told: a cursor and ids of another account must not reach this one.
    const auto shared = app.data_dir / "notifications.json";
    const std::string before = R"({"cursor":100000,"shown":["a"]})";
    std::filesystem::create_directories(app.data_dir);
    std::ofstream(shared, std::ios::binary) << before;
    // Had the shared file been read, its cursor would put after=90000 into the request and "b"
    // would be shown. The plain request and the empty notifier rule that out.
    answer_inbox({ inbox_answer({ inbox_item("a"), inbox_item("b") }, 100001) });
    EXPECT_EQ(poll(1), (std::vector<CycleOutcome> { CycleOutcome::Processed }));
    EXPECT_EQ(inbox_urls(), (std::vector<std::string> { "/api/v1/push/inbox" }));
    EXPECT_TRUE(notifier->shown().empty());
    std::ifstream in(shared, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), before);
}

// Account ids come from the service and may hold anything, so the file name is derived from the id
// and does not contain it. No separator or dot of the id can then lead out of the folder.
TEST(NotificationsStateName, any_account_id_names_one_plain_file_of_its_own)
{
    // The length 3 is given because the string would otherwise end at its zero byte and be just
    // "x". The 5000 characters check that the name's length does not grow with the id.
    const std::vector<std::string> ids = { "u1", "u2", "../../etc/passwd", "a/b", "..", ".", "", std::string("x\0y", 3),
        "C:\\x", "\u00e9\u4e2d", std::string(5000, 'z') };
    std::set<std::string> names;
    for (const auto& id : ids) {
        SCOPED_TRACE(id.substr(0, 40));
        auto name = notifications::inbox_state_name(id);
        // 64 characters of lowercase hexadecimal and 5 for ".json"; the search below finds its
        // first other character at 64, the dot.
        ASSERT_EQ(name.size(), 64u + 5u);
        EXPECT_EQ(name.substr(64), ".json");
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), 64u);
        // The same id must give the same name again, or an account would lose its progress at the
        // next start.
        EXPECT_EQ(notifications::inbox_state_name(id), name);
        names.insert(name);
    }
    // A set drops duplicates, so equal sizes mean that no two of these ids share a file.
    EXPECT_EQ(names.size(), ids.size());
    FakeApp app;
    app.data_dir = "/data";
    EXPECT_EQ(notifications::inbox_state_file(app, "../../etc/passwd"),
        std::filesystem::path("/data/notifications") / notifications::inbox_state_name("../../etc/passwd"));
    app.data_dir.clear();
    // An empty data folder gives no path at all, which loading and saving both accept, and not a
    // path relative to the working folder.
    EXPECT_EQ(notifications::inbox_state_file(app, "u1"), std::nullopt);
}

TEST_F(NotificationsPoller, without_a_data_folder_progress_lives_in_memory)
{
    app.data_dir.clear();
    // The first answer stores cursor 3 in memory only. Because the same poller runs both cycles,
    // the second answer is no longer a first one and "a" is shown; two separate runs would each
    // skip it as backlog.
    answer_inbox({ inbox_answer({}, 3), inbox_answer({ inbox_item("a", "Shown") }, 4) });
    EXPECT_EQ(poll(2), (std::vector<CycleOutcome> { CycleOutcome::Processed, CycleOutcome::Processed }));
    EXPECT_EQ(toast_titles(), (std::vector<std::string> { "Shown" }));
    // The temporary folder stands unused beside the run, so a file or folder created there would
    // show.
    EXPECT_TRUE(std::filesystem::is_empty(root));
}

}
}
