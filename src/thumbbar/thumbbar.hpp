#pragma once

// Previous, Play/Pause and Next buttons in the taskbar thumbnail of the main window, where the
// desktop has such a toolbar. The glyphs are drawn here; a click becomes a media command.

#include "lib/result.hpp"
#include "media/media.hpp"
#include "platform/media_controls.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::shell {
class AppHandle;
class Window;
}

namespace tarvello::thumbbar {

// The page's playing state as the buttons show it. Only media_update and media_clear write it
// (through set_playing).
bool playing();
// Swaps in `value`; only when that changed, asks the main thread to refresh the buttons.
void set_playing(shell::AppHandle& app, bool value);
// Sets the playing flag from what media reports (through set_playing).
std::shared_ptr<media::NowPlayingListener> now_playing_listener();

// Unit coordinates, x to the right and y downwards, 0 to 1 across the icon.
struct Point {
    float x;
    float y;
};
// A glyph is the union of its convex polygons, each given by its corners in order.
using Polygon = std::vector<Point>;
using Glyph = std::vector<Polygon>;

enum class Icon {
    Previous,
    Play,
    Pause,
    Next,
};

const Glyph& glyph(Icon icon);

// A square image, rows from the top, four bytes a pixel: blue, green, red, alpha (not
// premultiplied).
struct IconImage {
    int size { 0 };
    std::vector<uint8_t> bgra;

    uint8_t alpha(int x, int y) const { return bgra[(static_cast<size_t>(y) * size + x) * 4 + 3]; }
};

// White with the glyph's coverage (16 samples a pixel) as opacity.
IconImage draw_thumbbar_icon(const Glyph& glyph, int size);
// The icon size for the desktop's small-icon width: anything below 17 (0 when unknown) is 16.
int icon_size(int small_icon_width);

struct ThumbButton {
    uint32_t id;
    Icon icon;
    std::string tooltip;

    bool operator==(const ThumbButton&) const = default;
};
using ThumbButtons = std::array<ThumbButton, 3>;

ThumbButtons thumbbar_buttons(bool playing);
// Previous, Toggle or Next for buttons 1, 2 and 3; nothing for any other id.
std::optional<platform::MediaAction> action_for_click(uint32_t id);

// The desktop's thumbnail toolbar of one window.
class ThumbbarBackend {
public:
    virtual ~ThumbbarBackend() = default;
    // The desktop's small-icon width in pixels (0 when unknown).
    virtual int small_icon_width() = 0;
    // The four drawn icons, in the order previous, play, pause, next.
    virtual Result<void> set_icons(const std::array<IconImage, 4>& icons) = 0;
    // Starts delivering clicks (by button id) and the desktop's request to add the buttons again.
    virtual Result<void> listen(std::function<void(uint32_t id)> on_click, std::function<void()> on_recreated) = 0;
    virtual bool add_buttons(const ThumbButtons& buttons) = 0;
    virtual bool update_buttons(const ThumbButtons& buttons) = 0;
};

using ThumbbarBackendFactory = std::function<Result<std::unique_ptr<ThumbbarBackend>>(shell::Window& window)>;

// The desktop's toolbar for the window; an error where the desktop has none.
Result<std::unique_ptr<ThumbbarBackend>> create_thumbbar_backend(shell::Window& window);

// Keeps the backend for the calling (main) thread, with the buttons not yet added.
void store_thumbbar_state(std::unique_ptr<ThumbbarBackend> backend);
void clear_thumbbar_state();
// Brings the toolbar in line with playing(). Main thread only; without a stored state it does
// nothing. `re_add` forces a fresh add (the desktop recreated the taskbar entry).
void update_thumbbar_buttons(bool re_add);

Result<void> install_thumbbar(shell::AppHandle& app);
Result<void> install_thumbbar(shell::AppHandle& app, const ThumbbarBackendFactory& create);

}
