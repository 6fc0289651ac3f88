#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::shell {
class AppHandle;
}

namespace tarvello::deep_link {

// Whether the page has declared itself ready for navigation, and the path waiting for it.
struct DeepLinkState {
    std::mutex mutex;
    bool ready { false };
    std::optional<std::string> pending_path;
};

// The page is listening for navigation: answers the path that waited for it, if any.
std::optional<std::string> deep_link_ready(DeepLinkState& state);

// A second start of the program handed over its arguments.
void on_second_instance(shell::AppHandle& app, std::vector<std::string> args, std::string cwd);

}
