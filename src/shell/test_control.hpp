#pragma once

// The end-to-end tests' door into a running instance: a Unix socket that speaks newline-delimited
// JSON (ping, eval, screenshot, window, second_instances, quit). Compiled into every build but
// started only by test builds.

#include "shell/shell.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvello::shell {

class GtkWindowImpl;

class TestControl {
public:
    using MainWindow = std::function<std::shared_ptr<GtkWindowImpl>()>;
    using SecondInstances = std::function<std::vector<std::vector<std::string>>()>;

    static std::unique_ptr<TestControl> start(const std::string& path, AppHandle& app, MainWindow main_window, SecondInstances second_instances);
    ~TestControl();

    class Impl;

private:
    explicit TestControl(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}
