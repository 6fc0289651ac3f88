#include "config/build_settings.hpp"
#include "config/capabilities/main.hpp"
#include "fakes.hpp"
#include "platform/fake/fixed_notification_probe.hpp"
#include "shell/capability.hpp"
#include "app/commands.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace tarvello {
namespace {

using ::testing::HasSubstr;
using testing::CapturedReply;
using testing::FakeApp;
using testing::FakeWindow;

const shell::UrlScope& opener_scope()
{
    for (const auto& permission : config::main_capability().permissions) {
        if (permission.url_scope)
            return *permission.url_scope;
    }
    throw std::logic_error("the capability has no opener scope");
}

struct UrlCase {
    const char* url;
    bool allowed;
};

TEST(OpenerScope, AllowsOnlyHttpsOnTheListedHostsAtTheDefaultPort)
{
    const UrlCase cases[] = {
        { "https://discord.com/oauth2/authorize?client_id=1&state=x", true },
        { "https://discord.com", true },
        { "https://discord.com/", true },
        { "https://DISCORD.com/a/b/c#frag", true },
        { "HTTPS://discord.com/x", true },
        { "https://discord.com:443/x", true },
        { "https://accounts.spotify.com/authorize", true },
        { "https://discord.gg/invite", true },
        { "https://www.instagram.com/tarvello", true },
        { "https://www.tarvello.example/help", true },
        { "http://discord.com/", false },
        { "mailto:someone@discord.com", false },
        { "tel:+15550100", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "https://discord.com.evil.example/", false },
        { "https://evil.example/discord.com", false },
        { "https://evildiscord.com/", false },
        { "https://cdn.discord.com/", false },
        { "https://instagram.com/", false },
        { "https://user@discord.com/", false },
        { "https://user:pass@discord.com/", false },
        { "https://discord.com@evil.example/", false },
        { "https://discord.com:8443/", false },
        { "https://discord.com:80/", false },
        { "https://discord.com:/", false },
        { "https://discord.com./", false },
        { "https://discord.com\\@evil.example/", false },
        { "https://disc%6Frd.com/", false },
        { "https://discord.com /", false },
        { " https://discord.com/", false },
        { "https://discord.com/\n", false },
        { "https:discord.com/", false },
        { "https:///discord.com/", false },
        { "https://[::1]/", false },
        { "", false },
    };
    for (const auto& [url, allowed] : cases)
        EXPECT_EQ(shell::url_in_scope(opener_scope(), url), allowed) << '"' << url << '"';
}

TEST(OpenerScope, AdmitsThePlainOriginItNamesAndNothingBesideIt)
{
    const shell::UrlScope scope { { "discord.com" }, "http://127.0.0.1:47831" };
    const UrlCase cases[] = {
        { "http://127.0.0.1:47831/__connect/discord/authorize?state=s", true },
        { "http://127.0.0.1:47831", true },
        { "http://127.0.0.1:47831?x=1", true },
        { "https://discord.com/x", true },
        { "http://127.0.0.1:478310/", false },
        { "http://127.0.0.1:47831@evil.example/", false },
        { "http://127.0.0.1:47831.evil.example/", false },
        { "http://127.0.0.1:47832/", false },
        { "https://127.0.0.1:47831/", false },
        { "http://127.0.0.1:47831/a b", false },
        { "http://127.0.0.1:47831/\\evil", false },
        { "http://127.0.0.1/", false },
    };
    for (const auto& [url, allowed] : cases)
        EXPECT_EQ(shell::url_in_scope(scope, url), allowed) << '"' << url << '"';
    EXPECT_FALSE(shell::url_in_scope(shell::UrlScope { { "discord.com" } }, "http://127.0.0.1:47831/"));
}

TEST(OpenerScope, NamesTheTestServiceOnlyInTestBuilds)
{
    EXPECT_EQ(opener_scope().hosts.size(), 8u);
    if constexpr (config::build::kTestHooks)
        EXPECT_EQ(opener_scope().plain_origin, config::build::kServiceOrigin);
    else
        EXPECT_TRUE(opener_scope().plain_origin.empty());
}

TEST(MainCapability, GrantsEachShellCommandOnceAndOnlyToTheMainWindow)
{
    const auto& capability = config::main_capability();
    EXPECT_EQ(capability.windows, std::vector<std::string_view> { "main" });
    std::set<std::pair<std::string_view, std::string_view>> granted;
    size_t total = 0;
    for (const auto& permission : capability.permissions) {
        for (auto command : permission.commands) {
            EXPECT_TRUE(granted.emplace(permission.plugin, command).second) << permission.plugin << "|" << command << " twice";
            ++total;
        }
    }
    EXPECT_EQ(total, 130u);
}

struct GrantCase {
    const char* window;
    const char* command;
    bool allowed;
};

TEST(MainCapability, ChecksTheWindowLabelAndTheExactCommand)
{
    const GrantCase cases[] = {
        { "main", "plugin:window|minimize", true },
        { "main", "plugin:window|start_dragging", true },
        { "main", "plugin:opener|open_url", true },
        { "main", "plugin:process|restart", true },
        { "other", "plugin:window|minimize", false },
        { "Main", "plugin:window|minimize", false },
        { "", "plugin:window|minimize", false },
        { "main", "plugin:process|exit", false },
        { "main", "plugin:window|set_title", false },
        { "main", "plugin:window|set_max_size", false },
        { "main", "plugin:window|set_decorations", false },
        { "main", "plugin:window|destroy", false },
        { "main", "plugin:opener|reveal_item_in_dir", false },
        { "main", "plugin:window|minimize ", false },
        { "main", "plugin:Window|minimize", false },
        { "main", "plugin:window", false },
        { "main", "plugin:|minimize", false },
        { "main", "window|minimize", false },
    };
    for (const auto& [window, command, allowed] : cases)
        EXPECT_EQ(shell::check_command(config::main_capability(), window, command).has_value(), allowed) << window << " " << command;
}

// Runs a plugin command as the page of `caller` (the main window when none) would call it.
class ShellCommandsTest : public ::testing::Test {
protected:
    ShellCommandsTest()
    {
        window = app.add_window("main");
        app.manage(std::shared_ptr<platform::NotificationProbe>(probe));
    }

    CapturedReply run(const std::string& command, Json args = Json::object(), FakeWindow* caller = nullptr)
    {
        auto reply = std::make_shared<CapturedReply>();
        invoke_handler(app, shell::Invoke { command, std::move(args), (caller ? *caller : *window).label(), testing::capture(reply) });
        EXPECT_TRUE(reply->settled) << command;
        return *reply;
    }

    FakeApp app;
    std::shared_ptr<FakeWindow> window;
    std::shared_ptr<platform::FixedNotificationProbe> probe = std::make_shared<platform::FixedNotificationProbe>();
};

TEST_F(ShellCommandsTest, RefusesAnotherWindowOrAnUngrantedCommandBeforeItRuns)
{
    auto other = app.add_window("other");
    auto reply = run("plugin:window|minimize", Json::object(), other.get());
    EXPECT_FALSE(reply.ok);
    EXPECT_THAT(reply.value.get<std::string>(), HasSubstr("not allowed"));
    EXPECT_TRUE(other->calls.empty());
    EXPECT_TRUE(window->calls.empty());

    // Not even by naming the main window as the target.
    reply = run("plugin:window|minimize", Json { { "label", "main" } }, other.get());
    EXPECT_FALSE(reply.ok);
    EXPECT_TRUE(window->calls.empty());

    reply = run("plugin:opener|open_url", Json { { "url", "https://discord.com/" } }, other.get());
    EXPECT_FALSE(reply.ok);
    EXPECT_TRUE(app.opener_double.opened.empty());

    for (const char* command : { "plugin:process|exit", "plugin:window|set_title", "plugin:window|destroy" }) {
        reply = run(command, Json { { "value", "x" } });
        EXPECT_FALSE(reply.ok) << command;
        EXPECT_THAT(reply.value.get<std::string>(), HasSubstr("not allowed")) << command;
    }
    EXPECT_TRUE(window->calls.empty());
}

TEST_F(ShellCommandsTest, RejectsAGrantedCommandThatThisShellDoesNotProvideAsUnavailable)
{
    for (const char* command : { "plugin:menu|new", "plugin:process|restart", "plugin:notification|notify", "plugin:event|emit" }) {
        auto reply = run(command);
        EXPECT_FALSE(reply.ok) << command;
        EXPECT_THAT(reply.value.get<std::string>(), HasSubstr("not available")) << command;
    }
}

struct OperationCase {
    const char* command;
    Json args;
    std::vector<std::string> calls;
};

TEST_F(ShellCommandsTest, RunsTheWindowOperationsOnTheWindow)
{
    const OperationCase cases[] = {
        { "plugin:window|minimize", Json::object(), { "minimize" } },
        { "plugin:window|maximize", Json::object(), { "maximize" } },
        { "plugin:window|toggle_maximize", Json::object(), { "unmaximize" } },
        { "plugin:window|toggle_maximize", Json::object(), { "maximize" } },
        { "plugin:window|internal_toggle_maximize", Json::object(), { "unmaximize" } },
        { "plugin:window|unmaximize", Json::object(), { "unmaximize" } },
        { "plugin:window|close", Json::object(), { "close" } },
        { "plugin:window|hide", Json::object(), { "hide" } },
        { "plugin:window|show", Json::object(), { "show" } },
        { "plugin:window|set_focus", Json::object(), { "set_focus" } },
        { "plugin:window|center", Json::object(), { "center" } },
        { "plugin:window|start_dragging", Json::object(), { "start_dragging" } },
        { "plugin:window|set_fullscreen", Json { { "value", true } }, { "fullscreen" } },
        { "plugin:window|set_resizable", Json { { "value", false } }, { "set_resizable" } },
        { "plugin:window|set_always_on_top", Json { { "value", true } }, { "set_always_on_top" } },
        { "plugin:window|set_size", Json { { "size", { { "width", 360 }, { "height", 120 } } } }, { "set_size" } },
        { "plugin:window|set_min_size", Json { { "size", nullptr } }, { "set_min_size" } },
        { "plugin:window|set_min_size", Json { { "size", { { "width", 940 }, { "height", 600 } } } }, { "set_min_size" } },
        { "plugin:window|set_position", Json { { "position", { { "x", -20 }, { "y", 40 } } } }, { "set_position" } },
    };
    window->maximized = true;
    for (const auto& [command, args, calls] : cases) {
        window->calls.clear();
        auto reply = run(command, args);
        EXPECT_TRUE(reply.ok) << command << " " << reply.value.dump();
        EXPECT_EQ(reply.value, Json(nullptr)) << command;
        EXPECT_EQ(window->calls, calls) << command;
    }
    EXPECT_EQ(window->size.width, 360);
    EXPECT_EQ(window->position.x, -20);
}

TEST_F(ShellCommandsTest, RejectsBadOperationArgumentsBeforeTouchingTheWindow)
{
    const std::pair<const char*, Json> cases[] = {
        { "plugin:window|set_fullscreen", Json::object() },
        { "plugin:window|set_fullscreen", Json { { "value", "yes" } } },
        { "plugin:window|set_size", Json { { "size", { { "width", 0 }, { "height", 120 } } } } },
        { "plugin:window|set_size", Json { { "size", { { "width", 100000 }, { "height", 120 } } } } },
        { "plugin:window|set_size", Json { { "size", { { "width", 10.5 }, { "height", 120 } } } } },
        { "plugin:window|set_size", Json { { "size", { { "width", 100 } } } } },
        { "plugin:window|set_size", Json::object() },
        { "plugin:window|set_position", Json { { "position", { { "x", 1 }, { "y", 1e12 } } } } },
        { "plugin:window|minimize", Json { { "label", 3 } } },
        { "plugin:window|minimize", Json { { "label", "nowhere" } } },
    };
    for (const auto& [command, args] : cases) {
        auto reply = run(command, args);
        EXPECT_FALSE(reply.ok) << command << " " << args.dump();
        EXPECT_TRUE(reply.value.is_string());
    }
    EXPECT_TRUE(window->calls.empty());
}

TEST_F(ShellCommandsTest, AnswersTheWindowQueries)
{
    window->maximized = true;
    EXPECT_EQ(run("plugin:window|is_maximized").value, Json(true));
    EXPECT_EQ(run("plugin:window|is_fullscreen").value, Json(false));
    EXPECT_EQ(run("plugin:window|outer_position").value, (Json { { "x", 100 }, { "y", 100 } }));
    EXPECT_EQ(run("plugin:window|outer_size").value, (Json { { "width", 1280 }, { "height", 820 } }));
    auto monitor = run("plugin:window|current_monitor").value;
    EXPECT_EQ(monitor["scaleFactor"], Json(1.0));
    EXPECT_EQ(monitor["workArea"]["size"], (Json { { "width", 1920 }, { "height", 1040 } }));
    EXPECT_EQ(monitor["size"], (Json { { "width", 1920 }, { "height", 1080 } }));

    window->readable = false;
    EXPECT_FALSE(run("plugin:window|is_maximized").ok);
    window->operations_succeed = false;
    EXPECT_FALSE(run("plugin:window|minimize").ok);
}

TEST_F(ShellCommandsTest, OpensOnlyUrlsInTheOpenersScope)
{
    EXPECT_TRUE(run("plugin:opener|open_url", Json { { "url", "https://discord.com/oauth2/authorize?x=1" } }).ok);
    for (const char* url : { "http://discord.com/", "mailto:a@discord.com", "https://discord.com.evil.example/", "https://u@discord.com/",
             "https://discord.com:8443/" }) {
        auto reply = run("plugin:opener|open_url", Json { { "url", url } });
        EXPECT_FALSE(reply.ok) << url;
        EXPECT_THAT(reply.value.get<std::string>(), HasSubstr("not allowed")) << url;
    }
    EXPECT_FALSE(run("plugin:opener|open_url", Json::object()).ok);
    EXPECT_EQ(app.opener_double.opened, std::vector<std::string> { "https://discord.com/oauth2/authorize?x=1" });

    app.opener_double.succeeds = false;
    EXPECT_FALSE(run("plugin:opener|open_url", Json { { "url", "https://github.com/" } }).ok);
}

TEST_F(ShellCommandsTest, SubscribesToWellFormedEventNames)
{
    EXPECT_TRUE(run("plugin:event|listen", Json { { "event", "tarvello://navigate" } }).ok);
    EXPECT_TRUE(run("plugin:event|unlisten", Json { { "event", "offline://progress" } }).ok);
    EXPECT_FALSE(run("plugin:event|listen", Json::object()).ok);
    EXPECT_FALSE(run("plugin:event|listen", Json { { "event", "" } }).ok);
    EXPECT_FALSE(run("plugin:event|listen", Json { { "event", "a b" } }).ok);
    EXPECT_EQ(run("plugin:app|version").value, Json(app.context().version));
}

TEST_F(ShellCommandsTest, NotificationsAreAllowedExactlyWhenTheDesktopHasAService)
{
    struct Case {
        bool available;
        const char* command;
        Json answer;
    };
    const Case cases[] = {
        { true, "plugin:notification|is_permission_granted", Json(true) },
        { true, "plugin:notification|request_permission", Json("granted") },
        { false, "plugin:notification|is_permission_granted", Json(false) },
        { false, "plugin:notification|request_permission", Json("denied") },
    };
    for (const auto& c : cases) {
        probe->available = c.available;
        auto reply = run(c.command);
        EXPECT_TRUE(reply.ok) << c.command;
        EXPECT_EQ(reply.value, c.answer) << c.command << " with a service: " << c.available;
    }
    EXPECT_EQ(probe->probes.load(), 4);
}

// The texts the page's promise is rejected with: the key and the command for an argument, the
// command for a window that could not do it, the window for a refusal.
TEST_F(ShellCommandsTest, RejectionTextsSayWhatWasWrong)
{
    struct Case {
        const char* command;
        Json args;
        const char* text;
    };
    const Case cases[] = {
        { "plugin:window|set_fullscreen", Json::object(), "invalid argument `value` for command `plugin:window|set_fullscreen`: missing required key" },
        { "plugin:window|set_fullscreen", Json { { "value", "yes" } }, "invalid argument `value` for command `plugin:window|set_fullscreen`: expected a boolean" },
        { "plugin:window|set_fullscreen", Json::array(), "invalid argument `value` for command `plugin:window|set_fullscreen`: the arguments are not an object" },
        { "plugin:window|set_size", Json { { "size", { { "height", 120 }, { "width", 0 } } } }, "invalid argument `size` for command `plugin:window|set_size`: invalid argument `width` for command `plugin:window|set_size`: expected an integer from 1 to 32767" },
        { "plugin:window|set_size", Json { { "size", { { "width", 100 } } } }, "invalid argument `size` for command `plugin:window|set_size`: invalid argument `height` for command `plugin:window|set_size`: missing required key" },
        { "plugin:window|set_size", Json { { "size", 3 } }, "invalid argument `size` for command `plugin:window|set_size`: invalid argument `width` for command `plugin:window|set_size`: the arguments are not an object" },
        { "plugin:window|set_size", Json::object(), "invalid argument `size` for command `plugin:window|set_size`: missing required key" },
        { "plugin:window|set_min_size", Json { { "size", { { "height", 1 } } } }, "invalid argument `size` for command `plugin:window|set_min_size`: invalid argument `width` for command `plugin:window|set_min_size`: missing required key" },
        // Arguments that are no object read as no size, and a null label as none.
        { "plugin:window|set_min_size", Json::array(), "the window could not carry out plugin:window|set_min_size" },
        { "plugin:window|set_position", Json { { "position", { { "x", 1 }, { "y", 1e12 } } } }, "invalid argument `position` for command `plugin:window|set_position`: invalid argument `y` for command `plugin:window|set_position`: expected an integer from -32768 to 32767" },
        { "plugin:window|minimize", Json { { "label", 3 } }, "invalid argument `label` for command `plugin:window|minimize`: expected a string" },
        { "plugin:window|minimize", Json { { "label", "nowhere" } }, "window nowhere not found" },
        { "plugin:window|minimize", Json { { "label", nullptr } }, "the window could not carry out plugin:window|minimize" },
        { "plugin:event|listen", Json::object(), "invalid argument `event` for command `plugin:event|listen`: missing required key" },
        { "plugin:event|listen", Json { { "event", "a b" } }, "invalid argument `event` for command `plugin:event|listen`: expected letters, digits, '-', '/', ':' or '_'" },
        { "plugin:opener|open_url", Json::object(), "invalid argument `url` for command `plugin:opener|open_url`: missing required key" },
        { "plugin:opener|open_url", Json { { "url", "http://discord.com/" } }, "The URL is not allowed: only https addresses can be opened." },
        { "plugin:opener|open_url", Json { { "url", "nope" } }, "The URL is not allowed: only https addresses can be opened." },
        { "plugin:process|exit", Json::object(), "command plugin:process|exit not allowed for window main" },
        { "plugin:menu|new", Json::object(), "command plugin:menu|new is not available in this application" },
        { "plugin:window|is_maximized", Json::object(), "the window cannot answer plugin:window|is_maximized" },
    };
    window->readable = false;
    window->operations_succeed = false;
    for (const auto& [command, args, text] : cases) {
        auto reply = run(command, args);
        EXPECT_FALSE(reply.ok) << command << " " << args.dump();
        EXPECT_EQ(reply.value, Json(text)) << command << " " << args.dump();
    }
}

}
}
