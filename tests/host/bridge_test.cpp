#include "config/context.hpp"
#include "shell/bridge.hpp"

#include <gtest/gtest.h>

namespace tarvello::shell {
namespace {

constexpr std::string_view kNonce = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

TEST(Bridge, accepts_only_messages_from_the_page_with_this_runs_nonce)
{
    struct Case {
        const char* name;
        Json message;
        const char* page;
        bool accepted;
    };
    Json good { { "nonce", kNonce }, { "cmd", "auth_status" }, { "args", Json::object() } };
    auto with = [&](const char* key, Json value) {
        Json copy = good;
        copy[key] = std::move(value);
        return copy;
    };
    auto without = [&](const char* key) {
        Json copy = good;
        copy.erase(key);
        return copy;
    };
    std::vector<Case> cases {
        { "own_page", good, "app://localhost/library", true },
        { "own_page_root", good, "app://localhost", true },
        { "look_alike_host", good, "app://localhost.evil/", false },
        { "user_info", good, "app://user@localhost/", false },
        { "other_scheme", good, "https://localhost/", false },
        { "no_page", good, "", false },
        { "wrong_nonce", with("nonce", std::string(kNonce.size(), 'f')), "app://localhost/", false },
        { "nonce_prefix", with("nonce", std::string(kNonce.substr(0, 10))), "app://localhost/", false },
        { "missing_nonce", without("nonce"), "app://localhost/", false },
        { "nonce_not_a_string", with("nonce", 5), "app://localhost/", false },
        { "missing_command", without("cmd"), "app://localhost/", false },
        { "empty_command", with("cmd", ""), "app://localhost/", false },
        { "arguments_not_an_object", with("args", Json::array()), "app://localhost/", false },
        { "arguments_absent", without("args"), "app://localhost/", true },
        { "not_an_object", Json::array({ 1, 2 }), "app://localhost/", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto call = parse_bridge_message(c.message, kNonce, c.page);
        EXPECT_EQ(call.has_value(), c.accepted);
    }
}

TEST(Bridge, keeps_command_and_arguments_intact)
{
    Json args { { "trackId", "t-1" }, { "bytes", 1234567890123 }, { "nested", { { "a", Json::array({ 1, "two", nullptr }) } } }, { "text", "é ☃ \u2028" } };
    auto call = parse_bridge_message({ { "nonce", kNonce }, { "cmd", "offline_verify" }, { "args", args } }, kNonce, "app://localhost/");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->command, "offline_verify");
    EXPECT_EQ(call->args, args);

    auto reply = bridge_reply(true, args);
    EXPECT_EQ(Json::parse(reply.dump()), (Json { { "ok", true }, { "value", args } }));
    EXPECT_EQ(bridge_reply(false, "nope"), (Json { { "ok", false }, { "error", "nope" } }));
}

TEST(Bridge, event_scripts_carry_the_payload_as_ascii_json)
{
    auto script = event_dispatch_script("tarvello://navigate", { { "path", "/track/\u2028</script>" } });
    EXPECT_EQ(script.find("\xe2\x80\xa8"), std::string::npos) << "line separators must be escaped";
    EXPECT_NE(script.find(R"("tarvello://navigate")"), std::string::npos);
    EXPECT_NE(script.find(R"(\u2028)"), std::string::npos);
}

TEST(Bridge, the_init_script_embeds_the_nonce_once_and_a_fresh_nonce_each_run)
{
    auto first = make_bridge_nonce();
    auto second = make_bridge_nonce();
    EXPECT_EQ(first.size(), 64u);
    EXPECT_NE(first, second);
    auto script = bridge_init_script(first);
    EXPECT_NE(script.find("\"" + first + "\""), std::string::npos);
}

// A message whose arguments hold `levels` nested arrays (or objects); the message object and its
// arguments take two levels more.
std::string nested_message(size_t levels, bool objects = false)
{
    std::string text = R"({"nonce":"n","cmd":"auth_status","args":{"deep":)";
    for (size_t i = 0; i < levels; ++i)
        text += objects ? R"({"a":)" : "[";
    text += "1";
    text.append(levels, objects ? '}' : ']');
    text += "}}";
    return text;
}

TEST(Bridge, reads_messages_up_to_the_depth_limit_and_refuses_deeper_ones_without_building_them)
{
    struct Case {
        const char* name;
        std::string text;
        bool accepted;
    };
    // The message and its arguments object take two levels.
    const size_t room = kMaxMessageDepth - 2;
    std::vector<Case> cases {
        { "flat", R"({"nonce":"n","cmd":"auth_status","args":{"a":[1,{"b":null}]}})", true },
        { "at_the_limit", nested_message(room), true },
        { "objects_at_the_limit", nested_message(room, true), true },
        { "one_past_the_limit", nested_message(room + 1), false },
        { "objects_one_past_the_limit", nested_message(room + 1, true), false },
        { "ten_thousand", nested_message(10'000), false },
        { "twenty_thousand_objects", nested_message(20'000, true), false },
        { "a_hundred_thousand", nested_message(100'000), false },
        { "a_million_unclosed", std::string(1'000'000, '['), false },
        { "brackets_inside_strings_do_not_count", R"({"nonce":"n","cmd":"x","args":{"t":")" + std::string(1000, '[') + R"("}})", true },
        { "not_json", "{\"nonce\":", false },
        { "empty", "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto message = read_bridge_message(c.text);
        ASSERT_EQ(message.has_value(), c.accepted) << (message ? "" : message.error().message);
        if (!message)
            continue;
        // What passes is safe to copy, compare and write out, as the command path does.
        Json copy = *message;
        EXPECT_EQ(copy, *message);
        EXPECT_FALSE(copy.dump().empty());
    }
    auto refused = read_bridge_message(nested_message(room + 1));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "A command message may nest at most 64 levels deep.");
}

TEST(Bridge, the_init_script_refuses_arguments_it_cannot_send_and_knows_the_hosts_depth_limit)
{
    auto script = bridge_init_script(make_bridge_nonce());
    EXPECT_NE(script.find("const maxDepth = " + std::to_string(kMaxMessageDepth) + ";"), std::string::npos);
    EXPECT_NE(script.find("are nested too deeply."), std::string::npos);
    EXPECT_NE(script.find("cannot be sent."), std::string::npos);
}

TEST(Configuration, the_security_policy_names_the_linux_schemes_and_no_windows_ones)
{
    auto context = config::build_context();
    const auto& csp = context.content_security_policy;
    EXPECT_TRUE(csp.starts_with("default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self' data:; img-src 'self' data: blob: asset: https://"));
    EXPECT_NE(csp.find("connect-src 'self' api://localhost " + context.service_origin + " " + context.websocket_origin + " asset:;"), std::string::npos);
    EXPECT_NE(csp.find("media-src 'self' blob: " + context.service_origin + " asset:;"), std::string::npos);
    EXPECT_TRUE(csp.ends_with("object-src 'none'; base-uri 'self'; form-action 'none'; frame-ancestors 'none'"));
    for (const char* windows_only : { "ipc:", "localhost ", "http://asset.localhost", "http://api.localhost" })
        EXPECT_EQ(csp.find(std::string(" ") + windows_only), std::string::npos) << windows_only;
    EXPECT_EQ(config::outside_image_sources().size(), 10u);
    EXPECT_EQ(context.main_window.inner_size.width, 1280);
    EXPECT_EQ(context.main_window.min_inner_size.height, 600);
    EXPECT_FALSE(context.main_window.decorations);
}

}
}
