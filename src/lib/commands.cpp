/*
 * Rejects each call it receives with a text naming the command.
 */
#include "lib/commands.hpp"

namespace tarvello {

void invoke_handler(shell::AppHandle&, shell::Invoke invoke)
{
    invoke.resolver.reject("command " + invoke.command + " not found");
}

}
