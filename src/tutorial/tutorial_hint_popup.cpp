// The hint popup: its controls, the two panels, showing, hiding and the pause it holds.
#include "tutorial/tutorial_hint_popup.hpp"

#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/core/ui/basic_controls.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/containers.hpp"
#include "engine/core/ui/rich_text_label.hpp"
#include "engine/core/ui/style_box_flat.hpp"
#include "hud/vordane_styles.hpp"
#include "tutorial/tutorial_manager.hpp"

#include <algorithm>

namespace vordane {

namespace {

// Shows one tutorial hint at a time, as a centered panel with a button or as a small corner panel
// that lets clicks through to the battle. Both forms use the same controls, which are built once
// and restyled for each hint, so each layout has to undo what the other one set. Showing fills the
// texts, picks the layout, starts the animation and takes the game's pause if the hint blocks;
// hiding fades out, waits, gives the pause back and reports the dismissal. A counter raised by
// every new hint tells a hide that is still waiting whether its hint is still the one on show.
constexpr Color PANEL_COLOR{0.06f, 0.09f, 0.15f, 0.96f};
constexpr Color PANEL_BORDER{0.3f, 0.75f, 1.0f, 1.0f};
// The amber frame belongs to the corner panel, which asks the player to do something; the blue one
// belongs to the centered panel.
constexpr Color ACTION_BORDER{1.0f, 0.8f, 0.25f, 1.0f};
constexpr Color TEXT_COLOR{0.88f, 0.93f, 1.0f, 1.0f};
constexpr Color TIP_COLOR{1.0f, 0.9f, 0.55f, 1.0f};
constexpr float NORMAL_MARGIN = 18.0f;
// The corner panel's texts (22 + 70 + 20 px with two gaps of 12) fit its 170-pixel-high corner.
constexpr float CORNER_MARGIN = 12.0f;

// Hints write their lines with "\r\n"; the text control breaks lines at "\n" alone.
std::string display_text(std::string text) {
    // Drops every '\r', so "A\r\n\r\nB" becomes "A\n\nB" and the blank line survives. Emoji are
    // not harmed, since no byte of a multi-byte UTF-8 character equals '\r'.
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r') out += c;
    return out;
}

// Makes a new box at each call, so restyling the panel for one layout cannot change a box used
// elsewhere.
StyleBoxHandle panel_style(const Color& border, float margin) {
    StyleBoxHandle box = make_style_box(PANEL_COLOR, 12.0f, 2.0f, border);
    box->shadow_size = 12.0f;
    box->shadow_color = Color{0, 0, 0, 0.55f};
    box->shadow_offset = {0, 4};
    box->set_content_margin_all(margin);
    return box;
}

// Overwrites the filter of the whole subtree, so exceptions have to be set after this call. It
// goes down through controls only: below a child that is not a Control nothing is changed.
void set_filter_recursive(Control& control, Control::MouseFilter filter) {
    control.set_mouse_filter(filter);
    for (Node* child : control.get_children())
        if (auto* c = dynamic_cast<Control*>(child)) set_filter_recursive(*c, filter);
}

} // namespace

// Only names the node and sets its layer. The controls come later, on entering the tree or at the
// first hint, whichever is first.
TutorialHintPopup::TutorialHintPopup() : CanvasLayer(NODE_NAME, LAYER) {
    // Its animations and its button must work while its own blocking hint pauses the game.
    set_process_mode(ProcessMode::ALWAYS);
}

TutorialHintPopup::~TutorialHintPopup() = default;

// The test of _built matters when a hint was shown before the popup joined the tree, or when it
// joins a second time: a second build would add another full set of controls.
void TutorialHintPopup::_enter_tree() {
    set_layer(LAYER);
    if (!_built) _build();
}

void TutorialHintPopup::_exit_tree() {
    // The pause belongs to the hint on show: a popup that goes away with its scene does not leave the next
    // scene paused.
    if (blocks_game && is_visible() && get_tree()) get_tree()->set_pause(false);
    // A hide that is still waiting finds false here and leaves the pause alone, which by then may
    // belong to the next scene.
    blocks_game = false;
}

// Runs once. Children are drawn and stacked in the order they are added, so the background comes
// before the panel's container and the rows of the box are added from top to bottom.
void TutorialHintPopup::_build() {
    _built = true;
    VordaneStyles styles;

    background = add_child_as(std::make_unique<ColorRect>("Background", Color{0, 0, 0, 0.5f}));
    background->set_anchors_preset(Control::LayoutPreset::FULL_RECT);
    // While it is visible the background swallows the clicks meant for the battle. It is shown for
    // blocking hints only.
    background->set_mouse_filter(Control::MouseFilter::STOP);
    background->hide();

    center_container = add_child_as(std::make_unique<CenterContainer>("CenterContainer"));
    center_container->set_anchors_preset(Control::LayoutPreset::FULL_RECT);

    panel = center_container->add_child_as(std::make_unique<PanelContainer>("Panel"));
    panel->set_custom_minimum_size({PANEL_MIN_WIDTH, PANEL_MIN_HEIGHT});
    panel->add_theme_stylebox_override("panel", panel_style(PANEL_BORDER, NORMAL_MARGIN));

    layout_box = panel->add_child_as(std::make_unique<VBoxContainer>("VBox"));
    layout_box->add_theme_constant_override("separation", 12);

    header = layout_box->add_child_as(std::make_unique<HBoxContainer>("Header"));
    title_label = header->add_child_as(std::make_unique<RichTextLabel>("Title"));
    // The title takes all the free width, which pushes the cross to the right edge.
    title_label->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    title_label->add_theme_color_override("default_color", VordaneStyles::get_cyan_text_color());
    close_button = header->add_child_as(std::make_unique<Button>("CloseButton", "✕"));
    close_button->set_custom_minimum_size({30, 30});
    // Keeps the cross at the top of the header instead of stretching it when the title runs over
    // several lines.
    close_button->set_v_size_flags(Control::SIZE_SHRINK_BEGIN);
    close_button->add_theme_font_size_override("font_size", 18);
    close_button->set_tooltip_text("Skip this hint");
    // Flat: no box behind the cross until the pointer is over it.
    close_button->add_theme_stylebox_override("normal", make_style_box({0, 0, 0, 0}));
    close_button->add_theme_stylebox_override("hover", make_style_box({1, 1, 1, 0.12f}, 4.0f));
    close_button->add_theme_stylebox_override("pressed", make_style_box({1, 1, 1, 0.2f}, 4.0f));
    // The returned task is dropped on purpose, as the hide goes on by itself. The cross reports a
    // dismissal but, unlike the action button, no hint_action_requested.
    close_button->pressed.connect([this] { hide_hint(); }, this);

    separator =
        layout_box->add_child_as(std::make_unique<ColorRect>("Separator", Color{0.3f, 0.75f, 1.0f, 0.45f}));
    separator->set_custom_minimum_size({0, 2});

    content_label = layout_box->add_child_as(std::make_unique<RichTextLabel>("Content"));
    content_label->add_theme_color_override("default_color", TEXT_COLOR);
    tip_label = layout_box->add_child_as(std::make_unique<RichTextLabel>("Tip"));
    tip_label->add_theme_color_override("default_color", TIP_COLOR);
    tip_label->add_theme_font_size_override("font_size", 14);

    spacer = layout_box->add_child_as(std::make_unique<Control>("Spacer"));
    spacer->set_custom_minimum_size({0, 10});

    button_row = layout_box->add_child_as(std::make_unique<HBoxContainer>("ButtonRow"));
    button_row->set_alignment(BoxContainer::Alignment::CENTER);
    action_button = button_row->add_child_as(std::make_unique<Button>("ActionButton", DEFAULT_BUTTON_TEXT));
    action_button->set_custom_minimum_size({150, 40});
    action_button->add_theme_font_size_override("font_size", 16);
    action_button->add_theme_stylebox_override("normal", styles.create_positive_button_style());
    action_button->add_theme_stylebox_override("hover", styles.create_positive_button_hover_style());
    action_button->add_theme_stylebox_override("pressed", styles.create_positive_button_hover_style());
    action_button->pressed.connect([this] { _on_action_button_pressed(); }, this);

    // The popup starts hidden; when the build was set off by show_hint(), that call shows it again
    // further on.
    hide();
}

// Brings back everything the corner layout changes, even for the first hint, because the previous
// hint may have left the controls in the other form.
void TutorialHintPopup::_apply_normal_layout(bool blocking) {
    button_row->show();
    spacer->show();
    separator->show();
    // A blocking hint has no cross, so its button is the player's one way out; _input() refuses
    // the cancel key for the same case.
    close_button->set_visible(!blocking);
    panel->set_custom_minimum_size({PANEL_MIN_WIDTH, PANEL_MIN_HEIGHT});
    panel->add_theme_stylebox_override("panel", panel_style(PANEL_BORDER, NORMAL_MARGIN));
    // The labels grow with their text here, so the panel becomes as high as the hint needs.
    for (RichTextLabel* label : {title_label, content_label, tip_label}) {
        label->set_fit_content(true);
        label->set_scroll_active(false);
        label->set_clip_contents(false);
    }
    title_label->set_custom_minimum_size({0, 0});
    content_label->set_custom_minimum_size({0, 0});
    tip_label->set_custom_minimum_size({0, 0});
    title_label->add_theme_font_size_override("font_size", 24);
    content_label->add_theme_font_size_override("font_size", 16);
    // Resetting the anchors is not enough on its own: the corner placement leaves offsets behind,
    // and they have to return to zero or the container would not fill the screen.
    center_container->set_anchors_preset(Control::LayoutPreset::FULL_RECT);
    for (Side side : {Side::LEFT, Side::TOP, Side::RIGHT, Side::BOTTOM})
        center_container->set_offset(side, 0.0f);
    // A click anywhere lands on the popup while it is up.
    set_filter_recursive(*center_container, Control::MouseFilter::STOP);
    // Text controls let the press reach the container rather than swallowing it themselves.
    for (RichTextLabel* label : {title_label, content_label, tip_label})
        label->set_mouse_filter(Control::MouseFilter::PASS);
}

// Takes away the button and the cross, so the player cannot close this hint; it stays until code
// hides it or shows another. The labels get fixed sizes so that a long text cannot push the panel
// out of its corner: 22 + 70 + 20 for the texts, 24 for the gaps and 24 for the margins make 160
// of the 170 pixels.
void TutorialHintPopup::_apply_action_required_layout() {
    button_row->hide();
    close_button->hide();
    spacer->hide();
    separator->hide();
    panel->set_custom_minimum_size({CORNER_PANEL_MIN_WIDTH, CORNER_PANEL_MIN_HEIGHT});
    panel->add_theme_stylebox_override("panel", panel_style(ACTION_BORDER, CORNER_MARGIN));
    title_label->set_fit_content(false);
    title_label->set_scroll_active(false);
    title_label->set_clip_contents(true);
    title_label->set_custom_minimum_size({310, 22});
    title_label->add_theme_font_size_override("font_size", 16);
    content_label->set_fit_content(false);
    content_label->set_scroll_active(true);
    content_label->set_clip_contents(true);
    content_label->set_custom_minimum_size({310, 70});
    content_label->add_theme_font_size_override("font_size", 13);
    tip_label->set_fit_content(false);
    tip_label->set_scroll_active(true);
    tip_label->set_clip_contents(true);
    tip_label->set_custom_minimum_size({310, 20});
    // The starting choice, and the final one when no _keep_clear function is set, since the
    // placement then keeps _corner as it is.
    _corner = Corner::TOP_RIGHT;
    _place_corner_panel();
    // Every click passes through to the battle.
    set_filter_recursive(*center_container, Control::MouseFilter::IGNORE);
}

// CORNER_LEFT and CORNER_RIGHT are distances from the right screen edge to the far and the near
// side of the box, and the left corners mirror them. With distances of 350 and 10 on a screen 1000
// wide, the box would run from 650 to 990 on the right, or from 10 to 350 on the left. Top and
// bottom work in the same way.
Rect2 TutorialHintPopup::corner_rect(Corner corner, Vector2 screen) {
    const float width = CORNER_LEFT - CORNER_RIGHT;
    const float height = CORNER_BOTTOM - CORNER_TOP;
    const bool right = corner == Corner::TOP_RIGHT || corner == Corner::BOTTOM_RIGHT;
    const bool top = corner == Corner::TOP_RIGHT || corner == Corner::TOP_LEFT;
    return {{right ? screen.x - CORNER_LEFT : CORNER_RIGHT, top ? CORNER_TOP : screen.y - CORNER_BOTTOM},
            {width, height}};
}

// Picks the corner that hides the least of the areas to keep clear, then pins the container there.
// It runs when the layout is applied and again on each frame, so it has to give the same answer
// for the same input.
void TutorialHintPopup::_place_corner_panel() {
    const Vector2 screen = center_container->get_viewport_rect().size;
    if (_keep_clear) {
        // Asked for anew at each call, because the areas move with the dialogs and the camera.
        const std::vector<Rect2> keep_clear = _keep_clear();
        // Covered areas are never negative, so -1 means that no corner has been measured yet and
        // the first one is always taken.
        float least = -1.0f;
        Corner best = Corner::TOP_RIGHT;
        // The order is the order of preference: a later corner wins only if it covers strictly
        // less, so a tie stays with the earlier one.
        for (Corner corner :
             {Corner::TOP_RIGHT, Corner::TOP_LEFT, Corner::BOTTOM_RIGHT, Corner::BOTTOM_LEFT}) {
            const Rect2 box = corner_rect(corner, screen);
            float covered = 0.0f;
            for (const Rect2& r : keep_clear) {
                // The overlap along one axis: a box from 100 to 200 and an area from 150 to 300
                // give 200 - 150 = 50. The result is negative when the two are apart.
                const float w = std::min(box.end().x, r.end().x) - std::max(box.position.x, r.position.x);
                const float h = std::min(box.end().y, r.end().y) - std::max(box.position.y, r.position.y);
                // Each side is cut off at zero before multiplying; otherwise two negative overlaps
                // would make a positive area for rectangles that do not touch. Areas that overlap
                // one another are counted once each.
                covered += std::max(0.0f, w) * std::max(0.0f, h);
            }
            if (least < 0.0f || covered < least) {
                least = covered;
                best = corner;
            }
            // Nothing can beat zero, so the first free corner in the order of preference is taken.
            if (covered <= 0.0f) break;
        }
        _corner = best;
    }
    const Rect2 box = corner_rect(_corner, screen);
    const bool right = _corner == Corner::TOP_RIGHT || _corner == Corner::BOTTOM_RIGHT;
    const bool top = _corner == Corner::TOP_RIGHT || _corner == Corner::TOP_LEFT;
    // Anchored to its corner, so it keeps its place when the window changes size.
    const Vector2 anchor{right ? 1.0f : 0.0f, top ? 0.0f : 1.0f};
    // Both sides get the same anchor, so the offsets alone set the width and the box does not
    // stretch with the window.
    center_container->set_anchor(Side::LEFT, anchor.x);
    center_container->set_anchor(Side::RIGHT, anchor.x);
    center_container->set_anchor(Side::TOP, anchor.y);
    center_container->set_anchor(Side::BOTTOM, anchor.y);
    // Offsets count from the anchor. For a box from 650 to 990 on a screen 1000 wide, anchored at
    // 1, they are -350 and -10; when the window grows to 1200 the box moves to 850 to 1190 by
    // itself.
    center_container->set_offset(Side::LEFT, box.position.x - anchor.x * screen.x);
    center_container->set_offset(Side::RIGHT, box.end().x - anchor.x * screen.x);
    center_container->set_offset(Side::TOP, box.position.y - anchor.y * screen.y);
    center_container->set_offset(Side::BOTTOM, box.end().y - anchor.y * screen.y);
}

// Limited to the corner form, since placing a centered panel this way would pull it into a corner.
void TutorialHintPopup::_process(double) {
    // What the hint asks for opens, moves or closes while it is up (a dialog, the camera).
    if (is_visible() && action_required_mode && _keep_clear) _place_corner_panel();
}

// Replaces whatever is on show without reporting a dismissal for it. Missing keys fall back to
// defaults, and without a scene tree the hint is shown but pauses nothing.
void TutorialHintPopup::show_hint(const Dict& hint_data) {
    if (!_built) _build();
    SceneTree* tree = get_tree();
    // Has to be read before blocks_game and the visibility change below; afterwards nothing would
    // tell whether the old hint held the pause.
    const bool was_paused_here = blocks_game && is_visible();
    // This hint takes the place of the one on show; a hide still running must leave it alone.
    ++_generation;
    _hiding_generation = 0;

    current_hint_id = hint_data.get_string("id", "");
    blocks_game = hint_data.get_bool("blocks_game", false);
    // A missing key gives the default text and so the centered panel; a key that is present but
    // empty selects the corner form.
    const std::string button_text = hint_data.get_string("button_text", DEFAULT_BUTTON_TEXT);
    action_required_mode = button_text.empty();

    title_label->set_text(display_text(hint_data.get_string("title", DEFAULT_TITLE)));
    content_label->set_text(display_text(hint_data.get_string("content", "")));
    const std::string tip = hint_data.get_string("tip", "");
    tip_label->set_text(display_text(tip));
    // A hidden label takes no room in the box, so a hint without a tip leaves no gap.
    tip_label->set_visible(!tip.empty());

    if (action_required_mode) {
        _apply_action_required_layout();
    } else {
        _apply_normal_layout(blocks_game);
        action_button->set_text(button_text);
    }
    background->set_visible(blocks_game);

    show();
    _play_show();
    // Blocking after blocking keeps the pause, and a free hint after a blocking one ends it. A
    // free hint after another free one touches nothing, so a pause set by somebody else stays in
    // force.
    if (tree) {
        if (blocks_game)
            tree->set_pause(true);
        else if (was_paused_here)
            tree->set_pause(false); // the pause belonged to the hint this one replaces
    }
}

void TutorialHintPopup::_play_show() {
    // An older animation, perhaps the fade-out of the previous hint, would go on writing the same
    // opacity and fight with this one.
    if (_tween) _tween->kill();
    // The new texts have changed the panel's size, so the layout is brought up to date before half
    // of that size becomes the pivot. With an old size the panel would not grow from its middle.
    center_container->update_layout();
    panel->set_pivot_offset(panel->get_size() * 0.5f);
    panel->set_modulate(Color{1, 1, 1, 0});
    panel->set_scale({0.8f, 0.8f});
    // Without a tree no animation runs, so the panel jumps to its final state; otherwise it would
    // stay transparent at 0.8 of its size.
    if (!is_inside_tree()) {
        panel->set_modulate(colors::WHITE);
        panel->set_scale({1, 1});
        return;
    }
    PanelContainer* p = panel;
    _tween = create_tween();
    // A blocking hint pauses the tree right after this, and the animation has to carry on
    // regardless.
    _tween->set_process_always(true);
    // Lets the fade and the growth run side by side instead of one after the other.
    _tween->set_parallel(true);
    _tween->tween_method<float>(
        [p](const float& a) {
            p->set_modulate(Color{1, 1, 1, a});
        },
        0.0f, 1.0f, SHOW_DURATION);
    // BACK with OUT shoots a little past full size and then settles, which gives a small pop.
    _tween
        ->tween_method<Vector2>([p](const Vector2& s) { p->set_scale(s); }, Vector2{0.8f, 0.8f},
                                Vector2{1, 1}, SHOW_DURATION)
        .set_trans(TransitionType::BACK)
        .set_ease(EaseType::OUT);
}

void TutorialHintPopup::_on_action_button_pressed() {
    if (action_required_mode || !is_visible()) return;
    // Sent at the press itself; the dismissal follows only after the fade, so listeners get the
    // two in this order.
    hint_action_requested.emit(current_hint_id);
    hide_hint();
}

Task<> TutorialHintPopup::hide_hint() {
    co_await _hide(true);
}

// Hides the hint and gives back the pause, but neither emits hint_dismissed nor tells the service,
// for callers to whom the end of the hint must not count as the player's dismissal.
Task<> TutorialHintPopup::hide_hint_silent() {
    co_await _hide(false);
}

// The shared body of both hides. It notes which hint it was started for, fades it, waits, and
// finishes only if that hint is still current. Without a tree there is no fade and no wait, so it
// completes at once.
Task<> TutorialHintPopup::_hide(bool report) {
    SceneTree* tree = get_tree();
    const uint64_t generation = _generation;
    // A second hide of the hint already being hidden waits with it but does nothing itself: a double
    // press reports one dismissal.
    const bool first = _hiding_generation != generation && is_visible();
    if (first) {
        _hiding_generation = generation;
        if (_tween) _tween->kill();
        if (tree) {
            PanelContainer* p = panel;
            // Starts from the opacity reached so far: a hint closed at 0.4 while still fading in
            // goes from 0.4 to 0 and does not flash up first.
            const float from = panel->get_modulate().a;
            _tween = create_tween();
            _tween->set_process_always(true);
            _tween->tween_method<float>(
                [p](const float& a) {
                    p->set_modulate(Color{1, 1, 1, a});
                },
                from, 0.0f, HIDE_DURATION);
        }
    }
    // The pause is still held during this wait, so the timer has to run in a paused tree. A second
    // caller waits here too, for the full time from its own call.
    if (tree) co_await tree->wait(HIDE_DURATION);
    // Another hint was shown meanwhile: it stays, and this hide is over.
    if (!first || _generation != generation) co_return;
    _hiding_generation = 0;
    hide();
    // Only a blocking hint gives the pause back, so hiding a free one leaves a pause that others
    // set untouched.
    if (blocks_game) {
        if (tree) tree->set_pause(false);
        blocks_game = false;
    }
    action_required_mode = false;
    if (!report) co_return;
    // Comes after all state has been settled, because a listener may show the next hint straight
    // away. Nothing below this line may touch the popup's state, or it would damage that new hint.
    hint_dismissed.emit();
    if (TutorialManager* service = TutorialManager::find(tree)) service->notify_hint_dismissed();
}

// The cancel key closes only hints the player is free to skip. A blocking hint needs its button,
// and a corner hint needs the action it asks for.
void TutorialHintPopup::_input(InputEvent& event) {
    if (!is_visible() || blocks_game || action_required_mode) return;
    if (event.type != InputEvent::Type::KEY || !event.is_action_pressed("ui_cancel")) return;
    // Marks the key press as used, so that it does not also cancel something in the battle behind
    // the hint.
    event.handled = true;
    hide_hint();
}

} // namespace vordane
