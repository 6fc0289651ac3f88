#pragma once

// The links this process was started with, and those later starts hand over.

#include "shell/shell.hpp"

#include <functional>
#include <string>
#include <vector>

namespace tarvello::shell {

class LinkPlugin final : public DeepLinks {
public:
    void set_schemes(std::vector<std::string> schemes) { m_schemes = std::move(schemes); }
    void set_start_arguments(std::vector<std::string> args) { m_start_arguments = std::move(args); }

    std::vector<std::string> current() const override
    {
        std::vector<std::string> links;
        for (size_t i = 1; i < m_start_arguments.size(); ++i) {
            if (is_link(m_start_arguments[i]))
                links.push_back(m_start_arguments[i]);
        }
        return links;
    }

    void on_open_urls(std::function<void(std::vector<std::string>)> handler) override { m_handlers.push_back(std::move(handler)); }

    void handle_cli_arguments(const std::vector<std::string>& args) override
    {
        // The program path comes first; a link is announced when it is the only argument after it.
        if (args.size() != 2 || !is_link(args[1]))
            return;
        for (const auto& handler : m_handlers)
            handler({ args[1] });
    }

private:
    bool is_link(const std::string& argument) const;

    std::vector<std::string> m_schemes;
    std::vector<std::string> m_start_arguments;
    std::vector<std::function<void(std::vector<std::string>)>> m_handlers;
};

}
