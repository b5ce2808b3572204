// Markup parsing of the rich text label and its layout: colour tags by name and hex, nesting, unknown
// brackets kept as text, escaping of untrusted text, wrapping, centring and scrolling to the end.
#include "engine/core/ui/rich_text_label.hpp"

#include <gtest/gtest.h>

using namespace vordane;

namespace {
// Checks markup at two levels: parse_bbcode turns a string into styled spans, and RichTextLabel
// lays such spans out as lines of runs. Most parser tests first reduce the spans to their texts
// with this helper, which shows where the splits fall, and then look at the style of single spans.
// The layout test relies on fixed character and line sizes, so positions, heights and scroll
// limits can be worked out by hand.
std::vector<std::string> texts(const std::vector<RichTextSpan>& spans) {
    std::vector<std::string> out;
    for (const auto& s : spans)
        out.push_back(s.text);
    return out;
}
} // namespace

TEST(UiRichText, ColourTagsByNameAndHex) {
    struct Case {
        const char* tag;
        std::optional<Color> color;
    };
    // Names match in either case. Three hex digits are doubled, so #0f0 reads as 00ff00, and eight
    // digits carry alpha last, so 80 gives 128/255. Five digits, an unknown name or a non-hex
    // digit give no colour.
    const Case cases[] = {
        {"yellow", colors::YELLOW}, {"RED", colors::RED},         {"ORANGE", colors::ORANGE},
        {"#ff0000", colors::RED},   {"#0f0", colors::GREEN},      {"#00000080", Color{0, 0, 0, 128 / 255.0f}},
        {"#12345", std::nullopt},   {"notacolour", std::nullopt}, {"#gg0000", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(parse_markup_color(c.tag), c.color) << c.tag;
}

TEST(UiRichText, ParsesTheLogLinesAndKeepsUnknownBrackets) {
    auto spans = parse_bbcode("[color=cyan][12:30][/color] [b]Ana:[/b] hola\n");
    // The lone space is a span of its own because the colour ends before it and bold starts after
    // it.
    ASSERT_EQ(texts(spans), (std::vector<std::string>{"[12:30]", " ", "Ana:", " hola\n"}));
    EXPECT_EQ(spans[0].color, colors::CYAN);
    EXPECT_FALSE(spans[1].color.has_value());
    EXPECT_TRUE(spans[2].bold);
    EXPECT_FALSE(spans[3].bold);

    spans = parse_bbcode("[center][color=RED]☠ X ☠[/color]\n\n[color=ORANGE]y[/color][/center]");
    ASSERT_EQ(texts(spans), (std::vector<std::string>{"☠ X ☠", "\n\n", "y"}));
    for (const auto& s : spans)
        EXPECT_TRUE(s.center);
    EXPECT_EQ(spans[2].color, colors::ORANGE);

    // Nesting, a closer ending inner tags, stray closers and unterminated brackets as text.
    spans = parse_bbcode("[i][font_size=30]a[/i]b[/b]c[x");
    // [/i] also ends the font size opened inside it. The stray [/b] and the unclosed [x change no
    // style, so they join the plain text around them in one span.
    ASSERT_EQ(texts(spans), (std::vector<std::string>{"a", "b[/b]c[x"}));
    EXPECT_TRUE(spans[0].italic);
    EXPECT_EQ(spans[0].font_size, 30);
    // Zero stands for no size of its own.
    EXPECT_EQ(spans[1].font_size, 0);
    // A known tag with an unusable value, here a negative size or an empty colour, stays in the
    // text like an unknown one.
    EXPECT_EQ(texts(parse_bbcode("[font_size=-3]q[color=]r")),
              std::vector<std::string>{"[font_size=-3]q[color=]r"});
}

TEST(UiRichText, EscapedTextShowsLiterally) {
    std::string hostile = "[color=red]fake[/color] [lb]";
    auto spans = parse_bbcode("[b]" + escape_bbcode(hostile) + "[/b]");
    // A single span means that no colour tag took effect, since a change of colour would have
    // split the text.
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].text, hostile);
    RichTextLabel label;
    // add_text takes its argument as plain text, so no escaping is needed here.
    label.add_text(hostile);
    EXPECT_EQ(label.get_parsed_text(), hostile);
}

TEST(UiRichText, AppendWrapsCentresAndScrollsToTheEnd) {
    RichTextLabel log("Log");
    log.add_theme_font_size_override("font_size", 10); // headless: 6 px a character, 11.7 px lines
    log.add_theme_constant_override("line_separation", 0);
    // At 6 px a character, 60 px holds ten characters, exactly "aaaa bbbb " with its trailing
    // space.
    log.set_size({60, 30});
    log.append_text("[color=yellow]aaaa bbbb cccc[/color]\n"); // 14 characters: wraps after "aaaa bbbb "
    log.append_text("[center]dd[/center]\n");
    auto lines = log.layout_lines();
    // The final line break adds no empty fourth line.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].runs[0].text, "aaaa bbbb ");
    EXPECT_EQ(lines[0].runs[0].color, colors::YELLOW);
    EXPECT_EQ(lines[1].runs[0].text, "cccc");
    EXPECT_FLOAT_EQ(lines[2].runs[0].x, 24) << "(60 - 12) / 2";
    EXPECT_FLOAT_EQ(lines[2].y, 2 * 11.7f);
    // Three lines of 11.7 px make 35.1, rounded up to 36; less the 30 px of height, that leaves 6
    // px to scroll.
    EXPECT_FLOAT_EQ(log.get_content_height(), 36);
    EXPECT_FLOAT_EQ(log.get_max_scroll(), 6);
    log.set_scroll(100);
    EXPECT_FLOAT_EQ(log.get_scroll(), 6);
    log.set_scroll(-5);
    EXPECT_FLOAT_EQ(log.get_scroll(), 0);
    log.scroll_to_end();
    EXPECT_FLOAT_EQ(log.get_scroll(), 6);
    // The scroll stands at 6 here, so the zero below shows that clearing resets it too.
    log.clear();
    EXPECT_EQ(log.get_line_count(), 0);
    EXPECT_FLOAT_EQ(log.get_scroll(), 0);

    RichTextLabel fit;
    fit.set_fit_content(true);
    fit.add_theme_font_size_override("font_size", 10);
    fit.add_theme_constant_override("line_separation", 0);
    fit.set_text("one\ntwo");
    // Two lines make 23.4 px, rounded up to 24.
    EXPECT_FLOAT_EQ(fit.get_combined_minimum_size().y, 24);
}
