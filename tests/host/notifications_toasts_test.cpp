// Toasts: which paths a click may open, what a click, a dismissal or a refused toast does.

#include "deep_link/deep_link.hpp"
#include "fakes.hpp"
#include "notifications/toasts.hpp"
#include "platform/fake/recording_notifier.hpp"
#include "shell/log.hpp"

#include <gtest/gtest.h>

namespace tarvello::testing {
namespace {

using platform::DismissReason;
using platform::ToastOutcome;

TEST(NotificationPaths, accepted_and_refused_paths)
{
    const std::string id200(200, 'a');
    const std::vector<std::string> accepted = { "/track/abc", "track/abc", "/blend", "import", "/capsule", "/blend/x",
        "/user/a.b_c-d", "/playlist/" + id200, "/jam/ADA123", "album/A-1", "/artist/x", "/playlist/..", "/user/_" };
    const std::vector<std::string> refused = { "", "/", "//track/a", "/track/", "/track/a/", "/track/a/b", "/Track/a",
        "/podcast/a", "/import/a", "/capsule/x", "/track/a b", "/track/a%20b", "/blend?x=1", "/track/a?x=1",
        "/track/a#f", "/playlist/" + id200 + "a", "/track/\xc3\xa9t\xc3\xa9", "track", "/blend/", "Blend", " /blend",
        "/track/a\\b", std::string("/track/a\0b", 10) };
    for (const auto& path : accepted)
        EXPECT_TRUE(notifications::is_allowed_notification_path(path)) << path;
    for (const auto& path : refused)
        EXPECT_FALSE(notifications::is_allowed_notification_path(path)) << path;
}

TEST(NotificationIdentity, only_release_builds_name_the_application)
{
    using notifications::BuildType;
    EXPECT_EQ(notifications::toast_app_identifier("example.tarvello.desktop", BuildType::Release), "example.tarvello.desktop");
    EXPECT_EQ(notifications::toast_app_identifier("example.tarvello.desktop", BuildType::Debug), std::nullopt);
}

class NotificationToasts : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = app.add_window();
        app.manage(links);
    }

    // Shows one toast for `path` and settles it with `outcome`.
    void toast(const std::string& path, const ToastOutcome& outcome)
    {
        auto index = notifier.shown().size();
        notifications::show_toast(app, notifier, "example.tarvello.desktop", "Title", "Body", path);
        notifier.resolve(index, outcome);
    }

    std::vector<std::string> navigated() const
    {
        std::vector<std::string> paths;
        for (const auto& event : window->events()) {
            EXPECT_EQ(event.event, "tarvello://navigate");
            paths.push_back(event.payload.at("path").get<std::string>());
        }
        return paths;
    }

    // What the window was asked, without the calls the test made itself.
    bool brought_forward() const
    {
        return window->calls == std::vector<std::string> { "show", "unminimize", "set_focus" };
    }

    FakeApp app;
    std::shared_ptr<FakeWindow> window;
    std::shared_ptr<deep_link::DeepLinkState> links = std::make_shared<deep_link::DeepLinkState>();
    platform::RecordingNotifier notifier;
    const ToastOutcome clicked { ToastOutcome::Kind::Clicked, {}, DismissReason::Unknown };
};

TEST_F(NotificationToasts, a_click_navigates_the_ready_page_and_brings_the_window_forward)
{
    links->ready = true;
    window->visible = false;
    window->minimized = true;
    struct Case {
        const char* path;
        std::vector<std::string> navigated;
    };
    const std::vector<Case> cases = {
        { "/track/abc", { "/track/abc" } },
        // The page's navigation takes only paths that start with "/".
        { "track/abc", { "/track/abc" } },
        { "capsule", { "/capsule" } },
        { "/track/a/b", {} },
        { "", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        window->emitted.clear();
        window->calls.clear();
        toast(c.path, clicked);
        EXPECT_EQ(navigated(), c.navigated);
        EXPECT_TRUE(brought_forward());
    }
    EXPECT_TRUE(window->visible);
    EXPECT_FALSE(window->minimized);
}

TEST_F(NotificationToasts, a_click_before_the_page_is_ready_keeps_the_last_path_pending)
{
    toast("/user/ada", clicked);
    toast("blend/b1", clicked);
    toast("/podcast/x", clicked);
    EXPECT_TRUE(window->events().empty());
    EXPECT_EQ(links->pending_path, "/blend/b1");
    EXPECT_EQ(window->calls.size(), 9u);
}

TEST_F(NotificationToasts, dismissals_and_other_actions_open_nothing)
{
    links->ready = true;
    const std::vector<ToastOutcome> outcomes = {
        { ToastOutcome::Kind::Dismissed, {}, DismissReason::UserCanceled },
        { ToastOutcome::Kind::Dismissed, {}, DismissReason::TimedOut },
        { ToastOutcome::Kind::Dismissed, {}, DismissReason::ApplicationHidden },
        { ToastOutcome::Kind::Action, "snooze", DismissReason::Unknown },
    };
    for (const auto& outcome : outcomes)
        toast("/track/abc", outcome);
    EXPECT_TRUE(window->events().empty());
    EXPECT_TRUE(window->calls.empty());

    // Only the first outcome counts: a click after a dismissal is not handled.
    notifier.resolve(0, clicked);
    EXPECT_TRUE(window->events().empty());
}

TEST_F(NotificationToasts, a_refused_toast_is_logged_and_forgotten)
{
    std::vector<std::pair<std::string, std::string>> logged;
    log::set_sink_for_testing([&](log::Level, std::string_view target, std::string_view message) {
        logged.emplace_back(target, message);
    });
    notifier.fail_with = "No such service";
    toast("/track/abc", clicked);
    log::set_sink_for_testing(nullptr);

    using Logged = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(logged, (Logged { { "tarvello_desktop_lib::notifications", "notification not shown: No such service" } }));
    EXPECT_TRUE(window->calls.empty());
    EXPECT_EQ(links->pending_path, std::nullopt);
}

}
}
