/*
 * Checks which request paths are forwarded to the service and which URL they become. The table
 * tests follow one route: is_safe_api_path judges the path, and only a path it accepts goes to
 * build_service_url, which joins it to the service origin. For whole request URIs,
 * split_request_uri first separates the path from the query. The last test calls build_service_url
 * directly to look at the origin by itself.
 */
#include "api/api_scheme.hpp"

#include <gtest/gtest.h>

namespace tarvello::api {
namespace {

constexpr std::string_view kOrigin = "https://tarvello.example";

TEST(ApiPath, ForwardsOnlyPathsThatStayUnderApi)
{
    struct Case {
        const char* path;
        std::optional<std::string> forwarded_to;
    };
    // The accepted rows mark the edges of the rule. "..x" and "..." only begin like dot segments,
    // and "a%2eb" holds an encoded dot inside a longer name, so all three pass. Escapes are
    // forwarded as written, not decoded. The prefix is case-sensitive and needs its closing slash,
    // which refuses "/API/v1/x", "/apix/v1" and the bare "/api".
    const Case cases[] = {
        { "/api", std::nullopt },
        { "/api/", "https://tarvello.example/api/" },
        { "/api/v1/library", "https://tarvello.example/api/v1/library" },
        { "/api//x", "https://tarvello.example/api//x" },
        { "/api/v1/..x", "https://tarvello.example/api/v1/..x" },
        { "/api/v1/...", "https://tarvello.example/api/v1/..." },
        { "/api/v1/x%20y", "https://tarvello.example/api/v1/x%20y" },
        { "/api/v1/a%2eb", "https://tarvello.example/api/v1/a%2eb" },
        { "", std::nullopt },
        { "/", std::nullopt },
        { "/API/v1/x", std::nullopt },
        { "/apix/v1", std::nullopt },
        { "api/v1/x", std::nullopt },
        { "/v1/api/x", std::nullopt },
        // Dot segments as written.
        { "/api/v1/./x", std::nullopt },
        { "/api/v1/../x", std::nullopt },
        { "/api/v1/x/..", std::nullopt },
        { "/api/v1/x/.", std::nullopt },
        { "/api/..", std::nullopt },
        // Dot segments the service would decode.
        { "/api/%2e%2e/x", std::nullopt },
        { "/api/%2E%2E/x", std::nullopt },
        { "/api/v1/.%2e/x", std::nullopt },
        { "/api/v1/%2e./x", std::nullopt },
        { "/api/v1/%2e/x", std::nullopt },
        { "/api/v1/x/%2e%2e", std::nullopt },
        { "/api/v1%2f..%2fadmin", std::nullopt },
        { "/api/v1/%2f%2e%2e", std::nullopt },
        // Backslashes, which some servers take for separators.
        { "/api/v1\\..\\admin", std::nullopt },
        { "/api/v1/x\\y", std::nullopt },
        { "/api/v1/%5c..%5cadmin", std::nullopt },
        { "/api/v1/%5C", std::nullopt },
        // Escapes that are not escapes, and a NUL.
        { "/api/v1/%zz", std::nullopt },
        { "/api/v1/%2", std::nullopt },
        { "/api/v1/%00", std::nullopt },
        // What the client's URL parser would take for another host or a scheme.
        { "/api/v1/x y", std::nullopt },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.path);
        // A nullopt can come from either step, so a refused row does not tell which of the two
        // turned the path down.
        auto url = is_safe_api_path(item.path) ? build_service_url(kOrigin, item.path, std::nullopt) : std::nullopt;
        EXPECT_EQ(url, item.forwarded_to);
    }
}

TEST(ApiPath, KeepsTheQueryAndIgnoresTheSchemeHostAndFragment)
{
    struct Case {
        const char* uri;
        std::optional<std::string> forwarded_to;
    };
    const Case cases[] = {
        { "api://localhost/api/v1/search?q=a%20b&limit=5", "https://tarvello.example/api/v1/search?q=a%20b&limit=5" },
        { "api://elsewhere.example/api/v1/me", "https://tarvello.example/api/v1/me" },
        { "api://localhost/api/v1/me#part", "https://tarvello.example/api/v1/me" },
        { "api://localhost/api/v1/me?next=/../admin", "https://tarvello.example/api/v1/me?next=/../admin" },
        { "api://localhost?/api/v1/me", std::nullopt },
        { "api://localhost", std::nullopt },
        { "api://localhost/../api/v1/me", std::nullopt },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.uri);
        auto [path, query] = split_request_uri(item.uri);
        auto url = is_safe_api_path(path) ? build_service_url(kOrigin, path, query) : std::nullopt;
        EXPECT_EQ(url, item.forwarded_to);
    }
}

TEST(ApiPath, TheBuiltUrlMustKeepTheServiceOrigin)
{
    // A service origin with a port and a path that, glued on, reads as another authority.
    EXPECT_EQ(build_service_url("http://127.0.0.1:47831", "/api/v1/x", std::nullopt), "http://127.0.0.1:47831/api/v1/x");
    // The "@" would end a user name only before the first slash. Here it follows "/api/", so it is
    // plain path text and the host remains the service's.
    EXPECT_EQ(build_service_url("https://tarvello.example", "/api/@evil.example/x", std::nullopt), "https://tarvello.example/api/@evil.example/x");
    // Without a usable origin there is no URL at all, even for a path that would pass.
    EXPECT_EQ(build_service_url("not an origin", "/api/v1/x", std::nullopt), std::nullopt);
}

}
}
