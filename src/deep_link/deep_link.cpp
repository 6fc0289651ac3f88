#include "deep_link/deep_link.hpp"

#include "shell/shell.hpp"

#include <utility>

namespace tarvello::deep_link {

std::optional<std::string> deep_link_ready(DeepLinkState& state)
{
    std::lock_guard lock(state.mutex);
    state.ready = true;
    return std::exchange(state.pending_path, std::nullopt);
}

void on_second_instance(shell::AppHandle& app, std::vector<std::string> args, std::string)
{
    app.deep_links().handle_cli_arguments(args);
    if (auto window = app.get_window("main")) {
        window->show();
        window->unminimize();
        window->set_focus();
    }
}

}
