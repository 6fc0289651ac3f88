#pragma once

#include <functional>
#include <string_view>

// The logging facade. Its level stays off and the host installs no sink, so warnings produce no
// output; tests may install a sink to observe them.
namespace tarvello::log {

enum class Level {
    Off,
    Warn,
};

using Sink = std::function<void(Level, std::string_view target, std::string_view message)>;

void warn(std::string_view target, std::string_view message);

// For tests only: observe what would be logged. Pass nullptr to remove.
void set_sink_for_testing(Sink sink);

inline constexpr std::string_view kLibTarget = "tarvello_desktop_lib";
inline constexpr std::string_view kNotificationsTarget = "tarvello_desktop_lib::notifications";

}
