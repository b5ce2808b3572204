#include "engine/core/utf8.hpp"

#include <utility>

namespace vordane {

namespace {

// The code point of the sequence starting at s[i] and its length; length 0 for a byte that starts no
// valid sequence (overlong forms, surrogates and values past U+10FFFF included).
std::pair<char32_t, int> decode_at(std::string_view s, size_t i) {
    auto b0 = static_cast<unsigned char>(s[i]);
    int len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + static_cast<size_t>(len) > s.size()) return {0, 0};
    char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (int k = 1; k < len; ++k) {
        auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((b & 0xC0) != 0x80) return {0, 0};
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr char32_t MIN_FOR_LEN[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < MIN_FOR_LEN[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
    return {cp, len};
}

} // namespace

std::vector<char32_t> utf8_decode(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto [cp, len] = decode_at(s, i);
        if (len == 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

std::string escape_control_characters(std::string_view s) {
    // Most text is printable ASCII, which stays as it is.
    size_t plain = 0;
    while (plain < s.size() && static_cast<unsigned char>(s[plain]) >= 0x20 &&
           static_cast<unsigned char>(s[plain]) < 0x7F)
        ++plain;
    if (plain == s.size()) return std::string(s);
    static const char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size());
    out.append(s.substr(0, plain));
    size_t i = plain;
    while (i < s.size()) {
        auto [cp, len] = decode_at(s, i);
        if (len == 0) {
            const auto b = static_cast<unsigned char>(s[i]);
            out += "\\x";
            out += HEX[b >> 4];
            out += HEX[b & 0xF];
            ++i;
            continue;
        }
        const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
        if (!control) {
            out.append(s.substr(i, static_cast<size_t>(len)));
        } else if (cp == '\n') {
            out += "\\n";
        } else if (cp == '\r') {
            out += "\\r";
        } else if (cp == '\t') {
            out += "\\t";
        } else {
            out += "\\u00";
            out += HEX[cp >> 4];
            out += HEX[cp & 0xF];
        }
        i += static_cast<size_t>(len);
    }
    return out;
}

std::string utf8_encode(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

bool is_hidden_text_control(char32_t cp) {
    if (cp == 0xAD) return true;                   // soft hyphen
    if (cp == 0x061C) return true;                 // Arabic letter mark
    if (cp >= 0x200B && cp <= 0x200F) return true; // zero-width space, non-joiner, joiner; LRM, RLM
    if (cp == 0x2028 || cp == 0x2029) return true; // line and paragraph separators
    if (cp >= 0x202A && cp <= 0x202E) return true; // bidirectional embeddings and overrides
    if (cp >= 0x2060 && cp <= 0x2064) return true; // word joiner and the invisible operators
    if (cp >= 0x2066 && cp <= 0x2069) return true; // bidirectional isolates
    if (cp == 0xFEFF) return true;                 // zero-width no-break space (byte-order mark)
    return cp >= 0xE0000 && cp <= 0xE007F;         // tag characters
}

bool is_zero_width_codepoint(char32_t cp) {
    return (cp >= 0xFE00 && cp <= 0xFE0F) ||   // variation selectors (emoji presentation U+FE0F)
           (cp >= 0xE0100 && cp <= 0xE01EF) || // variation selectors supplement
           (cp >= 0x200B && cp <= 0x200F) ||   // zero-width space, joiners, direction marks
           cp == 0x2060 || cp == 0xFEFF;       // word joiner, byte-order mark
}

} // namespace vordane
