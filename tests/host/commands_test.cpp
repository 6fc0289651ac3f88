/*
 * Sends commands by name and JSON arguments through invoke_handler to a fake app, then checks the
 * reply, the number of replies and the effects left on the fakes. A Settlement supplies the
 * resolver a command settles; the fixture's call() waits on its future and returns an Outcome. One
 * table of commands drives the parameterised tests for reply form, missing keys, mistyped keys and
 * near-miss names. The fixture tests cover behaviour particular to a command, and the last group
 * calls the reply helpers directly. Shared state must be in place before a call, so the fixture
 * registers its services in its constructor.
 */
#include "auth/auth_state.hpp"
#include "deep_link/deep_link.hpp"
#include "fakes.hpp"
#include "app/commands.hpp"
#include "app/own_commands.hpp"
#include "media/media.hpp"
#include "platform/fake/fake_media_controls.hpp"
#include "platform/fake/fixed_disk_space.hpp"
#include "platform/fake/memory_credential_store.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include "patience.hpp"

namespace tarvello {
namespace {

using ::testing::HasSubstr;
using testing::FakeApp;
using testing::FakeWindow;

// The defaults matter: a call that is never answered yields ok false and a null value, so it reads
// as a rejection.
struct Outcome {
    bool ok { false };
    Json value;
};

// A resolver that hands its one settlement to a future, whichever thread settles it, and counts
// how many times the body tried to settle.
struct Settlement {
    // Held by shared pointer so that the resolver and the test refer to the same promise,
    // whichever of them finishes first.
    std::shared_ptr<std::promise<Outcome>> promise = std::make_shared<std::promise<Outcome>>();
    std::shared_ptr<std::atomic<int>> attempts = std::make_shared<std::atomic<int>>(0);

    // The callback captures both pointers by value and not `this`, so a reply that arrives after
    // the test has stopped waiting and dropped its Settlement still has a live promise and
    // counter.
    shell::Resolver resolver() const
    {
        return shell::Resolver([promise = promise, attempts = attempts](bool ok, Json value) {
            // fetch_add returns the old count, so only the first settlement sees 0 and fulfils the
            // promise. A second set_value would throw inside the code being tested; here it just
            // raises the count to 2, which the tests then report.
            if (attempts->fetch_add(1) == 0)
                promise->set_value({ ok, std::move(value) });
        });
    }
};

// Keys in the order they are written.
std::vector<std::string> keys_of(const Json& object)
{
    std::vector<std::string> keys;
    for (const auto& item : object.items())
        keys.push_back(item.key());
    return keys;
}

// A complete, valid record that tests copy before breaking a field. It stands above
// command_cases() because the table there copies it.
const Json kNowPlaying = Json { { "title", "Song" }, { "artist", "Artist" }, { "album", "Album" }, { "artworkUrl", nullptr },
    { "isPlaying", true }, { "positionMs", 1000 }, { "durationMs", 200000 } };

class CommandsTest : public ::testing::Test {
protected:
    // The body runs once the members below are built, so the services they hold can be handed to
    // the app before a test makes its first call.
    CommandsTest()
    {
        // The label matches the default of call(), so a test that names no label acts as this
        // window.
        window = app.add_window("main");
        // Loopback with nothing listening: an account request fails at once and never leaves the machine.
        app.manage(std::make_shared<auth::AuthState>("http://127.0.0.1:9", "example.tarvello.desktop", store));
        app.manage(std::make_shared<media::MediaState>());
        app.manage(deep_links);
        // Converted to the interface pointer first, so the app is given a DiskSpace and not the
        // concrete fake type.
        app.manage(std::shared_ptr<platform::DiskSpace>(disk));
        app.data_dir = data.path;
        // A browser sign-in whose browser cannot be opened ends at once instead of waiting for it.
        app.opener_double.succeeds = false;
    }

    // Sends one command and blocks until it is answered or kPatience runs out, which lets tests
    // treat synchronous and asynchronous commands alike. It also checks the settlement count, so
    // tests that go through here need not repeat that check.
    Outcome call(const std::string& command, Json args = Json::object(), std::string label = "main")
    {
        Settlement settlement;
        auto future = settlement.promise->get_future();
        invoke_handler(app, shell::Invoke { command, std::move(args), std::move(label), settlement.resolver() });
        if (future.wait_for(kPatience) != std::future_status::ready) {
            // ADD_FAILURE marks the test failed without leaving it, so the caller carries on with
            // the default Outcome.
            ADD_FAILURE() << command << " was never answered";
            return {};
        }
        auto outcome = future.get();
        // Give a second, wrong settlement the chance to show up.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(settlement.attempts->load(), 1) << command << " was answered more than once";
        return outcome;
    }

    // Owns a fresh directory for one fixture: created on construction, removed with its contents
    // on destruction.
    struct TempDir {
        std::filesystem::path path;
        TempDir()
        {
            // The process id separates test processes running at the same time, and the counter
            // separates fixtures within one process: process 4321 makes names ending in 4321-0,
            // then 4321-1.
            auto name = "tarvello-commands-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++);
            path = std::filesystem::temp_directory_path() / name;
            std::filesystem::create_directories(path);
        }
        ~TempDir()
        {
            std::error_code error;
            // The error_code overload reports failure through its argument instead of throwing,
            // which must not happen in a destructor. A directory that cannot be removed is left
            // behind without failing the test.
            std::filesystem::remove_all(path, error);
        }
        static int& counter()
        {
            static int value = 0;
            return value;
        }
    };

    // Members are destroyed in reverse order, so the window and app go first and the data
    // directory and services declared above them outlive the app.
    std::shared_ptr<platform::MemoryCredentialStore> store = std::make_shared<platform::MemoryCredentialStore>();
    std::shared_ptr<deep_link::DeepLinkState> deep_links = std::make_shared<deep_link::DeepLinkState>();
    // The fixed figure is what offline_free_bytes is later expected to answer.
    std::shared_ptr<platform::FixedDiskSpace> disk = std::make_shared<platform::FixedDiskSpace>(7'340'032);
    TempDir data;
    FakeApp app;
    std::shared_ptr<FakeWindow> window;
};

// What a command may answer once its arguments are decoded.
enum class Form {
    Null,
    Boolean,
    Text,
    TextOrNull,
    CountOrNull,
    Object,
    Names,
    Downloaded,
};

// Checks the JSON type only, not the content, because the table's answers depend on the state each
// command finds.
bool has_form(const Json& value, Form form)
{
    switch (form) {
    case Form::Null:
        return value.is_null();
    case Form::Boolean:
        return value.is_boolean();
    case Form::Text:
        return value.is_string();
    case Form::TextOrNull:
        return value.is_string() || value.is_null();
    case Form::CountOrNull:
        // Stricter than "is a number": a negative or fractional value fails, and so does a
        // positive one stored as a signed integer, so the command has to build its answer from an
        // unsigned type.
        return value.is_number_unsigned() || value.is_null();
    case Form::Object:
        return value.is_object();
    case Form::Names:
        // all_of is true for an empty range, so an empty list of names passes.
        return value.is_array() && std::all_of(value.begin(), value.end(), [](const Json& name) { return name.is_string(); });
    case Form::Downloaded:
        // The whole key list is compared, so a missing key, an extra key or a different order
        // fails.
        return value.is_object() && keys_of(value) == std::vector<std::string> { "bytes", "fileName" };
    }
    return false;
}

// How a command rejects once its arguments are decoded.
enum class Rejection {
    Never,
    Text,
    Record,
};

// One row of the table. It carries both an answer form and a rejection form because a valid call
// may still be refused by its surroundings, such as a download from an address where nothing
// listens; the test checks whichever form comes back.
struct CommandCase {
    std::string name;
    Json valid_args;
    Form answer;
    Rejection rejection;
    // Each key's wrong-typed value; in argument order.
    std::vector<std::pair<std::string, Json>> mistyped;
};

// Built on first use and returned by reference, so the parameterised suite and the name-table test
// read the same rows.
const std::vector<CommandCase>& command_cases()
{
    static const std::vector<CommandCase> cases {
        { "app_quit", Json::object(), Form::Null, Rejection::Never, {} },
        { "window_chrome", { { "background", { 18, 18, 18 } }, { "dark", true } }, Form::Null, Rejection::Text,
            { { "background", "#121212" }, { "dark", "yes" } } },
        { "window_set_fullscreen", { { "enter", true } }, Form::Null, Rejection::Text, { { "enter", "true" } } },
        { "deep_link_ready", Json::object(), Form::TextOrNull, Rejection::Never, {} },
        { "media_update", { { "playing", kNowPlaying } }, Form::Null, Rejection::Text, { { "playing", "Song" } } },
        { "media_clear", Json::object(), Form::Null, Rejection::Text, {} },
        { "auth_has_session", Json::object(), Form::Boolean, Rejection::Never, {} },
        { "offline_directory", Json::object(), Form::Text, Rejection::Record, {} },
        { "offline_free_bytes", Json::object(), Form::CountOrNull, Rejection::Never, {} },
        { "offline_cancel", { { "trackId", "t1" } }, Form::Null, Rejection::Never, { { "trackId", 1 } } },
        { "auth_status", Json::object(), Form::Object, Rejection::Text, {} },
        { "auth_login", { { "email", "a@example.com" }, { "password", "secret" } }, Form::Object, Rejection::Text,
            { { "email", 1 }, { "password", false } } },
        { "auth_register", { { "email", "a@example.com" }, { "password", "secret" }, { "displayName", "A" } }, Form::Object,
            Rejection::Text, { { "email", Json::array() }, { "password", 2 }, { "displayName", Json::object() } } },
        { "auth_oauth_start", { { "provider", "google" } }, Form::Object, Rejection::Text, { { "provider", 3 } } },
        { "auth_access_token", Json::object(), Form::TextOrNull, Rejection::Text, {} },
        { "auth_refresh", Json::object(), Form::TextOrNull, Rejection::Text, {} },
        { "auth_logout", Json::object(), Form::Null, Rejection::Never, {} },
        { "auth_logout_all", Json::object(), Form::Null, Rejection::Never, {} },
        { "auth_forget", Json::object(), Form::Null, Rejection::Never, {} },
        { "offline_files", Json::object(), Form::Names, Rejection::Text, {} },
        { "offline_verify", { { "fileName", "t1.mp3" }, { "bytes", 10 } }, Form::Boolean, Rejection::Never,
            { { "fileName", 4 }, { "bytes", "10" } } },
        { "offline_remove", { { "fileName", "t1.mp3" } }, Form::Null, Rejection::Record, { { "fileName", nullptr } } },
        { "offline_download", { { "trackId", "t1" }, { "url", "http://127.0.0.1:9/t1.mp3" } }, Form::Downloaded, Rejection::Record,
            { { "trackId", 5 }, { "url", true } } },
        { "offline_save_artwork", { { "trackId", "t1" }, { "url", "http://127.0.0.1:9/t1.jpg" } }, Form::Text, Rejection::Record,
            { { "trackId", 6.5 }, { "url", Json::array({ "x" }) } } },
    };
    return cases;
}

// Uses the command name as the test's suffix. GoogleTest accepts only letters, digits and
// underscores there and needs the names to be unique, so a row's name has to meet both conditions.
std::string case_name(const ::testing::TestParamInfo<CommandCase>& info)
{
    return info.param.name;
}

class EveryCommand : public CommandsTest, public ::testing::WithParamInterface<CommandCase> { };

// Accepts success or rejection, but holds each to the form its row declares. For auth_login that
// means an object on success and a string on rejection.
TEST_P(EveryCommand, AnswersAValidCallInItsOwnForm)
{
    const auto& command = GetParam();
    auto args = command.valid_args;
    // Added to a copy of the row's arguments, so every command is also shown to tolerate a key it
    // does not know.
    args["notAnArgument"] = "extra keys are ignored";
    auto outcome = call(command.name, args);
    if (outcome.ok) {
        EXPECT_TRUE(has_form(outcome.value, command.answer)) << outcome.value.dump();
        return;
    }
    switch (command.rejection) {
    case Rejection::Never:
        ADD_FAILURE() << command.name << " never rejects a decoded call, but rejected with " << outcome.value.dump();
        break;
    case Rejection::Text:
        EXPECT_TRUE(outcome.value.is_string()) << outcome.value.dump();
        break;
    case Rejection::Record:
        // Fatal on purpose: the lookups by key below would throw on a value that is not an object.
        ASSERT_TRUE(outcome.value.is_object()) << outcome.value.dump();
        EXPECT_EQ(keys_of(outcome.value), (std::vector<std::string> { "code", "message" }));
        EXPECT_TRUE(outcome.value["code"].is_string() && outcome.value["message"].is_string());
        // Checks the order in the written text as well as in the parsed keys.
        EXPECT_THAT(outcome.value.dump(), ::testing::StartsWith("{\"code\":"));
        break;
    }
}

// Takes the keys of `mistyped` as the list of required arguments and removes one at a time. For
// auth_login without email, the text must contain both names in backticks. A command without
// arguments runs no iterations and passes.
TEST_P(EveryCommand, RejectsAMissingKeyNamingItAndTheCommand)
{
    const auto& command = GetParam();
    for (const auto& [key, wrong] : command.mistyped) {
        auto args = command.valid_args;
        args.erase(key);
        auto outcome = call(command.name, args);
        EXPECT_FALSE(outcome.ok) << command.name << " without " << key;
        // Stops here on a non-string value, since get<std::string>() below would throw on it.
        ASSERT_TRUE(outcome.value.is_string()) << outcome.value.dump();
        EXPECT_THAT(outcome.value.get<std::string>(), HasSubstr("`" + key + "`"));
        EXPECT_THAT(outcome.value.get<std::string>(), HasSubstr("`" + command.name + "`"));
    }
}

// Spoils one key per call and leaves the others valid, so the key named in the reply can only be
// the spoiled one.
TEST_P(EveryCommand, RejectsAMistypedKeyNamingItAndTheCommand)
{
    const auto& command = GetParam();
    for (const auto& [key, wrong] : command.mistyped) {
        auto args = command.valid_args;
        args[key] = wrong;
        auto outcome = call(command.name, args);
        EXPECT_FALSE(outcome.ok) << command.name << " with " << key << " = " << wrong.dump();
        ASSERT_TRUE(outcome.value.is_string()) << outcome.value.dump();
        EXPECT_THAT(outcome.value.get<std::string>(), HasSubstr("`" + key + "`"));
        EXPECT_THAT(outcome.value.get<std::string>(), HasSubstr("`" + command.name + "`"));
    }
}

// Command names must match exactly. For app_quit the four near misses are "App_quit", "app_quit ",
// " app_quit" and "app_qui", and the reply must repeat the name just as it was sent, blanks
// included.
TEST_P(EveryCommand, IsUnknownInAnotherCaseOrWithATrailingBlank)
{
    const auto& command = GetParam();
    auto upper = command.name;
    upper[0] = static_cast<char>(std::toupper(upper[0]));
    for (const auto& name : { upper, command.name + " ", " " + command.name, command.name.substr(0, command.name.size() - 1) }) {
        auto outcome = call(name, command.valid_args);
        EXPECT_FALSE(outcome.ok) << '"' << name << '"';
        EXPECT_EQ(outcome.value, Json("command " + name + " not found"));
    }
}

// Runs each of the four parameterised tests above once per row, 96 tests for 24 rows, each with a
// fresh fixture.
INSTANTIATE_TEST_SUITE_P(OwnCommands, EveryCommand, ::testing::ValuesIn(command_cases()), case_name);

TEST(OwnCommandTable, HoldsTheTwentyFourNames)
{
    for (const auto& command : command_cases())
        EXPECT_TRUE(is_own_command(command.name)) << command.name;
    // Together with the loop above, this ties the table to is_own_command: adding a row means
    // changing this count too, and a row that is_own_command does not know fails.
    EXPECT_EQ(command_cases().size(), 24u);
    EXPECT_FALSE(is_own_command("plugin:app|version"));
    EXPECT_FALSE(is_own_command(""));
}

// Position decides which argument is reported, not the kind of mistake. In the first call email is
// missing and displayName has the wrong type, and email is named because it comes first; in the
// second both are mistyped and fileName wins.
TEST_F(CommandsTest, RejectsTheFirstBadArgumentInArgumentOrder)
{
    auto outcome = call("auth_register", Json { { "displayName", 1 } });
    EXPECT_THAT(outcome.value.get<std::string>(), HasSubstr("`email`"));
    outcome = call("offline_verify", Json { { "fileName", 1 }, { "bytes", -1 } });
    EXPECT_THAT(outcome.value.get<std::string>(), HasSubstr("`fileName`"));
    outcome = call("window_chrome", Json { { "dark", "no" } });
    EXPECT_THAT(outcome.value.get<std::string>(), HasSubstr("`background`"));
}

TEST_F(CommandsTest, RejectsNumbersOutOfRangeAndLeavesTheWindowUnchanged)
{
    // In turn: too few components, too many, one above 255, one below 0, a fraction, a numeric
    // string and an empty array.
    const std::vector<Json> backgrounds {
        { 18, 18 },
        { 18, 18, 18, 18 },
        { 18, 18, 256 },
        { -1, 18, 18 },
        { 18.5, 18, 18 },
        { "18", 18, 18 },
        Json::array(),
    };
    for (const auto& background : backgrounds) {
        auto outcome = call("window_chrome", Json { { "background", background }, { "dark", true } });
        EXPECT_FALSE(outcome.ok) << background.dump();
        EXPECT_THAT(outcome.value.get<std::string>(), HasSubstr("`background`"));
    }
    // Checked after the whole loop, so no rejected colour may have reached the window, even in
    // part.
    EXPECT_TRUE(window->calls.empty());

    // A negative, a fraction, and a whole value too large for a 64-bit integer, which must be
    // refused and not wrapped or cut down to fit.
    for (const auto& bytes : { Json(-1), Json(1.5), Json(1e30) }) {
        auto outcome = call("offline_verify", Json { { "fileName", "a.mp3" }, { "bytes", bytes } });
        EXPECT_FALSE(outcome.ok) << bytes.dump();
        EXPECT_THAT(outcome.value.get<std::string>(), HasSubstr("`bytes`"));
    }
}

TEST_F(CommandsTest, WindowChromeAppliesTheColourAndTheme)
{
    auto outcome = call("window_chrome", Json { { "background", { 18, 18, 18 } }, { "dark", false } });
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.value, Json(nullptr));
    // The command takes three components, and the window is expected to receive them with a fourth
    // of 255.
    EXPECT_EQ(window->background, (shell::Rgba { 18, 18, 18, 255 }));
    EXPECT_EQ(window->theme, shell::Theme::Light);
}

// Covers two sources of failure: a window that exists but whose operation fails, then no window at
// all. Both must come back as plain text.
TEST_F(CommandsTest, WindowCommandsRejectWithTheirText)
{
    window->operations_succeed = false;
    auto outcome = call("window_set_fullscreen", Json { { "enter", true } });
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.value.is_string());

    app.windows.clear();
    outcome = call("window_chrome", Json { { "background", { 0, 0, 0 } }, { "dark", true } });
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.value.is_string());
}

// The label passed with the call selects the window. The main window must stay as it was, and a
// label that belongs to no window is rejected.
TEST_F(CommandsTest, FullScreenActsOnTheCallingWindow)
{
    auto other = app.add_window("other");
    EXPECT_TRUE(call("window_set_fullscreen", Json { { "enter", true } }, "other").ok);
    EXPECT_TRUE(other->fullscreen);
    EXPECT_FALSE(window->fullscreen);
    EXPECT_FALSE(call("window_set_fullscreen", Json { { "enter", true } }, "gone").ok);
}

TEST_F(CommandsTest, AppQuitRequestsTheExitBeforeAnswering)
{
    auto outcome = call("app_quit");
    EXPECT_TRUE(outcome.ok);
    // Comparing the whole vector requires exactly one exit request, with code 0, to be recorded by
    // the time call() returns.
    EXPECT_EQ(app.exit_codes, std::vector<int> { 0 });
}

// The first call takes the pending path and the second finds nothing and answers null, while the
// ready flag stays set.
TEST_F(CommandsTest, DeepLinkReadyAnswersTheWaitingPathOnce)
{
    deep_links->pending_path = "/album/1";
    EXPECT_EQ(call("deep_link_ready").value, Json("/album/1"));
    EXPECT_EQ(call("deep_link_ready").value, Json(nullptr));
    EXPECT_TRUE(deep_links->ready);
}

TEST_F(CommandsTest, MediaUpdateNamesThePlayingKeyForABadRecord)
{
    auto playing = kNowPlaying;
    // Only one field inside the record is wrong, yet the reply is expected to name the outer
    // argument, as it does for an argument of the wrong type altogether.
    playing["positionMs"] = "soon";
    auto outcome = call("media_update", Json { { "playing", playing } });
    EXPECT_FALSE(outcome.ok);
    EXPECT_THAT(outcome.value.get<std::string>(), HasSubstr("`playing`"));
    EXPECT_THAT(outcome.value.get<std::string>(), HasSubstr("`media_update`"));
}

// The press is emitted before anyone listens. Listening to another event, or unlistening from the
// right one, must not release it; only the third call does. The order of the cases matters because
// they share one window and its growing event list.
TEST_F(CommandsTest, MediaPressesWaitUntilTheMainPageSubscribesToThem)
{
    media::emit_media_command(app, platform::MediaAction::Play);
    struct Case {
        std::string command;
        std::string event;
        size_t delivered;
    };
    const std::vector<Case> cases = {
        { "plugin:event|listen", "tarvello://navigate", 0 },
        { "plugin:event|unlisten", "tarvello://media-command", 0 },
        { "plugin:event|listen", "tarvello://media-command", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command + " " + c.event);
        EXPECT_TRUE(call(c.command, Json { { "event", c.event } }).ok);
        // Fatal, so the read of the first event after the loop is reached only when that event
        // exists.
        ASSERT_EQ(window->events().size(), c.delivered);
    }
    EXPECT_EQ(window->events()[0].payload, (Json { { "action", "play" } }));
}

TEST_F(CommandsTest, SigningOutTakesTheAccountsSongOffTheSystemsControls)
{
    for (const char* command : { "auth_logout", "auth_logout_all" }) {
        SCOPED_TRACE(command);
        auto controls = std::make_unique<platform::FakeMediaControls>();
        // Taken before the move below hands ownership to MediaState, so the test can still read
        // the counter afterwards.
        auto* shown = controls.get();
        // A new fake for each command starts its count at zero, so each sign-out has to clear the
        // controls itself.
        app.state<media::MediaState>().controls = std::move(controls);
        EXPECT_TRUE(call(command).ok);
        EXPECT_EQ(shown->clears, 1u);
    }
}

TEST_F(CommandsTest, HasSessionReadsOnlyTheCredentialStore)
{
    EXPECT_EQ(call("auth_has_session").value, Json(false));

    const std::string token = "refresh-token-value-7f3a";
    // Writes the token straight into the store. The service name and the address in the key must
    // equal those given to AuthState in the fixture, or the command would not find the entry.
    ASSERT_TRUE(store->write("example.tarvello.desktop", "refresh-token@http://127.0.0.1:9", token));
    auto outcome = call("auth_has_session");
    EXPECT_EQ(outcome.value, Json(true));
    EXPECT_THAT(outcome.value.dump(), ::testing::Not(HasSubstr(token)));

    // An unreadable store counts as having no session: the command still succeeds and answers
    // false, even though the token is there.
    store->fail_reads = true;
    outcome = call("auth_has_session");
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.value, Json(false));
}

TEST_F(CommandsTest, OfflineDirectoryRejectsWithTheRecordWhenThereIsNoDataFolder)
{
    EXPECT_EQ(call("offline_directory").value, Json((data.path / "offline").string()));
    EXPECT_EQ(call("offline_free_bytes").value, Json(7'340'032));
    // Without a data folder the two commands part ways: the directory has no usable answer and
    // rejects with a record, while the free-space count stays a success and answers null.
    app.data_dir.clear();
    auto outcome = call("offline_directory");
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(keys_of(outcome.value), (std::vector<std::string> { "code", "message" }));
    EXPECT_EQ(outcome.value["code"], Json("unavailable"));
    EXPECT_EQ(call("offline_free_bytes").value, Json(nullptr));
}

TEST_F(CommandsTest, ManyAsynchronousCallsAtOnceAreEachAnsweredOnce)
{
    // Each element is constructed on its own, so the 64 settlements have separate promises and
    // counters.
    std::vector<Settlement> settlements(64);
    for (size_t i = 0; i < settlements.size(); ++i) {
        auto args = Json { { "fileName", "f" + std::to_string(i) + ".mp3" }, { "bytes", i } };
        // Odd indexes verify a file and even ones ask for the status, 32 calls of each. The status
        // calls get the same arguments and ignore them as extra keys. None is waited for until the
        // last has been sent.
        invoke_handler(app, shell::Invoke { i % 2 ? "offline_verify" : "auth_status", args, "main", settlements[i].resolver() });
    }
    for (auto& settlement : settlements) {
        // Taking the future after the call is fine, because the shared state keeps a value that
        // was set earlier.
        auto future = settlement.promise->get_future();
        ASSERT_EQ(future.wait_for(kPatience), std::future_status::ready);
        EXPECT_TRUE(future.get().ok);
    }
    // Counted in a second pass, once the last reply is in, so a late duplicate for an early call
    // has had time to show.
    for (auto& settlement : settlements)
        EXPECT_EQ(settlement.attempts->load(), 1);
}

// The two conversions differ: a command reply keeps code and message in that order, while an auth
// reply is the message alone and drops the code.
TEST(CommandReplies, CommandErrorIsCodeThenMessageAndNothingElse)
{
    auto error = command_error("corrupt", "The download was incomplete.");
    EXPECT_EQ(into_command_reply(error).dump(), R"({"code":"corrupt","message":"The download was incomplete."})");
    EXPECT_EQ(into_auth_reply(make_error("network", "Connection lost. Check your network and try again.")),
        Json("Connection lost. Check your network and try again."));
}

TEST(CommandReplies, AValueThatCannotBeWrittenRejectsWithTheWritingError)
{
    Settlement settlement;
    auto future = settlement.promise->get_future();
    // The byte 0xff is not valid UTF-8, so writing this string as JSON throws. A reply marked ok
    // must then turn into a rejection.
    settle_reply(settlement.resolver(), CommandReply { true, Json("bad \xff name") });
    auto outcome = future.get();
    EXPECT_FALSE(outcome.ok);
    ASSERT_TRUE(outcome.value.is_string());
    // The error text has to be writable itself, or the rejection would fail in the same way as the
    // value it replaces.
    EXPECT_NO_THROW((void)outcome.value.dump());
}

boost::asio::awaitable<CommandReply> throwing_body()
{
    throw std::runtime_error("unexpected");
    // Not reached at run time, but its presence makes the function a coroutine. Without it the
    // exception would leave the plain call, before answer_from received anything to await.
    co_return CommandReply {};
}

boost::asio::awaitable<CommandReply> answering_body()
{
    co_return CommandReply { true, Json(42) };
}

TEST(CommandReplies, ATaskWhoseBodyThrowsIsStillAnsweredOnce)
{
    // Shared by both rounds, so the second also shows that the runtime still serves work after a
    // body has thrown.
    shell::Runtime runtime(2, 1);
    for (auto throws : { true, false }) {
        Settlement settlement;
        auto future = settlement.promise->get_future();
        // The last argument is the fallback reply. It is expected only when the body throws; the
        // answering body's own 42 must come through unchanged.
        runtime.spawn(answer_from(throws ? throwing_body() : answering_body(), settlement.resolver(), CommandReply { false, Json("failed") }));
        ASSERT_EQ(future.wait_for(kPatience), std::future_status::ready);
        auto outcome = future.get();
        EXPECT_EQ(outcome.ok, !throws);
        EXPECT_EQ(outcome.value, throws ? Json("failed") : Json(42));
        EXPECT_EQ(settlement.attempts->load(), 1);
    }
}

}
}
