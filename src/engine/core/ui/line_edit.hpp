// One line of text input: typed text (TEXT events) goes in at the caret, Backspace / Delete remove,
// Left / Right / Home / End move, Ctrl+A selects all, Enter submits. `max_length` counts characters
// (code points); typed text that would go beyond it is refused, and the field says so: its frame flashes
// and `text_change_rejected` tells the form, which can name the limit. A secret field shows one mask
// character per character.
#pragma once

#include "engine/core/ui/control.hpp"

namespace vordane {

class LineEdit : public Control {
  public:
    static constexpr int KEY_DELETE = 127;
    static constexpr int KEY_HOME = 0x4000004A;
    static constexpr int KEY_END = 0x4000004D;
    // How long the frame flashes after typed text was refused at the limit.
    static constexpr double REFUSAL_FLASH_SECONDS = 0.6;

    explicit LineEdit(std::string name = "");
    std::string get_theme_type() const override { return "LineEdit"; }

    // Sets the text (cut to max_length) without emitting text_changed; the caret goes to the end.
    void set_text(const std::string& text);
    const std::string& get_text() const { return _text; }
    void clear() { set_text(""); }
    void set_placeholder(std::string text) {
        _placeholder = std::move(text);
        queue_redraw();
    }
    const std::string& get_placeholder() const { return _placeholder; }
    // 0: no limit.
    void set_max_length(int n);
    int get_max_length() const { return _max_length; }
    void set_secret(bool secret) {
        _secret = secret;
        queue_redraw();
    }
    bool is_secret() const { return _secret; }
    void set_secret_character(std::string c) {
        _secret_char = std::move(c);
        queue_redraw();
    }
    void set_editable(bool editable) {
        _editable = editable;
        queue_redraw();
    }
    bool is_editable() const { return _editable; }
    void set_alignment(HorizontalAlignment a) {
        _align = a;
        queue_redraw();
    }

    // Selects the whole text: the next typed text replaces it, Backspace or Delete clears it, a click or a
    // caret move drops the selection.
    void select_all();
    bool has_selection() const { return _all_selected; }

    int get_caret_column() const { return _caret; }
    void set_caret_column(int c);
    // Inserts at the caret as typing does (emits text_changed when something changed; what goes beyond
    // max_length is refused and reported by text_change_rejected).
    void insert_text_at_caret(const std::string& text);
    // What is drawn: the text, or its mask when secret.
    std::string get_display_text() const;

    Signal<const std::string&> text_changed;
    Signal<const std::string&> text_submitted;
    // The typed text that did not fit.
    Signal<const std::string&> text_change_rejected;
    // Whether the refusal flash is on show.
    bool is_refusal_flashing() const { return _refusal_flash > 0.0; }

  protected:
    Vector2 _get_minimum_size() const override;
    void _gui_input(InputEvent& event) override;
    void _draw() override;
    void _process(double delta) override;

  private:
    void set_codepoints(std::u32string cps, int caret, bool notify);

    std::string _text;
    std::u32string _cps;
    std::string _placeholder;
    std::string _secret_char = "•";
    int _max_length = 0;
    int _caret = 0;
    bool _secret = false;
    bool _editable = true;
    bool _all_selected = false;
    double _refusal_flash = 0.0;
    HorizontalAlignment _align = HorizontalAlignment::LEFT;
};

} // namespace vordane
