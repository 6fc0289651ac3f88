// Toasts on a real session bus, shown by a stand-in notification server (python-dbusmock's
// notification daemon). The "...Integration" suite runs under dbus-run-session (label
// "integration") and skips itself without a session bus.

#include "auth/auth_state.hpp"
#include "auth/requests.hpp"
#include "auth_fakes.hpp"
#include "config/build_settings.hpp"
#include "deep_link/deep_link.hpp"
#include "notifications/poller.hpp"
#include "notifications/toasts.hpp"
#include "offline_support.hpp"
#include "platform/linux/bus_notification_probe.hpp"
#include "platform/linux/freedesktop_notifier.hpp"
#include "platform/linux/glib_ptr.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include "patience.hpp"

namespace tarvello::testing {
namespace {

using platform::DismissReason;
using platform::ToastOutcome;

// Serves both as the bus name to call and, in emit(), as the interface the signals are sent from.
constexpr const char* kServer = "org.freedesktop.Notifications";
constexpr const char* kServerPath = "/org/freedesktop/Notifications";

TEST(FreedesktopNotifierRules, signals_become_outcomes_and_texts_are_escaped_only_for_markup)
{
    namespace fd = platform::freedesktop;
    // The key "default" stands for a click on the toast itself and becomes Clicked without a key;
    // any other key is passed on, as "later" is here.
    EXPECT_EQ(fd::outcome_of_action("default"), (ToastOutcome { ToastOutcome::Kind::Clicked, {}, DismissReason::Unknown }));
    EXPECT_EQ(fd::outcome_of_action("later"), (ToastOutcome { ToastOutcome::Kind::Action, "later", DismissReason::Unknown }));
    EXPECT_EQ(fd::outcome_of_close(1).reason, DismissReason::TimedOut);
    EXPECT_EQ(fd::outcome_of_close(2).reason, DismissReason::UserCanceled);
    EXPECT_EQ(fd::outcome_of_close(3).reason, DismissReason::ApplicationHidden);
    // A close reason outside the known codes still dismisses the toast, with the reason Unknown.
    EXPECT_EQ(fd::outcome_of_close(99), (ToastOutcome { ToastOutcome::Kind::Dismissed, {}, DismissReason::Unknown }));

    EXPECT_EQ(fd::notification_text("<a href=\"x\">Tom</a> & 'Jerry'", true), "&lt;a href=&quot;x&quot;&gt;Tom&lt;/a&gt; &amp; &apos;Jerry&apos;");
    EXPECT_EQ(fd::notification_text("<b>Tom</b> & Jerry", false), "<b>Tom</b> & Jerry");
    // The byte ff cannot occur in UTF-8 and D-Bus strings must be valid UTF-8, so it is replaced
    // by U+FFFD (ef bf bd) even when nothing is escaped.
    EXPECT_EQ(fd::notification_text("bad \xff byte", false), "bad \xef\xbf\xbd byte");
}

// The title keeps its markup characters in every case, while the body is escaped only when the
// service reads markup. Repairing invalid UTF-8 applies to both texts.
TEST(FreedesktopNotifier, only_the_body_is_escaped_and_only_for_a_service_that_reads_markup)
{
    namespace fd = platform::freedesktop;
    struct Case {
        const char* title;
        const char* body;
        bool reads_markup;
        fd::NotificationTexts sent;
    };
    const Case cases[] = {
        { "Tom & Jerry", "Tom & Jerry", true, { "Tom & Jerry", "Tom &amp; Jerry" } },
        { "Tom & Jerry", "Tom & Jerry", false, { "Tom & Jerry", "Tom & Jerry" } },
        { "<b>New</b> follower", "<i>Ana</i> follows you", true, { "<b>New</b> follower", "&lt;i&gt;Ana&lt;/i&gt; follows you" } },
        { "bad \xff title", "bad \xff body", true, { "bad \xef\xbf\xbd title", "bad \xef\xbf\xbd body" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(fd::notification_texts(c.title, c.body, c.reads_markup), c.sent) << c.title;
}

// Runs the default main loop (this thread's) until `done` holds, or gives up after a generous wait.
template<typename Done>
bool iterate_until(Done done)
{
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // The iteration must not block: the condition may become true through another thread,
        // without any event for this loop, and the deadline has to be checked too. When nothing
        // was ready, a pause of 5 ms avoids spinning.
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(5000);
    }
    return true;
}

// Lets the main loop run for a moment, so that anything still on its way arrives.
void settle()
{
    // The clock is the condition here, so the loop keeps dispatching for 300 ms whatever arrives.
    // Tests use it before checking that something did not happen.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    iterate_until([&] { return std::chrono::steady_clock::now() > until; });
}

// Hands every toast to the main loop this test runs, as the shell's run_on_main does; the fake
// application runs "main-thread" work on the calling task thread instead.
class OnMainLoop final : public platform::Notifier {
public:
    explicit OnMainLoop(std::shared_ptr<platform::Notifier> inner)
        : m_inner(std::move(inner))
    {
    }

    void show(platform::ToastContent content, platform::ShownHandler on_shown, platform::OutcomeHandler on_outcome) override
    {
        using Task = std::function<void()>;
        // The task may run after show() has returned, so it lives on the heap with copies of the
        // content and both handlers, and shares ownership of the inner notifier. GLib calls the
        // last function passed below when it is finished with the task, and that frees it.
        auto* task = new Task([inner = m_inner, content, on_shown, on_outcome] { inner->show(content, on_shown, on_outcome); });
        g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT,
            [](gpointer data) {
                (*static_cast<Task*>(data))();
                // Removes the source after one run; otherwise the same toast would be shown over
                // and over.
                return G_SOURCE_REMOVE;
            },
            task, [](gpointer data) { delete static_cast<Task*>(data); });
    }

private:
    std::shared_ptr<platform::Notifier> m_inner;
};

struct NotifyCall {
    std::string app_name;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;
    // Empty when the call carried no such hint, which is different from an empty string.
    std::optional<std::string> desktop_entry;
};

// The stand-in server, its record of calls, and its signals.
class MockServer {
public:
    // Starts the server process and returns once it owns the notification name, so a test can show
    // toasts right away. The capabilities are a space-separated list put into JSON unescaped:
    // "body actions" becomes {"capabilities": "body actions"}, so they must not contain quotes or
    // backslashes.
    explicit MockServer(const char* capabilities)
    {
        std::string parameters = std::string(R"({"capabilities": ")") + capabilities + "\"}";
        GErrorOwner error;
        m_process.reset(g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_SILENCE, error.out(), "/usr/bin/python3", "-m", "dbusmock", "--template",
            "notification_daemon", "-p", parameters.c_str(), nullptr));
        if (!m_process) {
            ADD_FAILURE() << error.message_or("cannot start the stand-in server");
            // Leaves the bus pointer null, which the destructor checks before it asks about the
            // name.
            return;
        }
        m_bus.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
        EXPECT_TRUE(iterate_until([&] { return owned(); })) << "the stand-in notification server did not start";
    }

    // Ends the process and then waits until the bus has released the name. Without that wait, the
    // next server or probe could still see this one as the owner.
    ~MockServer()
    {
        if (m_process) {
            g_subprocess_force_exit(m_process.get());
            g_subprocess_wait(m_process.get(), nullptr, nullptr);
        }
        if (m_bus)
            iterate_until([&] { return !owned(); });
    }

    // Asks the server for every call it has recorded so far and keeps the Notify ones in order.
    // The record is not cleared, so repeated calls return the earlier toasts again.
    std::vector<NotifyCall> notify_calls()
    {
        std::vector<NotifyCall> calls;
        g_autoptr(GVariant) reply = mock_call("GetCalls", nullptr);
        if (!reply)
            return calls;
        g_autoptr(GVariant) list = g_variant_get_child_value(reply, 0);
        for (gsize i = 0; i < g_variant_n_children(list); ++i) {
            const char* method = nullptr;
            g_autoptr(GVariant) args = nullptr;
            // An entry is a timestamp, a method name and the arguments. The timestamp is skipped,
            // the name is borrowed from the list, and the arguments are a new reference that is
            // released at the end of the round.
            g_variant_get_child(list, i, "(t&s@av)", nullptr, &method, &args);
            if (g_strcmp0(method, "Notify") != 0)
                continue;
            // Each argument is wrapped in a variant of its own. In Notify the application name is
            // number 0, the summary 3, the body 4, the actions 5 and the hints 6; this helper fits
            // only the ones that are strings.
            auto text = [&](gsize n) {
                g_autoptr(GVariant) value = nullptr;
                g_variant_get_child(args, n, "v", &value);
                return std::string(g_variant_get_string(value, nullptr));
            };
            NotifyCall notify { text(0), text(3), text(4), {}, std::nullopt };
            g_autoptr(GVariant) actions = nullptr;
            g_variant_get_child(args, 5, "v", &actions);
            // Only the array is allocated; its strings belong to the variant. That is why the
            // array alone is freed and each string is copied below.
            g_autofree const char** names = g_variant_get_strv(actions, nullptr);
            for (auto name = names; name && *name; ++name)
                notify.actions.emplace_back(*name);
            g_autoptr(GVariant) hints = nullptr;
            g_variant_get_child(args, 6, "v", &hints);
            const char* entry = nullptr;
            // Fails when the hint is absent or not a string, and the field then stays empty.
            if (g_variant_lookup(hints, "desktop-entry", "&s", &entry))
                notify.desktop_entry = entry;
            calls.push_back(std::move(notify));
        }
        return calls;
    }

    // Makes the server send one of its signals, as a user's click or dismissal would.
    void emit(const char* name, const char* signature, GVariant* arguments)
    {
        // Takes over the floating reference that g_variant_new() returns, so callers can pass the
        // tuple inline without freeing it.
        GVariantPtr held(g_variant_ref_sink(arguments));
        // The mock takes signal arguments as a list of variants, so the tuple is unpacked and each
        // member wrapped: (1, "default") becomes two variants. The signature, "us" for that pair,
        // travels separately.
        GVariantBuilder values;
        g_variant_builder_init(&values, G_VARIANT_TYPE("av"));
        for (gsize i = 0; i < g_variant_n_children(held.get()); ++i) {
            g_autoptr(GVariant) child = g_variant_get_child_value(held.get(), i);
            g_variant_builder_add(&values, "v", child);
        }
        g_autoptr(GVariant) reply = mock_call("EmitSignal", g_variant_new("(sssav)", kServer, name, signature, &values));
    }

private:
    // Asks the bus itself, not the server, so it also works while no server runs, and asking does
    // not start one. A failed request counts as no owner.
    bool owned()
    {
        g_autoptr(GVariant) reply = g_dbus_connection_call_sync(m_bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", kServer), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
            -1, nullptr, nullptr);
        gboolean has_owner = false;
        if (reply)
            g_variant_get(reply, "(b)", &has_owner);
        return has_owner;
    }

    // Returns a reference that the caller must release, or null after recording a test failure.
    // Floating parameters are consumed by the call.
    GVariant* mock_call(const char* method, GVariant* parameters)
    {
        GErrorOwner error;
        GVariant* reply = g_dbus_connection_call_sync(m_bus.get(), kServer, kServerPath, "org.freedesktop.DBus.Mock", method, parameters,
            nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, error.out());
        if (!reply)
            ADD_FAILURE() << method << ": " << error.message_or("no reply");
        return reply;
    }

    GObjectPtr<GSubprocess> m_process;
    GObjectPtr<GDBusConnection> m_bus;
};

class NotificationsIntegration : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp() also keeps the test body from running, so the window, still null at
        // this point, is never used.
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no session bus (DBUS_SESSION_BUS_ADDRESS is unset); run under dbus-run-session";
        window = app.add_window();
        links->ready = true;
        app.manage(links);
    }

    // Shows one toast from this (the main) thread.
    void toast(const std::string& title, const std::string& path)
    {
        notifications::show_toast(app, *notifier, "example.tarvello.desktop", title, "Body", path);
    }

    // Compares the complete list of calls, so a different order or a repeated call fails too.
    bool window_brought_forward() const { return window->calls == std::vector<std::string> { "show", "unminimize", "set_focus" }; }

    FakeApp app;
    std::shared_ptr<FakeWindow> window;
    std::shared_ptr<deep_link::DeepLinkState> links = std::make_shared<deep_link::DeepLinkState>();
    // Created with the fixture, before a test starts its server. The name given here is the
    // application name the server is expected to receive.
    std::shared_ptr<platform::Notifier> notifier = platform::create_desktop_notifier({ "Tarvello" });
};

// Follows one item the whole way: filed at the test service, fetched by the poller, shown through
// the main loop, recorded by the server, and, after a simulated click, turned into a navigation
// event for the window.
TEST_F(NotificationsIntegration, an_inbox_item_becomes_one_escaped_toast_and_its_click_opens_the_screen)
{
    auto& service = TestService::instance();
    ASSERT_TRUE(service.running()) << "the test service did not start";
    // "body-markup" announces that the body is read as markup, which is what makes the notifier
    // escape it.
    MockServer server("body body-markup actions");

    auto auth = std::make_shared<auth::AuthState>(service.origin(), kAppId, std::make_shared<platform::MemoryCredentialStore>());
    app.manage(auth);
    auto pair = run(app.runtime(), auth::send_auth_request(*auth, "/api/v1/auth/login",
        Json { { "email", "listener@tarvello.test" }, { "password", "Listener-Pass-2024" } }));
    ASSERT_TRUE(pair);
    ASSERT_TRUE(run(app.runtime(), auth->store_session(*pair, auth::SessionSource::SignIn)));

    // A poller that has read this account's inbox before, so the item counts as new.
    char pattern[] = "/tmp/tarvello-notifications-XXXXXX";
    // mkdtemp() writes the generated name into its argument, so the pattern has to be a writable
    // array and not a string literal.
    app.data_dir = ::mkdtemp(pattern);
    auto account = run(app.runtime(), auth->account_token());
    ASSERT_TRUE(account) << "the service did not name the account";
    // Must be in place before the poller starts, and its name depends on the account, which is
    // known only after signing in.
    write_file(*notifications::inbox_state_file(app, account->account_id), R"({"cursor":0,"shown":[]})");
    Json item { { "id", "n-1" }, { "title", "Tom & Jerry <b>live</b>" }, { "body", "<a href=\"https://x.example\">join</a> now" },
        { "path", "track/trk-01" } };
    auto filed = run(app.runtime(), net::shared_http_client().send({ "POST", service.url("/__test/push/inbox"),
        { { "content-type", "application/json" } }, Json { { "user", "test_listener" }, { "items", { item } } }.dump() }));
    ASSERT_TRUE(filed && filed->status == 200);

    // Two cycles: the second brings the item back inside the overlap, and it stays one toast.
    std::atomic<int> cycles { 0 };
    auto poller = start(app.runtime(), notifications::run_inbox_poller(app, {
        .after_processed = std::chrono::milliseconds(0),
        .after_failed = std::chrono::milliseconds(0),
        .notifier = std::make_shared<OnMainLoop>(notifier),
        .keep_going = [&cycles](notifications::CycleOutcome outcome) {
            EXPECT_EQ(outcome, notifications::CycleOutcome::Processed);
            // The counter is 1 after the first cycle, so polling goes on; it is 2 after the second
            // and polling stops. It is atomic because the poller runs on the runtime and not in
            // this function.
            return ++cycles < 2;
        },
    }));
    // Blocking on the future would stop the main loop that the toasts are handed to, so the loop
    // is run while waiting.
    ASSERT_TRUE(iterate_until([&] { return poller.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    ASSERT_TRUE(iterate_until([&] { return !server.notify_calls().empty(); }));
    // Gives a wrongly repeated toast time to arrive; without it, a count of one could merely mean
    // that the second was late.
    settle();
    auto calls = server.notify_calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].app_name, "Tarvello");
    // The summary is plain text to the service; only the body is read as markup.
    EXPECT_EQ(calls[0].summary, "Tom & Jerry <b>live</b>");
    EXPECT_EQ(calls[0].body, "&lt;a href=&quot;https://x.example&quot;&gt;join&lt;/a&gt; now");
    // Actions are a flat list of key and label pairs, so this is a single action: the key
    // "default" labelled "Open".
    EXPECT_EQ(calls[0].actions, (std::vector<std::string> { "default", "Open" }));
    EXPECT_EQ(calls[0].desktop_entry, config::build::kDebugBuild ? std::nullopt : std::optional<std::string>(kAppId));

    // The id 1 refers to the first toast this server was asked to show.
    server.emit("ActionInvoked", "us", g_variant_new("(us)", 1u, "default"));
    ASSERT_TRUE(iterate_until([&] { return !window->events().empty(); }));
    EXPECT_EQ(window->events()[0].event, "tarvello://navigate");
    // The item's path had no leading slash; the event carries it with one.
    EXPECT_EQ(window->events()[0].payload, (Json { { "path", "/track/trk-01" } }));
    EXPECT_TRUE(window_brought_forward());
    std::filesystem::remove_all(app.data_dir);
}

TEST_F(NotificationsIntegration, a_dismissal_opens_nothing_and_a_plain_text_server_gets_the_text_unchanged)
{
    // Without "body-markup" the server counts as reading plain text.
    MockServer server("body actions");
    toast("Tom & Jerry <3", "/track/trk-02");
    toast("Second", "/track/trk-03");
    ASSERT_TRUE(iterate_until([&] { return server.notify_calls().size() == 2; }));
    EXPECT_EQ(server.notify_calls()[0].summary, "Tom & Jerry <3");

    // Each pair is a toast id and a close reason: the user dismisses toast 1 (reason 2) and toast
    // 2 times out (reason 1).
    server.emit("NotificationClosed", "uu", g_variant_new("(uu)", 1u, 2u));
    server.emit("NotificationClosed", "uu", g_variant_new("(uu)", 2u, 1u));
    // A click that comes after the dismissal belongs to a settled toast.
    server.emit("ActionInvoked", "us", g_variant_new("(us)", 1u, "default"));
    // The checks below expect nothing to have happened, so the signals first need time to be
    // delivered.
    settle();
    EXPECT_TRUE(window->events().empty());
    EXPECT_TRUE(window->calls.empty());
}

// The answer the page's permission question gets: whether a notification server is there.
TEST_F(NotificationsIntegration, the_probe_sees_a_server_only_while_one_is_there)
{
    platform::BusNotificationProbe probe;
    // The answer comes through a callback while the main loop runs. An empty result equals neither
    // true nor false, so a probe that stays silent also fails the comparisons below.
    auto ask = [&] {
        std::optional<bool> answer;
        probe.probe([&](bool available) { answer = available; });
        EXPECT_TRUE(iterate_until([&] { return answer.has_value(); })) << "the probe never answered";
        return answer;
    };
    // Holds only on a bus without another notification server, such as the private one
    // dbus-run-session provides.
    EXPECT_EQ(ask(), false);
    {
        MockServer server("body");
        EXPECT_EQ(ask(), true);
    }
    // The server's destructor has waited for the name to be released, so the probe cannot catch it
    // halfway through closing.
    EXPECT_EQ(ask(), false);
}

}
}
