/*
 * Puts previous, play or pause, and next buttons on the main window's taskbar entry and keeps the
 * middle one in step with playback. install_thumbbar draws the icons, stores the backend in
 * t_state and starts listening for clicks and for the entry being recreated. Playback changes
 * arrive through PlayingListener, set an atomic flag and queue a refresh on the main thread.
 * Clicks travel the other way, from button id to media command. The state is thread-local, so
 * installing and updating must happen on the same thread.
 */
#include "thumbbar/thumbbar.hpp"

#include "media/media.hpp"
#include "shell/shell.hpp"

#include <atomic>

namespace tarvello::thumbbar {

namespace {

// Atomic because set_playing may run off the main thread, while the refresh reads it there.
std::atomic<bool> g_playing { false };

struct ThumbbarState {
    std::unique_ptr<ThumbbarBackend> backend;
    // Whether the buttons are known to be in the toolbar; false means the next update adds them.
    bool added { false };
};

// The toolbar belongs to the main window, so only the main thread ever finds the state.
thread_local std::optional<ThumbbarState> t_state;

// Turns now-playing notices into the flag; a null playing counts as not playing.
class PlayingListener final : public media::NowPlayingListener {
public:
    void now_playing_changed(shell::AppHandle& app, const media::NowPlaying* playing) override
    {
        set_playing(app, playing && playing->is_playing);
    }
};

constexpr float kSampleOffsets[] = { 0.125f, 0.375f, 0.625f, 0.875f };

// Samples on an edge's line give a zero cross product and are skipped, so they count as inside.
bool inside_convex(const Polygon& polygon, float x, float y)
{
    // The side of the first edge that decides, 0 until then. A point inside a convex polygon lies
    // on the same side of each edge, so either winding direction works.
    int sign = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Point& start = polygon[i];
        const Point& end = polygon[(i + 1) % polygon.size()];
        float cross = (end.x - start.x) * (y - start.y) - (end.y - start.y) * (x - start.x);
        if (cross == 0.0f)
            continue;
        int side = cross > 0.0f ? 1 : -1;
        if (sign == 0)
            sign = side;
        else if (side != sign)
            return false;
    }
    return true;
}

// A glyph is the union of its polygons, which lets shapes that are not convex, such as a bar
// beside a triangle, be built from convex parts.
bool inside_glyph(const Glyph& glyph, float x, float y)
{
    for (const Polygon& polygon : glyph) {
        if (inside_convex(polygon, x, y))
            return true;
    }
    return false;
}

}

bool playing()
{
    return g_playing.load();
}

void set_playing(shell::AppHandle& app, bool value)
{
    // The exchange makes test and store one step, so a repeated value queues no refresh and two
    // threads setting the same value queue only one.
    if (g_playing.exchange(value) == value)
        return;
    // The refresh reads the flag when it runs, so it always shows the newest value.
    app.run_on_main([] { update_thumbbar_buttons(false); });
}

std::shared_ptr<media::NowPlayingListener> now_playing_listener()
{
    return std::make_shared<PlayingListener>();
}

// Coordinates are fractions of the icon's width and height, with y growing downwards. The glyphs
// are static, so the returned reference stays valid.
const Glyph& glyph(Icon icon)
{
    static const Glyph previous { { { 0.20f, 0.20f }, { 0.32f, 0.20f }, { 0.32f, 0.80f }, { 0.20f, 0.80f } },
        { { 0.80f, 0.20f }, { 0.80f, 0.80f }, { 0.34f, 0.50f } } };
    static const Glyph play { { { 0.28f, 0.16f }, { 0.84f, 0.50f }, { 0.28f, 0.84f } } };
    static const Glyph pause { { { 0.24f, 0.18f }, { 0.42f, 0.18f }, { 0.42f, 0.82f }, { 0.24f, 0.82f } },
        { { 0.58f, 0.18f }, { 0.76f, 0.18f }, { 0.76f, 0.82f }, { 0.58f, 0.82f } } };
    static const Glyph next { { { 0.20f, 0.20f }, { 0.66f, 0.50f }, { 0.20f, 0.80f } },
        { { 0.68f, 0.20f }, { 0.80f, 0.20f }, { 0.80f, 0.80f }, { 0.68f, 0.80f } } };
    switch (icon) {
    case Icon::Previous:
        return previous;
    case Icon::Play:
        return play;
    case Icon::Pause:
        return pause;
    case Icon::Next:
        break;
    }
    return next;
}

// Antialiases by testing a 4 by 4 grid of points in each pixel. The color is always white and only
// alpha varies: 8 hits of 16 give 8 * 255 / 16 = 127, and 16 give 255.
IconImage draw_thumbbar_icon(const Glyph& glyph, int size)
{
    IconImage image { size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4) };
    auto n = static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            unsigned count = 0;
            for (float dy : kSampleOffsets) {
                for (float dx : kSampleOffsets)
                    count += inside_glyph(glyph, (static_cast<float>(x) + dx) / n, (static_cast<float>(y) + dy) / n);
            }
            uint8_t* pixel = &image.bgra[(static_cast<size_t>(y) * size + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = 255;
            pixel[3] = static_cast<uint8_t>(count * 255 / 16);
        }
    }
    return image;
}

// Widths below 17, including 0, give 16; 20 stays 20.
int icon_size(int small_icon_width)
{
    return small_icon_width < 17 ? 16 : small_icon_width;
}

// The ids must agree with action_for_click. Play and pause share id 2, which maps to Toggle, so
// changing the icon needs no change to click handling.
ThumbButtons thumbbar_buttons(bool playing)
{
    return { {
        { 1, Icon::Previous, "Previous" },
        { 2, playing ? Icon::Pause : Icon::Play, playing ? "Pause" : "Play" },
        { 3, Icon::Next, "Next" },
    } };
}

std::optional<platform::MediaAction> action_for_click(uint32_t id)
{
    switch (id) {
    case 1:
        return platform::MediaAction::Previous;
    case 2:
        return platform::MediaAction::Toggle;
    case 3:
        return platform::MediaAction::Next;
    default:
        return std::nullopt;
    }
}

void store_thumbbar_state(std::unique_ptr<ThumbbarBackend> backend)
{
    t_state = ThumbbarState { std::move(backend), false };
}

void clear_thumbbar_state()
{
    t_state.reset();
}

// Does nothing before installation or after the state is cleared, so a late queued refresh is
// harmless. With re_add the buttons are treated as gone and are added again instead of updated.
void update_thumbbar_buttons(bool re_add)
{
    if (!t_state)
        return;
    if (re_add)
        t_state->added = false;
    auto buttons = thumbbar_buttons(playing());
    ThumbbarBackend& backend = *t_state->backend;
    if (t_state->added) {
        backend.update_buttons(buttons);
        return;
    }
    // Adding fails while the taskbar entry does not exist yet; the desktop's "entry recreated"
    // notice then adds the buttons.
    t_state->added = backend.add_buttons(buttons) || backend.update_buttons(buttons);
}

Result<void> install_thumbbar(shell::AppHandle& app)
{
    return install_thumbbar(app, create_thumbbar_backend);
}

Result<void> install_thumbbar(shell::AppHandle& app, const ThumbbarBackendFactory& create)
{
    auto window = app.get_window("main");
    if (!window)
        return make_error("thumbbar", "no main window");
    auto backend = create(*window);
    if (!backend)
        return backend.error();
    int size = icon_size((*backend)->small_icon_width());
    std::array<IconImage, 4> icons;
    // Each image is stored at its enum value, so the four values must cover 0 to 3.
    for (Icon icon : { Icon::Previous, Icon::Play, Icon::Pause, Icon::Next })
        icons[static_cast<size_t>(icon)] = draw_thumbbar_icon(glyph(icon), size);
    if (auto set = (*backend)->set_icons(icons); !set)
        return set.error();
    // Moving the unique_ptr leaves the backend object in place, so this reference remains valid.
    // The state is stored before listening starts, so that a recreated notice finds it.
    ThumbbarBackend& listening = **backend;
    store_thumbbar_state(std::move(*backend));
    auto on_click = [&app](uint32_t id) {
        if (auto action = action_for_click(id))
            media::emit_media_command(app, *action);
    };
    // On failure, clearing the state destroys the backend, and later updates do nothing.
    if (auto listened = listening.listen(on_click, [] { update_thumbbar_buttons(true); }); !listened) {
        clear_thumbbar_state();
        return make_error("thumbbar", "could not subclass the main window");
    }
    update_thumbbar_buttons(true);
    return {};
}

}
