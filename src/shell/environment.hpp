#pragma once

// Environment variables set for a while in this process and then put back as they were, for a
// setting that must reach the libraries loaded here but not the processes started later
// (WebKit's web process inherits the environment when it starts).
//
// Main thread, before the settings' readers run and while no other thread reads the
// environment.

#include <functional>
#include <span>
#include <utility>

namespace tarvello::shell {

using EnvironmentSetting = std::pair<const char*, const char*>;

// Sets each variable and answers what puts every one back: its earlier value, or unset.
std::function<void()> set_environment_until_restored(std::span<const EnvironmentSetting> settings);

}
