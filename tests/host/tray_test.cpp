/*
 * Checks the tray's texts, its menu, what its events do and how updates change it. TrayEvents
 * builds the tray on a fake icon whose factory leaves a pointer in the fixture; tests call the
 * icon's stored callbacks as the desktop would, then read the fake window or the icon's entries.
 * The tray's items live outside the app, so they are reset after each of those tests. An update
 * has an effect only between build_tray and that reset.
 */
#include "fakes.hpp"
#include "media/media.hpp"
#include "platform/fake/fake_tray_icon.hpp"
#include "tray/tray.hpp"

#include <gtest/gtest.h>

namespace tarvello::testing {
namespace {

using tray::Track;

// The label stops at 64 characters, the tooltip at 127: "Tarvello" and the line break take 9,
// which leaves 118 for the track. The Cyrillic title shows that characters are counted: with the
// prefix it is 79 characters but 135 bytes, and the tooltip keeps all of it.
TEST(TrayTexts, label_and_tooltip_for_each_track)
{
    const std::string hundred(100, 'x');
    // Eight Cyrillic letters of two bytes each and two marks, seven times: 70 characters; the
    // first 64 are six repeats (108 bytes) and four letters (8 bytes).
    std::string cyrillic;
    for (int i = 0; i < 7; ++i)
        cyrillic += "Жизньмоя!!";
    constexpr size_t kSixtyFourCharacters = 6 * 18 + 8;
    struct Case {
        std::optional<Track> track;
        std::string label;
        std::string tooltip;
    };
    const std::vector<Case> cases = {
        { Track { "Song", "A, B" }, "Song \u2014 A, B", "Tarvello\nSong \u2014 A, B" },
        { Track { "Song", "" }, "Song", "Tarvello\nSong" },
        { std::nullopt, "Nothing playing", "Tarvello" },
        { Track { hundred, "" }, hundred.substr(0, 64), "Tarvello\n" + hundred.substr(0, 118) },
        { Track { cyrillic, "" }, cyrillic.substr(0, kSixtyFourCharacters), "Tarvello\n" + cyrillic },
    };
    for (const Case& c : cases) {
        // now_playing_label does not have to cut anything itself; the limit is applied on top, as
        // a separate step.
        EXPECT_EQ(tray::cut_code_points(tray::now_playing_label(c.track), tray::kTrackLabelLimit), c.label);
        EXPECT_EQ(tray::tray_tooltip(c.track), c.tooltip);
    }
}

// The limit counts neither bytes nor UTF-16 units: the first note is four bytes and a surrogate
// pair, yet fits a limit of 1. A limit beyond the end returns the text whole, and 0 gives an empty
// one.
TEST(TrayTexts, cuts_count_code_points_and_never_split_one)
{
    struct Case {
        std::string text;
        size_t limit;
        std::string cut;
    };
    const std::vector<Case> cases = {
        { "abc", 2, "ab" },
        { "abc", 3, "abc" },
        { "", 5, "" },
        { "a\u00e9b", 2, "a\u00e9" },
        { "\u65e5\u672c\u8a9e", 2, "\u65e5\u672c" },
        { "\U0001F3B5\U0001F3B6", 1, "\U0001F3B5" },
        { "ab", 0, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(tray::cut_code_points(c.text, c.limit), c.cut) << c.text;
}

// Order matters as well as content. Separators have an empty id and text, and the toggle stays
// disabled until an update brings a track.
TEST(TrayMenu, eight_entries_in_order_with_their_start_states)
{
    std::vector<std::tuple<std::string, std::string, bool>> shown;
    for (const auto& entry : tray::tray_menu())
        shown.emplace_back(entry.id, entry.text, entry.enabled);
    EXPECT_EQ(shown, (std::vector<std::tuple<std::string, std::string, bool>> {
                         { "media:track", "Nothing playing", false },
                         { "", "", true },
                         { "media:toggle", "Play", false },
                         { "media:next", "Next", true },
                         { "media:previous", "Previous", true },
                         { "", "", true },
                         { "window:show", "Open Tarvello", true },
                         { "app:quit", "Quit Tarvello", true },
                     }));
}

class TrayEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = app.add_window();
        app.manage(std::make_shared<media::MediaState>());
        media::page_listens_for_media_commands(app);
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // icon without checking it.
        ASSERT_TRUE(tray::build_tray(app, platform::fake_tray_icon_factory(icon)));
    }
    void TearDown() override { tray::reset_tray_items(); }

    FakeApp app;
    std::shared_ptr<FakeWindow> window;
    // Filled in by the fake factory and not owned here, so it must not be used once the tray has
    // let go of its icon.
    platform::FakeTrayIcon* icon { nullptr };
};

TEST_F(TrayEvents, builds_the_icon_with_its_id_tooltip_and_the_application_icon)
{
    EXPECT_EQ(icon->look.id, "tarvello-tray");
    EXPECT_EQ(icon->tooltip, "Tarvello");
    EXPECT_FALSE(icon->look.icon_png.empty());
    EXPECT_EQ(icon->look.menu.size(), 8u);
}

// Ids are matched exactly, so "media:Toggle" does nothing, and neither does the empty id of a
// separator. Media entries leave the window alone, and "window:show" sends the page no event.
TEST_F(TrayEvents, each_menu_id_does_its_one_thing)
{
    struct Case {
        std::string id;
        std::optional<Json> emitted;
        std::vector<std::string> window_calls;
    };
    const std::vector<Case> cases = {
        { "media:toggle", Json { { "action", "toggle" } }, {} },
        { "media:next", Json { { "action", "next" } }, {} },
        { "media:previous", Json { { "action", "previous" } }, {} },
        { "window:show", std::nullopt, { "show", "unminimize", "set_focus" } },
        { "media:track", std::nullopt, {} },
        { "media:Toggle", std::nullopt, {} },
        { "", std::nullopt, {} },
    };
    for (const Case& c : cases) {
        // All rows share one window, so what the previous row left has to go before the next id is
        // sent.
        window->emitted.clear();
        window->calls.clear();
        icon->events.on_menu(c.id);
        auto events = window->events();
        if (c.emitted) {
            ASSERT_EQ(events.size(), 1u) << c.id;
            EXPECT_EQ(events[0].event, "tarvello://media-command");
            EXPECT_EQ(events[0].payload, *c.emitted);
        } else {
            EXPECT_TRUE(events.empty()) << c.id;
        }
        EXPECT_EQ(window->calls, c.window_calls) << c.id;
    }

    window->calls.clear();
    icon->events.on_menu("app:quit");
    // Quitting hides the window and tells the page, so it has both a window call and an event, of
    // another name than the media commands.
    EXPECT_EQ(window->calls, std::vector<std::string> { "hide" });
    ASSERT_EQ(window->events().size(), 1u);
    EXPECT_EQ(window->events()[0].event, "tarvello://before-quit");
}

TEST_F(TrayEvents, the_primary_click_toggles_the_window_and_the_middle_click_does_nothing)
{
    icon->events.on_icon(platform::TrayIconEvent::Activate);
    EXPECT_FALSE(window->visible);
    // Sent while the window is hidden: if the middle click toggled too, the window would show
    // again here.
    icon->events.on_icon(platform::TrayIconEvent::SecondaryActivate);
    EXPECT_FALSE(window->visible);
    icon->events.on_icon(platform::TrayIconEvent::Activate);
    EXPECT_TRUE(window->visible);
    EXPECT_TRUE(window->focused);
    // A minimised window still counts as visible, but the click must bring it back instead of
    // hiding it.
    window->minimized = true;
    icon->events.on_icon(platform::TrayIconEvent::Activate);
    EXPECT_TRUE(window->visible);
    EXPECT_FALSE(window->minimized);
}

TEST_F(TrayEvents, updates_rewrite_label_toggle_and_tooltip_and_are_skipped_before_the_tray_exists)
{
    tray::update_tray_now_playing(app, Track { std::string(200, 'y'), "" }, true);
    EXPECT_EQ(icon->entry("media:track").text, std::string(64, 'y'));
    EXPECT_FALSE(icon->entry("media:track").enabled);
    EXPECT_EQ(icon->entry("media:toggle").text, "Pause");
    EXPECT_TRUE(icon->entry("media:toggle").enabled);
    // 9 characters of prefix and 118 of the 200 letters; all are ASCII, so size() equals the
    // character count.
    EXPECT_EQ(icon->tooltip.size(), 127u);

    // A paused track changes the toggle's text only. The entry stays enabled, because there is
    // still something to play.
    tray::update_tray_now_playing(app, Track { "Song", "A" }, false);
    EXPECT_EQ(icon->entry("media:toggle").text, "Play");
    EXPECT_TRUE(icon->entry("media:toggle").enabled);

    tray::reset_tray_items();
    // With the items gone the update must return quietly, and it must not create them again.
    tray::update_tray_now_playing(app, std::nullopt, false);
    EXPECT_EQ(tray::tray_items(), nullptr);
}

// Stands outside the fixture, whose SetUp demands a successful build. The factory's error comes
// back unchanged, and no items are left behind for later updates to find.
TEST(TrayBuild, a_failure_to_build_the_icon_is_returned)
{
    FakeApp app;
    auto failing = [](const platform::TrayIconLook&, platform::TrayIconEvents) -> Result<std::unique_ptr<platform::TrayIcon>> {
        return make_error("tray", "no icon");
    };
    EXPECT_EQ(tray::build_tray(app, failing).error().message, "no icon");
    EXPECT_EQ(tray::tray_items(), nullptr);
}

}
}
