/*
 * Runs the banner and the press ring, and supplies the default widget factories. The banner moves
 * by tweens: show_for_unit starts a slide in, auto_hide_after waits on it, and hide_indicator
 * replaces it with a slide out, with _is_showing and _animation as their shared state. The ring
 * keeps no timer of its own: _process and _draw both read the press from the scene's input router,
 * so the ring follows whatever the router reports.
 */
#include "hud/hud_basic_widgets.hpp"

#include "battle/battle_hud_host.hpp"
#include "battle/battle_input_router.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/canvas_layer.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/core/ui/basic_controls.hpp"
#include "engine/core/viewport.hpp"
#include "hud/battle_combat_log_panel.hpp"
#include "hud/battle_overlay_menu.hpp"
#include "hud/battle_weapon_selector_panel.hpp"
#include "hud/facing_selector.hpp"
#include "hud/gantrix_inspector.hpp"
#include "hud/mech_paper_doll.hpp"
#include "rules/weapon_attack_system.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vordane {

// Clamps before scaling, so a channel outside 0..1 still gives two digits and the text stays at
// nine characters, within buf. Rounds to nearest: 0.5 becomes 127.5, then 128, written as 80.
std::string color_to_markup(const Color& c) {
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    return buf;
}

BattleUIWidgetFactories BattleUIWidgetFactories::defaults() {
    BattleUIWidgetFactories w;
    w.make_facing_selector = [](Vector2 size) { return std::make_unique<FacingSelector>(size); };
    w.make_weapon_selector = [] { return std::make_unique<BattleWeaponSelectorPanel>(); };
    w.make_combat_log = [] { return std::make_unique<BattleCombatLogPanel>(); };
    w.make_overlay_menu = [] { return std::make_unique<BattleOverlayMenu>(); };
    w.make_inspector = [](CanvasLayer* layer, ThemeHandle theme, float f, float m) {
        return std::make_unique<GantrixInspector>(layer, std::move(theme), f, m);
    };
    // The doll comes with its scene; without it the unit panel has none.
    w.make_paper_doll = []() -> std::unique_ptr<PaperDollBase> {
        std::unique_ptr<Node> scene = SceneRegistry::instantiate(MechPaperDoll::SCENE_PATH);
        // Tested while scene still owns the node, so a node of another type is destroyed on
        // return; release() comes after the type is known, which is what makes the static_cast
        // valid.
        if (!dynamic_cast<PaperDollBase*>(scene.get())) return nullptr;
        return std::unique_ptr<PaperDollBase>(static_cast<PaperDollBase*>(scene.release()));
    };
    w.make_active_mech_indicator = [] { return std::make_unique<ActiveMechIndicator>(); };
    w.make_long_press_indicator = [](BattleHudHost* scene) {
        return std::make_unique<LongPressIndicator>(scene);
    };
    return w;
}

// ---------------------------------------------------------------- banner

ActiveMechIndicator::ActiveMechIndicator() : ActiveMechIndicatorBase("ActiveMechIndicator") {
    set_z_index(150);
    // Lets presses through to whatever lies under the bar.
    set_mouse_filter(MouseFilter::IGNORE);
    set_size({INDICATOR_WIDTH, INDICATOR_HEIGHT});
    _label = add_child_as(std::make_unique<Label>("Label"));
    _label->set_horizontal_alignment(HorizontalAlignment::CENTER);
    _label->set_vertical_alignment(VerticalAlignment::CENTER);
    _label->add_theme_font_size_override("font_size", 20);
    _label->add_theme_color_override("font_color", colors::WHITE);
    // A long unit name (a library variant, a loadout named in the editor) wraps and shrinks inside the
    // border rather than running past the bar.
    _label->set_autowrap(true);
    _label->set_text_fit(true);
    _label->set_position({LABEL_INSET, LABEL_INSET});
    // The inset counts on both sides: 300 x 50 leaves 290 x 40 for the text.
    _label->set_size({INDICATOR_WIDTH - 2 * LABEL_INSET, INDICATOR_HEIGHT - 2 * LABEL_INSET});
    hide();
}

void ActiveMechIndicator::_draw() {
    make_style_box({0.1f, 0.3f, 0.6f, 0.9f}, 8, 3, colors::CYAN)->draw(*this, {Vector2{}, get_size()});
}

void ActiveMechIndicator::show_for_unit(const std::string& unit_name, bool auto_hide) {
    // A tween still running would go on setting position and alpha against the new one, and a
    // slide out would end by hiding the bar.
    if (_animation) _animation->kill();
    _label->set_text("► " + unit_name + " ACTIVE ◄");
    _is_showing = true;
    const Vector2 view = is_inside_tree() ? get_viewport_rect().size : Viewport::main().get_size();
    const Rect2 rest = HudLayout::from_viewport(view).active_unit_banner();
    // Starts one bar height above the screen and transparent, then slides from y = -50 to the
    // layout's y = 20.
    set_position({rest.position.x, -INDICATOR_HEIGHT});
    set_modulate(colors::WHITE.with_alpha(0));
    show();
    if (!is_inside_tree()) return;
    auto tween = create_tween();
    // Slide and fade run together, so the tween finishes with the longer one, the 0.4 s slide.
    // BACK with OUT overshoots the resting place slightly and settles back.
    tween->set_parallel(true);
    tween
        ->tween_property<float>([this] { return get_position().y; },
                                [this](const float& y) {
                                    set_position({get_position().x, y});
                                },
                                rest.position.y, SLIDE_DURATION)
        .set_trans(TransitionType::BACK)
        .set_ease(EaseType::OUT);
    tween->tween_property<float>([this] { return get_modulate().a; },
                                 [this](const float& a) { set_modulate(get_modulate().with_alpha(a)); }, 1.0f,
                                 FADE_DURATION);
    _animation = tween;
    if (auto_hide) auto_hide_after(*tween);
}

// The delay counts from the end of the slide, so the bar starts to leave about 3.4 s after the
// call. State is checked again after each wait, because hide_indicator may have run or the node
// may have left the tree meanwhile.
Task<> ActiveMechIndicator::auto_hide_after(Tween& slide) {
    co_await slide.finished;
    if (!_is_showing || !get_tree()) co_return;
    co_await get_tree()->wait(AUTO_HIDE_DELAY);
    if (_is_showing) hide_indicator();
}

// A second call returns at once, so a slide out under way is not restarted. Clearing the flag
// first also tells a pending auto_hide_after that there is nothing left to hide.
void ActiveMechIndicator::hide_indicator() {
    if (!_is_showing) return;
    _is_showing = false;
    if (_animation) _animation->kill();
    if (!is_inside_tree()) {
        hide();
        return;
    }
    auto tween = create_tween();
    tween->set_parallel(true);
    tween
        ->tween_property<float>([this] { return get_position().y; },
                                [this](const float& y) {
                                    set_position({get_position().x, y});
                                },
                                -100.0f, FADE_DURATION)
        .set_trans(TransitionType::BACK)
        .set_ease(EaseType::IN);
    tween->tween_property<float>([this] { return get_modulate().a; },
                                 [this](const float& a) { set_modulate(get_modulate().with_alpha(a)); }, 0.0f,
                                 FADE_DURATION);
    // Ends the parallel group: hide() has to wait for the slide and fade, or the bar would vanish
    // before they were seen.
    tween->chain();
    tween->tween_callback([this] { hide(); });
    _animation = tween;
}

// ---------------------------------------------------------------- ring

LongPressIndicator::LongPressIndicator(BattleHudHost* scene) : Node2D("LongPressIndicator"), _scene(scene) {
    hide();
}

// Null without a scene or while the scene has no router; callers check for it on every use, since
// the pointer is not kept.
const BattleInputRouter* LongPressIndicator::router() const {
    return _scene ? _scene->get_input_router() : nullptr;
}

double LongPressIndicator::get_progress() const {
    const BattleInputRouter* r = router();
    if (!r || !r->is_long_press_active()) return 0.0;
    // A press held 0.325 s gives 0.175 / 0.35 = 0.5. The bounds keep it at 0 before the delay and
    // at 1 if the timer runs past DURATION.
    return std::min(std::max(0.0, r->long_press_timer - VISUAL_DELAY) / (DURATION - VISUAL_DELAY), 1.0);
}

// This is what shows the ring, so it has to keep running while the node is hidden. It redraws each
// frame because the arc grows with the router's timer.
void LongPressIndicator::_process(double) {
    const BattleInputRouter* r = router();
    if (!r || !r->is_long_press_active()) {
        hide();
        return;
    }
    set_position(r->get_long_press_start_pos());
    set_visible(r->long_press_timer >= VISUAL_DELAY);
    queue_redraw();
}

void LongPressIndicator::_draw() {
    if (!router()) return;
    double progress = get_progress();
    draw_circle({}, RADIUS, Color{0.2f, 0.2f, 0.2f, 0.5f});
    draw_arc({}, RADIUS, 0.0f, static_cast<float>(2 * PI), 32, colors::WHITE, 2.0f, true);
    if (progress > 0.0) {
        // Angle 0 points right, so a quarter turn back starts the arc at the top. Its 6-pixel
        // stroke about radius 25 covers 22 to 28, just inside the white outline.
        float start = static_cast<float>(-PI / 2);
        draw_arc({}, 25.0f, start, start + static_cast<float>(progress * 2 * PI), 32, colors::CYAN, 6.0f,
                 true);
    }
    // Above 0.8 means held for more than 0.15 + 0.8 * 0.35 = 0.43 s.
    if (progress > 0.8) draw_circle({}, 5.0f, colors::CYAN);
}

} // namespace vordane
