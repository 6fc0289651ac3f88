/*
 * Follows a now-playing report from the page's JSON through decoding and the artwork filter to the
 * desktop's media controls, the tray and the thumbnail toolbar, and then the way back, where
 * presses on the controls become events for the page. Fakes record what they are given, and the
 * tests read those records. The playing flag, the stored toolbar and the tray items outlive a
 * fixture, so MediaCommands resets them around its tests. Presses are held until
 * page_listens_for_media_commands is called, which makes the order of that call and the presses
 * part of what is checked.
 */
#include "fakes.hpp"
#include "media/media.hpp"
#include "platform/fake/fake_media_controls.hpp"
#include "platform/fake/fake_tray_icon.hpp"
#include "thumbbar/thumbbar.hpp"
#include "tray/tray.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace tarvello::testing {
namespace {

using media::NowPlaying;
using platform::FakeMediaControls;
using platform::PlaybackStatus;

// A valid report with all seven fields set. The rejection cases change one field of it at a time,
// so a failure can be put down to that field.
constexpr const char* kWhole = R"({"title":"Song","artist":"A, B","album":"Record","artworkUrl":"https://img.example/1.jpg",
    "isPlaying":true,"positionMs":1200,"durationMs":180000})";

// A discarded value asks for the key to be removed. Null could not serve as that sign, because a
// null title is a case of its own: whole_with("title", nullptr) keeps the key and sets it to null.
Json whole_with(const char* key, Json value)
{
    // Parsed afresh on each call, so a change made for one case cannot show up in the next.
    Json playing = Json::parse(kWhole);
    if (value.is_discarded())
        playing.erase(key);
    else
        playing[key] = std::move(value);
    return playing;
}

TEST(NowPlayingDecoding, reads_every_field_and_treats_missing_optionals_as_null)
{
    auto whole = media::now_playing_from_text(kWhole);
    ASSERT_TRUE(whole) << whole.error().message;
    EXPECT_EQ(whole->title, "Song");
    EXPECT_EQ(whole->artist, "A, B");
    EXPECT_EQ(whole->album, "Record");
    EXPECT_EQ(whole->artwork_url, "https://img.example/1.jpg");
    EXPECT_TRUE(whole->is_playing);
    EXPECT_EQ(whole->position_ms, 1200u);
    EXPECT_EQ(whole->duration_ms, 180000u);

    // Leaves out both optional fields and adds an unknown key, which is ignored. The duration is
    // 2^64 - 1, a number that a detour through a double would round.
    auto bare = media::now_playing_from_text(
        R"({"title":"T","artist":"","isPlaying":false,"positionMs":0,"durationMs":18446744073709551615,"extra":1})");
    ASSERT_TRUE(bare) << bare.error().message;
    EXPECT_EQ(bare->album, std::nullopt);
    EXPECT_EQ(bare->artwork_url, std::nullopt);
    EXPECT_EQ(bare->duration_ms, UINT64_MAX);
}

TEST(NowPlayingDecoding, rejects_what_the_page_never_sends_naming_the_field)
{
    // Built with parentheses to reach the constructor that takes a value type; parsing valid JSON
    // text does not yield such a value.
    const Json kMissing = Json(Json::value_t::discarded);
    struct Case {
        Json playing;
        std::string field;
    };
    // Numbers must be non-negative integers by type, not merely by value: 1234.0 is refused
    // although it is whole, -1 is below the range and 1e30 is far above 2^64. An optional field
    // may be absent, but if it is there it must have the right type, so an album of 3 fails like
    // an artist of 7.
    const std::vector<Case> cases = {
        { whole_with("positionMs", 1234.5), "positionMs" },
        { whole_with("positionMs", 1234.0), "positionMs" },
        { whole_with("durationMs", -1), "durationMs" },
        { whole_with("durationMs", 1e30), "durationMs" },
        { whole_with("title", kMissing), "title" },
        { whole_with("title", nullptr), "title" },
        { whole_with("artist", 7), "artist" },
        { whole_with("isPlaying", nullptr), "isPlaying" },
        { whole_with("isPlaying", "true"), "isPlaying" },
        { whole_with("album", 3), "album" },
        { whole_with("artworkUrl", false), "artworkUrl" },
    };
    for (const Case& c : cases) {
        auto decoded = media::now_playing_from_json(c.playing);
        ASSERT_FALSE(decoded) << c.playing.dump();
        // The backticks belong to the searched text, so the message has to quote the field by its
        // exact name and not just contain the word.
        EXPECT_NE(decoded.error().message.find("`" + c.field + "`"), std::string::npos) << decoded.error().message;
    }
    // Valid JSON that is not an object is refused too. There is no field to blame, so just the
    // failure is checked.
    EXPECT_FALSE(media::now_playing_from_json(nullptr));
    EXPECT_FALSE(media::now_playing_from_json(Json::array()));
}

TEST(NowPlayingDecoding, a_key_given_twice_is_rejected_even_when_both_values_are_valid)
{
    // Goes through the text decoder, because a Json object holds one value per key: once the text
    // has been turned into one, the repeat can no longer be seen.
    auto twice = media::now_playing_from_text(
        R"({"title":"First","title":"Second","artist":"","isPlaying":true,"positionMs":0,"durationMs":0})");
    ASSERT_FALSE(twice);
    EXPECT_NE(twice.error().message.find("`title`"), std::string::npos);
    // The same key in a nested object and the outer one is no repeat.
    EXPECT_TRUE(media::now_playing_from_text(
        R"({"title":"T","artist":"","isPlaying":true,"positionMs":0,"durationMs":0,"extra":{"title":1}})"));
    // Text that breaks off inside the object has to come back as an error result, not as a parse
    // exception.
    EXPECT_FALSE(media::now_playing_from_text("{\"title\":"));
}

// Works on real files, since the cases depend on whether a file exists and on where a link leads,
// which the text of a path cannot tell.
class ArtworkFilter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test runs at the same time apart. Tests within one process share
        // the directory name, so TearDown must have emptied it before the next SetUp creates the
        // link again.
        root = std::filesystem::temp_directory_path() / ("tarvello-art-" + std::to_string(::getpid()));
        offline = root / "offline";
        std::filesystem::create_directories(offline);
        std::ofstream(offline / "track 1.art") << "x";
        // A name full of characters that need care in a URL: a space, a plus, a hash and an
        // accented letter of two UTF-8 bytes. The hash is no hex digit, so it also ends the escape
        // before it.
        std::ofstream(offline / "a+b \xC3\xA9#~.art") << "x";
        std::ofstream(root / "secret.txt") << "x";
        // The link lies inside the offline directory but its target does not, so comparing the
        // written path alone would let it pass.
        std::filesystem::create_symlink(root / "secret.txt", offline / "link.art");
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::filesystem::path root;
    std::filesystem::path offline;
};

TEST_F(ArtworkFilter, passes_https_and_offline_files_only)
{
    // The file on disk is called "track 1.art". Joining paths does not decode anything, so %20
    // stays in the URL as written.
    auto inside = "file://" + (offline / "track%201.art").string();
    struct Case {
        std::string url;
        std::optional<std::string> shown;
    };
    // Https addresses come back unchanged, even with the scheme in capitals. File URLs are built
    // anew from the decoded path, which is why the localhost form and the plain form give the same
    // result. The encoded dots in %2E%2E become a step upwards only after decoding, so the check
    // for the directory has to come after it. The directory itself, a missing file and a foreign
    // host give nothing.
    const std::vector<Case> cases = {
        { "https://img.example/a.jpg", "https://img.example/a.jpg" },
        { "HTTPS://img.example/a.jpg", "HTTPS://img.example/a.jpg" },
        { "http://img.example/a.jpg", std::nullopt },
        { "data:image/png;base64,AAAA", std::nullopt },
        { inside, "file://" + offline.string() + "/track%201.art" },
        { "file://localhost" + (offline / "track%201.art").string(), "file://" + offline.string() + "/track%201.art" },
        { "file://" + (offline / "../secret.txt").string(), std::nullopt },
        { "file://" + (offline / "%2E%2E/secret.txt").string(), std::nullopt },
        { "file://" + (offline / "a%2Bb%20%C3%A9%23~.art").string(), "file://" + offline.string() + "/a%2Bb%20%C3%A9%23~.art" },
        { "file://" + (offline / "link.art").string(), std::nullopt },
        { "file://" + (offline / "missing.art").string(), std::nullopt },
        { "file://" + offline.string(), std::nullopt },
        { "file://other-host" + (offline / "track%201.art").string(), std::nullopt },
        { "file:///etc/passwd", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(media::artwork_for_controls(c.url, offline), c.shown) << c.url;
    // The same URL passed above. Without an offline directory there is nothing it could lie in, so
    // it is dropped.
    EXPECT_EQ(media::artwork_for_controls(inside, {}), std::nullopt);
}

// A thumbnail toolbar that counts how often the buttons were written.
struct CountingThumbbar final : thumbbar::ThumbbarBackend {
    explicit CountingThumbbar(int& writes)
        : writes(writes)
    {
    }
    int small_icon_width() override { return 16; }
    Result<void> set_icons(const std::array<thumbbar::IconImage, 4>&) override { return {}; }
    Result<void> listen(std::function<void(uint32_t)>, std::function<void()>) override { return {}; }
    // The comma counts the write first and then reports success. Adding and updating count alike,
    // so the tests need not know which of the two the toolbar code picks.
    bool add_buttons(const thumbbar::ThumbButtons&) override { return ++writes, true; }
    bool update_buttons(const thumbbar::ThumbButtons&) override { return ++writes, true; }
    // Refers to the fixture's counter, because the toolbar itself is given away as a unique_ptr
    // and the tests still have to read the count.
    int& writes;
};

// Joins an app, a window and a MediaState to fakes for the three outputs, so that one media_update
// or media_clear can be followed into all of them.
class MediaCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = app.add_window();
        app.manage(state);
        // The toolbar and the tray hear of a change through these listeners, while the controls
        // are reached through state->controls. That split lets the two sides be tested apart.
        state->listeners = { thumbbar::now_playing_listener(), tray::now_playing_listener() };
        auto fake = std::make_unique<FakeMediaControls>();
        // Taken before the move, since the state owns the fake from then on. The pointer is good
        // only for as long as state->controls holds it.
        controls = fake.get();
        state->controls = std::move(fake);
        ASSERT_TRUE(tray::build_tray(app, platform::fake_tray_icon_factory(tray_icon)));
        // The flag is process-wide: start every test from "not playing" with no toolbar.
        thumbbar::clear_thumbbar_state();
        // Comes before the counting toolbar is stored. If an earlier test left the flag on, the
        // change back to false is then not counted, and the counter starts from 0.
        thumbbar::set_playing(app, false);
        thumbbar::store_thumbbar_state(std::make_unique<CountingThumbbar>(thumbbar_writes));
    }
    void TearDown() override
    {
        // The stored toolbar refers to thumbbar_writes, so it has to be dropped while the fixture
        // still exists.
        thumbbar::clear_thumbbar_state();
        tray::reset_tray_items();
    }

    // The values are placed by position. Album and artwork have the same type, so swapping them
    // would compile. Position and duration are fixed at 5000 and 200000, which the tests expect to
    // find in the controls.
    NowPlaying track(bool playing, std::optional<std::string> album, std::optional<std::string> artwork)
    {
        return { "Song", "A", std::move(album), std::move(artwork), playing, 5000, 200000 };
    }

    FakeApp app;
    std::shared_ptr<FakeWindow> window;
    std::shared_ptr<media::MediaState> state = std::make_shared<media::MediaState>();
    FakeMediaControls* controls { nullptr };
    platform::FakeTrayIcon* tray_icon { nullptr };
    int thumbbar_writes { 0 };
};

TEST_F(MediaCommands, every_update_writes_the_whole_metadata_so_nothing_of_the_previous_track_stays)
{
    ASSERT_TRUE(media::media_update(app, *state, track(true, "Record", "https://img.example/a.jpg")));
    ASSERT_TRUE(media::media_update(app, *state, track(true, std::nullopt, std::nullopt)));
    // The fake adds one entry per update, so entry 0 is the first track and entry 1 the second. An
    // update that skipped absent fields would leave "Record" on display for a track without an
    // album.
    ASSERT_EQ(controls->metadata.size(), 2u);
    EXPECT_EQ(controls->metadata[0].album, "Record");
    EXPECT_EQ(controls->metadata[0].art_url, "https://img.example/a.jpg");
    EXPECT_EQ(controls->metadata[1].album, std::nullopt);
    EXPECT_EQ(controls->metadata[1].art_url, std::nullopt);
    EXPECT_EQ(controls->metadata[1].duration_ms, 200000u);
    EXPECT_EQ(controls->playback.back(), (FakeMediaControls::Playback { PlaybackStatus::Playing, 5000 }));

    // Artwork that may not be shown is left out, and the update still succeeds. A track that is
    // not playing is reported as Paused, not as stopped.
    auto unsafe = track(false, std::nullopt, "file:///etc/passwd");
    ASSERT_TRUE(media::media_update(app, *state, unsafe));
    EXPECT_EQ(controls->metadata.back().art_url, std::nullopt);
    EXPECT_EQ(controls->playback.back().status, PlaybackStatus::Paused);
}

TEST_F(MediaCommands, the_thumbnail_buttons_are_refreshed_only_when_the_playing_flag_changes)
{
    // The flag goes from false to true, which costs one write. The same report again costs none,
    // and the first clear turns the flag back for the second write.
    ASSERT_TRUE(media::media_update(app, *state, track(true, std::nullopt, std::nullopt)));
    EXPECT_EQ(thumbbar_writes, 1);
    ASSERT_TRUE(media::media_update(app, *state, track(true, std::nullopt, std::nullopt)));
    EXPECT_EQ(thumbbar_writes, 1);
    EXPECT_EQ(tray_icon->tooltip, "Tarvello\nSong \u2014 A");
    EXPECT_EQ(tray_icon->entry("media:toggle").text, "Pause");
    // Just the toolbar is spared: the controls got the play state from both updates, even though
    // the second changed nothing.
    EXPECT_EQ(controls->playback.size(), 2u);

    ASSERT_TRUE(media::media_clear(app, *state));
    EXPECT_EQ(thumbbar_writes, 2);
    EXPECT_FALSE(thumbbar::playing());
    // Overwritten by hand to show that a second clear still writes the tray, although the playing
    // flag stays the same and the toolbar is left alone.
    tray_icon->tooltip = "stale";
    ASSERT_TRUE(media::media_clear(app, *state));
    EXPECT_EQ(thumbbar_writes, 2);
    EXPECT_EQ(tray_icon->tooltip, "Tarvello");
    EXPECT_EQ(tray_icon->entry("media:track").text, "Nothing playing");
    EXPECT_EQ(tray_icon->entry("media:toggle").text, "Play");
    EXPECT_FALSE(tray_icon->entry("media:toggle").enabled);
    // Each clear takes the whole track off the controls, not only its play state.
    EXPECT_EQ(controls->clears, 2u);
    EXPECT_EQ(controls->playback.size(), 2u);
    EXPECT_EQ(controls->metadata.size(), 2u);
}

TEST_F(MediaCommands, without_controls_the_tray_and_the_flag_still_follow_the_page)
{
    // Destroys the fake, so the fixture's controls pointer must not be used in the rest of this
    // test.
    state->controls.reset();
    ASSERT_TRUE(media::media_update(app, *state, track(true, std::nullopt, std::nullopt)));
    EXPECT_TRUE(thumbbar::playing());
    EXPECT_EQ(thumbbar_writes, 1);
    EXPECT_EQ(tray_icon->entry("media:track").text, "Song \u2014 A");
    EXPECT_TRUE(tray_icon->entry("media:toggle").enabled);
    ASSERT_TRUE(media::media_clear(app, *state));
    EXPECT_FALSE(thumbbar::playing());
    EXPECT_EQ(tray_icon->entry("media:track").text, "Nothing playing");
}

TEST_F(MediaCommands, failures_of_the_controls_reject_after_the_tray_was_updated)
{
    // Metadata is written before the play state. When it is refused the update ends there, so
    // playback stays empty, but the tray already says "Pause" because the listeners ran first.
    controls->fail_metadata = true;
    auto refused = media::media_update(app, *state, track(true, std::nullopt, std::nullopt));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "metadata refused");
    EXPECT_TRUE(controls->playback.empty());
    EXPECT_EQ(tray_icon->entry("media:toggle").text, "Pause");

    controls->fail_metadata = false;
    // An exception from the controls is turned into an error result and marks the state. From then
    // on calls fail with the same message, even once the fake has stopped throwing.
    controls->throw_on_playback = true;
    EXPECT_EQ(media::media_update(app, *state, track(true, std::nullopt, std::nullopt)).error().message, "media state poisoned");
    controls->throw_on_playback = false;
    // Poisoned for good: the controls are not touched again.
    EXPECT_EQ(media::media_clear(app, *state).error().message, "media state poisoned");
    EXPECT_TRUE(controls->playback.empty());
    // The listeners run ahead of the check for the mark, so the tray still follows the page while
    // the controls stay out of use.
    EXPECT_EQ(tray_icon->entry("media:track").text, "Nothing playing");
}

TEST(MediaControlsStartup, fail_without_a_main_window_or_controls_and_store_them_otherwise)
{
    FakeApp app;
    auto state = std::make_shared<media::MediaState>();
    app.manage(state);
    platform::MediaControlsEvents given;
    // Keeps the handlers that the media code passes in, so the test can later press buttons in the
    // desktop's place.
    auto factory = [&](const platform::MediaControlsOptions& options, platform::MediaControlsEvents events)
        -> Result<std::unique_ptr<platform::MediaControls>> {
        EXPECT_EQ(options.display_name, "Tarvello");
        given = std::move(events);
        return std::unique_ptr<platform::MediaControls>(std::make_unique<FakeMediaControls>());
    };
    // Uses the factory that succeeds further down, so the failure can come only from the missing
    // window.
    EXPECT_EQ(media::init_media_controls(app, factory).error().message, "no main window");
    auto window = app.add_window();
    auto refusing = [](const platform::MediaControlsOptions&, platform::MediaControlsEvents)
        -> Result<std::unique_ptr<platform::MediaControls>> { return make_error("media", "no session bus"); };
    EXPECT_EQ(media::init_media_controls(app, refusing).error().message, "no session bus");
    // A refused start leaves the state as it was, and the next attempt with a working factory
    // succeeds.
    EXPECT_EQ(state->controls, nullptr);

    ASSERT_TRUE(media::init_media_controls(app, factory));
    EXPECT_NE(state->controls, nullptr);
    media::page_listens_for_media_commands(app);
    given.on_button(platform::MediaAction::Play);
    given.on_seek(1234);
    auto events = window->events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, "tarvello://media-command");
    EXPECT_EQ(events[0].payload, (Json { { "action", "play" } }));
    EXPECT_EQ(events[1].payload, (Json { { "action", "seek" }, { "positionMs", 1234 } }));
}

TEST(MediaCommandEvents, a_seek_before_the_start_goes_to_the_start_and_other_actions_carry_no_position)
{
    FakeApp app;
    auto window = app.add_window();
    app.manage(std::make_shared<media::MediaState>());
    media::page_listens_for_media_commands(app);
    // The position is signed on the way in and clamped at 0 for the page: -250 becomes 0 and 1234
    // stays.
    media::emit_media_seek(app, -250);
    media::emit_media_seek(app, 1234);
    media::emit_media_command(app, platform::MediaAction::Next);
    // With emitting switched off the window records nothing, and the command has no result to
    // report it. Three of the four events remain.
    window->emit_succeeds = false;
    media::emit_media_command(app, platform::MediaAction::Previous);
    auto events = window->events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].payload, (Json { { "action", "seek" }, { "positionMs", 0 } }));
    EXPECT_EQ(events[1].payload, (Json { { "action", "seek" }, { "positionMs", 1234 } }));
    EXPECT_EQ(events[2].payload, (Json { { "action", "next" } }));
}

}
// The desktop's controls answer before the page has loaded; a press then is held for the page.
class MediaCommandsBeforeThePageListens : public ::testing::Test {
protected:
    // Stops short of telling the media code that the page listens, so the tests start with presses
    // being held. Here controls is the set of handlers to press, not the fake that MediaCommands
    // keeps under that name.
    void SetUp() override
    {
        window = app.add_window();
        app.manage(state);
        auto factory = [&](const platform::MediaControlsOptions&, platform::MediaControlsEvents events)
            -> Result<std::unique_ptr<platform::MediaControls>> {
            controls = std::move(events);
            return std::unique_ptr<platform::MediaControls>(std::make_unique<FakeMediaControls>());
        };
        ASSERT_TRUE(media::init_media_controls(app, factory));
    }

    // Returns all events since the window's list was last cleared, not just new ones, so expected
    // lists grow within a test. The event name is checked on the way.
    std::vector<Json> payloads() const
    {
        std::vector<Json> sent;
        for (const auto& event : window->events()) {
            EXPECT_EQ(event.event, "tarvello://media-command");
            sent.push_back(event.payload);
        }
        return sent;
    }

    FakeApp app;
    std::shared_ptr<FakeWindow> window;
    std::shared_ptr<media::MediaState> state = std::make_shared<media::MediaState>();
    platform::MediaControlsEvents controls;
};

TEST_F(MediaCommandsBeforeThePageListens, reach_the_page_in_order_once_it_listens_and_later_ones_go_at_once)
{
    controls.on_button(platform::MediaAction::Play);
    controls.on_seek(1234);
    controls.on_volume(0.5);
    EXPECT_TRUE(window->events().empty());

    media::page_listens_for_media_commands(app);
    const Json play { { "action", "play" } };
    const Json seek { { "action", "seek" }, { "positionMs", 1234 } };
    const Json volume { { "action", "volume" }, { "volume", 0.5 } };
    const Json next { { "action", "next" } };
    EXPECT_EQ(payloads(), (std::vector<Json> { play, seek, volume }));
    // Sent at once, after the three held ones, so the order of the presses is kept.
    controls.on_button(platform::MediaAction::Next);
    // A second subscription (another listener of the same page) sends nothing twice.
    media::page_listens_for_media_commands(app);
    EXPECT_EQ(payloads(), (std::vector<Json> { play, seek, volume, next }));
}

TEST_F(MediaCommandsBeforeThePageListens, are_held_again_while_a_new_page_loads_or_after_the_web_process_ended)
{
    media::page_listens_for_media_commands(app);
    struct Case {
        const char* name;
        std::function<void()> page_goes;
    };
    const std::vector<Case> cases = {
        { "a new page load", [&] { app.start_page_load(*window); } },
        { "the web process ended", [&] { app.end_web_process(*window); } },
    };
    // A round needs a page that listens at its start. The call before the loop provides it for the
    // first round, and the call at the end of a round for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->emitted.clear();
        c.page_goes();
        controls.on_button(platform::MediaAction::Toggle);
        EXPECT_TRUE(window->events().empty());
        media::page_listens_for_media_commands(app);
        EXPECT_EQ(payloads(), (std::vector<Json> { { { "action", "toggle" } } }));
    }
    // Another window's page says nothing about the main one's.
    auto other = app.add_window("other");
    window->emitted.clear();
    app.start_page_load(*other);
    // No new call to listen is made, so the press arrives only if the main page still counts as
    // listening.
    controls.on_button(platform::MediaAction::Pause);
    EXPECT_EQ(payloads(), (std::vector<Json> { { { "action", "pause" } } }));
}

TEST_F(MediaCommandsBeforeThePageListens, a_page_that_never_listens_keeps_only_the_newest_presses)
{
    // Five more than can be held. Seeks to 0, 1, 2 and so on make the position tell the press: 0
    // to 4 are dropped as the oldest, so the first one left is 5 and the last is many - 1.
    const auto many = media::kHeldMediaCommands + 5;
    for (size_t i = 0; i < many; ++i)
        controls.on_seek(i);
    media::page_listens_for_media_commands(app);
    auto sent = payloads();
    ASSERT_EQ(sent.size(), media::kHeldMediaCommands);
    EXPECT_EQ(sent.front()["positionMs"], 5);
    EXPECT_EQ(sent.back()["positionMs"], many - 1);
}

TEST(MediaActions, each_action_has_one_name_and_only_those_names_parse)
{
    using platform::MediaAction;
    const std::pair<MediaAction, std::string_view> names[] = { { MediaAction::Play, "play" }, { MediaAction::Pause, "pause" },
        { MediaAction::Stop, "stop" }, { MediaAction::Toggle, "toggle" }, { MediaAction::Next, "next" },
        { MediaAction::Previous, "previous" } };
    for (auto [action, name] : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(platform::media_action_name(action), name);
        EXPECT_EQ(platform::parse_media_action(name), action);
    }
    // Near misses: matching heeds case and does not trim. "seek" is an action name in the page's
    // events, but it is no MediaAction and so does not parse.
    for (std::string_view unknown : { "", "Play", "play ", "seek", "playpause" })
        EXPECT_EQ(platform::parse_media_action(unknown), std::nullopt) << unknown;
}

}
