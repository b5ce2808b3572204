/*
 * Cuts a base URL into scheme, host, port and path, and offers two independent helpers for
 * escaping text and recognising loopback hosts. parse_http_url first refuses bad bytes in the
 * whole text, then splits off scheme and path, then separates host from port, and passes the
 * lowered host to valid_host. The first rule that fails ends the reading, with its text stored
 * through fail. Nothing is kept between calls.
 */
#include "engine/net/url.hpp"

#include <cctype>

namespace vordane {

namespace {

// The cast to unsigned char is required because std::tolower is undefined for negative values,
// which a plain char may hold for bytes above 0x7f.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Returns false so that a bool check can report and leave in one statement. The reason pointer may
// be null, and on success the caller's string is left untouched.
bool fail(std::string* reason, const char* text) {
    if (reason) *reason = text;
    return false;
}

bool valid_host(const std::string& host, std::string* reason) {
    if (host.empty()) return fail(reason, "no host");
    if (host.front() == '[') {
        // The shortest bracketed form that passes has one character between the brackets, so "["
        // and "[]" are both refused here.
        if (host.size() < 3 || host.back() != ']') return fail(reason, "malformed IPv6 address");
        for (size_t i = 1; i + 1 < host.size(); ++i) {
            const char c = host[i];
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.')
                return fail(reason, "malformed IPv6 address");
        }
        return true;
    }
    for (char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.')
            return fail(reason, "host holds a character that is not allowed");
    if (host.front() == '.' || host.front() == '-') return fail(reason, "malformed host");
    return true;
}

// A dotted IPv4 address of four parts 0-255, read strictly (no octal, no short forms).
bool parse_ipv4(std::string_view host, int parts[4]) {
    // Each turn reads one number and, except after the fourth, the dot behind it. "127.1" fails
    // because the text ends where the second dot is due. On failure the array may be partly
    // written, so callers must check the result before reading it.
    int index = 0;
    size_t pos = 0;
    while (index < 4) {
        size_t start = pos;
        int value = 0;
        while (pos < host.size() && std::isdigit(static_cast<unsigned char>(host[pos]))) {
            value = value * 10 + (host[pos] - '0');
            // A fourth digit is refused even when the value is small, so "0001" fails, and the
            // value can't grow far enough to overflow.
            if (value > 255 || pos - start >= 3) return false;
            ++pos;
        }
        if (pos == start) return false;
        parts[index++] = value;
        if (index < 4) {
            if (pos >= host.size() || host[pos] != '.') return false;
            ++pos;
        }
    }
    return pos == host.size();
}

} // namespace

// Since "%" is itself escaped, the text must be encoded just once: "a b" gives "a%20b", and a
// second pass would give "a%2520b". A "/" becomes "%2F", so a path has to be encoded segment by
// segment.
std::string percent_encode(std::string_view text) {
    static const char* HEX = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // The unsigned type keeps the shift below within 0..15; a negative char would index outside
    // HEX.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(HEX[c >> 4]);
            out.push_back(HEX[c & 15]);
        }
    }
    return out;
}

std::optional<HttpUrl> parse_http_url(std::string_view text, std::string* reason) {
    if (text.empty()) {
        fail(reason, "empty URL");
        return std::nullopt;
    }
    for (unsigned char c : text) {
        if (c <= 0x20 || c == 0x7f) {
            fail(reason, "URL holds a space or a control character");
            return std::nullopt;
        }
    }
    const size_t sep = text.find("://");
    if (sep == std::string_view::npos) {
        fail(reason, "no scheme");
        return std::nullopt;
    }
    HttpUrl url;
    url.scheme = lower(text.substr(0, sep));
    if (url.scheme != "http" && url.scheme != "https") {
        fail(reason, "scheme is neither http nor https");
        return std::nullopt;
    }
    std::string_view rest = text.substr(sep + 3);
    // Without a slash the position is npos, so the authority takes the whole rest and the path
    // stays empty.
    const size_t path_at = rest.find('/');
    std::string_view authority = rest.substr(0, path_at);
    url.path = path_at == std::string_view::npos ? "" : std::string(rest.substr(path_at));
    if (authority.find('@') != std::string_view::npos) {
        fail(reason, "user names and passwords do not belong in the URL");
        return std::nullopt;
    }
    if (rest.find_first_of("?#") != std::string_view::npos) {
        fail(reason, "a base URL takes no query or fragment");
        return std::nullopt;
    }
    std::string_view host_part = authority;
    std::string_view port_part;
    // A bracketed address contains colons of its own, so the port can only be looked for after the
    // closing bracket.
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            fail(reason, "malformed IPv6 address");
            return std::nullopt;
        }
        host_part = authority.substr(0, close + 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                fail(reason, "malformed host");
                return std::nullopt;
            }
            port_part = after.substr(1);
            if (port_part.empty()) {
                fail(reason, "empty port");
                return std::nullopt;
            }
        }
    } else if (const size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        // The split is at the last colon. In "a:b:80" the host becomes "a:b", which valid_host
        // then refuses for its colon.
        host_part = authority.substr(0, colon);
        port_part = authority.substr(colon + 1);
        if (port_part.empty()) {
            fail(reason, "empty port");
            return std::nullopt;
        }
    }
    url.host = lower(host_part);
    if (!valid_host(url.host, reason)) return std::nullopt;
    if (!port_part.empty()) {
        int port = 0;
        for (char c : port_part) {
            // The range test runs before the next digit is added, so the number never exceeds
            // 655359 and a long digit string can't overflow the int.
            if (!std::isdigit(static_cast<unsigned char>(c)) || port > 65535) {
                fail(reason, "port is not a number from 1 to 65535");
                return std::nullopt;
            }
            port = port * 10 + (c - '0');
        }
        // Catches what the loop lets through: "0", and a value such as 70000 that passes the limit
        // on its last digit.
        if (port < 1 || port > 65535) {
            fail(reason, "port is not a number from 1 to 65535");
            return std::nullopt;
        }
        url.port = port;
    }
    return url;
}

bool is_loopback_host(std::string_view host) {
    const std::string h = lower(host);
    if (h == "localhost" || h == "[::1]") return true;
    int parts[4];
    return parse_ipv4(h, parts) && parts[0] == 127;
}

} // namespace vordane
