/*
 * Turns reported battle and chat lines into a scrolling, coloured log. A new line is first stored
 * in its history, then passes through a write function to the text widget if the current view
 * shows that kind of line. The condensed view is worked out while drawing, so changing the view
 * replays the stored history through the same write functions. Scroll updates are gathered into
 * one deferred call, and a shared flag keeps the text and the separate bar from answering each
 * other. Lines may arrive before setup; they are kept and drawn once the widgets exist.
 */
#include "hud/battle_combat_log_panel.hpp"

#include "engine/core/tween.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/label.hpp"
#include "engine/core/ui/line_edit.hpp"
#include "engine/core/ui/rich_text_label.hpp"
#include "engine/core/ui/scroll_bar.hpp"
#include "engine/core/utf8.hpp"
#include "hud/hud_basic_widgets.hpp"
#include "hud/hud_controls.hpp"
#include "rules/text_format.hpp"

#include <algorithm>

namespace vordane {

namespace {

// The first five colours replace a line's own colour in rewritten SHORT lines; the two tab colours
// tint the current tab and the others.
constexpr Color CYAN{0.0f, 1.0f, 1.0f, 1.0f};
constexpr Color RED{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color GREEN{0.0f, 1.0f, 0.0f, 1.0f};
constexpr Color GREY{0.75f, 0.75f, 0.75f, 1.0f};
constexpr Color ORANGE{1.0f, 0.65f, 0.0f, 1.0f};
constexpr Color TAB_CURRENT{0.4f, 0.9f, 0.5f, 1.0f};
constexpr Color TAB_OTHER{0.7f, 0.7f, 0.7f, 1.0f};
// MODES, TAB_TEXTS and the panel's _tabs share one index, so a change of order here must be made
// in both arrays and in whatever reads tabs by number.
constexpr const char* MODES[] = {"full", "short", "chat"};
constexpr const char* TAB_TEXTS[] = {"FULL", "SHORT", "CHAT"};

bool has(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
}

// Counts control characters as space too. The unsigned parameter matters: bytes of multi-byte
// UTF-8 characters are 128 or more, so trimming never cuts into an arrow or an accented letter.
bool is_space(unsigned char c) {
    return c <= 32;
}

// Walks inwards from both ends; a text of nothing but space makes the two indices meet and gives
// an empty string.
std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && is_space(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && is_space(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

// Searches on from the place of the last cut, so the scan does not start over. The part must not
// be empty, because an empty one is found without removing anything and the loop would not end.
std::string remove_all(std::string s, const std::string& part) {
    for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at))
        s.erase(at, part.size());
    return s;
}

// The text between the first and the second "=" (or the end), trimmed.
std::string after_first_equals(const std::string& s) {
    // For "Player rolls: [3, 4] = 7" this gives "7", and for "a = 7 = b" also "7". Callers check
    // that there is a "=" first.
    size_t first = s.find('=');
    size_t second = s.find('=', first + 1);
    return trim(s.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
}

// Rule 14: "<head> from <start> to <destination> (... TMM: +1 ...)" -> "<head> → <destination> (TMM +1)".
std::optional<std::string> movement_line(const std::string& s) {
    // "RUN from 0305 to 0507 (5 hexes, TMM: +2)" gives the head "RUN" and the rest "0305 to 0507
    // (5 hexes, TMM: +2)", which ends as "RUN → 0507 (TMM +2)". Without " from " the rest is
    // empty, no " to " is found, and the result is nullopt.
    size_t from = s.find(" from ");
    std::string head = from == std::string::npos ? s : s.substr(0, from);
    std::string rest = from == std::string::npos ? std::string() : s.substr(from + 6);
    size_t to = rest.find(" to ");
    if (to == std::string::npos) return std::nullopt;
    std::string destination = rest.substr(to + 4);
    // The destination ends at a further " to " or at the first bracket, whichever comes first, so
    // trailing details do not reach the short line.
    if (size_t again = destination.find(" to "); again != std::string::npos) destination.resize(again);
    if (size_t paren = destination.find('('); paren != std::string::npos) destination.resize(paren);
    destination = trim(destination);
    // The bonus is optional: it stays empty unless "TMM:", a later "+" and a closing bracket are
    // found in that order.
    std::string tmm;
    if (size_t mark = rest.find("TMM:"); mark != std::string::npos)
        if (size_t plus = rest.find('+', mark); plus != std::string::npos)
            if (size_t close = rest.find(')', plus); close != std::string::npos)
                tmm = " (TMM " + rest.substr(plus, close - plus) + ")";
    return head + " → " + destination + tmm;
}

} // namespace

// Works as an ordered rule table in which the first rule that returns wins. Moving a rule can
// change the outcome for lines that match several of them, so place a new one with regard to those
// above and below. Matching is case-sensitive except for the "FIRES AT" rule.
std::optional<ShortLogLine> short_view_line(const std::string& message, const Color& color) {
    const std::string s = trim(message);
    const ShortLogLine shown{s, color};
    if (s.empty()) return std::nullopt;
    if (has(s, "═══") || has(s, "╔═") || has(s, "╚═") || has(s, "║")) return std::nullopt;
    if (has(s, "─────────")) return std::nullopt;
    // Stands before the drop rules for unit data, so a deployment line that also holds "Tonnage:"
    // is still shown.
    if (has(s, "DEPLOYING MECH") || has(s, "ENEMY DEPLOYMENT")) return shown;
    if (has(s, "MISSION BRIEF:") || has(s, "DEPLOYMENT INSTRUCTIONS:")) return std::nullopt;
    if (has(s, "BATTLE ROSTER:") || has(s, "PLAYER LANCE:") || has(s, "ENEMY LANCE:") ||
        has(s, "ENEMY FORCE:"))
        return std::nullopt;
    if (has(s, "Invalid deployment location")) return std::nullopt;
    if (has(s, "Mech:") || has(s, "Tonnage:") || has(s, "Movement:") || has(s, "Jump:")) return std::nullopt;
    if (has(s, "Progress:") || has(s, "Click on a GREEN hex")) return std::nullopt;
    // A roll line that belongs to neither side, or has no "=", leaves this block and is judged by
    // the rules below.
    if (has(s, "rolls:") && (has(s, "[") || has(s, "="))) {
        if (has(s, "Player rolls:") && has(s, "="))
            return ShortLogLine{"Player Initiative: " + after_first_equals(s), CYAN};
        if (has(s, "Enemy rolls:") && has(s, "="))
            return ShortLogLine{"Enemy Initiative: " + after_first_equals(s), RED};
    }
    if (has(s, "WINS INITIATIVE")) return shown;
    if (has(s, "moves first")) return std::nullopt;
    if (has(s, "selected:")) return std::nullopt;
    // These tests are looser than what movement_line needs, which is " from " and " to " with
    // spaces around them. When it returns nullopt the line is not dropped here but goes on to the
    // next rules.
    if ((has(s, "WALK") || has(s, "RUN") || has(s, "JUMP")) && has(s, "from") && has(s, "to"))
        if (auto line = movement_line(s)) return ShortLogLine{*line, color};
    if (has(s, "Moved") && has(s, "hexes") && has(s, "Cost:")) return std::nullopt;
    if (has(s, "MPs remaining:") && has(s, "TMM:")) return std::nullopt;
    if (has(s, "Movement heat generated")) return std::nullopt;
    if (has(s, "Movimiento realizado")) return std::nullopt;
    // Upper-casing the text first makes this rule catch the phrase in any mix of ASCII cases.
    if (has(upper_case(s), "FIRES AT")) return std::nullopt;
    // Tests the trimmed text, so arrow lines are shown even when indented. It has to come before
    // the indentation block, which drops the indented lines it does not know.
    if (s.rfind("→ ", 0) == 0) return shown;
    // Comes before the hit and miss rules, so an indented line that holds both "Roll:" and "HIT!"
    // is dropped.
    if (has(s, "Roll:")) return std::nullopt;
    // Looks at the untrimmed message, because trimming has already taken the indentation off s.
    // Two leading spaces mark a detail line.
    if (message.rfind("  ", 0) == 0) {
        if (has(s, "HIT!")) {
            if (has(s, "Location:") && has(s, "Damage:")) {
                // The 9 and the 7 below are the lengths of "Location:" and "Damage:". "  HIT!
                // Location: CT, Damage: 5" gives the location "CT", cut at the comma, and the
                // damage "5", which takes the rest of the line.
                size_t at = s.find("Location:") + 9;
                size_t comma = s.find(',', at);
                std::string location =
                    trim(s.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
                std::string damage = trim(s.substr(s.find("Damage:") + 7));
                return ShortLogLine{"  HIT! Location: " + location + ", Damage: " + damage, GREEN};
            }
            // Without both markers ("    ⚠ CRITICAL HIT!") the line goes on to the rules below.
        } else if (has(s, "MISS")) {
            return ShortLogLine{"  MISS", GREY};
        } else if (has(s, "DESTROYED!") && has(s, "☠")) {
            return shown;
        } else if (has(s, "CRITICAL HIT")) {
            return ShortLogLine{"  CRITICAL HIT!", RED};
        } else if (has(s, "DESTROYED!")) {
            // Puts back the two-space indentation that trimming removed, so the line still reads
            // as a detail of the one above it.
            return ShortLogLine{"  " + remove_all(s, "⚠ "), color};
        } else if (has(s, "→ ") && (has(s, "DESTROYED!") || has(s, "takes") || has(s, "FALLS"))) {
            return shown;
        } else {
            // Indented lines are dropped by default, whereas lines without indentation are shown
            // by default at the end of the function.
            return std::nullopt;
        }
    }
    // "Heat generated: 5 (Current: 12)" becomes "Heat: 12": the text after "(Current:", 9
    // characters long, loses its closing bracket and is trimmed.
    if (has(s, "Heat generated:") && has(s, "Current:") && has(s, "(Current:"))
        return ShortLogLine{"Heat: " + trim(remove_all(s.substr(s.find("(Current:") + 9), ")")), ORANGE};
    if (has(s, "Heat will be processed")) return std::nullopt;
    // Checked before the "TN:" rule, so an attack line that also holds "TN:" is kept.
    if (has(s, "attacks") && has(s, "range:")) return shown;
    if (has(s, "TN:")) return std::nullopt;
    if (has(s, "Avoided shutdown") || has(s, "Avoided ammo explosion")) return std::nullopt;
    // Trims once more because taking the skull out of "☠ SHUTDOWN!" leaves a space in front.
    if (has(s, "SHUTDOWN!") || has(s, "AMMO EXPLOSION!"))
        return ShortLogLine{trim(remove_all(s, "☠")), color};
    // Wording that no rule knows is shown in full, so a new kind of message appears in the SHORT
    // view until a rule is written for it.
    return shown;
}

// The limit counts kept code points, not bytes, and dropped characters do not use it up. With a
// limit of 4, a text of "a", tab, "b", a bell character, "c" and "d" gives "a bc".
std::string clean_chat_text(const std::string& text, size_t max_codepoints) {
    std::string out;
    size_t kept = 0;
    for (char32_t cp : utf8_decode(text)) {
        if (kept >= max_codepoints) break;
        // Must come before the control test, since a tab is below 0x20 and would be dropped
        // instead of becoming a space. Line breaks are dropped, which keeps a chat entry on one
        // line.
        if (cp == U'\t') cp = U' ';
        const bool control = cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F);
        if (control || is_hidden_text_control(cp)) continue;
        out += utf8_encode(cp);
        ++kept;
    }
    return out;
}

BattleCombatLogPanel::BattleCombatLogPanel() : CombatLogBase(NODE_NAME) {
    set_mouse_filter(MouseFilter::STOP);
}

// Builds the child widgets once; later calls return at once. The panel needs its final size and
// position before this call, because the layout, the expanded height and the bottom anchor are all
// read from them here.
void BattleCombatLogPanel::setup(float f, float m, ThemeHandle theme) {
    if (_set_up) return;
    _set_up = true;
    _f = f;
    _m = m;
    _theme = std::move(theme);
    _styles = VordaneStyles(f);
    const Vector2 size = get_size();
    _expanded_height = size.y;
    // The bottom edge in the parent's coordinates, which stays put while collapsing. With top 500
    // and height 220 it is 720.
    _bottom_anchor = get_position().y + size.y;

    auto collapse = std::make_unique<Button>("CollapseButton", "▼");
    collapse->add_theme_font_size_override("font_size", static_cast<int>(12 * f));
    collapse->add_theme_stylebox_override("normal", _styles.create_collapse_button_style());
    collapse->add_theme_stylebox_override("hover", _styles.create_collapse_button_hover_style());
    collapse->add_theme_stylebox_override("pressed", _styles.create_collapse_button_hover_style());
    auto no_focus = std::make_shared<StyleBoxFlat>();
    no_focus->draw_center = false;
    collapse->add_theme_stylebox_override("focus", no_focus);
    collapse->add_theme_color_override("font_color", colors::CYAN);
    collapse->set_text_fit(true);
    _collapse_button = add_child_as(std::move(collapse));
    place_control(*_collapse_button, {{m, 6 * f}, {30 * f, 22 * f}});
    _collapse_button->pressed.connect([this] { toggle_collapsed(); }, this);

    _title = add_child_as(make_hud_label("Title", "Log",
                                         {static_cast<int>(16 * f), VordaneStyles::get_cyan_text_color(),
                                          HorizontalAlignment::LEFT, VerticalAlignment::CENTER, 1,
                                          VordaneStyles::get_outline_color()}));
    place_control(*_title, {{m + 38 * f, 6 * f}, {60 * f, 22 * f}});

    const float tab_w = 55 * f, tab_gap = 3 * f;
    // Sets the tabs from the right edge. With a width of 600, m = 10 and f = 1, the three tabs
    // take 171, so they start at 600 - 10 - 171 - 35 = 384.
    const float tabs_x = size.x - m - (3 * tab_w + 2 * tab_gap) - 35 * f;
    for (int i = 0; i < 3; ++i) {
        auto tab = std::make_unique<Button>(std::string("Tab") + TAB_TEXTS[i], TAB_TEXTS[i]);
        if (_theme) tab->set_theme(_theme);
        tab->add_theme_font_size_override("font_size", static_cast<int>(10 * f));
        tab->set_text_fit(true);
        _tabs[static_cast<size_t>(i)] = add_child_as(std::move(tab));
        place_control(*_tabs[static_cast<size_t>(i)],
                      {{tabs_x + static_cast<float>(i) * (tab_w + tab_gap), 5 * f}, {tab_w, 22 * f}});
        const std::string mode = MODES[i];
        _tabs[static_cast<size_t>(i)]->pressed.connect([this, mode] { set_log_mode(mode); }, this);
    }

    const float inset = m + 15 * f;
    // Leaves room for the bar (35) and the gap before it (5). With a width of 600, m = 10 and f =
    // 1 the inset is 25 and the text 510 wide, so the bar runs from 540 to 575, again 25 from the
    // edge.
    const float log_w = std::max(1.0f, size.x - 2 * inset - 35 * f - 5 * f);
    auto log = std::make_unique<RichTextLabel>("Log");
    log->set_scroll_following(true);
    log->add_theme_font_size_override("font_size", static_cast<int>(13 * f));
    log->add_theme_color_override("default_color", VordaneStyles::get_white_text_color());
    log->add_theme_stylebox_override("normal", _styles.create_combat_log_text_style());
    _log = add_child_as(std::move(log));
    place_control(*_log, {{inset, 40 * f}, {log_w, log_height(false)}});

    auto bar = std::make_unique<VScrollBar>("ScrollBar");
    bar->add_theme_stylebox_override("scroll", _styles.create_scrollbar_background_style());
    bar->add_theme_stylebox_override("grabber", _styles.create_scrollbar_grabber_style());
    bar->add_theme_stylebox_override("grabber_highlight", _styles.create_scrollbar_grabber_style());
    bar->add_theme_stylebox_override("grabber_pressed", _styles.create_scrollbar_grabber_style());
    _scroll_bar = add_child_as(std::move(bar));
    place_control(*_scroll_bar, {{inset + log_w + 5 * f, 40 * f}, {35 * f, log_height(false)}});
    // Both ways: the bar moves the text, the text's scrolling moves the bar.
    _scroll_bar->value_changed.connect(
        [this](double v) {
            // Set while one side is being updated by the other, so that a change passed across
            // does not come back as a new one.
            if (_syncing) return;
            _syncing = true;
            _log->set_scroll(static_cast<float>(v));
            _syncing = false;
        },
        this);
    _log->scroll_changed.connect(
        [this](float v) {
            if (_syncing) return;
            _syncing = true;
            // The range is renewed before the value, because the content may have grown since the
            // bar was last set and the position has to fit the new range.
            _scroll_bar->set_range(0.0, _log->get_content_height(), _log->get_size().y);
            _scroll_bar->set_value_no_signal(v);
            _syncing = false;
        },
        this);

    auto row = std::make_unique<Control>("ChatRow");
    row->set_mouse_filter(MouseFilter::PASS);
    row->hide();
    _chat_row = add_child_as(std::move(row));
    place_control(*_chat_row, {{inset, size.y - 28 * f - 5 * f}, {log_w, 28 * f}});
    const float send_w = 40 * f;
    auto input = std::make_unique<LineEdit>("ChatInput");
    input->set_placeholder(CHAT_PLACEHOLDER);
    // Typing stops at the same limit that add_chat_message applies to stored text.
    input->set_max_length(static_cast<int>(MAX_CHAT_TEXT));
    input->add_theme_font_size_override("font_size", static_cast<int>(12 * f));
    // The kit's box keeps no room inside its border; the text starts a little way in.
    StyleBoxHandle field = _styles.create_text_input_style();
    field->content_margin[0] = field->content_margin[2] = 6 * f;
    input->add_theme_stylebox_override("normal", field);
    input->add_theme_stylebox_override("focus", field);
    input->add_theme_color_override("font_color", Color{0.9f, 0.95f, 1.0f, 1.0f});
    input->add_theme_color_override("font_placeholder_color", Color{0.5f, 0.6f, 0.7f, 0.7f});
    _chat_input = _chat_row->add_child_as(std::move(input));
    place_control(*_chat_input, {{0, 0}, {std::max(1.0f, log_w - send_w - 4 * f), 28 * f}});
    auto send = std::make_unique<Button>("SendButton", "➤");
    if (_theme) send->set_theme(_theme);
    send->add_theme_font_size_override("font_size", static_cast<int>(14 * f));
    send->set_custom_minimum_size({send_w, 28 * f});
    send->set_text_fit(true);
    _send_button = _chat_row->add_child_as(std::move(send));
    place_control(*_send_button, {{log_w - send_w, 0}, {send_w, 28 * f}});
    // Enter and the send button share one path, so both refuse blank text and clear the field.
    _chat_input->text_submitted.connect([this](const std::string&) { submit_chat(); }, this);
    _send_button->pressed.connect([this] { submit_chat(); }, this);

    update_tabs();
    // Draws the lines that were stored before the widgets existed.
    refresh_log();
}

// With an expanded height of 220 and f = 1 the text is 170 high, or 137 with the chat row. It then
// ends at 177, 10 above the row that setup places at 187. The result is at least 1, so a very low
// panel never gives a zero or negative height.
float BattleCombatLogPanel::log_height(bool with_chat_row) const {
    const float f = _f;
    const float h = with_chat_row ? _expanded_height - 40 * f - 28 * f - 10 * f - 5 * f
                                  : _expanded_height - 40 * f - 10 * f;
    return std::max(1.0f, h);
}

void BattleCombatLogPanel::submit_chat() {
    if (!_chat_input) return;
    // A copy taken before the field is cleared. The text goes out as typed, since trimming serves
    // just to detect blank input, and nothing is added to the chat history here.
    const std::string text = _chat_input->get_text();
    if (trim(text).empty()) return;
    _chat_input->clear();
    chat_message_sent.emit(text);
}

void BattleCombatLogPanel::write_line(const std::string& text, const Color& color) {
    // Kept in step with the text widget: both are cleared in refresh_log and both grow here.
    _visible.push_back({text, color});
    if (!_log) return;
    // Escaping applies to the message alone, so the colour tags around it still work while a "["
    // in the message shows as a character.
    _log->append_text("[color=" + color_to_markup(color) + "]" + escape_bbcode(text) + "[/color]\n");
    schedule_scroll_sync();
}

// Filtering happens here and not when storing, so the history keeps the full wording and the FULL
// view can bring back what SHORT left out.
void BattleCombatLogPanel::write_combat_entry(const CombatLogEntry& entry) {
    if (combat_log_mode == "short") {
        if (auto line = short_view_line(entry.text, entry.color)) write_line(line->text, line->color);
    } else {
        write_line(entry.text, entry.color);
    }
}

void BattleCombatLogPanel::write_chat_entry(const CombatLogEntry& entry) {
    write_line("[" + (entry.sender.empty() ? std::string("???") : entry.sender) + "]: " + entry.text,
               entry.color);
}

void BattleCombatLogPanel::add_combat_message(const std::string& message, Color color) {
    const std::string s = trim(message);
    if (has(s, "Initiative") || has(s, "WINS INITIATIVE") || has(s, "rolls:") || has(s, "moves first")) {
        // The initiative lines come again from every path that reports a roll; one of each is enough.
        const size_t n = std::min(DUPLICATE_WINDOW, message_history.size());
        // Taking the smaller of the two sizes keeps the start from going below zero: with 4
        // entries the scan starts at 0, with 40 at 25. A match needs the same untrimmed text and
        // colour, and the window counts all entries, not just initiative lines.
        for (size_t i = message_history.size() - n; i < message_history.size(); ++i)
            if (message_history[i].text == message && message_history[i].color == color) return;
    }
    // Stored whatever the view is, so lines that arrive during CHAT are there when the player
    // switches back.
    message_history.push_back({"", message, color});
    if (_set_up && combat_log_mode != "chat") write_combat_entry(message_history.back());
}

void BattleCombatLogPanel::add_chat_message(const std::string& sender, const std::string& message,
                                            Color color) {
    chat_history.push_back(
        {clean_chat_text(sender, MAX_CHAT_SENDER), clean_chat_text(message, MAX_CHAT_TEXT), color});
    if (chat_history.size() > MAX_CHAT_HISTORY) {
        chat_history.erase(chat_history.begin(),
                           chat_history.begin() +
                               static_cast<std::ptrdiff_t>(chat_history.size() - MAX_CHAT_HISTORY));
        // The oldest line left the history: the view must lose it too.
        if (_set_up && combat_log_mode == "chat") {
            // The redraw already includes the new entry; going on to the write below would show it
            // twice.
            refresh_log();
            return;
        }
    }
    if (_set_up && combat_log_mode == "chat") write_chat_entry(chat_history.back());
}

void BattleCombatLogPanel::refresh_log() {
    _visible.clear();
    if (_log) _log->clear();
    // Before setup there is nothing to draw into, and setup calls this again at its end.
    if (!_set_up) return;
    if (combat_log_mode == "chat") {
        for (const CombatLogEntry& e : chat_history)
            write_chat_entry(e);
    } else {
        for (const CombatLogEntry& e : message_history)
            write_combat_entry(e);
    }
    // Needed for an empty history, where no line is written and so nothing else would ask for the
    // bar to be updated.
    schedule_scroll_sync();
}

void BattleCombatLogPanel::set_log_mode(const std::string& mode) {
    if (std::find(std::begin(MODES), std::end(MODES), mode) == std::end(MODES)) return;
    // Set before the three calls below, which all read it. Before setup the mode is just
    // remembered, as each of those calls copes with missing widgets.
    combat_log_mode = mode;
    update_tabs();
    refresh_log();
    update_chat_row_and_height();
}

void BattleCombatLogPanel::update_tabs() {
    for (int i = 0; i < 3; ++i)
        if (Button* tab = _tabs[static_cast<size_t>(i)])
            tab->set_modulate(combat_log_mode == MODES[i] ? TAB_CURRENT : TAB_OTHER);
}

void BattleCombatLogPanel::update_chat_row_and_height() {
    if (!_set_up) return;
    // A collapsed panel has no room for the row, so it stays hidden there even in the CHAT view.
    const bool row = combat_log_mode == "chat" && !combat_log_collapsed;
    _chat_row->set_visible(row);
    const float h = log_height(row);
    _log->set_size({_log->get_size().x, h});
    _scroll_bar->set_size({_scroll_bar->get_size().x, h});
    schedule_scroll_sync();
}

void BattleCombatLogPanel::set_expanded_height(float height) {
    _expanded_height = height;
    // While collapsed the new height is just remembered, and toggle_collapsed uses it as the
    // target when the panel opens.
    if (!combat_log_collapsed) set_size({get_size().x, height});
    update_chat_row_and_height();
}

void BattleCombatLogPanel::toggle_collapsed() {
    if (!_set_up) return;
    combat_log_collapsed = !combat_log_collapsed;
    const float target_h = combat_log_collapsed ? 40 * _f : _expanded_height;
    // The top moves by as much as the height changes: with the anchor at 720 and f = 1, collapsing
    // to 40 puts the top at 680.
    const float target_top = _bottom_anchor - target_h;
    _collapse_button->set_text(combat_log_collapsed ? "▲" : "▼");
    // Hidden at once when closing, so the contents do not stick out of the shrinking panel; when
    // opening they come back after the animation.
    if (combat_log_collapsed) {
        _log->hide();
        _scroll_bar->hide();
        for (Button* tab : _tabs)
            tab->hide();
    }
    // A press during the animation replaces it. Two running tweens would fight over the same size
    // and position, while the new one starts from the current values.
    if (_collapse_tween) _collapse_tween->kill();
    _collapse_tween = create_tween();
    // Height and top must run together with the same duration and easing, or the bottom edge would
    // drift during the move.
    _collapse_tween->set_parallel(true);
    _collapse_tween
        ->tween_property<float>([this] { return get_size().y; },
                                [this](const float& h) {
                                    set_size({get_size().x, h});
                                    queue_redraw();
                                },
                                target_h, COLLAPSE_DURATION)
        .set_trans(TransitionType::CUBIC)
        .set_ease(EaseType::OUT);
    _collapse_tween
        ->tween_property<float>([this] { return get_position().y; },
                                [this](const float& y) {
                                    set_position({get_position().x, y});
                                },
                                target_top, COLLAPSE_DURATION)
        .set_trans(TransitionType::CUBIC)
        .set_ease(EaseType::OUT);
    // Makes the callback wait for both parallel tweens instead of starting beside them.
    _collapse_tween->chain();
    _collapse_tween->tween_callback([this] {
        if (combat_log_collapsed) return;
        _log->show();
        _scroll_bar->show();
        for (Button* tab : _tabs)
            tab->show();
        schedule_scroll_sync();
    });
    update_chat_row_and_height();
}

void BattleCombatLogPanel::schedule_scroll_sync() {
    // Many lines written in one go lead to a single update. The flag is cleared before the update
    // runs, so a request made during it is scheduled again and not lost.
    if (_sync_scheduled) return;
    _sync_scheduled = true;
    call_deferred([this] {
        _sync_scheduled = false;
        sync_scroll_bar();
    });
}

void BattleCombatLogPanel::sync_scroll_bar() {
    if (!_log || !_scroll_bar) return;
    // Held over the whole update, so that scrolling the text here does not set off the handlers
    // that link it with the bar.
    _syncing = true;
    // The text follows new lines to the end; the bar shows where that leaves it.
    _log->scroll_to_end();
    _scroll_bar->set_range(0.0, _log->get_content_height(), _log->get_size().y);
    _scroll_bar->set_value_no_signal(_log->get_scroll());
    _syncing = false;
}

void BattleCombatLogPanel::_gui_input(InputEvent& event) {
    using T = InputEvent::Type;
    // Nothing under the panel (the map) sees the pointer on it.
    if (event.type == T::MOUSE_BUTTON || event.type == T::MOUSE_MOTION || event.type == T::TOUCH ||
        event.type == T::DRAG)
        accept_event();
}

void BattleCombatLogPanel::_draw() {
    // Uses the current size, which is why the height animation asks for a redraw at each step.
    _styles.create_log_panel_style()->draw(*this, {Vector2{}, get_size()});
}

} // namespace vordane
