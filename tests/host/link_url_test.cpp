/*
 * Checks which parts parse_url and url_scheme take from fixed link strings, and which malformed
 * links parse_url refuses with an empty result.
 */
#include "lib/link_url.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvello {
namespace {

TEST(LinkUrl, reads_links_as_a_browser_would)
{
    auto url = parse_url("TarVello://user:pw@Host:42/a/b/../c/?q=1#frag");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "tarvello");
    EXPECT_EQ(url->host, "Host");
    EXPECT_TRUE(url->has_credentials);
    EXPECT_EQ(url->port, 42);
    // The ".." removes "b" before it, and the slash after "c" leaves an empty last segment: a, b,
    // .., c, "" becomes a, c, "".
    EXPECT_EQ(url->segments, (std::vector<std::string> { "a", "c", "" }));
    EXPECT_EQ(url->query, "q=1");
    EXPECT_EQ(url->fragment, "frag");

    auto encoded = parse_url("tarvello://track/caf\xC3\xA9 x?a b");
    ASSERT_TRUE(encoded);
    EXPECT_EQ(encoded->segments, std::vector<std::string> { "caf%C3%A9%20x" });
    EXPECT_EQ(encoded->query, "a%20b");

    for (const char* bad : { "", "1tarvello://x", "tarvello", "tarvello://h:x/", "tarvello://:80/", "tarvello://u@/", "tarvello://a b/", "https:///" })
        EXPECT_FALSE(parse_url(bad)) << bad;
    EXPECT_EQ(url_scheme(" HTTPS://example.com"), "https");
    EXPECT_EQ(url_scheme("//evil"), std::nullopt);
}

}
}
