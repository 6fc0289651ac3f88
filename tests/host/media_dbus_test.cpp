// The media controls and the tray on a real session bus. The "...Integration" suites run under
// dbus-run-session (label "integration") and skip themselves without a session bus.

#include "fakes.hpp"
#include "media/media.hpp"
#include "platform/linux/glib_ptr.hpp"
#include "platform/linux/mpris.hpp"
#include "platform/linux/status_notifier.hpp"
#include "shell/embedded.hpp"
#include "tray/tray.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include "patience.hpp"

namespace tarvello::testing {
namespace {

using platform::mpris::SeekOutcome;
using Kind = SeekOutcome::Kind;

// Calls the seek arithmetic directly, so it needs no session bus. Inputs are microseconds, as
// MPRIS sends them, while the outcome carries milliseconds for the page.
TEST(MprisSeekRules, relative_and_absolute_seeks_follow_the_mpris_rules)
{
    constexpr int64_t kLength = 200'000'000;
    struct Case {
        SeekOutcome outcome;
        SeekOutcome expected;
    };
    // A relative seek is clamped at the start but turns into Next past the end: 5,000,000 +
    // 196,000,000 is 201,000,000, beyond the 200,000,000 length. With no length, adding INT64_MAX
    // to 5,000,000 has to saturate instead of overflowing. Milliseconds are truncated, so 1,999
    // gives 1. An absolute seek accepts a position equal to the length, but one microsecond more,
    // a negative position or differing track ids give the default outcome.
    const std::vector<Case> cases = {
        { platform::mpris::seek_by(5'000'000, 3'000'000, kLength), { Kind::Seek, 8000 } },
        { platform::mpris::seek_by(5'000'000, -9'000'000, kLength), { Kind::Seek, 0 } },
        { platform::mpris::seek_by(5'000'000, INT64_MIN, kLength), { Kind::Seek, 0 } },
        { platform::mpris::seek_by(5'000'000, 196'000'000, kLength), { Kind::Next, 0 } },
        { platform::mpris::seek_by(5'000'000, INT64_MAX, std::nullopt), { Kind::Seek, INT64_MAX / 1000 } },
        { platform::mpris::seek_by(0, 1'999, kLength), { Kind::Seek, 1 } },
        { platform::mpris::seek_to("/t/1", "/t/1", 12'345'678, kLength), { Kind::Seek, 12345 } },
        { platform::mpris::seek_to("/t/1", "/t/1", kLength, kLength), { Kind::Seek, 200000 } },
        { platform::mpris::seek_to("/t/1", "/t/1", kLength + 1, kLength), {} },
        { platform::mpris::seek_to("/t/1", "/t/1", -1, kLength), {} },
        { platform::mpris::seek_to("/t/0", "/t/1", 1'000, kLength), {} },
        { platform::mpris::seek_to("/t/1", "/t/1", 900'000'000, std::nullopt), { Kind::Seek, 900000 } },
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].outcome, cases[i].expected) << "case " << i;
    // Multiplying UINT64_MAX milliseconds by 1000 does not fit a signed 64-bit value, so the
    // conversion has to stop at INT64_MAX rather than wrap to a negative time.
    EXPECT_EQ(platform::mpris::to_microseconds(UINT64_MAX), INT64_MAX);
    EXPECT_EQ(platform::mpris::to_microseconds(1234), 1'234'000);
}

TEST(StatusNotifierIcon, the_application_icon_becomes_argb_in_network_order_and_labels_keep_underscores)
{
    auto pixmap = platform::status_notifier::icon_pixmap_from_png(shell::embedded_app_icon_png());
    ASSERT_TRUE(pixmap) << pixmap.error().message;
    EXPECT_GT(pixmap->width, 0);
    // Each pixel takes four bytes, one for each ARGB channel, with no padding between rows.
    EXPECT_EQ(pixmap->argb.size(), static_cast<size_t>(pixmap->width) * pixmap->height * 4);
    EXPECT_FALSE(platform::status_notifier::icon_pixmap_from_png("not a png"));
    // A menu host reads a single underscore as the mark of an access key, so each one is doubled
    // to be shown literally: one becomes two, and two become four.
    EXPECT_EQ(platform::status_notifier::menu_label("a_b__c"), "a__b____c");
}

// Looks at the environment variable without opening a connection, so a set but unusable address
// still lets the suites run and fail rather than skip.
bool has_session_bus()
{
    return std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr;
}

// Runs the main loop until `done` holds, or gives up after a generous wait.
template<typename Done>
bool iterate_until(Done done)
{
    // A steady clock keeps the limit independent of changes to the system time. The condition is
    // tested before the deadline, so one that already holds returns true without running the loop.
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // FALSE makes the iteration return at once when nothing is pending. A blocking iteration
        // could sleep past the deadline if no event ever arrived.
        g_main_context_iteration(nullptr, FALSE);
    }
    return true;
}

// Runs a command while the main loop goes on serving our bus objects; its standard output.
std::string run(std::vector<const char*> argv)
{
    // The argument array handed to GLib must end with a null pointer. The vector is taken by
    // value, so the caller's command stays as it was.
    argv.push_back(nullptr);
    GErrorOwner error;
    GObjectPtr<GSubprocess> process(g_subprocess_newv(argv.data(), G_SUBPROCESS_FLAGS_STDOUT_PIPE, error.out()));
    if (!process) {
        ADD_FAILURE() << error.message_or("cannot start");
        return {};
    }
    struct Outcome {
        bool done { false };
        std::string out;
    } outcome;
    // The child talks to bus objects served by this thread's main loop. Waiting for it
    // synchronously would leave its requests unanswered and both sides stuck, so completion is
    // reported through a callback that iterate_until dispatches.
    g_subprocess_communicate_utf8_async(process.get(), nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* outcome = static_cast<Outcome*>(data);
            g_autofree char* out = nullptr;
            // The exit status is not looked at here: a command that fails simply yields whatever
            // it printed. Tests using this helper must judge by the text or by the effect on the
            // page or window.
            g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), result, &out, nullptr, nullptr);
            outcome->out = out ? out : "";
            outcome->done = true;
        },
        &outcome);
    EXPECT_TRUE(iterate_until([&] { return outcome.done; })) << argv[0] << " " << argv[1];
    // Command line tools end their output with a newline, which is dropped so that results compare
    // equal to plain strings.
    while (!outcome.out.empty() && outcome.out.back() == '\n')
        outcome.out.pop_back();
    return outcome.out;
}

// Publishes a player on the session bus over a fake application and window. Tests push track state
// in through media_update and media_clear, then look at it from outside with playerctl, busctl or
// a signal recorder. Commands from those peers come back as events on the fake window.
class MprisIntegration : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip inside SetUp returns from it and keeps the test body from running, so the members
        // below stay unset. The failing assertion on the media controls stops the body in the same
        // way.
        if (!has_session_bus())
            GTEST_SKIP() << "no session bus (DBUS_SESSION_BUS_ADDRESS is unset); run under dbus-run-session";
        window = app.add_window();
        app.manage(state);
        auto started = media::init_media_controls(app);
        ASSERT_TRUE(started) << started.error().message;
        media::page_listens_for_media_commands(app);
    }

    // The events the page received, waiting for `count` of them.
    std::vector<EmittedEvent> page_events(size_t count)
    {
        // The result of the wait is ignored on purpose of the callers' comparison: after a timeout
        // the shorter list is returned and the mismatch shows which events are absent. The list
        // may also be longer than the count asked for.
        iterate_until([&] { return window->events().size() >= count; });
        return window->events();
    }

    FakeApp app;
    std::shared_ptr<FakeWindow> window;
    std::shared_ptr<media::MediaState> state = std::make_shared<media::MediaState>();
};

TEST_F(MprisIntegration, playerctl_reads_the_track_and_its_commands_reach_the_page)
{
    // The artwork address uses plain http and is expected to be left out, which is why the field
    // before the status is empty. The position of 5000 ms reads back as 5.000000 seconds.
    media::NowPlaying playing { "Song", "Artist A", "Record", "http://insecure.example/a.jpg", false, 5000, 200000 };
    ASSERT_TRUE(media::media_update(app, *state, playing));
    EXPECT_EQ(run({ "playerctl", "-p", "tarvello", "metadata", "--format", "{{title}}|{{artist}}|{{album}}|{{mpris:artUrl}}|{{status}}" }),
        "Song|Artist A|Record||Paused");
    EXPECT_EQ(run({ "playerctl", "-p", "tarvello", "position" }), "5.000000");

    // The page never reports a new position here, so relative seeks keep counting from 5 s, even
    // after the jump to 12 s. Going back 10 s therefore clamps to 0 instead of giving 2 s, and
    // going forward 500 s passes the 200 s length and becomes "next".
    run({ "playerctl", "-p", "tarvello", "play-pause" });
    run({ "playerctl", "-p", "tarvello", "next" });
    run({ "playerctl", "-p", "tarvello", "previous" });
    run({ "playerctl", "-p", "tarvello", "position", "12" });
    run({ "playerctl", "-p", "tarvello", "position", "10-" });
    run({ "playerctl", "-p", "tarvello", "position", "500+" });
    auto events = page_events(6);
    std::vector<Json> payloads;
    for (const auto& event : events) {
        EXPECT_EQ(event.event, "tarvello://media-command");
        payloads.push_back(event.payload);
    }
    EXPECT_EQ(payloads, (std::vector<Json> {
                            { { "action", "toggle" } },
                            { { "action", "next" } },
                            { { "action", "previous" } },
                            { { "action", "seek" }, { "positionMs", 12000 } },
                            { { "action", "seek" }, { "positionMs", 0 } },
                            { { "action", "next" } },
                        }));

    // The next track has no album: nothing of the previous one stays.
    ASSERT_TRUE(media::media_update(app, *state, { "Other", "", std::nullopt, std::nullopt, true, 0, 0 }));
    EXPECT_EQ(run({ "playerctl", "-p", "tarvello", "metadata", "--format", "{{title}}|{{album}}|{{status}}" }), "Other||Playing");
    // A clear differs from a pause: the player stays on the bus and answers, but its status
    // becomes Stopped.
    ASSERT_TRUE(media::media_clear(app, *state));
    EXPECT_EQ(run({ "playerctl", "-p", "tarvello", "status" }), "Stopped");
}

// Runs a command that is expected to fail; its standard error.
std::string run_failing(std::vector<const char*> argv)
{
    argv.push_back(nullptr);
    GObjectPtr<GSubprocess> process(g_subprocess_newv(argv.data(), G_SUBPROCESS_FLAGS_STDERR_PIPE, nullptr));
    if (!process) {
        ADD_FAILURE() << "cannot run " << argv[0];
        return {};
    }
    struct Outcome {
        bool done { false };
        std::string err;
    } outcome;
    g_subprocess_communicate_utf8_async(process.get(), nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* outcome = static_cast<Outcome*>(data);
            g_autofree char* err = nullptr;
            g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), result, nullptr, &err, nullptr);
            outcome->err = err ? err : "";
            outcome->done = true;
        },
        &outcome);
    EXPECT_TRUE(iterate_until([&] { return outcome.done; }));
    // The exit status may be read only after the process has ended. The asynchronous communicate
    // call finishes after that point, so the wait above has to come first.
    EXPECT_FALSE(g_subprocess_get_successful(process.get())) << argv[0] << " succeeded";
    return outcome.err;
}

constexpr const char* kPlayerName = "org.mpris.MediaPlayer2.tarvello";
constexpr const char* kPlayerPath = "/org/mpris/MediaPlayer2";

// The text returned by busctl starts with the D-Bus type signature, so comparisons cover the type
// as well as the value: "d 1" is a double, "b true" a boolean and "s" precedes a quoted string.
std::string busctl_get(const char* interface, const char* property)
{
    return run({ "busctl", "--user", "get-property", kPlayerName, kPlayerPath, interface, property });
}

TEST_F(MprisIntegration, the_root_and_player_properties_read_as_mpris_declares_them)
{
    struct Case {
        const char* interface;
        const char* property;
        const char* expected;
    };
    const Case cases[] = {
        { "org.mpris.MediaPlayer2", "CanQuit", "b true" },
        { "org.mpris.MediaPlayer2", "CanRaise", "b true" },
        { "org.mpris.MediaPlayer2", "HasTrackList", "b false" },
        { "org.mpris.MediaPlayer2", "Identity", "s \"Tarvello\"" },
        { "org.mpris.MediaPlayer2", "DesktopEntry", "s \"example.tarvello.desktop\"" },
        { "org.mpris.MediaPlayer2.Player", "Rate", "d 1" },
        { "org.mpris.MediaPlayer2.Player", "MinimumRate", "d 1" },
        { "org.mpris.MediaPlayer2.Player", "MaximumRate", "d 1" },
        { "org.mpris.MediaPlayer2.Player", "Volume", "d 1" },
        { "org.mpris.MediaPlayer2.Player", "CanControl", "b true" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(busctl_get(c.interface, c.property), c.expected) << c.property;
}

// Mixes accepted and refused requests against one player and reads its status after each, so a
// request that broke the service would show up at the case that caused it.
TEST_F(MprisIntegration, writes_and_calls_from_desktop_peers_are_answered_and_the_player_lives_on)
{
    struct Case {
        const char* name;
        std::vector<const char*> command;
        bool succeeds;
        const char* error_part;
    };
    // The "--" ends option parsing; without it busctl would take "-3" for an option. An empty
    // error_part is found at position 0 of any string, so those rows require only that the command
    // fails, without fixing the wording.
    const Case cases[] = {
        { "volume_through_playerctl", { "playerctl", "-p", "tarvello", "volume", "0.5" }, true, "" },
        { "volume_above_full", { "busctl", "--user", "set-property", kPlayerName, kPlayerPath, "org.mpris.MediaPlayer2.Player", "Volume", "d", "7" }, true, "" },
        { "volume_below_silent", { "busctl", "--user", "set-property", "--", kPlayerName, kPlayerPath, "org.mpris.MediaPlayer2.Player", "Volume", "d", "-3" }, true, "" },
        { "normal_rate", { "busctl", "--user", "set-property", kPlayerName, kPlayerPath, "org.mpris.MediaPlayer2.Player", "Rate", "d", "1" }, true, "" },
        { "double_rate", { "busctl", "--user", "set-property", kPlayerName, kPlayerPath, "org.mpris.MediaPlayer2.Player", "Rate", "d", "2" }, false, "Only the normal rate" },
        { "volume_as_text", { "busctl", "--user", "set-property", kPlayerName, kPlayerPath, "org.mpris.MediaPlayer2.Player", "Volume", "s", "loud" }, false, "" },
        { "read_only_status", { "busctl", "--user", "set-property", kPlayerName, kPlayerPath, "org.mpris.MediaPlayer2.Player", "PlaybackStatus", "s", "Playing" }, false, "" },
        { "open_uri", { "busctl", "--user", "call", kPlayerName, kPlayerPath, "org.mpris.MediaPlayer2.Player", "OpenUri", "s", "file:///etc/passwd" }, false, "does not open addresses" },
        { "open_uri_through_playerctl", { "playerctl", "-p", "tarvello", "open", "https://example.com/a.mp3" }, false, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Success is not asserted at this point, because run ignores the exit status. The accepted
        // volume writes are confirmed afterwards by the events the page received.
        if (c.succeeds)
            run(c.command);
        else
            EXPECT_NE(run_failing(c.command).find(c.error_part), std::string::npos);
        // The player still answers after each.
        EXPECT_EQ(run({ "playerctl", "-p", "tarvello", "status" }), "Stopped");
    }
    // Each accepted volume reached the page as a volume change, kept between silent and full.
    auto events = page_events(3);
    // Three events come from three volume writes: 0.5 passes through, 7 is lowered to 1.0 and -3
    // is raised to 0.0. Writing the normal rate is accepted but sends nothing to the page, and an
    // extra event would break the exact comparison.
    std::vector<Json> payloads;
    for (const auto& event : events)
        payloads.push_back(event.payload);
    EXPECT_EQ(payloads, (std::vector<Json> {
                            { { "action", "volume" }, { "volume", 0.5 } },
                            { { "action", "volume" }, { "volume", 1.0 } },
                            { { "action", "volume" }, { "volume", 0.0 } },
                        }));
    // The property follows the last accepted write without the page reporting anything back, and
    // it holds the clamped 0 rather than the requested -3.
    EXPECT_EQ(busctl_get("org.mpris.MediaPlayer2.Player", "Volume"), "d 0");
}

TEST_F(MprisIntegration, raise_shows_the_window_and_quit_runs_the_quit_path)
{
    // The window starts hidden so that its becoming visible proves Raise had an effect. Event
    // delivery is set to fail as well, so neither Raise nor Quit may depend on the page receiving
    // an event.
    window->visible = false;
    window->emit_succeeds = false;
    run({ "busctl", "--user", "call", kPlayerName, kPlayerPath, "org.mpris.MediaPlayer2", "Raise" });
    ASSERT_TRUE(iterate_until([&] { return window->visible; }));
    EXPECT_TRUE(app.exit_codes.empty());
    // playerctl 2.4 has no command for Quit or Raise; busctl calls them as a panel would.
    run({ "busctl", "--user", "call", kPlayerName, kPlayerPath, "org.mpris.MediaPlayer2", "Quit" });
    ASSERT_TRUE(iterate_until([&] { return !app.exit_codes.empty(); }));
    // The exact list requires a single exit with code 0, not merely some exit. The window must
    // also be hidden again by then.
    EXPECT_EQ(app.exit_codes, std::vector<int> { 0 });
    EXPECT_FALSE(window->visible);
}

// Records the player's PropertiesChanged and Seeked signals, as a desktop peer sees them.
class SignalRecorder {
public:
    SignalRecorder()
    {
        m_connection.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
        // The filter names only the object path; sender, interface and signal name are left open.
        // A signal of another kind is therefore recorded by its bare name and would disturb an
        // exact comparison.
        m_subscription = g_dbus_connection_signal_subscribe(m_connection.get(), nullptr, nullptr, nullptr, kPlayerPath, nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const char*, const char*, const char*, const char* signal, GVariant* parameters, gpointer self) {
                auto* recorder = static_cast<SignalRecorder*>(self);
                std::string entry = signal;
                if (entry == "PropertiesChanged") {
                    // Child 1 of PropertiesChanged is the dictionary of changed values; child 0 is
                    // the interface name. The "&s" format borrows each key from that dictionary,
                    // so the key is copied into a string and not freed.
                    GVariantPtr changed(g_variant_get_child_value(parameters, 1));
                    GVariantIter iter;
                    g_variant_iter_init(&iter, changed.get());
                    const char* key = nullptr;
                    std::vector<std::string> keys;
                    // The values themselves are not read, only the names beside them.
                    while (g_variant_iter_next(&iter, "{&sv}", &key, nullptr))
                        keys.emplace_back(key);
                    // The order of entries in the dictionary carries no meaning, so the names are
                    // sorted to give one stable text for the same set of changes.
                    std::sort(keys.begin(), keys.end());
                    for (const auto& name : keys)
                        entry += " " + name;
                } else if (entry == "Seeked") {
                    gint64 position = 0;
                    g_variant_get(parameters, "(x)", &position);
                    entry += " " + std::to_string(position);
                }
                recorder->signals.push_back(entry);
            },
            this, nullptr);
    }
    // The subscription holds a raw pointer to this object, so it must end before the object does,
    // while the connection is still held.
    ~SignalRecorder()
    {
        g_dbus_connection_signal_unsubscribe(m_connection.get(), m_subscription);
    }

    std::vector<std::string> signals;

private:
    GObjectPtr<GDBusConnection> m_connection;
    guint m_subscription { 0 };
};

TEST_F(MprisIntegration, each_update_is_one_properties_change_and_a_jump_is_announced_as_seeked)
{
    // The recorder is created after the fixture has published the player and before the first
    // update, so entry 0 belongs to that update. Waits that time out are not reported on their
    // own; the comparison at the end catches a missing signal.
    SignalRecorder recorder;
    // Signals come in the order sent; a final status read makes sure every earlier one arrived.
    auto settle = [&](size_t count) { iterate_until([&] { return recorder.signals.size() >= count; }); };
    ASSERT_TRUE(media::media_update(app, *state, { "Song", "A", std::nullopt, std::nullopt, false, 0, 200000 }));
    settle(1);
    // The same track paused, its position moved by the user: a jump, nothing else changed.
    ASSERT_TRUE(media::media_update(app, *state, { "Song", "A", std::nullopt, std::nullopt, false, 90000, 200000 }));
    settle(2);
    // Playing from there: the status changes, the position is where it was.
    ASSERT_TRUE(media::media_update(app, *state, { "Song", "A", std::nullopt, std::nullopt, true, 90000, 200000 }));
    settle(3);
    // A new track starting at 0 is not a jump.
    ASSERT_TRUE(media::media_update(app, *state, { "Next", "B", std::nullopt, std::nullopt, true, 0, 100000 }));
    settle(4);
    // The jump to 90000 ms is announced in microseconds, and Position does not appear among
    // changed properties. The first entry also names no Can... property, so those keep their
    // values when the first track arrives. One signal too many or split in two would shift the
    // entries that follow.
    EXPECT_EQ(recorder.signals, (std::vector<std::string> {
                                    "PropertiesChanged Metadata PlaybackStatus",
                                    "Seeked 90000000",
                                    "PropertiesChanged PlaybackStatus",
                                    "PropertiesChanged Metadata",
                                }));
}

TEST_F(MprisIntegration, a_clear_leaves_nothing_of_the_track_and_no_button_that_needs_one)
{
    SignalRecorder recorder;
    // The track starts at 5000 ms, yet this must give a single signal. A Seeked for the starting
    // position would take index 1, where the change caused by the clear is expected.
    ASSERT_TRUE(media::media_update(app, *state, { "Tone 3", "Test Tones", "Tones", "https://img.example/t.jpg", true, 5000, 9000 }));
    ASSERT_TRUE(media::media_clear(app, *state));
    ASSERT_TRUE(iterate_until([&] { return recorder.signals.size() >= 2; })) << "no signal for the clear";
    // One change for the clear, naming everything it took away.
    EXPECT_EQ(recorder.signals[1], "PropertiesChanged CanGoNext CanGoPrevious CanPause CanPlay CanSeek Metadata PlaybackStatus");

    struct Case {
        const char* property;
        const char* cleared;
        const char* playing;
    };
    // Each property is read twice, after the clear and after the next track. Position 2000 ms
    // reads as 2000000 microseconds and stays there because that track is paused. CanControl is
    // true in both columns and so is absent from the signal above. Metadata has no second value
    // because the title and artist are checked through playerctl at the end.
    const Case cases[] = {
        { "Metadata", "a{sv} 1 \"mpris:trackid\" o \"/org/mpris/MediaPlayer2/TrackList/NoTrack\"", nullptr },
        { "PlaybackStatus", "s \"Stopped\"", "s \"Paused\"" },
        { "Position", "x 0", "x 2000000" },
        { "CanGoNext", "b false", "b true" },
        { "CanGoPrevious", "b false", "b true" },
        { "CanPlay", "b false", "b true" },
        { "CanPause", "b false", "b true" },
        { "CanSeek", "b false", "b true" },
        { "CanControl", "b true", "b true" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(busctl_get("org.mpris.MediaPlayer2.Player", c.property), c.cleared) << c.property;

    // The next track the page reports brings the buttons back.
    ASSERT_TRUE(media::media_update(app, *state, { "Tone 4", "Test Tones", std::nullopt, std::nullopt, false, 2000, 9000 }));
    for (const auto& c : cases) {
        if (c.playing)
            EXPECT_EQ(busctl_get("org.mpris.MediaPlayer2.Player", c.property), c.playing) << c.property;
    }
    EXPECT_EQ(run({ "playerctl", "-p", "tarvello", "metadata", "--format", "{{title}}|{{artist}}" }), "Tone 4|Test Tones");
}

// A StatusNotifier watcher as a desktop panel runs it, on its own bus connection.
class TestWatcher {
public:
    TestWatcher()
    {
        // g_bus_get_sync would hand out the connection shared by the whole process. A connection
        // of its own gives the watcher a separate bus identity, as a panel in another process
        // would have.
        g_autofree char* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        m_connection.reset(g_dbus_connection_new_for_address_sync(address,
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr));
        m_info.reset(g_dbus_node_info_new_for_xml(R"(<node><interface name="org.kde.StatusNotifierWatcher">
            <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
            </interface></node>)",
            nullptr));
        static const GDBusInterfaceVTable kVTable { [](GDBusConnection*, const char*, const char*, const char*, const char*,
                                                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
            const char* service = nullptr;
            g_variant_get(parameters, "(&s)", &service);
            // The "&s" format borrows the text from the call's parameters, so it is copied into
            // the member before the handler returns. The null return value below is sent as an
            // empty reply, which the caller needs to finish its registration.
            static_cast<TestWatcher*>(self)->registered = service;
            g_dbus_method_invocation_return_value(invocation, nullptr);
        },
            nullptr, nullptr, {} };
        // The object is registered before the name is requested, so a peer that reacts to the name
        // appearing finds the method already in place.
        m_object = g_dbus_connection_register_object(m_connection.get(), "/StatusNotifierWatcher", m_info->interfaces[0], &kVTable, this, nullptr, nullptr);
        m_name = g_bus_own_name_on_connection(m_connection.get(), "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, nullptr, nullptr);
    }

    // Giving up the name is what tells the item that the watcher has gone. The object is
    // unregistered too, because its handler holds a raw pointer to this instance.
    ~TestWatcher()
    {
        g_bus_unown_name(m_name);
        g_dbus_connection_unregister_object(m_connection.get(), m_object);
    }

    // Calls a method on the registered item, so a test must first wait until registered is filled.
    // A floating parameters value is consumed by the call. On an error the test fails and the
    // returned pointer is null, which callers check before reading the reply.
    GVariantPtr call(const char* path, const char* interface, const char* method, GVariant* parameters)
    {
        GErrorOwner error;
        GVariant* reply = nullptr;
        bool done = false;
        struct Call {
            GVariant** reply;
            GError** error;
            bool* done;
        } pending { &reply, error.out(), &done };
        // Asynchronous, so that the item (served by this thread's main loop) can answer.
        g_dbus_connection_call(m_connection.get(), registered.c_str(), path, interface, method, parameters, nullptr,
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto* call = static_cast<Call*>(data);
                *call->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, call->error);
                *call->done = true;
            },
            &pending);
        EXPECT_TRUE(iterate_until([&] { return done; }));
        EXPECT_FALSE(error) << error.message_or("");
        return GVariantPtr(reply);
    }

    std::vector<std::pair<std::string, bool>> menu()
    {
        // Asks for the layout from the root entry 0, with depth -1 for the full tree and an empty
        // name list for every property. The reply holds a revision and then the root, whose three
        // parts are its id, its properties and its children.
        GVariantPtr reply = call("/MenuBar", "com.canonical.dbusmenu", "GetLayout", g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
        std::vector<std::pair<std::string, bool>> entries;
        if (!reply)
            return entries;
        GVariantPtr layout(g_variant_get_child_value(reply.get(), 1));
        GVariantPtr children(g_variant_get_child_value(layout.get(), 2));
        for (gsize i = 0; i < g_variant_n_children(children.get()); ++i) {
            // Children arrive as an array of variants, so each must be unboxed before its id,
            // properties and own children can be read.
            GVariantPtr boxed(g_variant_get_child_value(children.get(), i));
            GVariantPtr child(g_variant_get_variant(boxed.get()));
            GVariantPtr properties(g_variant_get_child_value(child.get(), 1));
            // A lookup leaves its output untouched when the key is absent, so these are the
            // defaults: an entry without a label, such as a separator, reads as "-", and one
            // without an enabled flag counts as enabled. The label points into the properties and
            // is copied before they are released.
            const char* label = "-";
            gboolean enabled = TRUE;
            g_variant_lookup(properties.get(), "label", "&s", &label);
            g_variant_lookup(properties.get(), "enabled", "b", &enabled);
            entries.emplace_back(label, enabled);
        }
        return entries;
    }

    std::string registered;

private:
    GObjectPtr<GDBusConnection> m_connection;
    GLibPtr<GDBusNodeInfo, g_dbus_node_info_unref> m_info;
    guint m_object { 0 };
    guint m_name { 0 };
};

// Connects the tray to the media state through a listener and does not start the media controls,
// so the updates the tray shows come from that listener. The tray itself is built by each test.
class TrayIntegration : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!has_session_bus())
            GTEST_SKIP() << "no session bus (DBUS_SESSION_BUS_ADDRESS is unset); run under dbus-run-session";
        window = app.add_window();
        app.manage(state);
        state->listeners = { tray::now_playing_listener() };
        media::page_listens_for_media_commands(app);
    }
    // Tray items outlive the fixture's members unless they are reset, and would otherwise carry
    // over into the next test. This also runs after a skipped SetUp.
    void TearDown() override { tray::reset_tray_items(); }

    FakeApp app;
    std::shared_ptr<FakeWindow> window;
    std::shared_ptr<media::MediaState> state = std::make_shared<media::MediaState>();
};

// The inner scope controls the watcher's lifetime. Building the tray succeeds without one, but the
// shown state follows the watcher's name as it comes and goes, which takes main loop iterations to
// be noticed.
TEST_F(TrayIntegration, the_icon_counts_as_shown_only_while_a_watcher_is_on_the_bus)
{
    ASSERT_TRUE(tray::build_tray(app));
    EXPECT_FALSE(tray::tray_shown());
    {
        TestWatcher watcher;
        EXPECT_TRUE(iterate_until([&] { return tray::tray_shown(); }));
    }
    EXPECT_TRUE(iterate_until([&] { return !tray::tray_shown(); }));
}

TEST_F(TrayIntegration, a_watcher_that_appears_later_sees_the_item_reads_its_menu_and_activates_it)
{
    // The item exists before any watcher, as on a desktop whose panel starts later.
    auto built = tray::build_tray(app);
    ASSERT_TRUE(built) << built.error().message;
    TestWatcher watcher;
    ASSERT_TRUE(iterate_until([&] { return !watcher.registered.empty(); }));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The rest of the name varies and is left unchecked.
    EXPECT_EQ(watcher.registered.rfind("org.kde.StatusNotifierItem-", 0), 0u);

    using Entries = std::vector<std::pair<std::string, bool>>;
    // With no track, the title line and Play are disabled while Next and Previous stay enabled.
    EXPECT_EQ(watcher.menu(), (Entries { { "Nothing playing", false }, { "-", true }, { "Play", false }, { "Next", true },
                                  { "Previous", true }, { "-", true }, { "Open Tarvello", true }, { "Quit Tarvello", true } }));

    ASSERT_TRUE(media::media_update(app, *state, { "Song_1", "A", std::nullopt, std::nullopt, true, 0, 1000 }));
    auto entries = watcher.menu();
    // A fatal check, because the lines below index into the list and would read past the end of a
    // shorter menu.
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries[0].first, "Song__1 \u2014 A");
    EXPECT_EQ(entries[2], (std::pair<std::string, bool> { "Pause", true }));
    GVariantPtr tooltip = watcher.call("/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.kde.StatusNotifierItem", "ToolTip"));
    ASSERT_NE(tooltip, nullptr);
    GVariant* value_out = nullptr;
    // Unpacking "v" returns a new reference to the inner value, which the owner below releases.
    // The title and body read next are borrowed from that value and stay valid only while it
    // lives.
    g_variant_get(tooltip.get(), "(v)", &value_out);
    GVariantPtr value(value_out);
    const char* title = nullptr;
    const char* body = nullptr;
    g_variant_get(value.get(), "(&s@a(iiay)&s&s)", nullptr, nullptr, &title, &body);
    EXPECT_STREQ(title, "Tarvello");
    // The tooltip shows the underscore once, while the menu label doubles it, so the escaping
    // belongs to the menu alone.
    EXPECT_STREQ(body, "Song_1 \u2014 A");

    // Activate toggles the window: the first call hides the visible window and the second shows it
    // again. Waiting in between makes sure each change is seen separately.
    watcher.call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", g_variant_new("(ii)", 0, 0));
    ASSERT_TRUE(iterate_until([&] { return !window->visible; }));
    watcher.call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", g_variant_new("(ii)", 0, 0));
    ASSERT_TRUE(iterate_until([&] { return window->visible; }));

    // "Next" is entry 4 on the bus; the disabled label (entry 1) does nothing.
    for (int id : { 1, 4 })
        watcher.call("/MenuBar", "com.canonical.dbusmenu", "Event", g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u));
    ASSERT_TRUE(iterate_until([&] { return !window->events().empty(); }));
    // Menu ids start at 1, so id 4 is entries[3], "Next". The disabled id 1 is clicked first, so
    // an event from it would arrive before this one and make the count 2.
    ASSERT_EQ(window->events().size(), 1u);
    EXPECT_EQ(window->events()[0].payload, (Json { { "action", "next" } }));
}

}
}
