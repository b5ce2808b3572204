// Player text: control characters, reordering marks and invisible characters removed, length capped by
// characters (not bytes), spaces trimmed; the chat rate limit as a token bucket.
#include "online/player_text.hpp"

#include "engine/core/utf8.hpp"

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

TEST(PlayerText, InvisibleAndReorderingCharactersGo) {
    // Each between two letters, so that "a?b" would look like "ab" to a reader.
    struct Case {
        const char* what;
        char32_t cp;
    };
    const Case cases[] = {
        {"soft hyphen", 0x00AD},
        {"Arabic letter mark", 0x061C},
        {"zero-width space", 0x200B},
        {"zero-width non-joiner", 0x200C},
        {"zero-width joiner", 0x200D},
        {"left-to-right mark", 0x200E},
        {"right-to-left mark", 0x200F},
        {"line separator", 0x2028},
        {"paragraph separator", 0x2029},
        {"left-to-right embedding", 0x202A},
        {"right-to-left embedding", 0x202B},
        {"pop directional formatting", 0x202C},
        {"left-to-right override", 0x202D},
        {"right-to-left override", 0x202E},
        {"word joiner", 0x2060},
        {"function application", 0x2061},
        {"invisible times", 0x2062},
        {"invisible separator", 0x2063},
        {"invisible plus", 0x2064},
        {"left-to-right isolate", 0x2066},
        {"right-to-left isolate", 0x2067},
        {"first strong isolate", 0x2068},
        {"pop directional isolate", 0x2069},
        {"zero-width no-break space", 0xFEFF},
        {"language tag", 0xE0001},
        {"tag space", 0xE0020},
        {"tag letter a", 0xE0061},
        {"cancel tag", 0xE007F},
    };
    for (const Case& c : cases) {
        const std::string mark = utf8_encode(c.cp);
        EXPECT_EQ(sanitize_player_text("a" + mark + "b", 24), "ab") << c.what;
        EXPECT_EQ(sanitize_player_text(mark + mark, 24), "") << c.what;
        // Removed before the cap is counted: invisible characters take no room in the length.
        EXPECT_EQ(sanitize_player_text(mark + "abc" + mark + "de", 5), "abcde") << c.what;
    }
    // Visible neighbours of those ranges stay, as do emoji with their presentation selector.
    const Case kept[] = {
        {"no-break space", 0x00A0},
        {"Arabic comma", 0x060C},
        {"hyphen", 0x2010},
        {"en quad", 0x2000},
        {"narrow no-break space", 0x202F},
        {"superscript zero", 0x2070},
        {"variation selector 16", 0xFE0F},
        {"Khitan small script", 0x18B00},
        {"variation selector 17", 0xE0100},
    };
    for (const Case& c : kept) {
        const std::string text = "a" + utf8_encode(c.cp) + "b";
        EXPECT_EQ(sanitize_player_text(text, 24), text) << c.what;
    }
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
