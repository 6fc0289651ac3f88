#include "thumbbar/thumbbar.hpp"

#include "shell/shell.hpp"

namespace tarvello::thumbbar {

Result<void> install_thumbbar(shell::AppHandle& app)
{
    if (!app.get_window("main"))
        return make_error("thumbbar", "no main window");
    return make_error("thumbbar", "this desktop has no taskbar thumbnail toolbar");
}

}
