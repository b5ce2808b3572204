// Player text clean-up and the chat rate limit.
#include "online/player_text.hpp"

#include "engine/core/utf8.hpp"

#include <algorithm>

namespace vordane {

namespace {

bool is_removed(char32_t cp) {
    if (cp < 0x20 || cp == 0x7F) return true; // C0 and DEL
    if (cp >= 0x80 && cp < 0xA0) return true; // C1
    return is_hidden_text_control(cp);
}

} // namespace

std::string sanitize_player_text(std::string_view text, size_t max_codepoints) {
    // Most texts are plain printable ASCII already within the cap: nothing to decode.
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
    if (plain && text.size() <= max_codepoints &&
        (text.empty() || (text.front() != ' ' && text.back() != ' ')))
        return std::string(text);
    std::vector<char32_t> kept;
    for (char32_t cp : utf8_decode(text)) {
        if (is_removed(cp)) continue;
        kept.push_back(cp);
    }
    auto first = std::find_if(kept.begin(), kept.end(), [](char32_t c) { return c != U' '; });
    auto last = std::find_if(kept.rbegin(), kept.rend(), [](char32_t c) { return c != U' '; }).base();
    std::string out;
    size_t count = 0;
    for (auto it = first; it < last && count < max_codepoints; ++it, ++count)
        out += utf8_encode(*it);
    // A cut may leave a space at the end.
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

bool MessageRateLimiter::allow(uint64_t now_usec) {
    if (_tokens < 0.0) {
        _tokens = _burst;
        _last_usec = now_usec;
    }
    if (now_usec > _last_usec && _refill > 0.0) {
        _tokens =
            std::min<double>(_burst, _tokens + static_cast<double>(now_usec - _last_usec) / 1e6 / _refill);
        _last_usec = now_usec;
    }
    if (_tokens < 1.0) return false;
    _tokens -= 1.0;
    return true;
}

} // namespace vordane
