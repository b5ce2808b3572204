// The user-interface toolkit drawn by the GL renderer: a panel with a title, buttons, a coloured rich
// text log, a line edit with a placeholder and a secret one. Kept as "ui_toolkit.png" for a look and
// probed where the layout says each piece is.
#include "engine/core/canvas_layer.hpp"
#include "engine/core/ui/basic_controls.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/containers.hpp"
#include "engine/core/ui/label.hpp"
#include "engine/core/ui/line_edit.hpp"
#include "engine/core/ui/rich_text_label.hpp"
#include "engine/media/media_test_env.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

using namespace vordane;
using vordane::test::media_display;
using vordane::test::render_frame;

namespace {

// How many pixels inside `r` are close to `c`.
int count_near(const Image& img, const Rect2& r, const Color& c, float tolerance) {
    int n = 0;
    for (int y = static_cast<int>(r.position.y); y < static_cast<int>(r.end().y); ++y)
        for (int x = static_cast<int>(r.position.x); x < static_cast<int>(r.end().x); ++x)
            if (test::color_near(img.get_pixel(x, y), c, tolerance)) ++n;
    return n;
}

} // namespace

TEST(UiScreenshot, PanelWithLabelButtonsColouredLogAndLineEdits) {
    ASSERT_TRUE(media_display().has_renderer());
    test::TreeHarness h;
    auto* hud = h.tree->root()->add_child_as(std::make_unique<CanvasLayer>("Hud", 100));
    auto* screen = hud->add_child_as(std::make_unique<CenterContainer>("Screen"));
    screen->set_anchors_preset(Control::LayoutPreset::FULL_RECT);
    auto* panel = screen->add_child_as(std::make_unique<PanelContainer>("Panel"));
    panel->set_custom_minimum_size({520, 0});
    auto* margin = panel->add_child_as(std::make_unique<MarginContainer>("Margin"));
    margin->set_margin_all(12);
    auto* column = margin->add_child_as(std::make_unique<VBoxContainer>("Column"));
    column->add_theme_constant_override("separation", 10);
    auto* title = column->add_child_as(std::make_unique<Label>("Title", "Vordane — Sala de mando"));
    title->add_theme_font_size_override("font_size", 26);
    title->set_horizontal_alignment(HorizontalAlignment::CENTER);

    auto* row = column->add_child_as(std::make_unique<HBoxContainer>("Buttons"));
    row->add_theme_constant_override("separation", 8);
    auto* play = row->add_child_as(std::make_unique<Button>("Play", "Jugar"));
    play->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    auto* toggled = row->add_child_as(std::make_unique<Button>("Sound", "Sonido"));
    toggled->set_toggle_mode(true);
    toggled->set_pressed(true);
    auto* off = row->add_child_as(std::make_unique<Button>("Off", "Salir"));
    off->set_disabled(true);

    auto* log = column->add_child_as(std::make_unique<RichTextLabel>("Log"));
    log->set_custom_minimum_size({0, 130});
    auto log_box = make_style_box({0.05f, 0.05f, 0.07f, 1}, 4);
    log->add_theme_stylebox_override("normal", log_box);
    log->append_text("[color=yellow][12:30] Partida creada[/color]\n");
    log->append_text("[color=cyan][12:31][/color] [b]Ana:[/b] hola a todos\n");
    log->append_text("[color=#ff3030]☠ Mech destruido ☠[/color]\n");
    log->append_text("[center][color=lime][font_size=22]¡Victoria![/font_size][/color][/center]\n");

    auto* name = column->add_child_as(std::make_unique<LineEdit>("Name"));
    name->set_placeholder("Nombre de piloto");
    auto* password = column->add_child_as(std::make_unique<LineEdit>("Password"));
    password->set_secret(true);
    password->set_text("secreto");
    password->grab_focus();
    auto* bar = column->add_child_as(std::make_unique<ProgressBar>("Bar"));
    bar->set_value(65);

    h.advance(1.0 / 60.0);
    Image img = render_frame(*h.tree);
    ASSERT_EQ(img.width, 1280);
    std::string error;
    EXPECT_TRUE(MediaDisplay::save_png(img, test::screenshot_path("ui_toolkit.png"), error)) << error;

    Rect2 panel_rect = panel->get_global_rect();
    EXPECT_NEAR(panel_rect.center().x, 640, 1);
    EXPECT_NEAR(panel_rect.center().y, 360, 1);
    // The panel's fill just inside its border, the screen's background just outside it.
    Color panel_bg = Theme::get_default()->get_stylebox("panel", "PanelContainer")->bg_color;
    EXPECT_TRUE(test::color_near(
        img.get_pixel(static_cast<int>(panel_rect.position.x) + 6, static_cast<int>(panel_rect.center().y)),
        panel_bg, 0.08f));
    // Buttons: the expanding one is widest; the toggled one shows the pressed style.
    EXPECT_GT(play->get_size().x, toggled->get_size().x);
    Color pressed_bg = Theme::get_default()->get_stylebox("pressed", "Button")->bg_color;
    Rect2 t = toggled->get_global_rect();
    EXPECT_PIXEL_NEAR(img, static_cast<int>(t.position.x) + 3, static_cast<int>(t.center().y), pressed_bg);
    // The log holds yellow, cyan, red and green text.
    Rect2 l = log->get_global_rect();
    EXPECT_GT(count_near(img, l, colors::YELLOW, 0.15f), 20);
    EXPECT_GT(count_near(img, l, colors::CYAN, 0.15f), 10);
    EXPECT_GT(count_near(img, l, Color{1, 0.19f, 0.19f}, 0.15f), 20);
    EXPECT_GT(count_near(img, l, Color{0.196f, 0.804f, 0.196f}, 0.15f), 20);
    // Text in both line edits: the grey placeholder and the light mask dots.
    EXPECT_GT(count_near(img, name->get_global_rect(), Color{0.6f, 0.6f, 0.6f}, 0.2f), 10);
    EXPECT_GT(count_near(img, password->get_global_rect(), Color{0.92f, 0.92f, 0.92f}, 0.1f), 10);
    // The focus frame is only a frame: the field behind it keeps its own dark fill.
    Rect2 pw = password->get_global_rect();
    Color edit_bg = Theme::get_default()->get_stylebox("normal", "LineEdit")->bg_color;
    EXPECT_PIXEL_NEAR(img, static_cast<int>(pw.end().x) - 40, static_cast<int>(pw.center().y), edit_bg);
    // The bar is filled 65 % of its width.
    Rect2 b = bar->get_global_rect();
    Color fill = Theme::get_default()->get_stylebox("fill", "ProgressBar")->bg_color;
    EXPECT_PIXEL_NEAR(img, static_cast<int>(b.position.x + b.size.x * 0.6f),
                      static_cast<int>(b.position.y) + 2, fill);
    EXPECT_FALSE(test::color_near(
        img.get_pixel(static_cast<int>(b.position.x + b.size.x * 0.7f), static_cast<int>(b.position.y) + 2),
        fill));
}
