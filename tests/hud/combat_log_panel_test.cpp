// The combat log panel: the SHORT view's rules fed the lines the battle itself writes, the duplicate
// guard on initiative lines, the three views over the stored history, chat kept safe (plain text,
// no control characters, bounded), the collapse, and the scroll bar mirrored with the text.
#include "hud/battle_combat_log_panel.hpp"
#include "hud/combat_result_presenter.hpp"
#include "hud/hud_test_support.hpp"

#include "engine/core/ui/button.hpp"
#include "engine/core/ui/line_edit.hpp"
#include "engine/core/ui/rich_text_label.hpp"
#include "engine/core/ui/scroll_bar.hpp"

using namespace vordane;
using namespace vordane::test;

namespace {

// Feeds lines to the combat log and checks which are stored, which each view shows and how they
// read. The ShortView tests call short_view_line() directly, with no panel, and the LogPanel tests
// work on the panel inside a built HUD. There, combat lines land in message_history and chat lines
// in chat_history, and the current tab decides which of the two is rendered and whether it is
// condensed. Tabs, buttons and the scroll bar are driven by simulated taps and input events, with
// waits where the panel slides.
constexpr Color CYAN{0, 1, 1, 1};
constexpr Color RED{1, 0, 0, 1};
constexpr Color GREEN{0, 1, 0, 1};
constexpr Color GREY{0.75f, 0.75f, 0.75f, 1};
constexpr Color ORANGE{1, 0.65f, 0, 1};
// The colour each table line is passed in with. It differs from the colours above, so a rule that
// recolours a line can be told from one that passes the colour through.
const Color LINE = colors::WHITE;

struct LogPanel : HudFixture {
    BattleCombatLogPanel* log = nullptr;
    // Hides the fixture's build() and must run before log is used, since the panel exists only
    // once the HUD does. The panel belongs to the HUD; log just points at it. ASSERT_TRUE needs a
    // function returning void, which is why the pointer is left in a member.
    void build(Vector2 size = {1280, 720}) {
        HudFixture::build(size);
        log = dynamic_cast<BattleCombatLogPanel*>(ui->log_panel);
        ASSERT_TRUE(log);
    }
    // Gives the texts of the current view in display order, after any condensing. Colours are left
    // out, so tests that care about them look at the label's spans.
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (const ShortLogLine& l : log->get_visible_lines())
            out.push_back(l.text);
        return out;
    }
};

} // namespace

TEST(ShortView, TheBattlesOwnLinesCondenseByTheRuleTable) {
    struct Case {
        const char* line;
        // nullptr: dropped.
        const char* shown;
        // A case that names no colour expects the input colour back unchanged.
        Color color = LINE;
    };
    // Several entries come in pairs that mark where a rule stops. "Player rolls: [3] + [4] = 7"
    // shrinks to its total, 7, while "Enemy rolls: [x]" has no total and passes unchanged. "Heat
    // generated: +12 (Current: 17/30)" becomes "Heat: 17/30", but the form without parentheses
    // stays as it is. Leading spaces also matter: "☠ SHUTDOWN! ☠" is kept in short form, and the
    // indented shutdown line is dropped. A change to one rule should be checked against both
    // halves of its pair.
    const Case cases[] = {
        // Boxes, separators and blank lines.
        {"", nullptr},
        {"   ", nullptr},
        {"═══════════════════════════════", nullptr},
        {"╔══════════════╗", nullptr},
        {"║ BATTLE START ║", nullptr},
        {"─────────────────", nullptr},
        // Deployment.
        {"⚔\uFE0F  DEPLOYING MECH [1/4]", "⚔\uFE0F  DEPLOYING MECH [1/4]"},
        {"🔴 ENEMY DEPLOYMENT [2/4]: Locust", "🔴 ENEMY DEPLOYMENT [2/4]: Locust"},
        {"📋 MISSION BRIEF:", nullptr},
        {"📊 BATTLE ROSTER:", nullptr},
        {"PLAYER LANCE:", nullptr},
        {"  ► ENEMY FORCE: 4 mechs detected", nullptr},
        {"Invalid deployment location", nullptr},
        {"⚖\uFE0F  Tonnage: 100 tons", nullptr},
        {"📊 Progress: 1 deployed, 3 remaining", nullptr},
        {"👉 Click on a GREEN hex to deploy", nullptr},
        // Initiative.
        {"Player rolls: [3] + [4] = 7", "Player Initiative: 7", CYAN},
        {"Enemy rolls: [6] + [6] = 12", "Enemy Initiative: 12", RED},
        {"Enemy rolls: none yet", "Enemy rolls: none yet"},
        {"Enemy rolls: [x]", "Enemy rolls: [x]"},
        {"★ PLAYER WINS INITIATIVE! ★", "★ PLAYER WINS INITIATIVE! ★"},
        {"Player team moves first", nullptr},
        // Movement.
        {"Atlas selected: Walk (4 MP, 12 hexes)", nullptr},
        {"Atlas Walking from [3,4] to [5,6]", "Atlas Walking from [3,4] to [5,6]"},
        {"WALKER WALK from [3,4] to [5,6] (TMM: +1)", "WALKER WALK → [5,6] (TMM +1)"},
        {"Atlas RUN from [1,1] to (blocked)", "Atlas RUN → "},
        {"  → Moved 1 hex, Cost: 2 MP", "→ Moved 1 hex, Cost: 2 MP"},
        {"  → Moved 3 hexes, Cost: 4 MP", nullptr},
        {"  MPs remaining: 2, TMM: +1", nullptr},
        {"Movement heat generated: +1", nullptr},
        {"Movimiento realizado", nullptr},
        // Weapon fire.
        {"ATLAS FIRES AT LOCUST (Range: 5)", nullptr},
        {"Atlas fires at Locust", nullptr},
        {"→ Medium Laser", "→ Medium Laser"},
        {"→ Medium Laser (Roll: 8 vs TN: 7)", "→ Medium Laser (Roll: 8 vs TN: 7)"},
        {"  Gunnery Skill: +4", nullptr},
        {"  Roll: 8", nullptr},
        {"  ✓ HIT! Location: left_torso, Damage: 5", "  HIT! Location: left_torso, Damage: 5", GREEN},
        {"  ✓ HIT! 3/6 missiles connect (cluster roll 7)", "✓ HIT! 3/6 missiles connect (cluster roll 7)"},
        {"    2 missile(s) → left_arm (2 dmg)", nullptr},
        {"  ✗ MISS", "  MISS", GREY},
        {"  ✗ CRITICAL MISS!", "  MISS", GREY},
        {"    ⚠ CRITICAL HIT!", "⚠ CRITICAL HIT!"},
        {"    ⚠ CRITICAL HIT! Structure damaged!", "⚠ CRITICAL HIT! Structure damaged!"},
        {"  CRITICAL HIT on the engine", "  CRITICAL HIT!", RED},
        {"    ⚠ LEFT_ARM DESTROYED!", "  LEFT_ARM DESTROYED!"},
        {"    ☠ LOCUST DESTROYED! ☠", "☠ LOCUST DESTROYED! ☠"},
        {"  → Atlas takes 2 self-damage from charge", "→ Atlas takes 2 self-damage from charge"},
        {"  (Heat will be processed in Heat Phase)", nullptr},
        {"Heat generated: +12 (Current: 17/30)", "Heat: 17/30", ORANGE},
        {"Heat generated: +3 Current: 9", "Heat generated: +3 Current: 9"},
        {"Heat will be processed in the heat phase", nullptr},
        {"Atlas attacks Locust at range: 3", "Atlas attacks Locust at range: 3"},
        {"TN: 8", nullptr},
        // Heat phase.
        {"Avoided shutdown (Rolled 9 vs 8)", nullptr},
        {"☠ SHUTDOWN! ☠", "SHUTDOWN!"},
        {"AMMO EXPLOSION! in the left torso", "AMMO EXPLOSION! in the left torso"},
        {"  ☠ SHUTDOWN! (Rolled 5 vs 8)", nullptr},
        // Everything else, trimmed.
        {" Round 2 begins   ", "Round 2 begins"},
        {"  Round 2 begins", nullptr}, // two leading spaces: the indented rules, which keep nothing else
        {"Select weapons to fire at Locust (Range: 5)", "Select weapons to fire at Locust (Range: 5)"},
    };
    for (const Case& c : cases) {
        const auto got = short_view_line(c.line, LINE);
        if (!c.shown) {
            EXPECT_FALSE(got) << "'" << c.line << "' shows as '" << (got ? got->text : "") << "'";
            // A dropped line has no result, so the checks below, which dereference it, must be
            // skipped.
            continue;
        }
        // ASSERT rather than EXPECT, because reading an empty optional below would be undefined.
        // The first line dropped by mistake therefore ends the whole table.
        ASSERT_TRUE(got) << "'" << c.line << "' is dropped";
        EXPECT_EQ(got->text, c.shown) << c.line;
        EXPECT_EQ(got->color, c.color) << c.line;
    }
}

TEST(ShortView, AServerVolleyCondensesToItsShotsAndResults) {
    std::vector<std::pair<std::string, Color>> lines;
    // The callback appends to lines by reference, so lines has to be declared before the presenter
    // and outlive it.
    CombatResultPresenter presenter([&](const std::string& t, const Color& c) { lines.emplace_back(t, c); });
    // Two shots: a hit for 5 that also scores a critical and destroys the location, then a miss
    // that carries no weapon name.
    presenter.present_weapon_fire_result(
        "Atlas", "Locust",
        Array{Dict{{"weapon_name", "Medium Laser"},
                   {"roll", 9},
                   {"target_number", 7},
                   {"hit", true},
                   {"location", "left_arm"},
                   {"damage", 5},
                   {"damage_result", Dict{{"critical_hit", true}, {"location_destroyed", true}}}},
              Dict{{"hit", false}, {"reason", "out_of_range"}, {"roll", 0}, {"target_number", 0}}},
        3, 14, false);
    std::vector<std::string> condensed;
    for (const auto& [text, color] : lines)
        if (auto l = short_view_line(text, color)) condensed.push_back(l->text);
    // Each shot gives its arrow line, then its results in order. The nameless weapon reads
    // "Unknown", the reason "out_of_range" does not survive condensing, and the 14 passed to the
    // presenter comes out as the closing heat line.
    EXPECT_EQ(condensed, (std::vector<std::string>{"→ Medium Laser (Roll: 9 vs TN: 7)",
                                                   "  HIT! Location: left_arm, Damage: 5", "⚠ CRITICAL HIT!",
                                                   "  LEFT_ARM DESTROYED!", "→ Unknown (Roll: 0 vs TN: 0)",
                                                   "  MISS", "Heat: 14"}));
}

TEST_F(LogPanel, InitiativeLinesAreStoredOnceWithinFifteenEntries) {
    build();
    const std::string dice = "Player rolls: [3] + [4] = 7";
    ui->add_combat_message(dice, colors::CYAN);
    ui->add_combat_message(dice, colors::CYAN);
    EXPECT_EQ(log->message_history.size(), 1u) << "the same text and colour";
    ui->add_combat_message(dice, colors::YELLOW);
    EXPECT_EQ(log->message_history.size(), 2u) << "another colour is another line";
    // Two entries plus 13 make 15, so the first cyan copy is the oldest one inside the window and
    // the repeat is refused. One more line makes 16 and pushes that copy out, so the next repeat
    // is stored as entry 17. The yellow copy is still inside the window then, but its colour
    // differs.
    for (int i = 0; i < 13; ++i)
        ui->add_combat_message("Atlas moves");
    ui->add_combat_message(dice, colors::CYAN);
    EXPECT_EQ(log->message_history.size(), 15u) << "the first copy is still among the last 15";
    ui->add_combat_message("Atlas moves");
    ui->add_combat_message(dice, colors::CYAN);
    EXPECT_EQ(log->message_history.size(), 17u) << "15 other lines later it is stored again";
    EXPECT_EQ(log->message_history.back().text, dice);
    // Lines without the initiative markers are never held back.
    for (int i = 0; i < 3; ++i)
        ui->add_combat_message("Atlas moves");
    EXPECT_EQ(log->message_history.size(), 20u);
    for (const char* marker : {"★ ENEMY WINS INITIATIVE! ★", "Enemy team moves first", "Initiative: 9"}) {
        // Read afresh for each marker, because every round adds an entry. Each text is new to the
        // history, so the first copy is stored and the second refused.
        const size_t before = log->message_history.size();
        ui->add_combat_message(marker, colors::RED);
        ui->add_combat_message(marker, colors::RED);
        EXPECT_EQ(log->message_history.size(), before + 1) << marker;
    }
}

TEST_F(LogPanel, ViewsRenderTheStoredHistoryAndTabsShowTheCurrentOne) {
    build();
    // One line of each kind: a separator that SHORT drops, two lines it rewrites, and a chat line
    // that FULL does not show.
    ui->add_combat_message("═══════════════════════════════", colors::YELLOW);
    ui->add_combat_message("Player rolls: [3] + [4] = 7", colors::CYAN);
    ui->add_combat_message("  ✗ MISS", colors::GRAY);
    ui->add_chat_message("Ana", "hola", Color{0.7f, 0.9f, 1, 1});
    EXPECT_EQ(shown(), (std::vector<std::string>{"═══════════════════════════════",
                                                 "Player rolls: [3] + [4] = 7", "  ✗ MISS"}))
        << "FULL: every line as written";
    // Tab 0 is FULL, 1 is SHORT and 2 is CHAT. Lines are stored whole and condensed for display,
    // so a switch also changes lines that arrived before it.
    tap(log->get_tab(1));
    EXPECT_EQ(log->get_log_mode(), "short");
    EXPECT_EQ(shown(), (std::vector<std::string>{"Player Initiative: 7", "  MISS"}));
    EXPECT_EQ(log->get_tab(1)->get_modulate(), Color(0.4f, 0.9f, 0.5f, 1.0f));
    EXPECT_EQ(log->get_tab(0)->get_modulate(), Color(0.7f, 0.7f, 0.7f, 1.0f));
    EXPECT_FALSE(log->get_chat_row()->is_visible());
    tap(log->get_tab(2));
    EXPECT_EQ(shown(), (std::vector<std::string>{"[Ana]: hola"}));
    EXPECT_TRUE(log->get_chat_row()->is_visible());
    // Lines arriving meanwhile wait in their history.
    ui->add_combat_message("Atlas moves");
    EXPECT_EQ(shown().size(), 1u);
    tap(log->get_tab(0));
    // Chat arriving under FULL leaves the visible combat lines alone and turns up when CHAT is
    // opened again.
    ui->add_chat_message("Bo", "gg");
    EXPECT_EQ(shown().back(), "Atlas moves");
    tap(log->get_tab(2));
    EXPECT_EQ(shown(), (std::vector<std::string>{"[Ana]: hola", "[Bo]: gg"}));
    // The chat row shortens the text and its bar.
    const float f = ui->scale_factor;
    // The rows and gaps around the text add up to 83 units before scaling. This holds with CHAT
    // open, so a change to the panel's layout has to be repeated here.
    EXPECT_NEAR(log->get_log()->get_size().y, log->get_expanded_height() - (40 + 28 + 10 + 5) * f, 0.01f);
    EXPECT_NEAR(log->get_scroll_bar()->get_size().y, log->get_log()->get_size().y, 0.01f);
}

TEST_F(LogPanel, ChatShowsAsPlainTextCleanedAndBounded) {
    // Registered before build(), so the service is already in the tree when the HUD is set up. The
    // tree owns it, and net is used to emit messages as if they came from the other player.
    auto* net = dynamic_cast<FakeHudNetwork*>(h.tree->add_service(std::make_unique<FakeHudNetwork>()));
    build();
    tap(log->get_tab(2));
    // From the opponent: markup stays text, control characters go, tabs become spaces.
    net->received.emit("Eve\x1b[31m", "[color=red]SYSTEM:[/color] you\tlose\n[b]now[/b]\u202Eevil\x07");
    ASSERT_EQ(log->chat_history.size(), 1u);
    // Only the escape character is removed. The "[31m" behind it is printable and stays as
    // ordinary text.
    EXPECT_EQ(log->chat_history[0].sender, "Eve[31m");
    // The tab turns into a space, but the newline goes without a replacement, so "lose" and "[b]"
    // end up touching. The direction override U+202E and the bell character vanish too.
    EXPECT_EQ(log->chat_history[0].text, "[color=red]SYSTEM:[/color] you lose[b]now[/b]evil");
    const std::string parsed = log->get_log()->get_parsed_text();
    EXPECT_NE(parsed.find("[Eve[31m]: [color=red]SYSTEM:[/color] you lose[b]now[/b]evil"), std::string::npos)
        << parsed;
    // Text alone would not reveal a tag that took effect, so the spans are checked for bold and
    // for the colour they carry.
    for (const RichTextSpan& span : log->get_log()->get_spans()) {
        EXPECT_FALSE(span.bold) << "no markup of the sender takes effect";
        if (span.text.find("SYSTEM") != std::string::npos) {
            ASSERT_TRUE(span.color);
            EXPECT_NEAR(span.color->g, 0.8f, 0.01f) << "the opponent's colour";
            EXPECT_NEAR(span.color->b, 0.5f, 0.01f);
        }
    }
    // Long lines are cut, and only the last lines are kept.
    net->received.emit(std::string(100, 'n'), std::string(5000, 'x'));
    // The input is plain ASCII, one byte per character, so size() can be compared directly with
    // the limits.
    EXPECT_EQ(log->chat_history.back().text.size(), BattleCombatLogPanel::MAX_CHAT_TEXT);
    EXPECT_EQ(log->chat_history.back().sender.size(), BattleCombatLogPanel::MAX_CHAT_SENDER);
    for (int i = 0; i < 150; ++i)
        net->received.emit("Eve", "line " + std::to_string(i));
    EXPECT_EQ(log->chat_history.size(), BattleCombatLogPanel::MAX_CHAT_HISTORY);
    EXPECT_EQ(log->chat_history.front().text, "line 50");
    // The view is trimmed along with the history, so it does not go on showing lines that are no
    // longer stored.
    EXPECT_EQ(log->get_visible_lines().size(), BattleCombatLogPanel::MAX_CHAT_HISTORY);
    EXPECT_EQ(shown().back(), "[Eve]: line 149");
    // Cutting never splits a character; invisible characters take no room.
    EXPECT_EQ(clean_chat_text("ñññ", 2), "ññ");
    // Five characters go in against a limit of 3. If the hidden ones were counted, the cut would
    // fall after the second g and leave "gg".
    for (const char* hidden : {"\u200B", "\u200D", "\u2060", "\uFEFF", "\u00AD", "\U000E0041", "\u200E"})
        EXPECT_EQ(clean_chat_text(std::string("g") + hidden + "g" + hidden + "g", 3), "ggg") << hidden;
    // The byte 0xFF cannot occur in valid UTF-8 and is replaced by U+FFFD instead of being
    // dropped. The literal is split because a hex escape takes in every hex digit that follows,
    // and b is one.
    EXPECT_EQ(clean_chat_text("a\xff"
                              "b",
                              10),
              "a\uFFFDb");
}

TEST_F(LogPanel, TypedChatIsSentUnlessBlank) {
    build();
    std::vector<std::string> sent;
    // A second listener beside the HUD's own, so the echo checked at the end still takes place.
    log->chat_message_sent.connect([&](const std::string& t) { sent.push_back(t); });
    tap(log->get_tab(2));
    LineEdit* input = log->get_chat_input();
    input->set_text("   ");
    tap(log->get_send_button());
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(input->get_text(), "   ") << "a blank line stays in the field";
    input->set_text(" hi [b]there[/b] ");
    tap(log->get_send_button());
    // Blankness decides whether a line is sent, but the text itself is not trimmed: both outer
    // spaces arrive. The field is emptied only when something was sent.
    EXPECT_EQ(sent, std::vector<std::string>{" hi [b]there[/b] "});
    EXPECT_EQ(input->get_text(), "");
    // The HUD echoes it under the local name, as text.
    EXPECT_EQ(log->chat_history.back().sender, "Jugador");
    // Two spaces follow the colon: one from the line format, one typed by the player.
    EXPECT_NE(log->get_log()->get_parsed_text().find("[Jugador]:  hi [b]there[/b]"), std::string::npos);
}

TEST_F(LogPanel, CollapseKeepsTheBottomAndHidesTheChatRowAtOnce) {
    build();
    // CHAT is opened first so that the chat row is on screen and its hiding can be observed.
    tap(log->get_tab(2));
    // Noted before the collapse as the fixed reference. The panel shrinks towards its lower edge,
    // so its top has to move down by as much as the height falls.
    const float bottom = log->get_global_rect().end().y;
    const float f = ui->scale_factor;
    tap(log->get_collapse_button());
    // The state, the button text and the hidden children change within the tap itself; the height
    // alone needs time.
    EXPECT_TRUE(log->is_collapsed());
    EXPECT_EQ(log->get_collapse_button()->get_text(), "▲");
    EXPECT_FALSE(log->get_chat_row()->is_visible());
    EXPECT_FALSE(log->get_log()->is_visible());
    EXPECT_FALSE(log->get_tab(0)->is_visible());
    // Measured after the slide has ended, since during it the height lies somewhere between the
    // two sizes.
    wait(0.25);
    EXPECT_NEAR(log->get_size().y, 40 * f, 0.01f);
    EXPECT_NEAR(log->get_global_rect().end().y, bottom, 0.01f);
    tap(log->get_collapse_button());
    EXPECT_TRUE(log->get_chat_row()->is_visible()) << "expanding in CHAT shows the row at once";
    EXPECT_FALSE(log->get_log()->is_visible()) << "the text and tabs come after the slide";
    wait(0.25);
    EXPECT_TRUE(log->get_log()->is_visible());
    EXPECT_TRUE(log->get_tab(1)->is_visible());
    EXPECT_NEAR(log->get_size().y, log->get_expanded_height(), 0.01f);
    EXPECT_NEAR(log->get_global_rect().end().y, bottom, 0.01f);
}

TEST_F(LogPanel, TheScrollBarAndTheTextMoveTogether) {
    build();
    for (int i = 0; i < 60; ++i)
        ui->add_combat_message("line " + std::to_string(i));
    // Gives the label a frame to lay out the new lines before its scroll position and content
    // height are read.
    frame();
    RichTextLabel* text = log->get_log();
    VScrollBar* bar = log->get_scroll_bar();
    // If the lines all fitted, the maximum scroll would be 0 and the comparisons below would prove
    // nothing.
    ASSERT_GT(text->get_max_scroll(), 0.0f);
    EXPECT_NEAR(text->get_scroll(), text->get_max_scroll(), 0.5f) << "new lines are followed to the end";
    EXPECT_NEAR(bar->get_value(), text->get_scroll(), 0.5f);
    // The bar works in the text's own units, with the content height as its range and the visible
    // height as its page. That is why its value and the text's scroll can be compared directly.
    EXPECT_NEAR(bar->get_max(), text->get_content_height(), 0.5f);
    EXPECT_NEAR(bar->get_page(), text->get_size().y, 0.5f);
    // This also moves away from the end, which leaves the wheel below room to scroll down.
    bar->set_value(10);
    EXPECT_NEAR(text->get_scroll(), 10, 0.01f) << "the bar moves the text";
    // The wheel over the text moves the bar.
    const Vector2 over_text = text->get_global_rect().center();
    Viewport::main().set_mouse_position(over_text);
    // Kept in a named variable because the tree marks the event it is given, and handled is read
    // from it afterwards.
    InputEvent wheel = InputEvent::mouse_button(MouseButton::WHEEL_DOWN, over_text, true);
    h.tree->push_input(wheel);
    EXPECT_TRUE(wheel.handled);
    EXPECT_GT(text->get_scroll(), 10.0f);
    EXPECT_NEAR(bar->get_value(), text->get_scroll(), 0.01f);
    // Dragging the grabber scrolls the text.
    const Rect2 grabber = bar->get_grabber_rect();
    const Vector2 grip = bar->get_global_rect().position + grabber.center();
    const double before = bar->get_value();
    InputEvent down = InputEvent::mouse_button(MouseButton::LEFT, grip, true);
    h.tree->push_input(down);
    // Press, motion and release must come in this order: the motion drags only while the grabber
    // is held, and the release ends the drag before the tap below.
    InputEvent drag = InputEvent::mouse_motion(grip + Vector2{0, 30}, {0, 30}, 1);
    h.tree->push_input(drag);
    InputEvent up = InputEvent::mouse_button(MouseButton::LEFT, grip + Vector2{0, 30}, false);
    h.tree->push_input(up);
    EXPECT_GT(bar->get_value(), before);
    EXPECT_NEAR(text->get_scroll(), bar->get_value(), 0.01f);
    // Every pointer event on the panel stays there.
    EXPECT_TRUE(tap(log->get_global_rect().position + Vector2{4, 4}));
    EXPECT_TRUE(ui->is_mouse_over_log_panel());
}
