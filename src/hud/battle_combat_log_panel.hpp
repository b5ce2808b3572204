// The collapsible combat log at the bottom of the battle screen. Every part of the battle reports what
// happens as log lines (a text and a colour) through the HUD; the panel keeps them all and shows them in
// one of three views: FULL (every line as written), SHORT (a condensed view: the rule table of
// short_view_line, which matches the battle's own wording) and CHAT (the players' chat, with a line to
// type in). Switching the view re-renders the stored history.
//
// Lines show as literal text in their colour, never as markup, so brackets in a line (and anything a
// player types) appear as written. Chat from outside is cleaned before it is kept: control characters
// go, and sender and text are cut to a length; the chat history keeps its last MAX_CHAT_HISTORY lines.
//
// The panel stops every pointer event that reaches it, so the map under it neither pans nor taps. Its
// scroll bar is a separate bar beside the text, mirrored both ways with the text's scrolling.
#pragma once

#include "hud/hud_widgets.hpp"
#include "hud/vordane_styles.hpp"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vordane {

class Button;
class Label;
class LineEdit;
class RichTextLabel;
class Tween;
class VScrollBar;

// One line as the SHORT view shows it.
struct ShortLogLine {
    std::string text;
    Color color;
    bool operator==(const ShortLogLine&) const = default;
};

// The SHORT view of one combat-log line: nullopt when the view drops it, else the line it shows (the
// text trimmed, or rewritten by its rule, in the line's colour or the rule's).
std::optional<ShortLogLine> short_view_line(const std::string& message, const Color& color);

// Chat text from a player or the network, made safe to keep and show: control characters (C0, DEL, C1)
// and the invisible characters of `is_hidden_text_control` (bidirectional controls, zero-width
// characters, the soft hyphen, tags) removed, tabs as spaces, malformed UTF-8 replaced, and at most
// `max_codepoints` code points kept.
std::string clean_chat_text(const std::string& text, size_t max_codepoints);

class BattleCombatLogPanel : public CombatLogBase {
  public:
    static constexpr const char* NODE_NAME = "CombatLogPanel";
    static constexpr size_t DUPLICATE_WINDOW = 15;
    static constexpr size_t MAX_CHAT_HISTORY = 100;
    static constexpr size_t MAX_CHAT_TEXT = 200;
    static constexpr size_t MAX_CHAT_SENDER = 32;
    static constexpr double COLLAPSE_DURATION = 0.2;
    static constexpr const char* CHAT_PLACEHOLDER = "Escribe un mensaje...";

    BattleCombatLogPanel();

    void setup(float scale_factor, float margin, ThemeHandle theme) override;
    void add_combat_message(const std::string& message, Color color = colors::WHITE) override;
    void add_chat_message(const std::string& sender, const std::string& message,
                          Color color = colors::WHITE) override;
    void refresh_log() override;
    bool is_collapsed() const override { return combat_log_collapsed; }
    float get_expanded_height() const override { return _expanded_height; }
    void set_expanded_height(float height) override;
    const std::vector<CombatLogEntry>& get_message_history() const override { return message_history; }
    const std::vector<CombatLogEntry>& get_chat_history() const override { return chat_history; }
    std::string get_log_mode() const override { return combat_log_mode; }

    // A tab press: "full", "short" or "chat" (anything else is ignored).
    void set_log_mode(const std::string& mode);
    // The collapse button.
    void toggle_collapsed();

    RichTextLabel* get_log() const { return _log; }
    VScrollBar* get_scroll_bar() const { return _scroll_bar; }
    Button* get_collapse_button() const { return _collapse_button; }
    // 0 FULL, 1 SHORT, 2 CHAT.
    Button* get_tab(int index) const { return _tabs[static_cast<size_t>(index)]; }
    Control* get_chat_row() const { return _chat_row; }
    LineEdit* get_chat_input() const { return _chat_input; }
    Button* get_send_button() const { return _send_button; }
    // What the visible log shows now, line by line (for tests and tools).
    std::vector<ShortLogLine> get_visible_lines() const { return _visible; }
    float get_bottom_anchor() const { return _bottom_anchor; }

    std::vector<CombatLogEntry> message_history;
    std::vector<CombatLogEntry> chat_history;
    std::string combat_log_mode = "full";
    bool combat_log_collapsed = false;

  protected:
    void _gui_input(InputEvent& event) override;
    void _draw() override;

  private:
    void write_line(const std::string& text, const Color& color);
    void write_combat_entry(const CombatLogEntry& entry);
    void write_chat_entry(const CombatLogEntry& entry);
    void submit_chat();
    void update_tabs();
    void update_chat_row_and_height();
    float log_height(bool with_chat_row) const;
    // At the end of the frame: the bar takes the text's range and position.
    void schedule_scroll_sync();
    void sync_scroll_bar();

    VordaneStyles _styles;
    ThemeHandle _theme;
    float _f = 1.0f;
    float _m = 10.0f;
    bool _set_up = false;
    float _expanded_height = 0.0f;
    float _bottom_anchor = 0.0f;
    Button* _collapse_button = nullptr;
    Label* _title = nullptr;
    std::array<Button*, 3> _tabs{};
    RichTextLabel* _log = nullptr;
    VScrollBar* _scroll_bar = nullptr;
    Control* _chat_row = nullptr;
    LineEdit* _chat_input = nullptr;
    Button* _send_button = nullptr;
    std::shared_ptr<Tween> _collapse_tween;
    std::vector<ShortLogLine> _visible;
    bool _sync_scheduled = false;
    bool _syncing = false;
};

} // namespace vordane
