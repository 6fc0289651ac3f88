/*
 * Checks how the thumbnail toolbar's icons are drawn, which buttons it shows, and how it is
 * installed and refreshed. FakeToolbar stands in for the desktop: it logs each add and update,
 * answers both with entry_exists, and keeps the two callbacks so that a test can click or recreate
 * the entry itself. The fixture's factory gives the double away to the installed code and keeps a
 * bare pointer for looking at it. Thumbbar state lives outside the app, so the fixture sets it
 * before a test and clears it afterwards.
 */
#include "fakes.hpp"
#include "media/media.hpp"
#include "thumbbar/thumbbar.hpp"

#include <gtest/gtest.h>

namespace tarvello::testing {
namespace {

using thumbbar::Icon;

TEST(ThumbbarIcon, coverage_becomes_opacity_of_a_white_pixel)
{
    // A 16-pixel play triangle: its middle is covered, its corner is not.
    auto play = thumbbar::draw_thumbbar_icon(thumbbar::glyph(Icon::Play), 16);
    // Fatal on purpose: the loop below indexes the bytes directly, which needs four bytes for each
    // pixel.
    ASSERT_EQ(play.bgra.size(), 16u * 16u * 4u);
    struct Case {
        thumbbar::Glyph glyph;
        int size;
        int x;
        int y;
        uint8_t alpha;
    };
    // At size 1 this covers half of the only pixel. 255 / 2 is 127.5 and the table expects 127, so
    // the fraction is dropped.
    const thumbbar::Glyph left_half { { { 0.0f, 0.0f }, { 0.5f, 0.0f }, { 0.5f, 1.0f }, { 0.0f, 1.0f } } };
    // The right edge runs exactly through the last column of samples of pixel 0 (x = 7/16).
    const thumbbar::Glyph edge { { { 0.0f, 0.0f }, { 0.4375f, 0.0f }, { 0.4375f, 1.0f }, { 0.0f, 1.0f } } };
    // The two edge rows pin down that a sample lying exactly on the outline counts as covered:
    // pixel 0 is full and pixel 1 stays empty.
    const std::vector<Case> cases = {
        { thumbbar::glyph(Icon::Play), 16, 8, 8, 255 },
        { thumbbar::glyph(Icon::Play), 16, 0, 0, 0 },
        { thumbbar::glyph(Icon::Play), 16, 15, 15, 0 },
        { left_half, 1, 0, 0, 127 },
        { edge, 2, 0, 0, 255 },
        { edge, 2, 1, 0, 0 },
        // A sample in the second polygon only still counts.
        { thumbbar::glyph(Icon::Pause), 16, 10, 8, 255 },
        { thumbbar::glyph(Icon::Pause), 16, 8, 8, 0 },
    };
    for (const Case& c : cases) {
        auto image = thumbbar::draw_thumbbar_icon(c.glyph, c.size);
        EXPECT_EQ(image.alpha(c.x, c.y), c.alpha) << c.size << " px at " << c.x << "," << c.y;
        // Rows follow one another with four bytes a pixel, so (8, 8) in a 16-pixel icon starts at
        // (8 * 16 + 8) * 4 = 544.
        const uint8_t* pixel = &image.bgra[(static_cast<size_t>(c.y) * c.size + c.x) * 4];
        // No byte exceeds 255, so the sum is 765 only if all three are 255. Uncovered pixels must
        // be white too: colour is not scaled by alpha.
        EXPECT_EQ(pixel[0] + pixel[1] + pixel[2], 3 * 255);
    }
}

TEST(ThumbbarIcon, sizes_below_seventeen_become_sixteen)
{
    for (auto [width, size] : { std::pair { 0, 16 }, { 10, 16 }, { 16, 16 }, { 17, 17 }, { 24, 24 } })
        EXPECT_EQ(thumbbar::icon_size(width), size) << width;
}

// Id 2 stays the same for Play and Pause, so a click means Toggle whichever of them is shown. Ids
// just outside 1 to 3 give no action.
TEST(ThumbbarButtons, the_middle_button_follows_the_flag_and_clicks_map_to_actions)
{
    using B = thumbbar::ThumbButton;
    EXPECT_EQ(thumbbar::thumbbar_buttons(false),
        (thumbbar::ThumbButtons { B { 1, Icon::Previous, "Previous" }, B { 2, Icon::Play, "Play" }, B { 3, Icon::Next, "Next" } }));
    EXPECT_EQ(thumbbar::thumbbar_buttons(true)[1], (B { 2, Icon::Pause, "Pause" }));
    using platform::MediaAction;
    for (auto [id, action] : { std::pair<uint32_t, std::optional<MediaAction>> { 1, MediaAction::Previous },
             { 2, MediaAction::Toggle }, { 3, MediaAction::Next }, { 0, std::nullopt }, { 4, std::nullopt } })
        EXPECT_EQ(thumbbar::action_for_click(id), action) << id;
}

// A toolbar whose add fails until the desktop has made the taskbar entry.
struct FakeToolbar final : thumbbar::ThumbbarBackend {
    // A width of 0 makes the installer fall back to the smallest icon, which the install test sees
    // as 16.
    int small_icon_width() override { return 0; }
    Result<void> set_icons(const std::array<thumbbar::IconImage, 4>& given) override
    {
        icon_size = given[0].size;
        return {};
    }
    // A refusal returns before the callbacks are stored, so they are set only after a listen that
    // succeeded.
    Result<void> listen(std::function<void(uint32_t)> click, std::function<void()> recreated) override
    {
        if (!listens)
            return make_error("thumbbar", "refused");
        on_click = std::move(click);
        on_recreated = std::move(recreated);
        return {};
    }
    // Logged before answering, so failed attempts show up in calls as well. The middle tooltip is
    // enough to tell the playing state.
    bool add_buttons(const thumbbar::ThumbButtons& buttons) override
    {
        calls.push_back("add " + buttons[1].tooltip);
        return entry_exists;
    }
    bool update_buttons(const thumbbar::ThumbButtons& buttons) override
    {
        calls.push_back("update " + buttons[1].tooltip);
        return entry_exists;
    }

    bool entry_exists { false };
    bool listens { true };
    int icon_size { 0 };
    std::vector<std::string> calls;
    std::function<void(uint32_t)> on_click;
    std::function<void()> on_recreated;
};

class ThumbbarInstall : public ::testing::Test {
protected:
    void SetUp() override { thumbbar::set_playing(app, false); }
    // Runs before the fixture's members are destroyed, so app still exists while the state is
    // dropped.
    void TearDown() override { thumbbar::clear_thumbbar_state(); }

    // The lambda holds this, so it must not be used after the fixture is gone. Each call points
    // toolbar at the newest double.
    thumbbar::ThumbbarBackendFactory handing_over()
    {
        return [this](shell::Window&) -> Result<std::unique_ptr<thumbbar::ThumbbarBackend>> {
            auto backend = std::make_unique<FakeToolbar>();
            toolbar = backend.get();
            return std::unique_ptr<thumbbar::ThumbbarBackend>(std::move(backend));
        };
    }

    FakeApp app;
    // Not an owner: it is valid only while the installed code keeps the backend.
    FakeToolbar* toolbar { nullptr };
};

TEST_F(ThumbbarInstall, a_failed_add_is_retried_until_the_desktop_recreates_the_entry)
{
    auto window = app.add_window();
    app.manage(std::make_shared<media::MediaState>());
    media::page_listens_for_media_commands(app);
    ASSERT_TRUE(thumbbar::install_thumbbar(app, handing_over()));
    EXPECT_EQ(toolbar->icon_size, 16);
    // Both attempts fail here, yet the install itself succeeds and leaves the adding to a later
    // refresh.
    EXPECT_EQ(toolbar->calls, (std::vector<std::string> { "add Play", "update Play" }));

    toolbar->entry_exists = true;
    thumbbar::set_playing(app, true);
    // No add has worked yet, so the refresh adds again. Once this one succeeds, the next change is
    // only an update.
    EXPECT_EQ(toolbar->calls.back(), "add Pause");
    toolbar->calls.clear();
    thumbbar::set_playing(app, false);
    EXPECT_EQ(toolbar->calls, (std::vector<std::string> { "update Play" }));
    // A recreated entry has no buttons, so an update would not do: they are added anew with the
    // current state.
    toolbar->on_recreated();
    EXPECT_EQ(toolbar->calls.back(), "add Play");

    toolbar->on_click(2);
    // An unknown id sends nothing, which is why three clicks leave two events.
    toolbar->on_click(9);
    toolbar->on_click(1);
    auto events = window->events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].payload, (Json { { "action", "toggle" } }));
    EXPECT_EQ(events[1].payload, (Json { { "action", "previous" } }));
}

// Each step gets past the failure before it: first no window, then no toolbar from the default
// factory, then a toolbar that refuses to listen.
TEST_F(ThumbbarInstall, fails_without_window_toolbar_or_click_delivery)
{
    EXPECT_EQ(thumbbar::install_thumbbar(app).error().message, "no main window");
    app.add_window();
    EXPECT_EQ(thumbbar::install_thumbbar(app).error().message, "this desktop has no taskbar thumbnail toolbar");

    auto refusing = [this](shell::Window& window) {
        // handing_over sets toolbar as it runs, so the flag can be turned off before the installer
        // calls listen.
        auto made = handing_over()(window);
        toolbar->listens = false;
        return made;
    };
    EXPECT_EQ(thumbbar::install_thumbbar(app, refusing).error().message, "could not subclass the main window");
    // Nothing is kept: a later refresh finds no toolbar.
    thumbbar::update_thumbbar_buttons(true);
}

}
}
