#include "shell/shell_commands.hpp"

#include "config/context.hpp"

namespace tarvello::shell {

bool is_shell_command(std::string_view command)
{
    return command.starts_with("plugin:");
}

void run_shell_command(AppHandle& app, Window&, const BridgeCall& call, const Resolver& resolver)
{
    if (call.command == "plugin:app|version") {
        resolver.resolve(app.context().version);
        return;
    }
    // Listeners live in the page; the host sends every event to the window's page.
    if (call.command == "plugin:event|listen" || call.command == "plugin:event|unlisten") {
        resolver.resolve(nullptr);
        return;
    }
    resolver.reject("command " + call.command + " not allowed");
}

}
