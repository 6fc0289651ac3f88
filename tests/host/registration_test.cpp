/*
 * Runs the application's registration against a builder that starts nothing and only writes down
 * what it is given. One test compares the whole list of entries, so an added, dropped or moved
 * registration fails it; the other looks at what the names alone cannot show, namely that
 * callbacks are set and that each state is filed under the right type.
 */
#include "auth/auth_state.hpp"
#include "deep_link/deep_link.hpp"
#include "app/app.hpp"
#include "media/media.hpp"
#include "platform/disk_space.hpp"
#include "platform/notification_probe.hpp"
#include "shell/shell.hpp"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

// Records every registration in the order the application makes it.
class RecordingBuilder final : public shell::AppBuilder {
public:
    AppBuilder& plugin(shell::Plugin plugin) override
    {
        // The name has to be read before the plugin is moved away on the next line.
        entries.push_back("plugin " + plugin.name);
        plugins.push_back(std::move(plugin));
        return *this;
    }
    AppBuilder& register_asynchronous_uri_scheme_protocol(std::string scheme, shell::SchemeHandler) override
    {
        entries.push_back("scheme " + scheme);
        return *this;
    }
    // The value arrives without its type, so the recorder keeps the type index and whether there
    // was a value, and lets the value itself go.
    AppBuilder& manage_state(std::type_index type, std::string name, std::shared_ptr<void> value) override
    {
        entries.push_back("state " + name);
        states.emplace_back(type, value != nullptr);
        return *this;
    }
    AppBuilder& invoke_handler(shell::InvokeHandler handler) override { return add("invoke handler", handler != nullptr); }
    AppBuilder& setup(shell::SetupHook hook) override { return add("setup hook", hook != nullptr); }
    AppBuilder& on_window_event(shell::WindowEventHandler handler) override { return add("window events", handler != nullptr); }

    std::vector<std::string> entries;
    std::vector<shell::Plugin> plugins;
    std::vector<std::pair<std::type_index, bool>> states;

private:
    // An empty handler is recorded under a different text, such as "setup hook (missing)", so the
    // order test fails for it as well.
    AppBuilder& add(const char* what, bool present)
    {
        entries.push_back(present ? what : std::string(what) + " (missing)");
        return *this;
    }
};

TEST(Registration, happens_in_the_order_the_shell_must_see_it)
{
    RecordingBuilder builder;
    register_application(builder);
    std::vector<std::string> expected {
        "plugin single-instance",
        "plugin deep-link",
        "plugin navigation-guard",
        "plugin opener",
        "plugin notification",
        "plugin os",
        "plugin process",
        "scheme api",
        "state AuthState",
        "state MediaState",
        "state DeepLinkState",
        "state DiskSpace",
        "state NotificationProbe",
        "invoke handler",
        "setup hook",
        "window events",
    };
    EXPECT_EQ(builder.entries, expected);
}

TEST(Registration, wires_the_hooks_and_states_it_names)
{
    RecordingBuilder builder;
    register_application(builder);
    // Stops the test before the fixed indices below could reach past the end. Index 0 is the
    // single-instance plugin and 2 the navigation guard, as the order test lays down.
    ASSERT_EQ(builder.plugins.size(), 7u);
    EXPECT_TRUE(builder.plugins[0].on_second_instance) << "the single-instance plugin needs its callback";
    EXPECT_TRUE(builder.plugins[2].on_navigation) << "the navigation guard is a navigation hook";
    EXPECT_FALSE(builder.plugins[2].on_second_instance);
    // States are looked at by type here because the name is a free string: a state registered
    // under the right name but the wrong type would pass the order test.
    std::vector<std::pair<std::type_index, bool>> expected {
        { typeid(auth::AuthState), true },
        { typeid(media::MediaState), true },
        { typeid(deep_link::DeepLinkState), true },
        { typeid(platform::DiskSpace), true },
        { typeid(platform::NotificationProbe), true },
    };
    EXPECT_EQ(builder.states, expected);
}

}
}
