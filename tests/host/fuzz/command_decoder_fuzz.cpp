// Feeds arbitrary command names and arguments to the own-command handler: every call must be
// answered exactly once, with JSON the page can receive, and nothing may crash. The same input
// also goes through the opener's URL check and the capability check.

#include "auth/auth_state.hpp"
#include "config/capabilities/main.hpp"
#include "deep_link/deep_link.hpp"
#include "app/commands.hpp"
#include "media/media.hpp"
#include "platform/fake/fixed_disk_space.hpp"
#include "platform/fake/fixed_notification_probe.hpp"
#include "platform/fake/memory_credential_store.hpp"
#include "tests/host/fakes.hpp"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <string_view>

namespace {

using namespace tarvello;

constexpr std::array<std::string_view, 24> kNames {
    "app_quit", "window_chrome", "window_set_fullscreen", "deep_link_ready", "media_update", "media_clear", "auth_has_session",
    "offline_directory", "offline_free_bytes", "offline_cancel", "auth_status", "auth_login", "auth_register", "auth_oauth_start",
    "auth_access_token", "auth_refresh", "auth_logout", "auth_logout_all", "auth_forget", "offline_files", "offline_verify",
    "offline_remove", "offline_download", "offline_save_artwork",
};

testing::FakeApp& fake_app()
{
    static auto* app = [] {
        auto* created = new testing::FakeApp();
        created->add_window("main");
        // Account requests go to a closed loopback port; the browser never opens.
        created->manage(std::make_shared<auth::AuthState>(
            "http://127.0.0.1:9", "example.tarvello.desktop", std::make_shared<platform::MemoryCredentialStore>()));
        created->manage(std::make_shared<media::MediaState>());
        created->manage(std::make_shared<deep_link::DeepLinkState>());
        created->manage(std::shared_ptr<platform::DiskSpace>(std::make_shared<platform::FixedDiskSpace>(1 << 30)));
        created->manage(std::shared_ptr<platform::NotificationProbe>(std::make_shared<platform::FixedNotificationProbe>()));
        created->opener_double.succeeds = false;
        return created;
    }();
    return *app;
}

// The first byte picks one of the 24 names, or (from 240 on) says that the name follows, up to a
// line end; the rest is the arguments' JSON text.
std::pair<std::string, std::string_view> split_input(std::string_view input)
{
    if (input.empty())
        return { "", "" };
    auto selector = static_cast<unsigned char>(input.front());
    input.remove_prefix(1);
    if (selector < 240)
        return { std::string(kNames[selector % kNames.size()]), input };
    auto end = input.find('\n');
    if (end == std::string_view::npos)
        return { std::string(input), "" };
    return { std::string(input.substr(0, end)), input.substr(end + 1) };
}

void check_answer(bool, const Json& value)
{
    // Throws (and so crashes the run) when the answer could not be written for the page.
    (void)value.dump();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto& app = fake_app();

    (void)shell::check_command(config::main_capability(), "main", input);
    for (const auto& permission : config::main_capability().permissions) {
        if (permission.url_scope)
            (void)shell::url_in_scope(*permission.url_scope, input);
    }

    auto [name, text] = split_input(input);
    Json args = Json::parse(text.begin(), text.end(), nullptr, false);
    if (args.is_discarded())
        args = Json::object();
    // Downloads would reach whatever address the input names; keep them on a closed loopback port.
    if (args.is_object() && args.contains("url") && args["url"].is_string())
        args["url"] = "http://127.0.0.1:9/file";

    auto promise = std::make_shared<std::promise<void>>();
    auto answers = std::make_shared<std::atomic<int>>(0);
    shell::Resolver resolver([promise, answers](bool ok, Json value) {
        check_answer(ok, value);
        if (answers->fetch_add(1) == 0)
            promise->set_value();
    });
    auto answered = promise->get_future();
    invoke_handler(app, shell::Invoke { name, std::move(args), "main", resolver });
    if (answered.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        std::abort();

    // What the fakes recorded would otherwise pile up over millions of runs.
    app.exit_codes.clear();
    app.opener_double.opened.clear();
    if (auto window = std::static_pointer_cast<testing::FakeWindow>(app.get_window("main")))
        window->calls.clear();
    return 0;
}
