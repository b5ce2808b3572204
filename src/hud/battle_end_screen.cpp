/*
 * Turns a dictionary of battle statistics into a tree of widgets and leads the player on to the
 * next scene. Both setup overloads end in the Dict one, which stores its inputs and the scale as
 * members, releases the old children and then calls build. The build step reads those members and
 * nothing from the caller, so they must be set before it runs. Sizes come from the one scale
 * factor, as floats for boxes and through sz as whole numbers for fonts and spacing. The two
 * buttons meet in leave, which tells listeners first and changes the scene last.
 */
#include "hud/battle_end_screen.hpp"

#include "battle/battle_stats_tracker.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/ui/basic_controls.hpp"
#include "engine/core/viewport.hpp"
#include "foundation/audio_manager.hpp"
#include "foundation/log.hpp"
#include "hud/hud_services.hpp"

#include <algorithm>
#include <cstdio>

namespace vordane {

namespace {

constexpr Color GOLD{1.0f, 0.843f, 0.0f, 1.0f};
constexpr Color PLAYER_BLUE{0.3f, 0.7f, 1.0f, 1.0f};
constexpr Color ENEMY_RED{1.0f, 0.4f, 0.4f, 1.0f};
constexpr Color ROW_NAME{0.6f, 0.6f, 0.6f, 1.0f};

// The font size is held at 1 or more, since sizes arrive already truncated to whole numbers and a
// small scale could bring one down to 0.
std::unique_ptr<Label> text(const std::string& content, int font, Color color) {
    auto l = std::make_unique<Label>("Text", content);
    l->set_horizontal_alignment(HorizontalAlignment::CENTER);
    l->add_theme_font_size_override("font_size", std::max(1, font));
    l->add_theme_color_override("font_color", color);
    return l;
}

// Only the height is asked for; the width is left to the column. The line is kept at least one
// pixel thick and lets the mouse through to what lies behind it.
std::unique_ptr<ColorRect> separator(float height) {
    auto s = std::make_unique<ColorRect>("Separator", Color{0.3f, 0.35f, 0.4f, 0.8f});
    s->set_custom_minimum_size({0, std::max(1.0f, height)});
    s->set_mouse_filter(Control::MouseFilter::IGNORE);
    return s;
}

// A summary value as the grid shows it: whole numbers as such, accuracy with one decimal.
std::string value_text(const Value& v) {
    // A float is cut toward zero and not rounded, so 12.9 shows as 12. The accuracy row does not
    // pass through here: build formats it with its decimal.
    if (v.is_float()) return std::to_string(static_cast<int64_t>(v.as_float()));
    return std::to_string(v.as_int(0));
}

} // namespace

// Makes no widgets yet: the widget pointers stay null until setup has run. Covering the whole
// rectangle with STOP is what lets this control catch pointer events anywhere on the screen.
BattleEndScreen::BattleEndScreen() : BattleEndScreenBase("BattleEndScreen") {
    set_anchors_preset(LayoutPreset::FULL_RECT);
    set_mouse_filter(MouseFilter::STOP);
}

float BattleEndScreen::scale_for(Vector2 viewport) {
    // The tighter side decides, so the design fits both ways: 2560 x 1080 gives min(1.33, 1) = 1,
    // and 1280 x 720 gives 0.67. A window of 800 x 400 would give 0.37 and is raised to 0.5.
    return std::clamp(std::min(viewport.x / 1920.0f, viewport.y / 1080.0f), 0.5f, 2.0f);
}

std::string BattleEndScreen::result_markup(const std::string& winner, const std::string& loser,
                                           const std::string& reason) {
    // Each of the three inserted texts goes through escape_bbcode, so a name containing square
    // brackets cannot open or close a tag and upset the colours around it.
    return "[center][color=#4d9fff]Winner:[/color] [color=white]" + escape_bbcode(winner) +
           "[/color]\n[color=#ff6666]" + escape_bbcode(loser) + "[/color] - [color=#aaaaaa]" +
           escape_bbcode(reason) + "[/color][/center]";
}

void BattleEndScreen::setup(const std::optional<BattleStatsSummary>& stats, bool won,
                            const std::string& winner, const std::string& loser, const std::string& reason) {
    // Absent statistics become an empty dictionary, and the fallbacks in build then supply the
    // zeros. The Dict argument selects the other overload, so this call does not recurse.
    setup(stats ? stats->to_dict() : Dict{}, won, winner, loser, reason);
}

void BattleEndScreen::setup(const Dict& stats, bool won, const std::string& winner, const std::string& loser,
                            const std::string& reason) {
    // These copies come first because build takes its texts, border colour and result from the
    // members.
    battle_stats = stats;
    player_won = won;
    winner_name = winner;
    loser_name = loser;
    death_reason = reason;
    // A screen not yet in the tree has no viewport of its own to ask, so the main one is measured.
    // The factor is taken once per setup and must be known before build, which sizes everything by
    // it.
    scale_factor = scale_for(is_inside_tree() ? get_viewport_rect().size : Viewport::main().get_size());
    for (Node* child : get_children())
        child->queue_free();
    // The rows hold plain pointers to labels among the children just released, so they go too. The
    // other widget pointers need no reset, as build assigns each of them again.
    stat_rows.clear();
    build();
}

// Works from the outside in. add_child_as hands each new widget to its parent and gives back a
// plain pointer, so the members filled here are views into the tree and own nothing.
void BattleEndScreen::build() {
    const float k = scale_factor;
    // Added before the centred panel so that it is drawn behind it. Like the centring container it
    // ignores the mouse, which leaves clicks beside the panel to this screen's own handler.
    auto* backdrop = add_child_as(std::make_unique<ColorRect>("Backdrop", Color{0, 0, 0, 0.85f}));
    backdrop->set_anchors_preset(LayoutPreset::FULL_RECT);
    backdrop->set_mouse_filter(MouseFilter::IGNORE);
    auto* centre = add_child_as(std::make_unique<CenterContainer>("Centre"));
    centre->set_anchors_preset(LayoutPreset::FULL_RECT);
    centre->set_mouse_filter(MouseFilter::IGNORE);

    main_panel = centre->add_child_as(std::make_unique<PanelContainer>("MainPanel"));
    main_panel->set_custom_minimum_size({900 * k, 700 * k});
    // The border repeats the result: blue for a victory, red for a defeat.
    auto box = make_style_box({0.1f, 0.12f, 0.15f, 0.98f}, 10, 3,
                              player_won ? Color{0.3f, 0.5f, 0.8f, 1} : Color{0.8f, 0.3f, 0.3f, 1});
    main_panel->add_theme_stylebox_override("panel", box);
    auto* margins = main_panel->add_child_as(std::make_unique<MarginContainer>("Margins"));
    margins->add_theme_constant_override("margin_left", sz(30));
    margins->add_theme_constant_override("margin_right", sz(30));
    margins->add_theme_constant_override("margin_top", sz(20));
    margins->add_theme_constant_override("margin_bottom", sz(20));
    auto* outer = margins->add_child_as(std::make_unique<VBoxContainer>("Column"));
    outer->add_theme_constant_override("separation", sz(15));
    outer->set_v_size_flags(SIZE_EXPAND_FILL);
    auto* content = outer->add_child_as(std::make_unique<VBoxContainer>("Content"));
    content->add_theme_constant_override("separation", sz(15));
    content->set_v_size_flags(SIZE_EXPAND_FILL);

    title_label = content->add_child_as(text("⚔\uFE0F BATTLE COMPLETE ⚔\uFE0F", sz(36), GOLD));
    title_label->set_name("Title");

    auto* result = content->add_child_as(std::make_unique<VBoxContainer>("Result"));
    result->add_theme_constant_override("separation", sz(10));
    result_label = result->add_child_as(player_won ? text("🏆 VICTORY! 🏆", sz(32), Color{0.2f, 1.0f, 0.3f, 1})
                                                   : text("💀 DEFEAT 💀", sz(32), Color{1.0f, 0.3f, 0.3f, 1}));
    result_label->set_name("ResultLabel");
    result_text = result->add_child_as(std::make_unique<RichTextLabel>("ResultText"));
    // With scrolling off and the content fitted, a long name or reason makes the block taller
    // instead of hiding part of it; 60 design units are the least height.
    result_text->set_fit_content(true);
    result_text->set_scroll_active(false);
    result_text->set_custom_minimum_size({0, 60 * k});
    result_text->add_theme_font_size_override("font_size", std::max(1, sz(18)));
    result_text->set_text(result_markup(winner_name, loser_name, death_reason));

    content->add_child(separator(2 * k));

    auto* stats = content->add_child_as(std::make_unique<VBoxContainer>("Statistics"));
    stats->add_theme_constant_override("separation", sz(10));
    stats->add_child(text("📊 BATTLE STATISTICS", sz(24), Color{0.8f, 0.8f, 0.8f, 1}));
    auto* grid_centre = stats->add_child_as(std::make_unique<CenterContainer>("GridCentre"));
    stats_grid = grid_centre->add_child_as(std::make_unique<GridContainer>("Grid", 3));
    stats_grid->add_theme_constant_override("h_separation", sz(40));
    stats_grid->add_theme_constant_override("v_separation", sz(8));
    // The grid has three columns and fills them in call order, so cells must be added in threes:
    // player, middle, enemy. The shared minimum width keeps the columns even when the numbers are
    // short.
    auto cell = [&](const std::string& content_text, int font, Color color) {
        auto l = text(content_text, font, color);
        l->set_custom_minimum_size({150 * k, 0});
        return stats_grid->add_child_as(std::move(l));
    };
    cell("YOUR TEAM", sz(20), PLAYER_BLUE);
    // The empty heading holds the middle column, above the row names; without it ENEMY would move
    // one column to the left.
    cell("", sz(20), colors::WHITE);
    cell("ENEMY", sz(20), ENEMY_RED);

    // A missing side reads as an empty dictionary, so its values below fall back to 0 and it gets
    // no MVP card.
    const Dict& player = battle_stats.get("player").dict_or_empty();
    const Dict& enemy = battle_stats.get("enemy").dict_or_empty();
    struct RowSpec {
        const char* name;
        const char* key;
        bool lower_is_better;
        bool percent;
    };
    // To add a row, add an entry here with the summary's key for it. A percent row is formatted on
    // its own path and is not compared, so neither of its values is highlighted.
    const RowSpec rows[] = {{"Damage Dealt", "total_damage", false, false},
                            {"Damage Taken", "total_received", true, false},
                            {"Accuracy", "accuracy", false, true},
                            {"Critical Hits", "criticals", false, false},
                            {"Mechs Destroyed", "kills", false, false}};
    for (const RowSpec& row : rows) {
        const Value pv = player.get(row.key, Value(0));
        const Value ev = enemy.get(row.key, Value(0));
        std::string ptext, etext;
        Color pcol = PLAIN_VALUE, ecol = PLAIN_VALUE;
        if (row.percent) {
            char buf[32];
            // The number is printed as it comes, without multiplying by 100: 62.54 shows as 62.5%,
            // so the summary has to supply accuracy on a 0 to 100 scale.
            std::snprintf(buf, sizeof buf, "%.1f%%", pv.as_float(0.0));
            ptext = buf;
            std::snprintf(buf, sizeof buf, "%.1f%%", ev.as_float(0.0));
            etext = buf;
        } else {
            ptext = value_text(pv);
            etext = value_text(ev);
            double p = pv.as_float(0.0), e = ev.as_float(0.0);
            // Equal values leave both cells plain, otherwise exactly one is coloured. For damage
            // taken, 120 against 200 makes p < e true, so the player's cell is highlighted; for
            // damage dealt the same numbers favour the enemy.
            if (p != e) {
                bool player_better = row.lower_is_better ? p < e : p > e;
                (player_better ? pcol : ecol) = player_better ? PLAYER_BETTER : ENEMY_BETTER;
            }
        }
        StatRow r{row.name};
        r.player = cell(ptext, sz(18), pcol);
        cell(row.name, sz(18), ROW_NAME);
        r.enemy = cell(etext, sz(18), ecol);
        stat_rows.push_back(r);
    }
    // An empty dictionary gives a duration of 00:00 and 0 turns.
    duration_label =
        stats->add_child_as(text("⏱\uFE0F Duration: " + battle_stats.get_string("duration", "00:00") +
                                     " | Turns: " + std::to_string(battle_stats.get_int("turns", 0)),
                                 sz(18), Color{0.7f, 0.7f, 0.7f, 1}));
    duration_label->set_name("Duration");

    content->add_child(separator(2 * k));

    auto* mvp_centre = content->add_child_as(std::make_unique<CenterContainer>("MvpCentre"));
    mvp_row = mvp_centre->add_child_as(std::make_unique<HBoxContainer>("Mvp"));
    mvp_row->add_theme_constant_override("separation", sz(50));
    // A side without a named MVP adds no card at all. The row may then hold one card or none, and
    // its centring container keeps a single card in the middle.
    auto card = [&](const Dict& side, const char* heading, Color color) {
        const Dict& mvp = side.get("mvp").dict_or_empty();
        std::string name = mvp.get_string("name", "");
        if (name.empty()) return;
        auto* c = mvp_row->add_child_as(std::make_unique<VBoxContainer>("MvpCard"));
        c->add_theme_constant_override("separation", sz(5));
        c->add_child(text(heading, sz(16), color));
        c->add_child(text(name, sz(20), colors::WHITE));
        c->add_child(text(std::to_string(mvp.get_int("damage", 0)) + " damage dealt", sz(14), ROW_NAME));
    };
    card(player, "🌟 YOUR MVP", PLAYER_BLUE);
    card(enemy, "💀 ENEMY MVP", ENEMY_RED);

    // Takes the height left over in the panel, which pushes the buttons to the bottom.
    auto* spacer = content->add_child_as(std::make_unique<Control>("Spacer"));
    spacer->set_v_size_flags(SIZE_EXPAND_FILL);
    spacer->set_mouse_filter(MouseFilter::IGNORE);

    auto* buttons_centre = content->add_child_as(std::make_unique<CenterContainer>("ButtonsCentre"));
    auto* buttons = buttons_centre->add_child_as(std::make_unique<HBoxContainer>("Buttons"));
    buttons->add_theme_constant_override("separation", sz(30));
    auto button = [&](const char* name, const char* caption) {
        auto b = std::make_unique<Button>(name, caption);
        b->set_custom_minimum_size({200 * k, 50 * k});
        b->add_theme_font_size_override("font_size", std::max(1, sz(20)));
        return buttons->add_child_as(std::move(b));
    };
    play_again_button = button("PlayAgainButton", "🔄 PLAY AGAIN");
    main_menu_button = button("MainMenuButton", "🏠 MAIN MENU");
    // Each button passes its own signal along with its scene, so listeners can tell the two
    // choices apart.
    play_again_button->pressed.connect([this] { leave(TEAM_SETUP_SCENE, play_again_pressed); }, this);
    main_menu_button->pressed.connect([this] { leave(MAIN_MENU_SCENE, return_to_menu_pressed); }, this);
}

// The order matters: listeners hear of the choice while the connection and this scene still stand,
// then a running match is left, and only then is the scene changed. Without a tree the scene
// change is skipped.
void BattleEndScreen::leave(const char* scene_path, Signal<>& signal) {
    SceneTree* tree = get_tree();
    if (AudioManager* audio = find_audio_manager(tree)) audio->play_sfx(AudioManager::SFX_UI_CLICK);
    signal.emit();
    if (HudNetworkService* net = find_hud_network(tree); net && net->is_in_match())
        net->disconnect_from_server();
    // A failed change is logged and leaves the screen where it is.
    if (tree && !tree->change_scene_to_file(scene_path))
        log_error("UI", std::string("End screen: no scene to go to at ") + scene_path);
}

// Key and text events are left unaccepted, so other handlers can still have them.
void BattleEndScreen::_gui_input(InputEvent& event) {
    // The battle below gets nothing while the summary is up.
    if (event.type != InputEvent::Type::KEY && event.type != InputEvent::Type::TEXT) accept_event();
}

} // namespace vordane
