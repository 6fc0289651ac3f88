/*
 * Puts the application together and runs it. Control goes from app_main to run, which builds the
 * configuration, moves it into the GTK shell, registers the parts on that shell and only then
 * enters its event loop. Failures arrive in two ways, as an error result from the shell or as an
 * exception, and both end in a message on stderr and exit status 101.
 */
#include "app/app.hpp"

#include "api/api_scheme.hpp"
#include "auth/auth_state.hpp"
#include "config/build_settings.hpp"
#include "config/context.hpp"
#include "deep_link/deep_link.hpp"
#include "app/commands.hpp"
#include "app/setup.hpp"
#include "window/window.hpp"
#include "media/media.hpp"
#include "platform/linux/bus_notification_probe.hpp"
#include "platform/linux/secret_service_store.hpp"
#include "platform/linux/statvfs_disk_space.hpp"
#include "shell/gtk_shell.hpp"
#include "thumbbar/thumbbar.hpp"
#include "tray/tray.hpp"

#include <cstdio>
#include <exception>

namespace tarvello {

namespace {

// The session keeps its refresh token in the desktop's Secret Service.
std::shared_ptr<auth::AuthState> auth_state()
{
    return std::make_shared<auth::AuthState>(std::string(config::build::kServiceOrigin), std::string(config::build::kAppIdentifier),
        std::make_shared<platform::SecretServiceStore>());
}

// Media tells the thumbnail buttons, then the tray, what plays.
std::shared_ptr<media::MediaState> media_state()
{
    // The listeners are in place before the state is handed to the builder, so no user of the
    // managed state finds the list empty.
    auto state = std::make_shared<media::MediaState>();
    state->listeners = { thumbbar::now_playing_listener(), tray::now_playing_listener() };
    return state;
}

}

void register_application(shell::AppBuilder& builder)
{
    // The two platform services are converted to pointers to their interfaces before being passed
    // to manage, so they are registered as DiskSpace and NotificationProbe and not as their Linux
    // classes.
    builder.plugin(shell::single_instance_plugin(deep_link::on_second_instance))
        .plugin(shell::deep_link_plugin())
        .plugin(shell::own_plugin("navigation-guard", navigation_guard))
        .plugin(shell::opener_plugin())
        .plugin(shell::notification_plugin())
        .plugin(shell::os_info_plugin())
        .plugin(shell::process_plugin())
        .register_asynchronous_uri_scheme_protocol("api", api::api_scheme_handler)
        .manage("AuthState", auth_state())
        .manage("MediaState", media_state())
        .manage("DeepLinkState", std::make_shared<deep_link::DeepLinkState>())
        .manage("DiskSpace", std::shared_ptr<platform::DiskSpace>(std::make_shared<platform::StatvfsDiskSpace>()))
        .manage("NotificationProbe", std::shared_ptr<platform::NotificationProbe>(std::make_shared<platform::BusNotificationProbe>()))
        .invoke_handler(invoke_handler)
        .setup(setup_hook)
        .on_window_event([](shell::AppHandle& app, shell::Window& window, shell::WindowEvent& event) {
            // Whether the tray is shown is asked at each event, not once at registration, so the
            // answer follows the tray's current state.
            hide_on_close(app, window, event, tray::tray_shown());
        });
}

int run(int argc, char** argv)
{
    // The configuration is constant data, so it needs no thread of its own to be built.
    auto context = config::build_context();
    // The context is moved from here and must not be read afterwards.
    shell::GtkShell shell(std::move(context));
    register_application(shell);
    auto status = shell.run(argc, argv);
    if (!status) {
        std::fprintf(stderr, "error while running Tarvello: %s\n", status.error().message.c_str());
        return 101;
    }
    return *status;
}

int app_main(int argc, char** argv)
{
    // Wraps the whole run, including building the configuration and registering, so an exception
    // derived from std::exception ends in a message rather than in std::terminate.
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "error while running Tarvello: %s\n", error.what());
        return 101;
    }
}

}
