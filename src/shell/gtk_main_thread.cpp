/*
 * Moves a closure to the heap and runs it once on the default main context, inline when the caller
 * already owns that context.
 */
#include "shell/gtk_internal.hpp"

namespace tarvello::shell {

namespace {

struct MainTask {
    std::function<void()> task;
};

gboolean run_main_task(gpointer data)
{
    static_cast<MainTask*>(data)->task();
    return G_SOURCE_REMOVE;
}

void free_main_task(gpointer data)
{
    delete static_cast<MainTask*>(data);
}

}

void invoke_on_main(std::function<void()> task)
{
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_main_task, new MainTask { std::move(task) }, free_main_task);
}

}
