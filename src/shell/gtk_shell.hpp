#pragma once

// The shell over GTK 3 and WebKitGTK: builds the application from its registrations and the
// built-in configuration, keeps one running instance per user session, creates the main window
// and runs the event loop.

#include "config/context.hpp"
#include "shell/shell.hpp"

#include <memory>

namespace tarvello::shell {

class GtkShell final : public AppBuilder {
public:
    explicit GtkShell(config::Context context);
    ~GtkShell() override;

    AppBuilder& plugin(Plugin plugin) override;
    AppBuilder& register_asynchronous_uri_scheme_protocol(std::string scheme, SchemeHandler handler) override;
    AppBuilder& manage_state(std::type_index type, std::string name, std::shared_ptr<void> value) override;
    AppBuilder& invoke_handler(InvokeHandler handler) override;
    AppBuilder& setup(SetupHook hook) override;
    AppBuilder& on_window_event(WindowEventHandler handler) override;

    // Runs until the application quits and answers its exit status. A second start hands its
    // arguments to the running instance and answers 0 without creating a window. An error means
    // the application could not be built.
    Result<int> run(int argc, char** argv);

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}
