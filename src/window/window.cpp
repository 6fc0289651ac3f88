#include "window/window.hpp"

#include "window/errors.hpp"
#include "config/context.hpp"
#include "lib/link_url.hpp"
#include "shell/runtime.hpp"

#include <boost/asio/steady_timer.hpp>

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>

namespace tarvello {

namespace {

constexpr std::string_view kPageScheme = "app";
constexpr std::string_view kPageHost = "localhost";
constexpr uint32_t kDarkCaptionText = 0xE6E6E6;
constexpr uint32_t kLightCaptionText = 0x1A1A1A;

bool is_own_page(std::string_view url)
{
    auto parsed = parse_url(url);
    return parsed && parsed->scheme == kPageScheme && parsed->host == kPageHost && !parsed->has_credentials && !parsed->port;
}

// Whether the window was maximised when it last entered full screen, so that leaving full screen
// can maximise it again. Only the main thread uses it; the lock keeps that honest.
struct FullscreenMemory {
    std::mutex mutex;
    bool maximized { false };
};

FullscreenMemory& fullscreen_memory()
{
    static FullscreenMemory memory;
    return memory;
}

void remember_maximized(bool maximized)
{
    auto& memory = fullscreen_memory();
    std::lock_guard lock(memory.mutex);
    memory.maximized = maximized;
}

bool take_maximized()
{
    auto& memory = fullscreen_memory();
    std::lock_guard lock(memory.mutex);
    return std::exchange(memory.maximized, false);
}

Error window_gone()
{
    return window_errors::kGone;
}

// The grace period runs on the task runtime, whose timers are cancelled when the program ends
// first, so a late timer never reaches an application that is gone.
GraceTimer runtime_timer(shell::Runtime& runtime)
{
    return [&runtime](std::chrono::milliseconds delay, std::function<void()> then) {
        auto timer = std::make_shared<boost::asio::steady_timer>(runtime.executor(), delay);
        timer->async_wait([timer, then = std::move(then)](const boost::system::error_code& error) {
            if (!error)
                then();
        });
    };
}

}

bool navigation_guard(shell::AppHandle& app, shell::Window&, const std::string& url)
{
    if (url == "about:blank" || is_own_page(url))
        return true;
    if (url_scheme(url) == "https")
        (void)app.opener().open_url(url);
    return false;
}

void hide_on_close(shell::AppHandle& app, shell::Window& window, shell::WindowEvent& event, bool tray_shown)
{
    if (event.kind != shell::WindowEventKind::CloseRequested || !event.prevent_close)
        return;
    *event.prevent_close = true;
    if (tray_shown)
        window.hide();
    else
        request_quit(app);
}

void restore_main_window(shell::AppHandle& app)
{
    auto window = app.get_window(kMainWindow);
    if (!window)
        return;
    window->show();
    window->unminimize();
    window->set_focus();
}

void focus_main_window(shell::AppHandle& app)
{
    app.run_on_main([&app] { restore_main_window(app); });
}

void show_main_window(shell::AppHandle& app)
{
    auto window = app.get_window(kMainWindow);
    if (!window)
        return;
    if (!window->is_visible().value_or(false) || window->is_minimized().value_or(false)) {
        restore_main_window(app);
        return;
    }
    window->hide();
}

void request_quit(shell::AppHandle& app)
{
    request_quit(app, runtime_timer(app.runtime()));
}

void request_quit(shell::AppHandle& app, const GraceTimer& timer)
{
    app.begin_quit();
    if (auto window = app.get_window(kMainWindow))
        window->hide();
    if (!app.emit_to(kMainWindow, kBeforeQuitEvent, nullptr)) {
        app.exit(0);
        return;
    }
    timer(kQuitGracePeriod, [&app] { app.exit(0); });
}

void app_quit(shell::AppHandle& app)
{
    app.exit(0);
}

CaptionColors caption_colors(std::array<uint8_t, 3> background, bool dark)
{
    uint32_t packed = background[0] | (background[1] << 8) | (static_cast<uint32_t>(background[2]) << 16);
    return { packed, packed, dark ? kDarkCaptionText : kLightCaptionText };
}

Result<void> window_chrome(shell::AppHandle& app, std::array<uint8_t, 3> background, bool dark)
{
    auto window = app.get_window(kMainWindow);
    if (!window)
        return Error(window_errors::kNoMainWindow);
    if (!window->set_theme(dark ? shell::Theme::Dark : shell::Theme::Light))
        return Error(window_errors::kThemeRefused);
    // Like the caption colours on a system-drawn frame, the background is best effort.
    window->set_background_color({ background[0], background[1], background[2], 255 });
    return {};
}

void reset_window_mode(shell::Window& window, shell::Size min_size)
{
    // Best effort, like the page's own switch back: a refused step leaves the others to run.
    window.set_always_on_top(false);
    window.set_resizable(true);
    window.set_min_size(min_size);
    if (window.is_fullscreen().value_or(false))
        (void)window_set_fullscreen(window, false);
    // A window manager need not grow a window to a new minimum on its own.
    if (auto size = window.outer_size(); size && (size->width < min_size.width || size->height < min_size.height)) {
        window.set_size({ std::max(size->width, min_size.width), std::max(size->height, min_size.height) });
        window.center();
    }
}

void reset_window_mode_on_process_end(shell::AppHandle& app)
{
    app.on_web_process_ended([&app](shell::Window& window) {
        if (window.label() == kMainWindow)
            reset_window_mode(window, app.context().main_window.min_inner_size);
    });
}

Result<void> window_set_fullscreen(shell::Window& window, bool enter)
{
    // A window refuses a request only once it is gone; nothing else here is the page's business.
    if (!enter) {
        if (!window.set_fullscreen(false))
            return window_gone();
        if (take_maximized())
            window.maximize();
        return {};
    }
    if (window.is_fullscreen().value_or(false))
        return {};
    remember_maximized(window.is_maximized().value_or(false));
    if (!window.set_fullscreen(true))
        return window_gone();
    return {};
}

}
