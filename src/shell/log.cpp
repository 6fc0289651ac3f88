/*
 * Hands each warning to one process-wide sink under a mutex held during the call, so a sink must
 * not log.
 */
#include "shell/log.hpp"

#include <mutex>

namespace tarvello::log {

namespace {

std::mutex s_mutex;
Sink s_sink;

}

void warn(std::string_view target, std::string_view message)
{
    std::lock_guard lock(s_mutex);
    if (s_sink)
        s_sink(Level::Warn, target, message);
}

void set_sink_for_testing(Sink sink)
{
    std::lock_guard lock(s_mutex);
    s_sink = std::move(sink);
}

}
