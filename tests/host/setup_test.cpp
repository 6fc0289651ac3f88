/*
 * Tests what happens at start-up and how the app becomes the handler of its links on Linux. The
 * first half passes run_setup a set of replaceable steps: recorded ones show order, skipped steps
 * and the effect of a failure, and one test puts several real steps in their place. The second
 * half writes desktop entries and association files below a temporary folder, then reads them back
 * through GLib and launches one through GIO, so the files are judged by a reader other than the
 * code that wrote them.
 */
#include "app/setup.hpp"

#include "auth/commands.hpp"
#include "auth_fakes.hpp"
#include "deep_link/deep_link.hpp"
#include "fakes.hpp"
#include "platform/linux/scheme_registration.hpp"
#include "shell/log.hpp"

#include <gio/gdesktopappinfo.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include "patience.hpp"

namespace tarvello::testing {
namespace {

namespace fs = std::filesystem;
using platform::desktop_entry::quote_exec_argument;
namespace desktop_entry = platform::desktop_entry;

struct Warning {
    std::string target;
    std::string message;
    bool operator==(const Warning&) const = default;
};

// Steps that only record that they ran, in order; each can be told to fail.
struct RecordedSetup {
    // The steps capture this object's address, so it must stay where it was built for as long as
    // they may run. They read failing and appimage when called, which lets a test change either
    // after construction.
    RecordedSetup()
    {
        steps.read_preferred_address = [this](const fs::path&) { ran.push_back("read_preferred_address"); };
        steps.allow_offline_dir = [this](shell::AppHandle&) { ran.push_back("allow_offline_dir"); };
        steps.restore_session = [this](shell::AppHandle&) { return task("restore_session"); };
        // Not recorded, as it is a question rather than a step: its answer decides whether
        // register_url_schemes runs.
        steps.appimage = [this] { return appimage; };
        steps.register_url_schemes = [this](shell::AppHandle&, const std::string&) { return step("register_url_schemes"); };
        steps.start_deep_links = [this](shell::AppHandle&) { ran.push_back("start_deep_links"); };
        steps.reset_window_on_process_end = [this](shell::AppHandle&) { ran.push_back("reset_window_on_process_end"); };
        steps.window_chrome = [this](shell::AppHandle&) { return step("window_chrome"); };
        steps.init_media_controls = [this](shell::AppHandle&) { return step("init_media_controls"); };
        steps.build_tray = [this](shell::AppHandle&) { return step("build_tray"); };
        steps.poll_push_inbox = [this](shell::AppHandle&) { return task("poll_push_inbox"); };
        steps.install_thumbbar = [this](shell::AppHandle&) { return step("install_thumbbar"); };
    }

    Result<void> step(const std::string& name)
    {
        // Recorded before the failure is looked up, so a step that breaks still appears in the
        // list.
        ran.push_back(name);
        if (failing.count(name))
            return make_error(name, name + " broke");
        return {};
    }

    // Started tasks count from the moment they are handed to the runtime.
    boost::asio::awaitable<void> task(const std::string& name)
    {
        ran.push_back(name);
        // The outer function is no coroutine, so the name is recorded at the call, even if the
        // task never runs. The inner lambda captures nothing, so its coroutine does not depend on
        // the closure, which is gone once this statement ends.
        return []() -> boost::asio::awaitable<void> { co_return; }();
    }

    SetupSteps steps;
    std::vector<std::string> ran;
    std::set<std::string> failing;
    // Path of the AppImage the program runs from; empty when it does not run from one.
    std::optional<std::string> appimage;
};

class StartUp : public ::testing::Test {
protected:
    StartUp()
    {
        app.add_window("main");
        app.data_dir = "/nonexistent/tarvello-data";
        // Log lines of all levels are collected, so a test that expects no warnings also fails on
        // a message of a lower level that reaches the sink.
        log::set_sink_for_testing([this](log::Level, std::string_view target, std::string_view message) {
            warnings.push_back({ std::string(target), std::string(message) });
        });
    }
    // The sink writes to a member of this fixture, so it is taken off here, before the members are
    // destroyed.
    ~StartUp() override { log::set_sink_for_testing(nullptr); }

    // Declared before the app, so tasks still running on the app's runtime find it alive.
    AuthFixture session;
    FakeApp app;
    RecordedSetup setup;
    std::vector<Warning> warnings;
};

// The full order, as for a start from an AppImage. Other starts leave out register_url_schemes.
const std::vector<std::string> kEveryStep = { "read_preferred_address", "allow_offline_dir", "restore_session", "register_url_schemes",
    "start_deep_links", "reset_window_on_process_end", "window_chrome", "init_media_controls", "build_tray", "poll_push_inbox", "install_thumbbar" };

// Works on its own copy, so the shared list stays whole and calls can be nested to leave out
// several steps.
std::vector<std::string> without(std::vector<std::string> steps, const std::string& left_out)
{
    std::erase(steps, left_out);
    return steps;
}

TEST_F(StartUp, RunsEveryStepInOrderAndRegistersTheSchemeOnlyForAnAppImage)
{
    setup.appimage = "/opt/Tarvello.AppImage";
    ASSERT_TRUE(run_setup(app, setup.steps));
    EXPECT_EQ(setup.ran, kEveryStep);

    // The list is emptied because the second start uses the same recorder and would otherwise
    // append to the first.
    setup.ran.clear();
    setup.appimage.reset();
    ASSERT_TRUE(run_setup(app, setup.steps));
    EXPECT_EQ(setup.ran, without(kEveryStep, "register_url_schemes"));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(StartUp, WithoutADataFolderTheRememberedAddressIsNotRead)
{
    app.data_dir.clear();
    ASSERT_TRUE(run_setup(app, setup.steps));
    // Two steps are missing for two reasons: there is no AppImage, and there is no folder to read
    // the address from. allow_offline_dir is still called.
    EXPECT_EQ(setup.ran, without(without(kEveryStep, "register_url_schemes"), "read_preferred_address"));
}

TEST_F(StartUp, EachFailureWarnsOrStopsAsItsStepSays)
{
    struct Case {
        std::string failing;
        std::vector<Warning> warnings;
        std::vector<std::string> ran;
        bool fatal;
    };
    auto ordinary = without(kEveryStep, "register_url_schemes");
    // Only a broken tray stops the start: its list ends with build_tray itself, since cutting two
    // entries off the end drops poll_push_inbox and install_thumbbar. The others let every later
    // step run. A failed scheme registration goes on without a warning from run_setup, while the
    // remaining three each log one that ends in the step's own message.
    const std::vector<Case> cases = {
        { "window_chrome", { { "tarvello_desktop_lib", "window colours unavailable: window_chrome broke" } }, ordinary, false },
        { "init_media_controls", { { "tarvello_desktop_lib", "media controls unavailable: init_media_controls broke" } }, ordinary, false },
        { "install_thumbbar", { { "tarvello_desktop_lib", "taskbar thumbnail buttons unavailable: install_thumbbar broke" } }, ordinary, false },
        { "register_url_schemes", {}, kEveryStep, false },
        { "build_tray", {}, { ordinary.begin(), ordinary.end() - 2 }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        // A new recorder for each case, so that neither the list nor the failure of one case
        // reaches the next.
        RecordedSetup failing;
        failing.failing = { c.failing };
        // Without an AppImage the registration would not run at all and could not fail.
        failing.appimage = c.failing == "register_url_schemes" ? std::optional<std::string>("/opt/Tarvello.AppImage") : std::nullopt;
        warnings.clear();
        auto result = run_setup(app, failing.steps);
        EXPECT_EQ(!result, c.fatal);
        if (c.fatal) {
            EXPECT_EQ(result.error().message, "build_tray broke");
        }
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(failing.ran, c.ran);
    }
}

// The real offline folder, session warm-up, deep links and window colours, with no network and
// no desktop services.
TEST_F(StartUp, WithoutANetworkStartUpCompletesAndALinkWaitsForThePage)
{
    session.store_token("rt-stored");
    session.transport->on("POST /api/v1/auth/refresh", [](const net::HttpRequest&) { return unreachable(); });
    // The fixture owns the state, so the pointer given to the app has a deleter that does nothing;
    // an ordinary one would delete a member.
    app.manage(std::shared_ptr<auth::AuthState>(&session.state, [](auth::AuthState*) {}));
    auto links = std::make_shared<deep_link::DeepLinkState>();
    app.manage(links);
    auto data = fs::temp_directory_path() / ("tarvello-setup-" + std::to_string(::getpid()));
    app.data_dir = data;
    app.links.start_links = { "tarvello://track/abc", "tarvello://auth/callback?code=c&state=s" };

    auto real = default_setup_steps();
    // The real steps do not write to the recorder, which is why only the five steps left as they
    // were show up in the list below.
    setup.steps.allow_offline_dir = real.allow_offline_dir;
    setup.steps.restore_session = real.restore_session;
    setup.steps.start_deep_links = real.start_deep_links;
    setup.steps.reset_window_on_process_end = real.reset_window_on_process_end;
    setup.steps.window_chrome = real.window_chrome;
    // One failing step is mixed in to show that the start still completes.
    setup.failing = { "init_media_controls" };
    ASSERT_TRUE(run_setup(app, setup.steps));

    EXPECT_EQ(setup.ran, (std::vector<std::string> { "read_preferred_address", "init_media_controls", "build_tray", "poll_push_inbox", "install_thumbbar" }));
    EXPECT_TRUE(fs::is_directory(data / "offline"));
    auto window = std::static_pointer_cast<FakeWindow>(app.get_window("main"));
    EXPECT_TRUE(window->events().empty());
    EXPECT_EQ(deep_link::deep_link_ready(*links), "/track/abc");

    // The page's first status is the warm-up's: signed in on the stored token, offline.
    auto status = run(session.runtime, auth::auth_status(session.state));
    ASSERT_TRUE(status);
    // A stored token counts as signed in even though the server could not be reached; there is
    // just no access token to give out.
    EXPECT_EQ(status->at("signedIn"), true);
    EXPECT_EQ(status->at("accessToken"), nullptr);
    // One request for both: the status uses the outcome of the warm-up and does not try the
    // refresh again.
    EXPECT_EQ(session.transport->count("POST /api/v1/auth/refresh"), 1);
    fs::remove_all(data);
}

// Quotes are added only where a character needs them, and inside them a dollar sign, backtick,
// double quote or backslash gets a backslash in front. A percent sign is doubled instead, because
// a single one starts a field code in an Exec line, and does not call for quotes. An empty
// argument becomes a pair of quotes, or it would vanish from the line. In the last check one
// backslash turns into two by quoting and into four by escaping the value.
TEST(SchemeRegistration, ExecArgumentsAreQuotedAsDesktopEntriesRead)
{
    struct Case {
        std::string argument;
        std::string quoted;
    };
    for (const auto& c : std::vector<Case> {
             { "/opt/Tarvello.AppImage", "/opt/Tarvello.AppImage" },
             { "/home/a b/Tarvello.AppImage", "\"/home/a b/Tarvello.AppImage\"" },
             { "/x/$HOME/`id`", "\"/x/\\$HOME/\\`id\\`\"" },
             { "/x/a\"b\\c", "\"/x/a\\\"b\\\\c\"" },
             { "/x/100%", "/x/100%%" },
             { "/x/it's;(1)", "\"/x/it's;(1)\"" },
             { "", "\"\"" },
         }) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(quote_exec_argument(c.argument), c.quoted);
    }
    // A backslash inside quotes is escaped once for the quoting and once for the key file.
    EXPECT_EQ(desktop_entry::escape_value(quote_exec_argument("/a b\\c")), "\"/a b\\\\\\\\c\"");
}

class SchemeRegistrationFiles : public ::testing::Test {
protected:
    // The identifier ends in ".desktop" itself, and the entry's file name adds "-handler.desktop"
    // to it, hence the doubled look of "example.tarvello.desktop-handler.desktop" in the tests.
    SchemeRegistrationFiles()
    {
        g_autofree char* made = g_dir_make_tmp("tarvello-scheme-XXXXXX", nullptr);
        root = made;
        context.identifier = "example.tarvello.desktop";
        context.product_name = "Tarvello";
        context.deep_link_schemes = { "tarvello" };
    }
    ~SchemeRegistrationFiles() override { fs::remove_all(root); }

    // A file that cannot be opened reads as empty text, so a missing file shows up as a failed
    // comparison.
    static std::string read(const fs::path& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path root;
    config::Context context;
};

TEST_F(SchemeRegistrationFiles, TheEntryLaunchesTheAppImageWhateverItsPathHolds)
{
    // The folder name holds the characters that quoting has to deal with: spaces, double quotes, a
    // dollar sign, backticks, a backslash and parentheses.
    auto folder = root / "My \"Apps\" $HOME `x` \\ (new)";
    fs::create_directories(folder);
    auto program = (folder / "Tarvello.AppImage").string();
    auto seen = root / "argv";
    std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > " << seen.string() << ".part && mv " << seen.string() << ".part "
                           << seen.string() << "\n";
    fs::permissions(program, fs::perms::owner_all);

    ASSERT_TRUE(desktop_entry::register_url_schemes(context, program, root / "data", root / "config"));
    auto entry = root / "data" / "applications" / "example.tarvello.desktop-handler.desktop";
    // The line breaks on both sides make this match the whole line and not a part of a longer one.
    EXPECT_NE(read(entry).find("\nMimeType=x-scheme-handler/tarvello;\n"), std::string::npos);

    // GIO launches the entry as the desktop does: the AppImage runs with the link as its one
    // argument.
    g_autoptr(GDesktopAppInfo) info = g_desktop_app_info_new_from_filename(entry.c_str());
    ASSERT_TRUE(info);
    EXPECT_TRUE(g_desktop_app_info_get_boolean(info, "NoDisplay"));
    // A list of one node on the stack, with no neighbours, so there is nothing to free afterwards.
    GList uris { const_cast<char*>("tarvello://auth/callback?code=a%20b&state=s"), nullptr, nullptr };
    ASSERT_TRUE(g_app_info_launch_uris(G_APP_INFO(info), &uris, nullptr, nullptr));
    // The launch does not wait for the program to finish, so its output is polled for. If the time
    // runs out, the comparison below fails.
    for (auto deadline = std::chrono::steady_clock::now() + kPatience; !fs::exists(seen) && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The path comes back unchanged, the link keeps its "%20", and no third line follows, which
    // shows that the link arrived as a single argument.
    EXPECT_EQ(read(seen), program + "\ntarvello://auth/callback?code=a%20b&state=s\n");
}

TEST_F(SchemeRegistrationFiles, TheHandlerBecomesTheDefaultAndOtherAssociationsStay)
{
    fs::create_directories(root / "config");
    // The list starts with a comment, a default for another type and an older handler of the same
    // scheme, each of which must be treated differently.
    std::ofstream(root / "config" / "mimeapps.list") << "# mine\n[Default Applications]\ntext/html=firefox.desktop\n"
                                                        "x-scheme-handler/tarvello=old.desktop\n"
                                                        "[Added Associations]\nx-scheme-handler/tarvello=old.desktop;\n";
    ASSERT_TRUE(desktop_entry::register_url_schemes(context, "/opt/Tarvello.AppImage", root / "data", root / "config"));

    g_autoptr(GKeyFile) file = g_key_file_new();
    ASSERT_TRUE(g_key_file_load_from_file(file, (root / "config" / "mimeapps.list").c_str(), G_KEY_FILE_NONE, nullptr));
    g_autofree char* html = g_key_file_get_string(file, "Default Applications", "text/html", nullptr);
    g_autofree char* handler = g_key_file_get_string(file, "Default Applications", "x-scheme-handler/tarvello", nullptr);
    g_autofree char* added = g_key_file_get_string(file, "Added Associations", "x-scheme-handler/tarvello", nullptr);
    EXPECT_STREQ(html, "firefox.desktop");
    EXPECT_STREQ(handler, "example.tarvello.desktop-handler.desktop");
    // The new handler goes in front and the old one stays behind it, whereas the default above
    // holds one entry and is replaced.
    EXPECT_STREQ(added, "example.tarvello.desktop-handler.desktop;old.desktop;");
    // The comment is looked for in the raw text, at position 0, because the key file was loaded
    // without keeping comments.
    EXPECT_EQ(read(root / "config" / "mimeapps.list").rfind("# mine", 0), 0u);
}

// The refusal has to come before anything is written: neither folder is even created.
TEST_F(SchemeRegistrationFiles, ARelativeProgramPathRegistersNothing)
{
    EXPECT_FALSE(desktop_entry::register_url_schemes(context, "Tarvello.AppImage", root / "data", root / "config"));
    EXPECT_FALSE(fs::exists(root / "data"));
    EXPECT_FALSE(fs::exists(root / "config"));
}

}
}
