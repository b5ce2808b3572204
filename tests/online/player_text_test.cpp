// Player text: control characters and reordering marks removed, length capped by characters (not
// bytes), spaces trimmed; the chat rate limit as a token bucket.
#include "online/player_text.hpp"

#include <gtest/gtest.h>

namespace vordane {
namespace {

TEST(PlayerText, ControlCharactersGoAndLengthIsCountedInCharacters) {
    struct Case {
        std::string in;
        size_t cap;
        std::string out;
    };
    const Case cases[] = {
        {"plain", 24, "plain"},
        {"  padded  ", 24, "padded"},
        {"line\nbreak\r\n", 24, "linebreak"},
        {"\x1b[31mred", 24, "[31mred"},
        {"tab\there", 24, "tabhere"},
        {"del\x7f", 24, "del"},
        {"a\xc2\x85"
         "b",
         24, "ab"}, // NEL, a C1 control
        {"\xe2\x80\xae"
         "evil",
         24, "evil"},                                 // right-to-left override
        {"ñandú ñandú", 5, "ñandú"},                  // five characters, eleven bytes
        {"abc   def", 5, "abc"},                      // a cut never leaves a trailing space
        {"\xff\xfe", 24, "\xef\xbf\xbd\xef\xbf\xbd"}, // invalid bytes become U+FFFD
        {"\n\t", 24, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sanitize_player_text(c.in, c.cap), c.out) << c.in;
}

TEST(MessageRateLimiter, BurstThenOnePerRefill) {
    MessageRateLimiter limit(3, 1.0);
    uint64_t t = 1'000'000;
    EXPECT_TRUE(limit.allow(t));
    EXPECT_TRUE(limit.allow(t));
    EXPECT_TRUE(limit.allow(t));
    EXPECT_FALSE(limit.allow(t));
    EXPECT_FALSE(limit.allow(t + 500'000));
    EXPECT_TRUE(limit.allow(t + 1'000'000));
    EXPECT_FALSE(limit.allow(t + 1'100'000));
    // A long silence refills only up to the burst.
    t += 100'000'000;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(limit.allow(t));
    EXPECT_FALSE(limit.allow(t));
}

} // namespace
} // namespace vordane
