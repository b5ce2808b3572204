// How a battle unit shows itself: its picture by weight class and facing, its place and drawing order on
// the board, the facing tick, name and DESTROYED / SHUTDOWN badge, hiding from the local player, and the
// effects of the heat phase (shutdown smoke, steam puff, heat glow) and of ammunition explosions.
//
// The unit's own tint (modulate) covers everything it draws and all its children; the sprite's tint
// covers the picture alone. The sprite refresh sets the first; the shutdown effects and the glow the second.
#include "battlefield/effect_tweens.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/math_types.hpp"
#include "engine/core/resource_cache.hpp"
#include "engine/core/sprite_2d.hpp"
#include "engine/core/tween.hpp"
#include "foundation/log.hpp"

#include <algorithm>
#include <cmath>

namespace vordane {

namespace {

constexpr const char* SMOKE_TEXTURE = "assets/sprites/effects/smoke_shutdown.svg";
constexpr const char* EXPLOSION_TEXTURE = "assets/sprites/effects/explosion.svg";
constexpr int HEAT_GLOW_START = 19;

StatusIndicatorsFactory& indicators_factory() {
    static StatusIndicatorsFactory factory;
    return factory;
}

// An optional effect image: null without a report when the file is absent (the caller words the warning).
TextureHandle load_effect_texture(const char* path) {
    ResourceCache& cache = ResourceCache::get();
    if (!cache.exists(path)) return nullptr;
    return cache.load_texture(path);
}

} // namespace

void Mech::set_status_indicators_factory(StatusIndicatorsFactory factory) {
    indicators_factory() = std::move(factory);
}

int Mech::compute_draw_order(float screen_y, int elevation) {
    // The terrain's own keys are its screen depth: the top of the unit's hex lies at about y + 20, the
    // hex south of it at y + 131, their decorators 210 above their centres, highlights 100 above their
    // hex. A unit on the ground must still draw over all of that, and units below ground level sort as if
    // on it, or they would vanish under the hexes they stand on.
    const double y = std::isfinite(screen_y) ? std::trunc(static_cast<double>(screen_y)) : 0.0;
    const double order = y + 1000.0 * static_cast<double>(std::max(0, elevation)) + UNIT_DEPTH_LIFT;
    return static_cast<int>(
        std::clamp(order, static_cast<double>(CanvasItem::Z_MIN), static_cast<double>(CanvasItem::Z_MAX)));
}

void Mech::_ready() {
    sprite_manager = std::make_unique<MechSpriteManager>();
    auto picture = std::make_unique<Sprite2D>("Sprite");
    picture->set_z_index(SPRITE_Z);
    sprite = add_child_as(std::move(picture));
    _update_sprite();

    if (TextureHandle smoke = load_effect_texture(SMOKE_TEXTURE)) {
        auto node = std::make_unique<Sprite2D>("SmokeEffect", smoke);
        node->set_scale({1.5f, 1.5f});
        node->set_position({0.0f, -20.0f});
        node->set_z_index(SMOKE_Z);
        node->set_modulate(Color(1.0f, 1.0f, 1.0f, 0.0f));
        smoke_sprite = add_child_as(std::move(node));
    } else {
        log_warning("Mech", "Could not load smoke_shutdown.svg texture");
    }

    if (const StatusIndicatorsFactory& factory = indicators_factory()) {
        if (std::unique_ptr<StatusIndicatorsView> indicators = factory(*this)) {
            indicators->set_name("StatusIndicators");
            status_indicators = add_child_as(std::move(indicators));
        }
    }
}

void Mech::update_visual_position(HexGrid* hex_grid) {
    if (hex_grid != nullptr) {
        const Vector2 screen = hex_grid->hex_to_pixel(hex_position, true) + hex_grid->get_position();
        set_position(screen);
        set_z_index(compute_draw_order(screen.y, hex_grid->get_elevation(hex_position)));
    }
    queue_redraw();
}

void Mech::update_facing_visual() {
    _update_sprite();
    queue_redraw();
}

void Mech::set_visibility(bool visible_state) {
    is_visible_to_player = visible_state;
    _update_sprite();
}

void Mech::_update_sprite() {
    if (!is_player_controlled && !is_visible_to_player) {
        hide();
        return;
    }
    show();
    log_debug("Mech", "_update_sprite called",
              Dict{{"name", mech_name}, {"facing", facing}, {"sprite_manager", sprite_manager != nullptr}});
    if (!sprite_manager || sprite == nullptr) return;

    if (TextureHandle texture = sprite_manager->get_sprite_for_mech(tonnage, facing)) {
        sprite->set_texture(texture);
        log_debug("Mech", "Sprite texture updated", Dict{{"facing", facing}});
    } else {
        log_warning("Mech", "No texture returned", Dict{{"facing", facing}});
    }

    sprite->set_rotation_degrees(is_prone ? 90.0f : 0.0f);
    _apply_tint();
}

void Mech::set_team_tint(Color tint) {
    _team_tint = tint;
    _apply_tint();
}

void Mech::_apply_tint() {
    // A hit flash owns the unit's tint while it runs.
    if (is_in_visual_effect) return;
    const float shade = is_prone ? 0.7f : (_is_shutdown ? 0.5f : 1.0f);
    // A destroyed unit's fade owns its opacity.
    const float alpha = is_destroyed ? get_modulate().a : 1.0f;
    set_modulate(Color(_team_tint.r * shade, _team_tint.g * shade, _team_tint.b * shade, alpha));
}

void Mech::_update_status_indicators() {
    queue_redraw();
    if (status_indicators != nullptr) status_indicators->update_indicators();
}

void Mech::_on_shutdown_changed(bool shutdown) {
    if (shutdown)
        show_shutdown_effect();
    else
        hide_shutdown_effect();
}

void Mech::_on_heat_changed() {
    _update_status_indicators();
}

void Mech::_stop_sprite_tint_tween() {
    if (_sprite_tint_tween) _sprite_tint_tween->kill();
    _sprite_tint_tween.reset();
}

void Mech::_draw() {
    if (status_indicators != nullptr) status_indicators->update_indicators();

    const float angle = static_cast<float>(deg_to_rad(facing * 60.0 - 90.0));
    draw_line(Vector2{}, Vector2::from_angle(angle) * 20.0f, colors::YELLOW, 3.0f);

    // Centred in a wide box so the renderer's own text metrics decide the centring.
    constexpr float NAME_BOX = 400.0f;
    draw_string(nullptr, {-NAME_BOX / 2.0f, -65.0f}, mech_name, HorizontalAlignment::CENTER, NAME_BOX, 16,
                colors::WHITE);

    if (is_destroyed) {
        draw_circle(Vector2{}, 50.0f, Color(0.2f, 0.2f, 0.2f, 0.7f));
        draw_string(nullptr, {-40.0f, 5.0f}, "DESTROYED", HorizontalAlignment::LEFT, -1.0f, 18, colors::RED);
    } else if (_is_shutdown) {
        draw_circle(Vector2{}, 45.0f, Color(0.3f, 0.3f, 0.3f, 0.5f));
        draw_string(nullptr, {-36.0f, 5.0f}, "SHUTDOWN", HorizontalAlignment::LEFT, -1.0f, 16,
                    Color(1.0f, 0.65f, 0.0f));
    }
}

void Mech::show_shutdown_effect() {
    if (smoke_sprite == nullptr || !smoke_sprite->is_inside_tree()) return;
    if (smoke_tween) smoke_tween->kill();
    smoke_sprite->show();
    smoke_sprite->set_modulate(smoke_sprite->get_modulate().with_alpha(0.0f));

    // One pass lasts 3 s and starts from the values the previous pass left.
    smoke_tween = smoke_sprite->create_tween();
    smoke_tween->set_loops(0);
    effect_tweens::alpha(*smoke_tween, smoke_sprite, 0.8f, 0.5);
    smoke_tween->parallel();
    effect_tweens::position_y(*smoke_tween, smoke_sprite, -40.0f, 2.0);
    smoke_tween->chain();
    effect_tweens::alpha(*smoke_tween, smoke_sprite, 0.3f, 1.0);
    smoke_tween->parallel();
    effect_tweens::position_y(*smoke_tween, smoke_sprite, -20.0f, 1.0);

    _stop_sprite_tint_tween();
    if (sprite != nullptr) sprite->set_modulate(Color(0.5f, 0.5f, 0.5f, 1.0f));
    queue_redraw();
}

void Mech::hide_shutdown_effect() {
    if (smoke_tween) {
        smoke_tween->kill();
        smoke_tween.reset();
    }
    if (smoke_sprite != nullptr && smoke_sprite->is_inside_tree()) {
        auto fade = smoke_sprite->create_tween();
        effect_tweens::alpha(*fade, smoke_sprite, 0.0f, 0.5);
        Sprite2D* smoke = smoke_sprite;
        fade->tween_callback([smoke]() { smoke->hide(); });
    }
    if (sprite != nullptr && sprite->is_inside_tree()) {
        _stop_sprite_tint_tween();
        _sprite_tint_tween = sprite->create_tween();
        effect_tweens::modulate(*_sprite_tint_tween, sprite, colors::WHITE, 0.3);
    }
    queue_redraw();
}

void Mech::show_heat_dissipation_effect(int dissipated) {
    if (dissipated <= 0 || !is_inside_tree()) return;
    TextureHandle smoke = load_effect_texture(SMOKE_TEXTURE);
    if (!smoke) return;

    // A puff of its own, so it never disturbs a shutdown smoke running at the same time.
    auto node = std::make_unique<Sprite2D>("SteamPuff", smoke);
    node->set_position({0.0f, -10.0f});
    node->set_scale({0.5f, 0.5f});
    node->set_modulate(Color(0.85f, 0.9f, 1.0f, 0.0f));
    node->set_z_index(EFFECT_Z);
    Sprite2D* puff = add_child_as(std::move(node));

    auto tween = puff->create_tween();
    effect_tweens::alpha(*tween, puff, 0.55f, 0.2);
    tween->parallel();
    effect_tweens::position_y(*tween, puff, -35.0f, 1.1).set_trans(TransitionType::SINE);
    tween->chain();
    effect_tweens::alpha(*tween, puff, 0.0f, 0.6);
    tween->tween_callback([puff]() { puff->queue_free(); });
}

void Mech::update_overheat_glow(int current_heat) {
    // While shut down the shutdown tint rules the picture.
    if (sprite == nullptr || _is_shutdown) return;
    // The glow set after a restart must not be faded back to white by the restart's own tween.
    _stop_sprite_tint_tween();
    if (current_heat < HEAT_GLOW_START) {
        sprite->set_modulate(colors::WHITE);
        return;
    }
    const double span = std::max(1, heat_capacity - HEAT_GLOW_START);
    const float t = static_cast<float>(std::clamp((current_heat - HEAT_GLOW_START) / span, 0.0, 1.0));
    sprite->set_modulate(Color(1.0f, 1.0f - 0.55f * t, 1.0f - 0.75f * t, 1.0f));
}

void Mech::show_explosion_effect() {
    if (!is_inside_tree()) return;
    if (explosion_sprite == nullptr) {
        TextureHandle texture = load_effect_texture(EXPLOSION_TEXTURE);
        if (!texture) {
            log_warning("Mech", "Could not load explosion.svg texture");
            return;
        }
        auto node = std::make_unique<Sprite2D>("ExplosionEffect", texture);
        node->set_z_index(EFFECT_Z);
        explosion_sprite = add_child_as(std::move(node));
    }
    // A second explosion restarts the animation from its first frame.
    if (explosion_tween) explosion_tween->kill();
    Sprite2D* blast = explosion_sprite;
    blast->set_scale({0.2f, 0.2f});
    blast->set_modulate(Color(1.0f, 1.0f, 1.0f, 0.0f));
    blast->set_position({0.0f, -10.0f});
    blast->show();

    explosion_tween = blast->create_tween();
    Tween& tween = *explosion_tween;
    effect_tweens::scale(tween, blast, {2.5f, 2.5f}, 0.15)
        .set_trans(TransitionType::EXPO)
        .set_ease(EaseType::OUT);
    tween.parallel();
    effect_tweens::alpha(tween, blast, 1.0f, 0.1).set_ease(EaseType::OUT);
    tween.chain();
    effect_tweens::modulate(tween, blast, Color(1.5f, 1.5f, 1.2f, 1.0f), 0.1);
    tween.parallel();
    effect_tweens::scale(tween, blast, {3.0f, 3.0f}, 0.1);
    tween.chain();
    effect_tweens::modulate(tween, blast, Color(1.0f, 0.5f, 0.2f, 0.0f), 0.8)
        .set_trans(TransitionType::QUAD)
        .set_ease(EaseType::IN);
    tween.parallel();
    effect_tweens::scale(tween, blast, {4.0f, 4.0f}, 0.8).set_ease(EaseType::OUT);
    tween.tween_callback([blast]() { blast->hide(); });
}

} // namespace vordane
