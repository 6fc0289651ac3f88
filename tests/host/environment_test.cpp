/*
 * Checks that `set_environment_until_restored` applies its settings and returns a function that
 * puts the earlier values back. The tests change the environment of their own process, so they use
 * variable names of their own and unset them at the end.
 */
#include "shell/environment.hpp"

#include <gtest/gtest.h>

#include <glib.h>

#include <array>
#include <optional>
#include <string>

namespace tarvello::shell {
namespace {

// `g_getenv` gives null for an unset variable and "" for an empty one. The optional keeps the two
// apart, so restoring one as the other fails the comparison.
std::optional<std::string> variable(const char* name)
{
    const char* value = g_getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// What the client sets to keep GL out of its own process must reach no process it starts
// later; a value the user gave (another EGL vendor, say) must reach them as given.
TEST(Environment, sets_for_a_while_then_puts_back_what_was_there)
{
    struct Case {
        const char* name;
        std::optional<std::string> before;
    };
    const std::array cases {
        Case { "unset_before", std::nullopt },
        Case { "set_before", std::string("/usr/share/glvnd/egl_vendor.d/10_other.json") },
        Case { "empty_before", std::string() },
    };
    constexpr const char* kA = "TARVELLO_TEST_ENV_A";
    constexpr const char* kB = "TARVELLO_TEST_ENV_B";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : { kA, kB }) {
            if (c.before)
                g_setenv(name, c.before->c_str(), TRUE);
            else
                g_unsetenv(name);
        }
        const std::array<EnvironmentSetting, 2> settings { { { kA, "disable" }, { kB, "/nonexistent" } } };
        auto restore = set_environment_until_restored(settings);
        EXPECT_EQ(variable(kA), "disable");
        EXPECT_EQ(variable(kB), "/nonexistent");
        restore();
        EXPECT_EQ(variable(kA), c.before);
        EXPECT_EQ(variable(kB), c.before);
    }
    g_unsetenv(kA);
    g_unsetenv(kB);
}

TEST(Environment, a_variable_named_twice_ends_as_it_was_first)
{
    constexpr const char* kName = "TARVELLO_TEST_ENV_TWICE";
    g_setenv(kName, "mine", TRUE);
    // The second entry finds "one" already in place. If that were saved and put back last, the
    // variable would end as "one" instead of "mine".
    const std::array<EnvironmentSetting, 2> settings { { { kName, "one" }, { kName, "two" } } };
    auto restore = set_environment_until_restored(settings);
    EXPECT_EQ(variable(kName), "two");
    restore();
    EXPECT_EQ(variable(kName), "mine");
    g_unsetenv(kName);
}

}
}
