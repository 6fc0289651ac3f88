/*
 * Checks how the main window behaves: where its page may navigate, what closing, tray clicks and
 * quitting do, its colours, full screen, and its shape after the web process ends. The tests set
 * fields of FakeWindow to play the desktop, call the function under test, then read the recorded
 * calls, events and exit codes. Each test gets a new app and window, but the rows of a table share
 * them, so a row first clears or sets what it depends on.
 */
#include "fakes.hpp"
#include "window/window.hpp"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

using testing::FakeApp;
using testing::FakeWindow;

// The order is part of the expectation: the window is shown, then unminimised, and focused last.
const std::vector<std::string> kRestoreCalls { "show", "unminimize", "set_focus" };

// app must be declared before window, because members are initialised in that order and window
// comes from app.
struct WindowFixture : ::testing::Test {
    FakeApp app;
    std::shared_ptr<FakeWindow> window = app.add_window();
};

// A refused address is either handed to the browser or dropped; no row is both allowed and opened.
// The app's own address must match exactly, so a longer host, other case, a user name or a port is
// refused, while the https scheme is recognised in any case.
TEST_F(WindowFixture, the_guard_keeps_the_page_home_and_sends_https_to_the_browser)
{
    struct Case {
        std::string url;
        bool allowed;
        bool opened;
    };
    const std::vector<Case> cases {
        { "app://localhost/", true, false },
        { "app://localhost", true, false },
        { "app://localhost/library?tab=1#top", true, false },
        { "about:blank", true, false },
        { "about:blank#x", false, false },
        { "app://localhost.evil/", false, false },
        { "app://evil/", false, false }, // "//evil" resolved against the page
        { "app://LOCALHOST/", false, false },
        { "app://user@localhost/", false, false },
        { "app://localhost:8080/", false, false },
        { "javascript:alert(1)", false, false },
        { "file:///etc/passwd", false, false },
        { "data:text/html,<p>x</p>", false, false },
        { "blob:app://localhost/0b1c", false, false },
        { "mailto:someone@example.com", false, false },
        { "http://127.0.0.1:47831/", false, false },
        { "http://localhost/", false, false },
        { "https://example.com/page?x=1", false, true },
        { "HTTPS://Example.com/", false, true },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.url);
        app.opener_double.opened.clear();
        EXPECT_EQ(navigation_guard(app, *window, row.url), row.allowed);
        EXPECT_EQ(app.opener_double.opened, row.opened ? std::vector<std::string> { row.url } : std::vector<std::string> {});
    }

    // When the browser cannot be opened the page still must not go there itself.
    app.opener_double.succeeds = false;
    EXPECT_FALSE(navigation_guard(app, *window, "https://example.com/"));
}

// Both rows prevent the close and hide the window. They differ in the exit code: with a tray the
// program goes on, without one it ends with 0, since nothing would be left to bring the window
// back.
TEST_F(WindowFixture, closing_hides_while_the_tray_is_shown_and_quits_without_it)
{
    struct Case {
        const char* name;
        bool tray_shown;
        std::vector<std::string> calls;
        std::vector<int> exit_codes;
    };
    const Case cases[] = {
        { "tray_shown", true, { "hide" }, {} },
        // The page cannot be told here, so the quit path ends the program at once.
        { "no_tray_host", false, { "hide" }, { 0 } },
    };
    window->emit_succeeds = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->calls.clear();
        app.exit_codes.clear();
        bool prevent = false;
        // The handler answers through this pointer, so prevent has to outlive the call and starts
        // as false for each row.
        shell::WindowEvent close { shell::WindowEventKind::CloseRequested, &prevent };
        hide_on_close(app, *window, close, c.tray_shown);
        EXPECT_TRUE(prevent) << "the window itself is never destroyed";
        EXPECT_EQ(window->calls, c.calls);
        EXPECT_EQ(app.exit_codes, c.exit_codes);

        window->calls.clear();
        // Other kinds carry no pointer, so the handler has to check the kind before it writes an
        // answer.
        shell::WindowEvent focus { shell::WindowEventKind::Focused, nullptr };
        hide_on_close(app, *window, focus, c.tray_shown);
        EXPECT_TRUE(window->calls.empty());
    }
}

// Only a window known to be visible and not minimised is hidden. One whose state cannot be read is
// restored, so a click never hides it on a guess.
TEST_F(WindowFixture, the_tray_click_toggles_the_window)
{
    struct Case {
        const char* name;
        bool visible;
        bool minimized;
        bool readable;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases {
        { "shown", true, false, true, { "hide" } },
        { "hidden", false, false, true, kRestoreCalls },
        { "minimised", true, true, true, kRestoreCalls },
        { "unreadable", true, false, false, kRestoreCalls },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        window->calls.clear();
        window->visible = row.visible;
        window->minimized = row.minimized;
        window->readable = row.readable;
        show_main_window(app);
        EXPECT_EQ(window->calls, row.calls);
    }

    // Each request is made even when the one before failed.
    window->calls.clear();
    window->operations_succeed = false;
    focus_main_window(app);
    EXPECT_EQ(window->calls, kRestoreCalls);

    // Without a main window both calls must simply return; the test passes if neither crashes.
    app.windows.clear();
    show_main_window(app);
    restore_main_window(app);
}

// Replaces the real wait, so nothing runs until a test calls pending itself. The returned function
// holds this, so the recorder must outlive it. Each delay is kept, but only the latest callback.
struct RecordedTimer {
    GraceTimer timer()
    {
        return [this](std::chrono::milliseconds delay, std::function<void()> then) {
            delays.push_back(delay);
            pending = std::move(then);
        };
    }

    std::vector<std::chrono::milliseconds> delays;
    std::function<void()> pending;
};

// The window disappears at once, while the program stays for 2500 ms so that the page can finish.
// The exit code must appear only after the timer's callback has run.
TEST_F(WindowFixture, quitting_tells_the_page_and_exits_after_the_grace_period)
{
    RecordedTimer clock;
    request_quit(app, clock.timer());
    EXPECT_EQ(window->calls, std::vector<std::string> { "hide" });
    ASSERT_EQ(window->events().size(), 1u);
    EXPECT_EQ(window->events()[0].event, kBeforeQuitEvent);
    EXPECT_TRUE(window->events()[0].payload.is_null());
    EXPECT_EQ(clock.delays, std::vector<std::chrono::milliseconds> { std::chrono::milliseconds(2500) });
    EXPECT_TRUE(app.exit_codes.empty());

    clock.pending();
    EXPECT_EQ(app.exit_codes, std::vector<int> { 0 });
}

// With nobody to tell there is nothing to wait for, so no timer is started. The exit codes are not
// cleared between the three quits, so the list grows by one 0 each time.
TEST_F(WindowFixture, quitting_exits_at_once_when_the_page_cannot_be_told)
{
    RecordedTimer clock;
    window->emit_succeeds = false;
    request_quit(app, clock.timer());
    EXPECT_EQ(app.exit_codes, std::vector<int> { 0 });
    EXPECT_TRUE(clock.delays.empty());

    app.windows.clear();
    request_quit(app, clock.timer());
    EXPECT_EQ(app.exit_codes, (std::vector<int> { 0, 0 }));

    // Takes no timer from the caller; with the windows gone it too exits straight away.
    app_quit(app);
    EXPECT_EQ(app.exit_codes, (std::vector<int> { 0, 0, 0 }));
}

TEST_F(WindowFixture, chrome_follows_the_page)
{
    // Red ends up in the lowest byte and blue in the highest: { 0x12, 0x34, 0x56 } becomes
    // 0x563412. The third value depends only on the dark flag: light on dark, dark on light.
    EXPECT_EQ(caption_colors({ 0, 0, 255 }, true), (CaptionColors { 0xFF0000, 0xFF0000, 0xE6E6E6 }));
    EXPECT_EQ(caption_colors({ 0x12, 0x34, 0x56 }, false), (CaptionColors { 0x563412, 0x563412, 0x1A1A1A }));

    ASSERT_TRUE(window_chrome(app, { 250, 250, 250 }, false));
    EXPECT_EQ(window->theme, shell::Theme::Light);
    // The page gives three channels; the window's background gets full opacity added.
    EXPECT_EQ(window->background, (shell::Rgba { 250, 250, 250, 255 }));
    ASSERT_TRUE(window_chrome(app, { 0, 0, 0 }, true));
    EXPECT_EQ(window->theme, shell::Theme::Dark);

    window->operations_succeed = false;
    // A window that refuses the request is reported as an error, just as a missing one is.
    EXPECT_FALSE(window_chrome(app, { 0, 0, 0 }, true));
    app.windows.clear();
    auto missing = window_chrome(app, { 0, 0, 0 }, true);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "no main window");
}

// Entering remembers whether the window was maximised, and leaving goes by that memory, not by
// what the window reports meanwhile.
TEST_F(WindowFixture, full_screen_comes_back_to_the_state_it_started_from)
{
    window->maximized = true;
    ASSERT_TRUE(window_set_fullscreen(*window, true));
    EXPECT_TRUE(window->fullscreen);
    window->calls.clear();
    ASSERT_TRUE(window_set_fullscreen(*window, true));
    EXPECT_TRUE(window->calls.empty()) << "entering twice changes nothing the second time";
    window->maximized = false; // what a window manager may report while full screen
    ASSERT_TRUE(window_set_fullscreen(*window, false));
    EXPECT_FALSE(window->fullscreen);
    EXPECT_TRUE(window->maximized);

    window->maximized = false;
    window->calls.clear();
    ASSERT_TRUE(window_set_fullscreen(*window, true));
    ASSERT_TRUE(window_set_fullscreen(*window, false));
    EXPECT_FALSE(window->maximized);
    // Started from a normal window, so leaving makes no further call to maximise it.
    EXPECT_EQ(window->calls, (std::vector<std::string> { "fullscreen", "unfullscreen" }));

    // Left by other means after entering from maximised: the next entry from a normal window
    // must not come back maximised.
    window->maximized = true;
    ASSERT_TRUE(window_set_fullscreen(*window, true));
    // Ends full screen behind the function's back, so the remembered "maximised" is now stale. The
    // next entry has to replace it with the present state.
    window->fullscreen = false;
    window->maximized = false;
    ASSERT_TRUE(window_set_fullscreen(*window, true));
    ASSERT_TRUE(window_set_fullscreen(*window, false));
    EXPECT_FALSE(window->maximized);

    // A window that no longer takes requests is gone: the page hears so.
    window->operations_succeed = false;
    window->readable = false;
    EXPECT_FALSE(window_set_fullscreen(*window, true));
    EXPECT_FALSE(window_set_fullscreen(*window, false));
}


// What the page before may have left: the mini player's window, full screen, or nothing.
struct LeftShape {
    const char* name;
    bool always_on_top;
    bool resizable;
    // Empty means that no minimum is set; the reset must put the main window's own minimum here.
    std::optional<shell::Size> min_size;
    shell::Size size;
    bool fullscreen;
    // Set before full screen is entered, since that is when it gets remembered.
    bool maximized_before_fullscreen;
    shell::Size expected_size;
    bool expected_maximized;
};

// After the reset each side grows to the minimum separately and never shrinks: 1500 x 168 keeps
// its width and only gains height. 1920 x 1080 is above the minimum and stays, and full screen
// ends in the state it was entered from.
TEST_F(WindowFixture, an_ended_web_process_gives_the_main_window_the_full_layout_shape)
{
    // Registered once, before the loop; each row then sets off the same handler by ending the
    // process.
    reset_window_mode_on_process_end(app);
    const shell::Size min = app.context().main_window.min_inner_size;
    const LeftShape shapes[] = {
        { "mini_player", true, false, shell::Size { 320, 132 }, { 420, 168 }, false, false, min, false },
        { "mini_player_narrow_only", true, false, shell::Size { 320, 132 }, { 1500, 168 }, false, false, { 1500, min.height }, false },
        { "full_screen_from_maximised", false, true, min, { 1920, 1080 }, true, true, { 1920, 1080 }, true },
        { "full_screen_from_normal", false, true, min, { 1920, 1080 }, true, false, { 1920, 1080 }, false },
        { "already_full_layout", false, true, min, { 1280, 820 }, false, false, { 1280, 820 }, false },
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        window->fullscreen = false;
        window->maximized = shape.maximized_before_fullscreen;
        if (shape.fullscreen) {
            // Goes through the real function, because setting the field directly would leave
            // nothing remembered to come back to.
            ASSERT_TRUE(window_set_fullscreen(*window, true));
        }
        // Cleared after entering, so that a maximised result can come only from the remembered
        // state.
        window->maximized = false;
        window->always_on_top = shape.always_on_top;
        window->resizable = shape.resizable;
        window->min_size = shape.min_size;
        window->size = shape.size;

        app.end_web_process(*window);

        EXPECT_FALSE(window->always_on_top);
        EXPECT_TRUE(window->resizable);
        // Fatal, because the next two lines look inside the optional.
        ASSERT_TRUE(window->min_size.has_value());
        EXPECT_EQ(window->min_size->width, min.width);
        EXPECT_EQ(window->min_size->height, min.height);
        EXPECT_FALSE(window->fullscreen);
        EXPECT_EQ(window->maximized, shape.expected_maximized);
        EXPECT_EQ(window->size.width, shape.expected_size.width);
        EXPECT_EQ(window->size.height, shape.expected_size.height);
    }

    // A page load of its own (a start, a reload asked for) leaves the window as the page set it.
    window->always_on_top = true;
    app.start_page_load(*window);
    EXPECT_TRUE(window->always_on_top);

    // Another window's page is none of this.
    auto other = app.add_window("other");
    other->always_on_top = true;
    app.end_web_process(*other);
    EXPECT_TRUE(other->always_on_top);
}

}
}
