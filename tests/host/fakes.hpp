/*
 * Implements the shell's interfaces in memory. Operations are written to public fields that tests
 * read, and switches such as `operations_succeed`, `readable` and `succeeds` choose the failing
 * answers. `FakeApp` ties the parts together: it hands out windows by label and managed state by
 * type, runs main-thread tasks on the spot, and stores listeners that a test then fires itself.
 * Emitted events and main-thread tasks are guarded by locks; the other records expect one caller
 * at a time.
 */
#pragma once

// Stand-ins for the shell in host tests: a window that records what it was asked and the events
// it received, and an application handle whose main thread is the calling thread.

#include "config/context.hpp"
#include "shell/protocols.hpp"
#include "shell/runtime.hpp"
#include "shell/shell.hpp"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tarvello::testing {

struct EmittedEvent {
    std::string event;
    Json payload;
};

// The setters change the fields that the queries read, so code that sets a state and asks for it
// again sees a consistent window.
class FakeWindow final : public shell::Window {
public:
    explicit FakeWindow(std::string label = "main")
        : m_label(std::move(label))
    {
    }

    const std::string& label() const override { return m_label; }

    bool show() override { return record("show", [&] { visible = true; }); }
    bool hide() override { return record("hide", [&] { visible = false; }); }
    bool minimize() override { return record("minimize", [&] { minimized = true; }); }
    bool unminimize() override { return record("unminimize", [&] { minimized = false; }); }
    bool maximize() override { return record("maximize", [&] { maximized = true; }); }
    bool unmaximize() override { return record("unmaximize", [&] { maximized = false; }); }
    bool set_focus() override { return record("set_focus", [&] { focused = true; }); }
    // Only recorded: the window stays visible and stays registered with the app.
    bool close() override { return record("close", [] {}); }
    bool center() override { return record("center", [] {}); }
    // The direction is part of the recorded name. The other setters with a value record one fixed
    // name, and the value is read from the field.
    bool set_fullscreen(bool value) override { return record(value ? "fullscreen" : "unfullscreen", [&] { fullscreen = value; }); }
    bool set_size(shell::Size value) override { return record("set_size", [&] { size = value; }); }
    bool set_min_size(std::optional<shell::Size> value) override { return record("set_min_size", [&] { min_size = value; }); }
    bool set_position(shell::Position value) override { return record("set_position", [&] { position = value; }); }
    bool set_resizable(bool value) override { return record("set_resizable", [&] { resizable = value; }); }
    bool set_always_on_top(bool value) override { return record("set_always_on_top", [&] { always_on_top = value; }); }
    bool start_dragging() override { return record("start_dragging", [] {}); }
    bool start_resize_dragging(shell::ResizeEdge) override { return record("start_resize_dragging", [] {}); }
    bool set_theme(shell::Theme value) override { return record("set_theme", [&] { theme = value; }); }
    bool set_background_color(shell::Rgba value) override { return record("set_background_color", [&] { background = value; }); }

    // With `readable` off, the five state queries answer nullopt, meaning that the state could not
    // be read, which is different from false. Position, sizes and monitor are answered regardless.
    std::optional<bool> is_visible() const override { return readable ? std::optional(visible) : std::nullopt; }
    std::optional<bool> is_minimized() const override { return readable ? std::optional(minimized) : std::nullopt; }
    std::optional<bool> is_maximized() const override { return readable ? std::optional(maximized) : std::nullopt; }
    std::optional<bool> is_fullscreen() const override { return readable ? std::optional(fullscreen) : std::nullopt; }
    std::optional<bool> is_focused() const override { return readable ? std::optional(focused) : std::nullopt; }
    std::optional<shell::Position> outer_position() const override { return position; }
    std::optional<shell::Size> outer_size() const override { return size; }
    // The same as the outer size: this window has no frame.
    std::optional<shell::Size> inner_size() const override { return size; }
    std::optional<shell::Monitor> current_monitor() const override { return monitor; }

    bool emit(std::string_view event, const Json& payload) override
    {
        std::lock_guard lock(m_mutex);
        // A refused event leaves no trace in `emitted`, unlike a refused operation, which still
        // shows up in `calls`.
        if (!emit_succeeds)
            return false;
        // The name arrives as a view, so it is copied into a string that outlives the caller's
        // buffer.
        emitted.push_back({ std::string(event), payload });
        return true;
    }

    // Returns a copy made under the lock, so a test can walk it while other threads go on
    // emitting.
    std::vector<EmittedEvent> events() const
    {
        std::lock_guard lock(m_mutex);
        return emitted;
    }

    // What was asked of the window, in order.
    std::vector<std::string> calls;
    // Tests clear this directly between cases, which bypasses the lock, so no other thread may be
    // emitting at that moment.
    std::vector<EmittedEvent> emitted;

    bool visible { true };
    bool minimized { false };
    bool maximized { false };
    bool fullscreen { false };
    bool focused { true };
    bool resizable { true };
    bool always_on_top { false };
    std::optional<shell::Size> min_size;
    bool readable { true };
    bool operations_succeed { true };
    bool emit_succeeds { true };
    shell::Theme theme { shell::Theme::Dark };
    shell::Rgba background;
    shell::Position position { 100, 100 };
    shell::Size size { 1280, 820 };
    shell::Monitor monitor { "fake", { 0, 0 }, { 1920, 1080 }, { 0, 0 }, { 1920, 1040 }, 1.0 };

private:
    // Notes the call before looking at `operations_succeed`, so attempts that fail are recorded as
    // well. The state changes only on success.
    template<typename F>
    bool record(const char* call, F apply)
    {
        calls.emplace_back(call);
        if (!operations_succeed)
            return false;
        apply();
        return true;
    }

    std::string m_label;
    mutable std::mutex m_mutex;
};

class FakeDeepLinks final : public shell::DeepLinks {
public:
    std::vector<std::string> current() const override { return start_links; }
    // Nothing calls the handler by itself; a test announces links by calling the stored handler
    // with a list.
    void on_open_urls(std::function<void(std::vector<std::string>)> handler) override { handlers.push_back(std::move(handler)); }
    void handle_cli_arguments(const std::vector<std::string>& args) override { handled.push_back(args); }

    std::vector<std::string> start_links;
    std::vector<std::function<void(std::vector<std::string>)>> handlers;
    std::vector<std::vector<std::string>> handled;
};

class FakeOpener final : public shell::Opener {
public:
    Result<void> open_url(const std::string& url) override
    {
        // Noted before the refusal, so `opened` lists the attempts, not the successes.
        opened.push_back(url);
        if (!succeeds)
            return make_error("opener", "refused");
        return {};
    }

    std::vector<std::string> opened;
    bool succeeds { true };
};

class FakeApp final : public shell::AppHandle {
public:
    FakeApp()
        : m_context(config::build_context())
        , m_runtime(2, 2)
    {
    }
    // Tasks still running on the runtime may look up managed state: join them before it goes.
    ~FakeApp() override { m_runtime.stop(); }

    std::shared_ptr<shell::Window> get_window(std::string_view label) override
    {
        // An unknown label gives null, which callers must expect. The map compares plain strings,
        // so the view is copied for the lookup.
        auto found = windows.find(std::string(label));
        return found == windows.end() ? nullptr : found->second;
    }
    shell::Runtime& runtime() override { return m_runtime; }
    const config::Context& context() const override { return m_context; }
    shell::AssetScope& asset_scope() override { return m_asset_scope; }
    shell::DeepLinks& deep_links() override { return links; }
    shell::Opener& opener() override { return opener_double; }
    std::filesystem::path app_local_data_dir() const override { return data_dir; }

    // The calling thread stands in for the main thread. There is one main thread: tasks asked
    // for from several runtime threads at once (two sign-ins opening the browser) run one at a
    // time, as on the shell's main loop, so the doubles they touch see one caller at a time.
    void run_on_main(std::function<void()> task) override
    {
        // The mutex is recursive because a task may call `run_on_main` again on the same thread,
        // which would deadlock on a plain one. The task has finished by the time this returns.
        std::lock_guard lock(m_main_thread);
        task();
    }
    // Returns to the caller, so the code after an exit request keeps running in a test.
    void exit(int code) override { exit_codes.push_back(code); }
    void on_page_load_started(shell::PageLoadHandler handler) override { page_load_handlers.push_back(std::move(handler)); }
    void on_web_process_ended(shell::PageLoadHandler handler) override { process_ended_handlers.push_back(std::move(handler)); }

    // Tells the listeners that `window`'s web process ended.
    void end_web_process(shell::Window& window)
    {
        // A handler must not register another one while it runs: `push_back` could move the vector
        // being walked.
        for (const auto& handler : process_ended_handlers)
            handler(window);
    }

    // Tells the page-load listeners that `window` started loading a new document.
    void start_page_load(shell::Window& window)
    {
        for (const auto& handler : page_load_handlers)
            handler(window);
    }

    // Returns the fake type so that tests can reach its records, while the map holds it as a plain
    // `Window`. Adding the same label again replaces the map's entry, and the older window lives
    // on only through pointers already held.
    std::shared_ptr<FakeWindow> add_window(std::string label = "main")
    {
        auto window = std::make_shared<FakeWindow>(label);
        windows[label] = window;
        return window;
    }

    template<typename T>
    void manage(std::shared_ptr<T> value)
    {
        // The key is the static type `T`, not the object's dynamic type. An implementation that is
        // looked up by its interface must therefore be passed as a `shared_ptr` to that interface,
        // or the lookup finds nothing. The `shared_ptr<void>` still destroys the object as its
        // real type.
        m_states[typeid(T)] = std::static_pointer_cast<void>(std::move(value));
    }

    std::map<std::string, std::shared_ptr<shell::Window>> windows;
    FakeDeepLinks links;
    FakeOpener opener_double;
    std::filesystem::path data_dir;
    std::vector<int> exit_codes;
    std::vector<shell::PageLoadHandler> page_load_handlers;
    std::vector<shell::PageLoadHandler> process_ended_handlers;

protected:
    // Gives null for a type that was never managed. The pointer is borrowed, and the map keeps
    // ownership.
    void* state_ptr(std::type_index type) override
    {
        auto found = m_states.find(type);
        return found == m_states.end() ? nullptr : found->second.get();
    }

private:
    config::Context m_context;
    shell::Runtime m_runtime;
    std::recursive_mutex m_main_thread;
    shell::AssetScope m_asset_scope;
    // Declared after `m_runtime` and so destroyed before it, which is why the destructor stops the
    // runtime first.
    std::map<std::type_index, std::shared_ptr<void>> m_states;
};

// A resolver whose settlement the test can read.
struct CapturedReply {
    // Tells a reply that has not come yet from a failed one, since `ok` is false in both cases.
    bool settled { false };
    bool ok { false };
    Json value;
};

inline shell::Resolver capture(std::shared_ptr<CapturedReply> reply)
{
    // The lambda holds its own share of the reply, so settling late still writes to live memory.
    return shell::Resolver([reply](bool ok, Json value) {
        reply->settled = true;
        reply->ok = ok;
        reply->value = std::move(value);
    });
}

}
