// Text that one player sends and another sees (registered names, chat lines): capped in length, with
// control characters removed so nothing typed can forge a line or move a terminal's cursor, invisible
// characters removed so two names that look alike are alike, and a per-sender rate limit for chat.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vordane {

// The text without control characters (C0, DEL, C1, line and paragraph separators), without every
// bidirectional control (the marks, embeddings, overrides and isolates that can reorder what a reader
// sees) and without invisible characters (zero-width spaces and joiners, the word joiner and invisible
// operators, U+FEFF, the soft hyphen, tag characters); invalid UTF-8 replaced, cut to at most
// `max_codepoints` characters, with surrounding spaces trimmed.
std::string sanitize_player_text(std::string_view text, size_t max_codepoints);

// A token bucket: `burst` messages at once, then one more every `refill_seconds`.
class MessageRateLimiter {
  public:
    MessageRateLimiter(int burst = 5, double refill_seconds = 1.0) : _burst(burst), _refill(refill_seconds) {}

    // True (and one token taken) when a message sent at `now_usec` is within the limit.
    bool allow(uint64_t now_usec);

  private:
    int _burst;
    double _refill;
    double _tokens = -1.0; // full on first use
    uint64_t _last_usec = 0;
};

} // namespace vordane
