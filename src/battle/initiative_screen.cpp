// The initiative roll screen: layout, slot labelling, the local roll with its dice animations, the result
// panels, START and the exit, and the server-result display.
#include "battle/initiative_screen.hpp"

#include "battle/battle_tutorial.hpp"
#include "engine/core/resource_cache.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/core/ui/basic_controls.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/label.hpp"
#include "engine/core/ui/style_box_flat.hpp"
#include "engine/core/viewport.hpp"
#include "foundation/log.hpp"
#include "rules/text_format.hpp"

#include <algorithm>
#include <cmath>

namespace vordane {

namespace {

constexpr float TURN = 6.28318530717959f;
const Color PLAYER_BLUE{0.3f, 0.7f, 1.0f};
const Color ENEMY_RED{1.0f, 0.3f, 0.3f};
const Color PLAYER_NAME{0.7f, 0.85f, 1.0f};
const Color ENEMY_NAME{1.0f, 0.75f, 0.75f};
const Color PLAYER_SCORE{0.4f, 1.0f, 0.4f};
const Color ENEMY_SCORE{1.0f, 0.4f, 0.4f};
const Color DEAD_GREY{0.5f, 0.5f, 0.5f, 0.7f};
const Color STRIKE_RED{0.7f, 0.2f, 0.2f, 0.8f};

// Truncates toward zero, so a scaled font size of 16.9 becomes 16.
int whole(float v) {
    return static_cast<int>(v);
}

// The name, destroyed and bonus lists are filled separately and may differ in length. Callers test
// the index here and treat a missing entry as not destroyed or as no bonus.
template <class T> bool has(const std::vector<T>& list, size_t i) {
    return i < list.size();
}

// A label with a red line through its middle (destroyed rows).
class StruckLabel : public Label {
  public:
    using Label::Label;
    Color strike = STRIKE_RED;
    float strike_width = 2.0f;
    float strike_share = 0.8f;

  protected:
    void _draw() override {
        // The text is drawn first so that the line lands on top of it.
        Label::_draw();
        const Vector2 size = get_size();
        // Half the thickness is taken off so the line is centred: a 40 high label with a 2 wide
        // line is struck from 19 to 21.
        draw_rect({{5.0f, size.y * 0.5f - strike_width * 0.5f}, {size.x * strike_share, strike_width}},
                  strike);
    }
};

} // namespace

// The index is the rolled value minus one, so a 6 uses entry 5.
const std::array<const char*, 6> InitiativeScreen::dice_faces = {"⚀", "⚁", "⚂", "⚃", "⚄", "⚅"};

// --- The die ---

InitiativeDie::InitiativeDie(float size, Color side_color)
    : Node2D("Die"), dice_size(size), glow_color(side_color), border_width(std::floor(0.04f * size)),
      border_color(side_color), glow_width(std::floor(0.11f * size)), glow_tint(side_color) {}

// _draw reads these fields only when the node is repainted, so a change without queue_redraw would
// not show.
void InitiativeDie::set_face(std::string text, Color color) {
    face = std::move(text);
    face_color = color;
    queue_redraw();
}

// The is_dead flag does more than change the look: animate_dice_3d refuses a dead die and stops a
// throw already under way at its next check. Nothing in this class's code here clears it again.
void InitiativeDie::mark_dead() {
    is_dead = true;
    set_meta("is_dead", true);
    set_modulate(Color{0.5f, 0.5f, 0.5f, 0.6f});
    set_face("✕", Color{0.4f, 0.4f, 0.4f});
}

// Swaps the border and glow between yellow and the side's colour. For a die of size 60 the flash
// uses a border of 4 and a glow of 9, and switching it off gives 2 and 8.
void InitiativeDie::set_flash(bool on) {
    const float d = dice_size;
    if (on) {
        border_color = colors::YELLOW;
        border_width = std::floor(0.08f * d);
        glow_tint = colors::YELLOW;
        glow_width = std::floor(0.16f * d);
    } else {
        border_color = glow_color;
        border_width = std::floor(0.04f * d);
        glow_tint = glow_color;
        glow_width = std::floor(0.14f * d);
    }
    queue_redraw();
}

void InitiativeDie::_draw() {
    const float d = dice_size;
    const float half = d * 0.5f;
    const float radius = std::floor(0.14f * d);
    // The box is centred on the node's origin, so a die's position is its middle, and rotation and
    // scaling turn around that point. The corner radius grows with the box to keep the rings
    // evenly wide.
    auto box = [&](float grow, float r, Color fill, Vector2 offset = {}) {
        const Rect2 rect{{-half - grow + offset.x, -half - grow + offset.y}, {d + 2 * grow, d + 2 * grow}};
        const float radii[4] = {r + grow, r + grow, r + grow, r + grow};
        draw_colored_polygon(StyleBoxFlat::rounded_rect(rect, radii), fill);
    };
    const float shadow = std::floor(0.08f * d);
    // Painted back to front: shadow, glow, border, white face. Each later box covers the middle of
    // the earlier ones, which leaves the glow and border visible as rings; another order would
    // hide them or the face.
    box(0.0f, radius, Color{0, 0, 0, 0.5f}, {shadow, shadow});
    box(border_width + glow_width, radius, glow_tint.with_alpha(0.35f));
    box(border_width, radius, border_color);
    box(0.0f, radius, colors::WHITE);
    const int size = whole(0.67f * d);
    FontHandle font = ResourceCache::get().get_default_font();
    // The y value is the text baseline, set below the centre by about a third of the font size so
    // that the glyph looks vertically centred. The width d, starting at the left edge, centres it
    // horizontally.
    draw_string(font, {-half, size * 0.35f}, face, HorizontalAlignment::CENTER, d, size, face_color);
    if (is_dead) {
        // The tilt applies to whatever is drawn next, so the transform is reset right after the
        // strike.
        draw_set_transform({}, -0.15f);
        draw_rect({{-0.6f * d, -1.5f}, {1.2f * d, 3.0f}}, STRIKE_RED);
        draw_set_transform({});
    }
}

// --- The screen ---

InitiativeScreen::InitiativeScreen() : InitiativeScreenBase("InitiativeScreen"), _cosmetic(0x1D1CEu) {
    set_layer(BattleInitiativePresenter::SCREEN_LAYER);
}

InitiativeScreen::~InitiativeScreen() = default;

void InitiativeScreen::_enter_tree() {
    show();
    set_layer(BattleInitiativePresenter::SCREEN_LAYER);
    // The cast gives null for a missing service as well as for one of another type;
    // is_tutorial_mode then keeps the value it had.
    if (auto* tutorial = dynamic_cast<BattleTutorial*>(get_tree()->get_service(BattleTutorial::SERVICE_NAME)))
        is_tutorial_mode = tutorial->is_tutorial_active() && tutorial->is_initiative_roll_forced();
    // Built once per screen. A second run on re-entering the tree would append another set of dice
    // and labels to the lists and break their slot indices.
    if (!_root) setup_ui();
    // The presenter fills the inputs right after adding the screen; every labelling runs after that.
    call_deferred([this] {
        // Labelling comes before the server result because it marks the dice of destroyed mechs,
        // which the throw animation must skip.
        refresh_mech_display();
        // A stored result is played only when server mode is set and the value is a dictionary;
        // otherwise the screen waits for the roll button.
        if (get_meta("server_mode", Value(false)).as_bool(false) && has_meta("server_result")) {
            const Value& result = get_meta("server_result");
            if (result.is_dict()) show_server_result(result.dict());
        }
    });
}

// align is 1 for centred, 2 for right and anything else for left. The parent owns the label; the
// returned pointer is a plain reference to it.
Label* InitiativeScreen::_label(Control* parent, const std::string& text, int size, Color color, Rect2 rect,
                                int align) {
    auto label = std::make_unique<Label>("Label", text);
    // On a small window the scaled size can truncate to 0, so it is held at 1 or more.
    label->add_theme_font_size_override("font_size", std::max(1, size));
    label->add_theme_color_override("font_color", color);
    label->set_horizontal_alignment(align == 1   ? HorizontalAlignment::CENTER
                                    : align == 2 ? HorizontalAlignment::RIGHT
                                                 : HorizontalAlignment::LEFT);
    label->set_vertical_alignment(VerticalAlignment::CENTER);
    label->set_position(rect.position);
    label->set_size(rect.size);
    return parent->add_child_as(std::move(label));
}

void InitiativeScreen::setup_ui() {
    const Vector2 view = Viewport::main().get_size();
    _w = view.x;
    _h = view.y;
    // The scale follows the width in portrait and the height in landscape, so the rows stay within
    // the screen's proportions. A 1080 x 1920 view gives 1080, hence s = 1.5, m = 15 and d = 75.6;
    // a 1920 x 1080 view gives 864, hence s = 1.2, m = 12 and d = 60.48.
    const float effective = std::min(_w, 0.8f * _h);
    _s = effective / 720.0f;
    _m = 10.0f * _s;
    _d = 0.07f * effective;
    const float s = _s, m = _m, d = _d, W = _w, H = _h;

    auto root = std::make_unique<ColorRect>("Tint", Color{0.02f, 0.05f, 0.08f, 0.2f});
    root->set_anchors_preset(Control::LayoutPreset::FULL_RECT);
    root->set_position({0, 0});
    root->set_size(view);
    // Takes every pointer event: taps on the screen never reach the map below it.
    root->set_mouse_filter(Control::MouseFilter::STOP);
    _root = add_child_as(std::move(root));

    auto band = std::make_unique<Panel>("TitleBand");
    band->add_theme_stylebox_override("panel", make_style_box(Color{0.05f, 0.08f, 0.12f, 0.85f}, 8 * s, 2 * s,
                                                              Color{1.0f, 0.84f, 0.0f, 0.8f}));
    band->set_position({0.025f * W, m});
    band->set_size({0.95f * W, 0.12f * H});
    Control* title_band = _root->add_child_as(std::move(band));
    _label(title_band, TITLE, whole(32 * s), colors::GOLD, {{0, 0}, {0.95f * W, 0.07f * H}}, 1);
    subtitle_label = _label(title_band, "Roll for initiative - Each mech rolls 2D6", whole(18 * s),
                            colors::WHITE, {{0, 0.065f * H}, {0.95f * W, 0.045f * H}}, 1);

    const float rows_top = 0.18f * H;
    // A row is one die high plus a gap of one and a half margins: 75.6 + 22.5 = 98.1 in the
    // portrait example.
    const float row_step = d + 1.5f * m;
    const float header_h = 24 * s;
    // Side 0 is the player on the left half, side 1 the enemy on the right. The other two-sided
    // loops in this class use the same numbering.
    for (int side = 0; side < 2; ++side) {
        const bool player = side == 0;
        const float column_x = (player ? 0.0f : 0.5f * W) + 0.06f * W;
        _label(_root, player ? "★ PLAYER LANCE ★" : "★ ENEMY FORCE ★", whole(20 * s),
               player ? PLAYER_BLUE : ENEMY_RED,
               {{column_x, rows_top - header_h - m}, {0.44f * W, header_h}});
        auto& dice = player ? player_dice : enemy_dice;
        auto& names = player ? player_name_labels : enemy_name_labels;
        for (int slot = 0; slot < SLOTS; ++slot) {
            const float top = rows_top + slot * row_step;
            // Two dice are appended per slot to one flat list, so slot i owns entries 2 * i and 2
            // * i + 1. Labelling and both roll paths index by that rule.
            for (int k = 0; k < 2; ++k) {
                // Adds half a die to each coordinate because a die is positioned by its centre,
                // while the row is laid out from its top left corner.
                const Vector2 centre{column_x + k * (d + 0.8f * m) + d * 0.5f, top + d * 0.5f};
                dice.push_back(create_3d_dice(centre, player ? colors::CYAN : colors::RED, d));
            }
            const float name_x = column_x + 2 * d + 2 * m;
            auto name = std::make_unique<StruckLabel>("Name", "");
            name->add_theme_font_size_override("font_size", whole(16 * s));
            name->add_theme_color_override("font_color", player ? PLAYER_NAME : ENEMY_NAME);
            name->set_vertical_alignment(VerticalAlignment::CENTER);
            name->set_position({name_x, top});
            // The name runs to the edge of its own half, less a margin, and keeps a width of at
            // least 1 if the dice leave no room.
            name->set_size({std::max(1.0f, (player ? 0.5f * W : W) - name_x - m), d});
            // Zero alpha hides the strike on living rows; refresh_mech_display raises it for
            // destroyed mechs.
            name->strike = Color{0.6f, 0.6f, 0.6f, 0.0f};
            names.push_back(_root->add_child_as(std::move(name)));
        }
    }

    const float roll_top = rows_top + SLOTS * row_step + 3 * m;
    auto make_button = [&](const char* name, const char* text, float top) {
        auto button = std::make_unique<Button>(name, text);
        button->add_theme_font_size_override("font_size", whole(28 * s));
        button->set_position({0.1f * W, top});
        button->set_size({0.8f * W, 0.08f * H});
        return _root->add_child_as(std::move(button));
    };
    roll_button = make_button("RollButton", ROLL_TEXT, roll_top);
    roll_button->pressed.connect([this] { _on_roll_pressed(); }, this);

    // Despite its name, result_label is an empty, hidden control. show_results reads its y
    // position to place the title and both panels.
    auto anchor = std::make_unique<Control>("ResultsAnchor");
    anchor->set_position({0.0f, roll_top + 0.12f * H});
    anchor->set_size({W, 1.0f});
    anchor->hide();
    result_label = _root->add_child_as(std::move(anchor));

    // Below the results wherever the results reach past 85 % of the height (landscape windows).
    const float results_bottom = roll_top + 0.12f * H + 10 * s + 0.25f * H;
    continue_button = make_button("StartButton", START_TEXT, std::max(0.85f * H, results_bottom + m));
    continue_button->hide();
    continue_button->pressed.connect([this] { _on_start_pressed(); }, this);
}

InitiativeDie* InitiativeScreen::create_3d_dice(Vector2 pos, Color glow, float size) {
    // The drawn size is rounded down while the metadata keeps the exact value: 75.6 is drawn as
    // 75.
    auto die = std::make_unique<InitiativeDie>(std::floor(size), glow);
    die->set_position(pos);
    // The throw animation starts from this position and returns to it, so moving a die for good
    // means changing original_pos as well.
    die->original_pos = pos;
    die->set_meta("glow_color", Value(Array{glow.r, glow.g, glow.b, glow.a}));
    die->set_meta("dice_size", static_cast<double>(size));
    return _root->add_child_as(std::move(die));
}

void InitiativeScreen::refresh_mech_display() {
    for (int side = 0; side < 2; ++side) {
        const bool player = side == 0;
        const auto& names = player ? player_mech_names : enemy_mech_names;
        const auto& destroyed = player ? player_mech_destroyed : enemy_mech_destroyed;
        auto& labels = player ? player_name_labels : enemy_name_labels;
        auto& dice = player ? player_dice : enemy_dice;
        for (int slot = 0; slot < SLOTS; ++slot) {
            const size_t i = static_cast<size_t>(slot);
            if (!has(labels, i)) continue;
            // The cast is unchecked and holds because setup_ui puts nothing but StruckLabel
            // objects into these lists.
            auto* label = static_cast<StruckLabel*>(labels[i]);
            // Rows without a mech are hidden together with both of their dice. Nothing here shows
            // them again, so the names must be in place before this runs.
            if (i >= names.size()) {
                label->hide();
                dice[2 * i]->hide();
                dice[2 * i + 1]->hide();
                continue;
            }
            const bool dead = has(destroyed, i) && destroyed[i];
            if (dead) {
                label->set_text("☠ " + names[i]);
                label->add_theme_color_override("font_color", DEAD_GREY);
                label->strike = Color{0.6f, 0.6f, 0.6f, 0.8f};
                dice[2 * i]->mark_dead();
                dice[2 * i + 1]->mark_dead();
            } else {
                label->set_text(names[i]);
            }
            label->queue_redraw();
        }
    }
}

void InitiativeScreen::_on_roll_pressed() {
    // The flag stays set from the first press until START appears, so one screen cannot start two
    // overlapping rolls.
    if (is_rolling) return;
    if (is_multiplayer_mode) {
        // The server rolls; the readiness call goes out through the online client.
        is_rolling = true;
        roll_button->set_disabled(true);
        roll_button->set_text("⏳ WAITING (1/2)");
        subtitle_label->set_text("Waiting for opponent to roll...");
        waiting_for_opponent_roll = true;
        return;
    }
    _roll_locally();
}

// Settles every result first and animates afterwards. The animation merely displays the stored
// pairs, and the totals come from those pairs too, so timing cannot affect the outcome.
Task<> InitiativeScreen::_roll_locally() {
    is_rolling = true;
    roll_button->set_disabled(true);
    subtitle_label->set_text("Rolling dice for all mechs...");
    for (int side = 0; side < 2; ++side) {
        const bool player = side == 0;
        const auto& names = player ? player_mech_names : enemy_mech_names;
        const auto& destroyed = player ? player_mech_destroyed : enemy_mech_destroyed;
        auto& results = player ? player_results : enemy_results;
        for (size_t i = 0; i < static_cast<size_t>(SLOTS) && i < names.size(); ++i) {
            if (has(destroyed, i) && destroyed[i]) {
                // A destroyed mech gets a pair of zeros instead of a roll; its dice are skipped in
                // the animation loop below as well.
                results[i] = {0, 0};
            } else if (is_tutorial_mode) {
                // The fixed pairs make it 12 against 2 before any bonus.
                results[i] = player ? std::array<int, 2>{6, 6} : std::array<int, 2>{1, 1};
            } else {
                const int first = roll_d6();
                results[i] = {first, roll_d6()};
            }
        }
    }
    // One counter runs across both sides, player first, so the dice start one after another. With
    // every mech alive, the second mech's first die starts after 2 * DIE_STEP; destroyed mechs use
    // up no steps here.
    int step = 0;
    for (int side = 0; side < 2; ++side) {
        const bool player = side == 0;
        const auto& names = player ? player_mech_names : enemy_mech_names;
        const auto& destroyed = player ? player_mech_destroyed : enemy_mech_destroyed;
        auto& dice = player ? player_dice : enemy_dice;
        const auto& results = player ? player_results : enemy_results;
        for (size_t i = 0; i < static_cast<size_t>(SLOTS) && i < names.size(); ++i) {
            if (has(destroyed, i) && destroyed[i]) continue;
            for (size_t k = 0; k < 2; ++k)
                animate_dice_3d(dice[2 * i + k], results[i][k], DIE_STEP * step++);
        }
    }
    // Waits a fixed time and does not ask the dice whether they have landed. A throw lasts 1.4
    // seconds after its own delay, so changes to DIE_STEP, the slot count or the throw have to be
    // weighed against ROLL_DURATION.
    co_await _results_after(ROLL_DURATION);
}

Task<> InitiativeScreen::_results_after(double seconds) {
    co_await get_tree()->wait(seconds);
    show_results();
}

Task<> InitiativeScreen::animate_dice_3d(InitiativeDie* die, int final_result, double delay) {
    if (!die || die->is_dead) co_return;
    // The die can be freed during a wait. This token is tested after each wait, before the pointer
    // is used again.
    std::weak_ptr<const void> life = die->life_token();
    // Fetched once, before the first wait, and reused by the later waits.
    SceneTree* tree = get_tree();
    auto random_face = [this, die] {
        // Faces shown in flight are picked at random without regard to final_result, which appears
        // only after landing.
        die->set_face(dice_faces[static_cast<size_t>(_cosmetic.randi_range(0, 5))]);
    };
    auto alive = [&] { return !life.expired() && !die->is_dead; };
    if (delay > 0.0) co_await tree->wait(delay);
    if (!alive()) co_return;

    const float d = die->dice_size;
    const Vector2 rest = die->original_pos;
    // A sideways shift of up to a fifth of the die either way, so 15 pixels at size 75. It makes
    // the throws look different from one another.
    const float drift = static_cast<float>(_cosmetic.randf_range(-0.2, 0.2)) * d;
    auto launch = die->create_tween();
    // Parallel mode runs the rise, drift, spin and growth together instead of one after the other.
    launch->set_parallel(true).set_process_always(true);
    launch
        ->tween_method<float>(
            [die](const float& y) {
                // Height and drift are separate tracks on one position, so each writes its own
                // axis and keeps the current value of the other. The same holds for the fall.
                die->set_position({die->get_position().x, y});
            },
            rest.y, rest.y - 1.5f * d, 0.4)
        .set_trans(TransitionType::QUAD)
        .set_ease(EaseType::OUT);
    launch
        ->tween_method<float>(
            [die](const float& x) {
                die->set_position({x, die->get_position().y});
            },
            rest.x, rest.x + drift, 0.4)
        .set_trans(TransitionType::CUBIC);
    // One full turn in radians. The fall goes on from TURN to twice that, so the spin has no jump
    // between the two stages.
    launch->tween_method<float>([die](const float& r) { die->set_rotation(r); }, 0.0f, TURN, 0.4);
    launch->tween_method<float>(
              [die](const float& k) {
                  die->set_scale({k, k});
              },
              1.0f, 1.2f, 0.2)
        .set_trans(TransitionType::QUAD)
        .set_ease(EaseType::OUT);
    // The three waits add up to 0.4 seconds, the length of the rise, so the fall begins as the
    // rise ends. The face changes after each wait.
    for (double at : {0.13, 0.13, 0.14}) {
        co_await tree->wait(at);
        if (!alive()) co_return;
        random_face();
    }

    auto fall = die->create_tween();
    fall->set_parallel(true).set_process_always(true);
    // Starts from the height where the launch ended, one and a half dice above rest. The drift,
    // rotation and scale tracks below also pick up the launch's end values; a change to one stage
    // needs the same change in the other.
    fall->tween_method<float>(
            [die](const float& y) {
                die->set_position({die->get_position().x, y});
            },
            rest.y - 1.5f * d, rest.y, 0.7)
        .set_trans(TransitionType::BOUNCE)
        .set_ease(EaseType::OUT);
    fall->tween_method<float>(
            [die](const float& x) {
                die->set_position({x, die->get_position().y});
            },
            rest.x + drift, rest.x, 0.6)
        .set_trans(TransitionType::ELASTIC)
        .set_ease(EaseType::OUT);
    fall->tween_method<float>([die](const float& r) { die->set_rotation(r); }, TURN, 2 * TURN, 0.7)
        .set_trans(TransitionType::EXPO)
        .set_ease(EaseType::OUT);
    fall->tween_method<float>(
            [die](const float& k) {
                die->set_scale({k, k});
            },
            1.2f, 1.0f, 0.6)
        .set_trans(TransitionType::ELASTIC)
        .set_ease(EaseType::OUT);
    // Together these waits match the 0.7 seconds of the fall, so the final face is not set while
    // the die is still dropping.
    for (double at : {0.3, 0.4}) {
        co_await tree->wait(at);
        if (!alive()) co_return;
        random_face();
    }

    // Sets the resting pose exactly, whatever the last tween step left behind. Zero rotation looks
    // the same as the two full turns just made.
    die->set_rotation(0.0f);
    die->set_position(rest);
    // A value outside 1 to 6, such as the 0 used for a missing server roll, keeps the last random
    // face. Without the check, 0 would index far outside the table.
    if (final_result >= 1 && final_result <= 6)
        die->set_face(dice_faces[static_cast<size_t>(final_result - 1)]);
    auto settle = die->create_tween();
    settle->set_process_always(true);
    settle->tween_method<float>(
              [die](const float& k) {
                  die->set_scale({k, k});
              },
              1.3f, 1.0f, 0.3)
        .set_trans(TransitionType::BACK)
        .set_ease(EaseType::OUT);
    // The flash lasts as long as the settling scale, 0.3 seconds, and marks the final face.
    die->set_flash(true);
    co_await tree->wait(0.3);
    if (!alive()) co_return;
    die->set_flash(false);
}

// Adds the two dice and, when bonuses apply, the mech's bonus: 5 and 3 with a bonus of 2 give 10,
// or 8 when they do not apply. A slot outside the board gives 0, which build_result relies on for
// long name lists.
int InitiativeScreen::slot_total(bool player_side, int slot) const {
    const auto& results = player_side ? player_results : enemy_results;
    const auto& bonuses = player_side ? player_mech_bonuses : enemy_mech_bonuses;
    if (slot < 0 || slot >= SLOTS) return 0;
    int total = results[static_cast<size_t>(slot)][0] + results[static_cast<size_t>(slot)][1];
    if (bonus_applies() && has(bonuses, static_cast<size_t>(slot)))
        total += bonuses[static_cast<size_t>(slot)];
    return total;
}

void InitiativeScreen::show_results() {
    subtitle_label->set_text("Initiative determined!");
    const float s = _s, W = _w, H = _h;
    const float anchor_y = result_label->get_position().y;
    Label* title = _label(_root, "★ INITIATIVE RESULTS ★", static_cast<int>(24 * s), colors::GOLD,
                          {{0, anchor_y - 34 * s}, {W, 30 * s}}, 1);
    // The starting alpha must be set before _fade is called, because _fade takes the control's
    // current colour as its starting point.
    title->set_modulate(colors::WHITE.with_alpha(0.0f));
    _fade(title, 1.0f, 0.5);

    for (int side = 0; side < 2; ++side) {
        const bool player = side == 0;
        const Color tint = player ? PLAYER_BLUE : ENEMY_RED;
        auto panel = std::make_unique<Panel>(player ? "PlayerResults" : "EnemyResults");
        panel->add_theme_stylebox_override(
            "panel",
            make_style_box(Color{tint.r * 0.15f, tint.g * 0.15f, tint.b * 0.15f, 0.9f}, 6 * s, 2 * s, tint));
        // Each panel is 43 % of the width, so the player's spans 5 % to 48 % and the enemy's 52 %
        // to 95 %.
        const Vector2 size{0.43f * W, 0.25f * H};
        panel->set_position({player ? 0.05f * W : 0.52f * W, anchor_y + 10 * s});
        panel->set_size(size);
        // With the pivot in the middle, the panel grows from its centre; the default corner pivot
        // would make it slide.
        panel->set_pivot_offset(size * 0.5f);
        Control* box = _root->add_child_as(std::move(panel));
        _label(box, player ? "★ PLAYER LANCE ★" : "★ ENEMY FORCE ★", static_cast<int>(18 * s), tint,
               {{0, 4 * s}, {size.x, 24 * s}}, 1);
        auto line = std::make_unique<ColorRect>("Line", tint.with_alpha(0.6f));
        line->set_position({size.x * 0.1f, 30 * s});
        line->set_size({size.x * 0.8f, std::max(1.0f, 2 * s)});
        box->add_child(std::move(line));

        const auto& names = player ? player_mech_names : enemy_mech_names;
        const auto& destroyed = player ? player_mech_destroyed : enemy_mech_destroyed;
        const auto& bonuses = player ? player_mech_bonuses : enemy_mech_bonuses;
        auto& scores = player ? player_score_labels : enemy_score_labels;
        // Clears the list of pointers, not the labels, which belong to their panel.
        scores.clear();
        for (size_t i = 0; i < names.size() && i < static_cast<size_t>(SLOTS); ++i) {
            const bool dead = has(destroyed, i) && destroyed[i];
            // Rows sit 30 scaled units apart: at s = 1.5 they start at 57, 102 and 147.
            const float top = 38 * s + static_cast<float>(i) * 30 * s;
            _label(box, dead ? "☠ " + names[i] : names[i], static_cast<int>(16 * s),
                   dead ? DEAD_GREY : (player ? PLAYER_NAME : ENEMY_NAME),
                   {{8 * s, top}, {size.x * 0.6f, 28 * s}});
            std::string score = "――";
            if (!dead) {
                const int total = slot_total(player, static_cast<int>(i));
                const int bonus = has(bonuses, i) ? bonuses[i] : 0;
                // The total already contains the bonus, and the bracket merely shows its share: 8
                // on the dice with a bonus of 2 reads "10 (+2)".
                score = bonus_applies() && bonus != 0 ? format_text("%d (+%d)", total, bonus)
                                                      : std::to_string(total);
            }
            scores.push_back(_label(box, score, static_cast<int>(22 * s),
                                    dead ? DEAD_GREY : (player ? PLAYER_SCORE : ENEMY_SCORE),
                                    {{size.x * 0.55f, top}, {size.x * 0.42f, 28 * s}}, 2));
            if (dead) {
                auto strike = std::make_unique<ColorRect>("Strike", STRIKE_RED);
                strike->set_position({8 * s, top + 13 * s});
                strike->set_size({size.x - 16 * s, std::max(1.0f, 2 * s)});
                box->add_child(std::move(strike));
            }
        }
        box->set_modulate(colors::WHITE.with_alpha(0.0f));
        box->set_scale({0.8f, 0.8f});
        // The enemy panel follows a tenth of a second behind the player's. The fade and the growth
        // tween both use this delay, so they start together.
        const double delay = player ? 0.2 : 0.3;
        _fade(box, 1.0f, 0.6, delay);
        auto grow = box->create_tween();
        grow->set_process_always(true);
        grow->tween_interval(delay);
        grow->tween_method<float>(
                [box](const float& k) {
                    box->set_scale({k, k});
                },
                0.8f, 1.0f, 0.5)
            .set_trans(TransitionType::BACK)
            .set_ease(EaseType::OUT);
    }
    // START is delayed so that the panels can appear first. Until then is_rolling stays set and
    // blocks the start handler.
    _show_start_after(RESULTS_TO_START);
}

Task<> InitiativeScreen::_show_start_after(double seconds) {
    co_await get_tree()->wait(seconds);
    continue_button->show();
    continue_button->set_modulate(colors::WHITE.with_alpha(0.0f));
    _fade(continue_button, 1.0f, 0.5);
    // Ends the busy state that began with the local roll or the server result; from here
    // _on_start_pressed accepts a press.
    is_rolling = false;
}

void InitiativeScreen::_fade(Control* control, float to, double duration, double delay) {
    // Does nothing for a null control or one outside the tree, so such a control keeps its current
    // alpha.
    if (!control || !control->is_inside_tree()) return;
    auto tween = control->create_tween();
    tween->set_process_always(true);
    if (delay > 0.0) tween->tween_interval(delay);
    // The colour is read at the time of the call, not after the delay, and kept in the tween. Only
    // the alpha moves, so a tint set before the call survives, while one set during the fade is
    // overwritten.
    const Color base = control->get_modulate();
    tween->tween_method<float>([control, base](const float& a) { control->set_modulate(base.with_alpha(a)); },
                               base.a, to, duration);
}

// Builds parallel arrays per side, in which entry i of the totals belongs to entry i of the names.
// A name past the last slot still gets an entry, with 0 from slot_total, so the lengths match.
Dict InitiativeScreen::build_result() const {
    std::vector<int64_t> player_values, enemy_values;
    for (size_t i = 0; i < player_mech_names.size(); ++i)
        player_values.push_back(slot_total(true, static_cast<int>(i)));
    for (size_t i = 0; i < enemy_mech_names.size(); ++i)
        enemy_values.push_back(slot_total(false, static_cast<int>(i)));
    Array player_totals(player_values.begin(), player_values.end());
    Array enemy_totals(enemy_values.begin(), enemy_values.end());
    Array player_names(player_mech_names.begin(), player_mech_names.end());
    Array enemy_names(enemy_mech_names.begin(), enemy_mech_names.end());
    Dict result;
    result.set("player_initiatives", std::move(player_totals));
    result.set("enemy_initiatives", std::move(enemy_totals));
    result.set("player_mech_names", std::move(player_names));
    result.set("enemy_mech_names", std::move(enemy_names));
    return result;
}

void InitiativeScreen::_on_start_pressed() {
    // Ignores presses while a roll or its results are still running and once the exit has begun,
    // so completion is not announced twice through this path.
    if (_completed || is_rolling) return;
    continue_button->set_disabled(true);
    // In multiplayer the press only records that this player is ready; the screen does not leave
    // from here.
    if (is_multiplayer_mode) {
        continue_button->set_text("⏳ WAITING (1/2)");
        waiting_for_opponent_start = true;
        return;
    }
    _exit();
}

Task<> InitiativeScreen::_exit() {
    // Set before the first wait, so a press that arrives during the exit animation is turned away.
    _completed = true;
    // The result is fixed before the animation, so changes to the names or dice while the screen
    // fades out do not reach the listeners.
    const Dict result = build_result();
    for (auto* list : {&player_dice, &enemy_dice}) {
        for (InitiativeDie* die : *list) {
            auto fly = die->create_tween();
            fly->set_parallel(true).set_process_always(true);
            // Each die starts from where it is now and flies to y = -300, beyond the top edge. Its
            // fade starts from its own alpha, so the dimmed dice of destroyed mechs do not
            // brighten first.
            const float start_y = die->get_position().y;
            fly->tween_method<float>(
                   [die](const float& y) {
                       die->set_position({die->get_position().x, y});
                   },
                   start_y, -300.0f, 0.8)
                .set_trans(TransitionType::BACK)
                .set_ease(EaseType::IN);
            const Color base = die->get_modulate();
            fly->tween_method<float>([die, base](const float& a) { die->set_modulate(base.with_alpha(a)); },
                                     base.a, 0.0f, 0.8);
        }
    }
    _fade(roll_button, 0.0f, EXIT_DURATION);
    _fade(result_label, 0.0f, EXIT_DURATION);
    _fade(continue_button, 0.0f, EXIT_DURATION);
    co_await get_tree()->wait(EXIT_DURATION);
    // The signal goes out before queue_free, so listeners run while the screen still exists.
    initiative_complete.emit(result);
    queue_free();
}

// Shows rolls made by the server instead of rolling here. The UI must already be built, because
// the button and label are used without a check; _enter_tree sees to that for a stored result.
void InitiativeScreen::show_server_result(const Dict& result) {
    _server_mode = true;
    waiting_for_opponent_roll = false;
    is_rolling = true;
    roll_button->set_disabled(true);
    roll_button->hide();
    subtitle_label->set_text("Rolling initiative...");
    const Value& rolls = result.get("mech_rolls");
    int step = 0;
    for (int side = 0; side < 2; ++side) {
        const bool player = side == 0;
        const auto& ids = player ? player_mech_ids : enemy_mech_ids;
        auto& results = player ? player_results : enemy_results;
        auto& dice = player ? player_dice : enemy_dice;
        for (size_t i = 0; i < static_cast<size_t>(SLOTS); ++i) {
            // Clears the slot first, so a mech without a usable server entry totals no dice
            // instead of keeping an earlier roll.
            results[i] = {0, 0};
            if (!has(ids, i) || ids[i] < 0 || !rolls.is_dict()) continue;
            // The rolls are keyed by the mech id written as decimal text: id 7 with an entry "7"
            // holding 4 and 2 stores that pair in the slot.
            const Value* pair = rolls.dict().find(std::to_string(ids[i]));
            if (!pair) continue;
            const Array& values = pair->array_or_empty();
            // A short or empty array is padded with zeros, so a malformed entry cannot cause a
            // read past its end.
            results[i] = {values.size() > 0 ? static_cast<int>(values[0].as_int(0)) : 0,
                          values.size() > 1 ? static_cast<int>(values[1].as_int(0)) : 0};
            // The counter moves on for every entry found, even where animate_dice_3d returns at
            // once for a dead die. That leaves a short pause in the sequence, unlike in the local
            // roll.
            for (size_t k = 0; k < 2; ++k)
                animate_dice_3d(dice[2 * i + k], results[i][k], DIE_STEP * step++);
        }
    }
    // Joins the local path here: the same wait, result panels and START button follow, and
    // is_rolling is cleared at its end.
    _results_after(ROLL_DURATION);
}

} // namespace vordane
