#pragma once

// The main window: what may load in it, hiding instead of closing, bringing it back, its
// colours and full screen, and the quit path.
//
// Thread rules: everything here runs on the main thread, except `focus_main_window`, which
// may be called from any thread.

#include "lib/result.hpp"
#include "shell/shell.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

namespace tarvello {

inline constexpr std::string_view kMainWindow = "main";
inline constexpr std::string_view kBeforeQuitEvent = "tarvello://before-quit";
// How long the page gets to save its state after "tarvello://before-quit".
inline constexpr std::chrono::milliseconds kQuitGracePeriod { 2500 };

// Keeps the window on the application's own page. An outside "https" address opens in the
// system browser instead; everything else is refused silently.
bool navigation_guard(shell::AppHandle& app, shell::Window& window, const std::string& url);

// Closing the main window only hides it while the tray icon is shown, and the program keeps
// running in the tray; without one nothing could bring the window back, so closing quits.
void hide_on_close(shell::AppHandle& app, shell::Window& window, shell::WindowEvent& event, bool tray_shown);

// Shows, un-minimises and focuses the main window, ignoring each failure; no-op without one.
void restore_main_window(shell::AppHandle& app);
// The same from any thread: the requests go through the event loop.
void focus_main_window(shell::AppHandle& app);
// The tray icon's click: brings a hidden or minimised window back, hides a shown one.
void show_main_window(shell::AppHandle& app);

// Calls `then` once `delay` has passed, from any thread.
using GraceTimer = std::function<void(std::chrono::milliseconds delay, std::function<void()> then)>;

// The tray's quit: hides the window, tells the page, and exits with 0 after the grace period
// (at once when the page cannot be told). The page usually ends it sooner with `app_quit`.
void request_quit(shell::AppHandle& app);
void request_quit(shell::AppHandle& app, const GraceTimer& timer);

// Own commands of the window. `app_quit` ends the program; the others fail with a short text.
void app_quit(shell::AppHandle& app);
Result<void> window_chrome(shell::AppHandle& app, std::array<uint8_t, 3> background, bool dark);
Result<void> window_set_fullscreen(shell::Window& window, bool enter);

// The page loaded again after its web process ended starts in the full layout, while the window
// may still have the shape the page before it gave it: the mini player's small, fixed,
// kept-above window, or full screen. The window takes the full layout's shape again: not above
// other windows, resizable, at least `min_size`, out of full screen (maximised again when it was).
void reset_window_mode(shell::Window& window, shell::Size min_size);
// Resets the main window that way each time its web process ends.
void reset_window_mode_on_process_end(shell::AppHandle& app);

// The caption colours a system-drawn title bar would take for the page's background, packed as
// 0x00BBGGRR. The window is frameless here, so only the theme and background are applied.
struct CaptionColors {
    uint32_t caption { 0 };
    uint32_t border { 0 };
    uint32_t text { 0 };

    bool operator==(const CaptionColors&) const = default;
};
CaptionColors caption_colors(std::array<uint8_t, 3> background, bool dark);

}
