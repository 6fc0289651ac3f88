#pragma once

namespace tarvello::shell {
class AppBuilder;
}

namespace tarvello {

// Adds everything the application is made of to `builder`, in the order the shell must see it:
// plugins, the "api" scheme, the managed states, the command handler, the start-up hook and the
// window-event handler.
void register_application(shell::AppBuilder& builder);

// Builds the application and runs its event loop; answers the process's exit status.
int run(int argc, char** argv);

int app_main(int argc, char** argv);

}
