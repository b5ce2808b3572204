// URL pieces for the HTTP clients: percent-encoding of path segments and query values, and a strict
// reading of a base URL ("scheme://host[:port][/path]") so that a setting can be checked before any
// request goes out. Only http and https are known.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vordane {

// Every byte except the unreserved characters A-Z a-z 0-9 - . _ ~ becomes %XX (upper-case hex), so the
// text can stand in a path segment or a query value without changing the URL's shape.
std::string percent_encode(std::string_view text);

struct HttpUrl {
    std::string scheme; // "http" or "https", lower case
    std::string host;   // lower case; an IPv6 literal keeps its brackets ("[::1]")
    int port = 0;       // 0 when not given
    std::string path;   // "" or beginning with "/"
};

// nullopt (and `reason` filled) for anything but an http(s) URL with a host, an optional port from 1 to
// 65535 and an optional path; user names, passwords, queries, fragments, spaces and control characters
// are refused.
std::optional<HttpUrl> parse_http_url(std::string_view text, std::string* reason = nullptr);

// localhost, 127.0.0.0/8 in dotted form, and [::1].
bool is_loopback_host(std::string_view host);

} // namespace vordane
