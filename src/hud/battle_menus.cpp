/*
 * Builds two panels of the battle HUD, each a single column of rows, and turns their button
 * presses into signals. Each constructor first adds its rows with their minimum sizes and then
 * calls fit_and_centre, which needs those sizes to decide how large the panel must be. The pause
 * menu is afterwards moved, if necessary, to keep clear of the banner and the combat log.
 */
#include "hud/battle_menus.hpp"

#include <algorithm>
#include <cctype>

namespace vordane {

namespace {

// Empty height that comes on top of the column's own separation; it lets the mouse through.
std::unique_ptr<Control> gap(float height) {
    auto g = std::make_unique<Control>("Gap");
    g->set_custom_minimum_size({0, height});
    g->set_mouse_filter(Control::MouseFilter::IGNORE);
    return g;
}

std::unique_ptr<Label> centred_label(const std::string& name, const std::string& text, int font,
                                     Color color) {
    auto l = std::make_unique<Label>(name, text);
    l->set_horizontal_alignment(HorizontalAlignment::CENTER);
    l->add_theme_font_size_override("font_size", font);
    l->add_theme_color_override("font_color", color);
    return l;
}

// The panel at least `wanted` and at least what its column needs (4 m more each way), not larger than
// the viewport, centred on it.
void fit_and_centre(Panel& panel, VBoxContainer& column, Vector2 wanted, Vector2 viewport, float m) {
    // With m = 10, a wanted size of 400 x 300 and a column needing 420 x 200, need is 460 x 240
    // and the panel becomes 460 x 300. The column then starts at 20, 20 and gets 420 x 260. The
    // viewport limit is applied last, so it wins even over what the rows need.
    Vector2 need = column.get_combined_minimum_size() + Vector2{4 * m, 4 * m};
    Vector2 size{std::min(std::max(wanted.x, need.x), viewport.x),
                 std::min(std::max(wanted.y, need.y), viewport.y)};
    panel.set_position((viewport - size) * 0.5f);
    panel.set_size(size);
    panel.set_custom_minimum_size(size);
    column.set_position({2 * m, 2 * m});
    column.set_size(size - Vector2{4 * m, 4 * m});
}

} // namespace

std::string ascii_upper(std::string text) {
    // Bytes from 0x80 up belong to multi-byte UTF-8 characters and would be damaged if changed one
    // by one. The cast to unsigned char is needed because toupper is undefined for negative values
    // other than EOF.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x80)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

PauseMenu::PauseMenu(const BattleUIFactory& factory, const HudLayout& layout, double master_volume)
    : Panel("PauseMenu") {
    hide();
    // The buttons and the slider have to answer while the rest of the game stands still.
    set_process_mode(ProcessMode::ALWAYS);
    add_theme_stylebox_override("panel", factory.get_styles().create_main_panel_style());
    auto* column = add_child_as(std::make_unique<VBoxContainer>("Column"));
    column->add_theme_constant_override("separation", static_cast<int>(layout.s(16)));
    title = column->add_child_as(
        centred_label("Title", "MENU", static_cast<int>(layout.s(28)), VordaneStyles::get_cyan_text_color()));
    // The handler refers to the menu's own signal member, not to anything local to this
    // constructor, so the reference holds as long as the menu exists.
    auto button = [&](const char* name, const char* text, int font, Signal<>& signal) {
        auto b = std::make_unique<Button>(name, text);
        if (factory.get_theme()) b->set_theme(factory.get_theme());
        b->add_theme_font_size_override("font_size", font);
        b->set_custom_minimum_size({0, layout.s(50)});
        b->pressed.connect([&signal] { signal.emit(); });
        return column->add_child_as(std::move(b));
    };
    resume_button = button("ResumeButton", "RESUME", static_cast<int>(layout.s(18)), resume_pressed);
    volume_label = column->add_child_as(
        centred_label("VolumeLabel", "MASTER VOLUME", static_cast<int>(layout.s(14)), colors::WHITE));
    volume_slider = column->add_child_as(std::make_unique<HSlider>("VolumeSlider"));
    volume_slider->set_min(0.0);
    volume_slider->set_max(1.0);
    volume_slider->set_step(0.05);
    // Set after the range and step, and without a signal, so that showing the current volume is
    // not reported as a change made by the player.
    volume_slider->set_value_no_signal(master_volume);
    volume_slider->set_custom_minimum_size({0, layout.s(30)});
    volume_slider->value_changed.connect([this](double v) { volume_changed.emit(v); }, this);
    exit_button = button("ExitButton", "EXIT TO MAIN MENU", static_cast<int>(layout.s(16)), exit_pressed);
    quit_button = button("QuitButton", "QUIT GAME", static_cast<int>(layout.s(16)), quit_pressed);
    Rect2 wanted = layout.pause_menu();
    // Must come after the last row is added, and before the check below, which works on the final
    // position and height.
    fit_and_centre(*this, *column, wanted.size, {layout.width, layout.height}, layout.m);
    // The combat log stays drawn under the open menu: the menu sits in the band between the banner and
    // the log, centred there, wherever it would otherwise reach over one of them.
    const float top = layout.banner_bottom() + layout.m;
    const float bottom = layout.combat_log().position.y - layout.m;
    const Rect2 at = get_rect();
    // With a band from 100 to 700, a menu 400 high goes to 100 + (600 - 400) / 2 = 200. One 650
    // high does not fit: it ends at 700 and starts at 50, over the banner but clear of the log.
    // The start is never less than m from the top of the screen.
    if (at.position.y < top || at.end().y > bottom) {
        const float y = at.size.y <= bottom - top ? top + (bottom - top - at.size.y) / 2
                                                  : std::max(layout.m, bottom - at.size.y);
        set_position({at.position.x, y});
    }
}

std::string GameOverPanel::death_markup(const std::string& loser_name, const std::string& reason) {
    // The name is upper-cased before it is escaped, so the change of case cannot touch whatever
    // the escaping inserts.
    return "[center][color=RED]☠ " + escape_bbcode(ascii_upper(loser_name)) + " ☠[/color]\n\n[color=ORANGE]" +
           escape_bbcode(reason) + "[/color][/center]";
}

GameOverPanel::GameOverPanel(const BattleUIFactory& factory, const HudLayout& layout, Vector2 viewport,
                             const std::string& winner_name, const std::string& loser_name,
                             const std::string& loser_death_reason)
    : Panel("GameOverPanel") {
    add_theme_stylebox_override("panel", factory.get_styles().create_game_over_panel_style());
    const float m = layout.m;
    // A share of the viewport: 1440 x 648 at 1920 x 1080. The label and button widths below derive
    // from it.
    Vector2 wanted{0.75f * viewport.x, 0.6f * viewport.y};
    auto* column = add_child_as(std::make_unique<VBoxContainer>("Column"));
    column->add_theme_constant_override("separation", static_cast<int>(layout.s(20)));
    column->set_alignment(BoxContainer::Alignment::CENTER);
    title = column->add_child_as(centred_label("Title", "⚔ BATTLE ENDED ⚔", static_cast<int>(layout.s(40)),
                                               Color{1.0f, 0.843f, 0.0f, 1}));
    // Winner and title wrap onto more lines instead of widening the panel when the text is long.
    title->set_autowrap(true);
    title->set_clip_contents(true);
    column->add_child(gap(layout.s(20)));
    victor_label =
        column->add_child_as(centred_label("VictorLabel", "🏆 VICTOR: " + ascii_upper(winner_name) + " 🏆",
                                           static_cast<int>(layout.s(32)), colors::GREEN));
    victor_label->set_autowrap(true);
    victor_label->set_clip_contents(true);
    column->add_child(gap(layout.s(30)));
    death_label = column->add_child_as(std::make_unique<RichTextLabel>("DeathLabel"));
    death_label->set_fit_content(true);
    death_label->set_scroll_active(false);
    death_label->add_theme_font_size_override("font_size", static_cast<int>(layout.s(24)));
    death_label->set_custom_minimum_size({wanted.x - 8 * m, layout.s(100)});
    death_label->set_text(death_markup(loser_name, loser_death_reason));
    column->add_child(gap(layout.s(30)));
    auto button = std::make_unique<Button>("ReturnButton", "RETURN TO MAIN MENU");
    if (factory.get_theme()) button->set_theme(factory.get_theme());
    button->add_theme_font_size_override("font_size", static_cast<int>(layout.s(28)));
    button->set_custom_minimum_size({0.6f * wanted.x, layout.s(80)});
    // Keeps the button at its own width, centred, where the column would otherwise stretch it.
    button->set_h_size_flags(SIZE_SHRINK_CENTER);
    button->pressed.connect([this] { return_pressed.emit(); }, this);
    return_button = column->add_child_as(std::move(button));
    // Wrapped labels measure their lines at the column's width: give them that width before fitting.
    column->set_size({wanted.x - 4 * m, 0});
    title->set_size({wanted.x - 4 * m, 0});
    victor_label->set_size({wanted.x - 4 * m, 0});
    death_label->set_size({wanted.x - 8 * m, 0});
    // Last, because the heights it reads depend on the widths just given to the wrapped texts.
    fit_and_centre(*this, *column, wanted, viewport, m);
}

} // namespace vordane
