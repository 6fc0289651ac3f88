/*
 * Checks that stray bytes become U+FFFD and that surrogates and cut-off sequences are refused as
 * UTF-8.
 */
#include "lib/utf8.hpp"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

TEST(Utf8, LossyText)
{
    EXPECT_EQ(lossy_utf8("/home/a/é"), "/home/a/é");
    EXPECT_EQ(lossy_utf8("/a\xff/b"), "/a\xEF\xBF\xBD/b");
    EXPECT_TRUE(is_valid_utf8("🎵"));
    EXPECT_FALSE(is_valid_utf8("\xed\xa0\x80")); // a surrogate
    EXPECT_FALSE(is_valid_utf8("\xc3"));
}

}
}
