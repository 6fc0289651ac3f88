#include "deep_link/deep_link.hpp"

#include "shell/shell.hpp"

namespace tarvello::deep_link {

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
