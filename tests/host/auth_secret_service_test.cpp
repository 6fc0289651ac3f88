// The session against a real Secret Service: gnome-keyring-daemon, started by the test on the
// session bus with an unlocked keyring in a temporary home, and checked with secret-tool.
// The "...Integration" suites run under dbus-run-session in the test command.

#include "auth/commands.hpp"
#include "auth_fakes.hpp"
#include "platform/linux/secret_service_store.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tarvello::testing {
namespace {

constexpr const char* kSecretsName = "org.freedesktop.secrets";

bool bus_name_has_owner(const char* name)
{
    g_autoptr(GError) error = nullptr;
    g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus)
        return false;
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    gboolean owned = FALSE;
    if (reply)
        g_variant_get(reply, "(b)", &owned);
    return owned;
}

bool on_path(const char* program)
{
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// What `secret-tool lookup` prints for the entry, nullopt when it finds none.
std::optional<std::string> secret_tool_lookup(const std::string& account)
{
    std::string command = "secret-tool lookup service " + std::string(kAppId) + " account '" + account + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string output;
    char buffer[256];
    while (auto n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    int status = pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

class SecretServiceIntegration : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no session bus (DBUS_SESSION_BUS_ADDRESS is unset); run under dbus-run-session";
        if (!on_path("gnome-keyring-daemon") || !on_path("secret-tool"))
            GTEST_SKIP() << "gnome-keyring-daemon or secret-tool is not installed";
        // Never replace a keyring that already serves this bus: it may be the user's own.
        if (bus_name_has_owner(kSecretsName))
            GTEST_SKIP() << "a Secret Service already runs on this bus; run under dbus-run-session";
        start_keyring(with_login_keyring());
    }

    // Whether the daemon sets up an unlocked login keyring (the default collection).
    virtual bool with_login_keyring() const { return true; }

    void TearDown() override
    {
        if (m_keyring > 0) {
            kill(m_keyring, SIGTERM);
            waitpid(m_keyring, nullptr, 0);
        }
        if (!m_home.empty())
            std::filesystem::remove_all(m_home);
    }

    // gnome-keyring-daemon --unlock reads the login keyring's password from stdin and creates
    // that keyring unlocked when it does not exist yet.
    void start_keyring(bool unlock)
    {
        char home_template[] = "/tmp/tarvello-keyring-XXXXXX";
        ASSERT_NE(mkdtemp(home_template), nullptr);
        m_home = home_template;
        int input[2];
        ASSERT_EQ(pipe(input), 0);
        m_keyring = fork();
        ASSERT_GE(m_keyring, 0);
        if (m_keyring == 0) {
            dup2(input[0], STDIN_FILENO);
            close(input[0]);
            close(input[1]);
            setenv("HOME", m_home.c_str(), 1);
            setenv("XDG_DATA_HOME", (m_home + "/data").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", m_home.c_str(), 1);
            if (unlock)
                execlp("gnome-keyring-daemon", "gnome-keyring-daemon", "--foreground", "--replace", "--unlock", "--components=secrets", nullptr);
            else
                execlp("gnome-keyring-daemon", "gnome-keyring-daemon", "--foreground", "--replace", "--components=secrets", nullptr);
            _exit(127);
        }
        close(input[0]);
        if (!unlock) {
            close(input[1]);
            wait_for_bus_name();
            return;
        }
        const char password[] = "integration-test-password";
        ASSERT_EQ(write(input[1], password, sizeof password - 1), static_cast<ssize_t>(sizeof password - 1));
        close(input[1]);
        wait_for_bus_name();
    }

    void wait_for_bus_name()
    {
        for (int i = 0; i < 100 && !bus_name_has_owner(kSecretsName); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(bus_name_has_owner(kSecretsName)) << "gnome-keyring-daemon did not appear on the bus";
    }

private:
    pid_t m_keyring { -1 };
    std::string m_home;
};

TEST_F(SecretServiceIntegration, refresh_token_is_kept_in_the_keyring_across_runs_and_removed_by_sign_out)
{
    std::string account;
    {
        AuthFixture first(std::make_shared<platform::SecretServiceStore>());
        account = first.state.credential_account();
        first.transport->on("POST /api/v1/auth/login",
            [&](const net::HttpRequest&) { return answer(200, token_pair("at-1", "rt-1", first.now_ms + 3'600'000)); });
        first.transport->on("GET /api/v1/me", [](const net::HttpRequest&) { return answer(200, me_answer("u1", "a@tarvello.test")); });
        auto status = run(first.runtime, auth::auth_login(first.state, "a@tarvello.test", "pw"));
        ASSERT_TRUE(status) << status.error().message;
        EXPECT_EQ(secret_tool_lookup(account), "rt-1");
    }

    // A new run finds the token, refreshes with it and keeps the rotated one.
    AuthFixture second(std::make_shared<platform::SecretServiceStore>());
    EXPECT_EQ(second.state.credential_get(), "rt-1");
    second.transport->on("POST /api/v1/auth/refresh", [&](const net::HttpRequest& request) {
        EXPECT_EQ(Json::parse(request.body)["refreshToken"], "rt-1");
        return answer(200, token_pair("at-2", "rt-2", second.now_ms + 3'600'000));
    });
    second.transport->on("POST /api/v1/auth/logout", [](const net::HttpRequest&) { return answer(200, Json::object()); });
    auto token = run(second.runtime, second.state.valid_access_token());
    ASSERT_TRUE(token);
    EXPECT_EQ(*token, auth::MaybeToken("at-2"));
    EXPECT_EQ(secret_tool_lookup(account), "rt-2");

    run(second.runtime, auth::auth_logout(second.state));
    EXPECT_EQ(secret_tool_lookup(account), std::nullopt);
    EXPECT_EQ(second.state.credential_get(), std::nullopt);
}

// A Secret Service started on demand with no keyring set up, as on a desktop that never made
// one: it can keep nothing, so sign-in keeps the session in memory for the run instead of failing.
class SecretServiceWithoutKeyringIntegration : public SecretServiceIntegration {
protected:
    bool with_login_keyring() const override { return false; }
};

TEST_F(SecretServiceWithoutKeyringIntegration, sign_in_keeps_the_session_in_memory_and_says_so_once)
{
    platform::SecretServiceStore store;
    auto written = store.write("tarvello-test", "nobody", "secret");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().code, platform::kNoSecretService);

    AuthFixture fixture(std::make_shared<platform::SecretServiceStore>());
    int notices = 0;
    fixture.state.on_memory_only_session([&] { ++notices; });
    fixture.transport->on("POST /api/v1/auth/login",
        [&](const net::HttpRequest&) { return answer(200, token_pair("at-1", "rt-1", fixture.now_ms + 3'600'000)); });
    fixture.transport->on("GET /api/v1/me", [](const net::HttpRequest&) { return answer(200, me_answer("u1", "a@tarvello.test")); });
    auto status = run(fixture.runtime, auth::auth_login(fixture.state, "a@tarvello.test", "pw"));
    ASSERT_TRUE(status) << status.error().message;
    EXPECT_EQ(fixture.state.credential_get(), "rt-1");
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(secret_tool_lookup(fixture.state.credential_account()), std::nullopt);
}

}
}
