// UTF-8 decoding for text layout: code points of a string, and which of them take no room on screen
// (variation selectors, joiners), so a renderer skips them instead of drawing a missing-glyph box; and the
// escaping of control characters for line-oriented output (logs).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vordane {

// Malformed sequences decode to U+FFFD, one per bad byte; decoding never reads past the end.
std::vector<char32_t> utf8_decode(std::string_view text);
std::string utf8_encode(char32_t cp);
bool is_zero_width_codepoint(char32_t cp);
// Characters a reader does not see that still change a text: every bidirectional control (marks,
// embeddings, overrides, isolates) can reorder what follows, and zero-width characters (spaces,
// joiners, the word joiner and invisible operators, U+FEFF), the soft hyphen and tag characters make two
// texts that look identical differ. Line and paragraph separators are among them. Text one person
// writes for another to read (names, chat) drops them; C0 and C1 controls are the caller's to handle.
bool is_hidden_text_control(char32_t cp);

// Text safe for one line of a terminal or a log file, whoever wrote it: control characters (C0, DEL and
// C1, which terminals act on) become JSON-style escapes ("\n", "\t", "\u001b"), and bytes that are not
// UTF-8 become "\xNN". Everything else, backslashes included, stays as it is, so text without control
// characters comes out unchanged and escaping twice changes nothing more.
std::string escape_control_characters(std::string_view text);

} // namespace vordane
