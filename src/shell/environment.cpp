/*
 * Sets environment variables and returns a closure that owns copies of the earlier values and puts
 * them back when called.
 */
#include "shell/environment.hpp"

#include <glib.h>

#include <optional>
#include <string>
#include <vector>

namespace tarvello::shell {

std::function<void()> set_environment_until_restored(std::span<const EnvironmentSetting> settings)
{
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const auto& [name, value] : settings) {
        const char* old = g_getenv(name);
        // Copied before g_setenv, which can invalidate the pointer g_getenv gave. An absent
        // variable is kept apart from an empty one.
        saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        g_setenv(name, value, TRUE);
    }
    return [saved = std::move(saved)] {
        // In reverse, so that a variable named twice ends with the value it had first.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->second)
                g_setenv(it->first.c_str(), it->second->c_str(), TRUE);
            else
                g_unsetenv(it->first.c_str());
        }
    };
}

}
