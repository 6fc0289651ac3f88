#pragma once

// What the offline tests share: the loopback test service started once per test program, a
// temporary data folder, and a way to run a command's coroutine to its end.

#include "fakes.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tarvello {

inline void PrintTo(const Error& error, std::ostream* out)
{
    *out << "{" << error.code << ", " << error.message << "}";
}

}

namespace tarvello::testing {

inline std::filesystem::path repository_root()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

// The test service on a free loopback port, for the whole test program.
class TestService {
public:
    static TestService& instance()
    {
        static TestService service;
        return service;
    }

    bool running() const { return !m_origin.empty(); }
    const std::string& origin() const { return m_origin; }
    std::string url(const std::string& path_and_query) const { return m_origin + path_and_query; }

    ~TestService()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

private:
    TestService()
    {
        int pipe_fds[2];
        if (::pipe(pipe_fds) != 0)
            return;
        auto script = (repository_root() / "tests/service/start.mjs").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
        const char* argv[] = { "node", script.c_str(), "--port", "0", nullptr };
        int spawned = posix_spawnp(&m_pid, "node", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe_fds[1]);
        if (spawned != 0) {
            m_pid = -1;
            ::close(pipe_fds[0]);
            return;
        }
        // "tarvello test service ready on http://127.0.0.1:<port>"
        std::string line;
        char c;
        while (::read(pipe_fds[0], &c, 1) == 1 && c != '\n')
            line.push_back(c);
        ::close(pipe_fds[0]);
        auto at = line.find("http://127.0.0.1:");
        if (at != std::string::npos)
            m_origin = line.substr(at);
    }

    pid_t m_pid { -1 };
    std::string m_origin;
};

// A fake application whose data folder is a fresh temporary folder, with a main window that
// records the events it is sent.
struct OfflineApp {
    OfflineApp()
    {
        char pattern[] = "/tmp/tarvello-offline-XXXXXX";
        root = ::mkdtemp(pattern);
        app.data_dir = root / "data";
        window = app.add_window("main");
    }
    ~OfflineApp()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::filesystem::path folder() const { return app.data_dir / "offline"; }

    // Starts a command's coroutine on the runtime.
    template<typename T>
    std::future<T> start(boost::asio::awaitable<T> task)
    {
        auto promise = std::make_shared<std::promise<T>>();
        auto future = promise->get_future();
        boost::asio::co_spawn(app.runtime().executor(), settle(promise, std::move(task)), boost::asio::detached);
        return future;
    }

    // Runs a command's coroutine to its end.
    template<typename T>
    T run(boost::asio::awaitable<T> task)
    {
        auto future = start(std::move(task));
        if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
            throw std::runtime_error("the command did not finish");
        return future.get();
    }

    std::filesystem::path root;
    FakeApp app;
    std::shared_ptr<FakeWindow> window;

private:
    template<typename T>
    static boost::asio::awaitable<void> settle(std::shared_ptr<std::promise<T>> promise, boost::asio::awaitable<T> task)
    {
        auto value = co_await std::move(task);
        promise->set_value(std::move(value));
    }
};

inline std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The bytes the test service's generated bodies hold: byte i is i mod 251.
inline std::string service_pattern(std::size_t length)
{
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

}
