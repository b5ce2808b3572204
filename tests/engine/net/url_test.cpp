// URL pieces: percent-encoding of path segments and query values, the strict reading of a base URL, and
// which hosts count as loopback.
#include "engine/net/url.hpp"

#include <gtest/gtest.h>

namespace vordane {
namespace {

// "ñ" is two bytes in UTF-8 and gives two escapes, so the encoding works byte by byte. "%" is
// escaped too, so encoding a text twice changes it again.
TEST(Url, PercentEncodingKeepsOnlyUnreservedCharacters) {
    EXPECT_EQ(percent_encode("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(percent_encode("a b/c?d&e=f#g%"), "a%20b%2Fc%3Fd%26e%3Df%23g%25");
    EXPECT_EQ(percent_encode("ñ"), "%C3%B1");
    EXPECT_EQ(percent_encode(""), "");
}

TEST(Url, BaseUrlsAreReadStrictly) {
    auto url = parse_http_url("HTTPS://Api.Example.com:8443/base");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->host, "api.example.com");
    EXPECT_EQ(url->port, 8443);
    EXPECT_EQ(url->path, "/base");
    // The brackets stay in the host, so the port begins after "]" and not at the first colon.
    auto v6 = parse_http_url("http://[::1]:9000");
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host, "[::1]");
    EXPECT_EQ(v6->port, 9000);
    // Port 65536 is one past the largest 16-bit value.
    for (const char* bad : {"", "api.example.com", "ws://x", "https://", "https://:80", "https://a:0",
                            "https://a:65536", "https://a:8x", "https://u@a", "https://a?b", "https://a b",
                            "https://a\tb", "https://[::1", "https://-a", "https://a_b"}) {
        // A fresh string for each URL, so that a reason left by an earlier one cannot satisfy the
        // check.
        std::string reason;
        EXPECT_FALSE(parse_http_url(bad, &reason)) << bad;
        EXPECT_FALSE(reason.empty()) << bad;
    }
}

TEST(Url, LoopbackHosts) {
    for (const char* host : {"localhost", "LOCALHOST", "127.0.0.1", "127.255.0.9", "[::1]"})
        EXPECT_TRUE(is_loopback_host(host)) << host;
    // A prefix match on "127." or "localhost" would wrongly accept several of these.
    for (const char* host : {"127.0.0.1.example", "128.0.0.1", "10.0.0.1", "127.0.0", "127.0.0.256",
                             "0177.0.0.1", "[::2]", "example.com", "localhost.example"})
        EXPECT_FALSE(is_loopback_host(host)) << host;
}

} // namespace
} // namespace vordane
