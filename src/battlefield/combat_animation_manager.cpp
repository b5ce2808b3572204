// Weapon-fire animations: classification, flashes, beams, projectiles, impacts and missile salvos.
#include "battlefield/combat_animation_manager.hpp"

#include "battlefield/effect_tweens.hpp"
#include "engine/core/math_types.hpp"
#include "engine/core/random.hpp"
#include "engine/core/resource_cache.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/sprite_2d.hpp"
#include "engine/core/tween.hpp"
#include "foundation/log.hpp"
#include "rules/text_format.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace vordane {

namespace {

constexpr const char* CAT = CombatAnimationManager::LOG_CATEGORY;
constexpr const char* EFFECTS = "assets/sprites/effects/";

// Works on its own copy of the text. The lambda takes unsigned char because std::tolower is
// undefined for negative values, which a plain char above 127 can have.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A case-sensitive substring test, so callers pass text that has been through lower() and words in
// lower case.
bool contains(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

std::string vec_text(Vector2 v) {
    return format_text("(%g, %g)", static_cast<double>(v.x), static_cast<double>(v.y));
}

const char* yes_no(bool value) {
    return value ? "true" : "false";
}

std::string texture_text(const TextureHandle& texture) {
    return texture ? texture->get_path() : "null";
}

std::string node_text(const Node* node) {
    return node ? node->get_name() : "null";
}

// Asks the cache first, so an absent file gives a null handle instead of a load attempt; the
// constructor decides which absences are worth an error.
TextureHandle load_if_present(const std::string& path) {
    ResourceCache& cache = ResourceCache::get();
    return cache.exists(path) ? cache.load_texture(path) : nullptr;
}

float random_offset(double extent) {
    return static_cast<float>(Random::global().randf_range(-extent, extent));
}

// The two axes are drawn independently, so the offsets fill a square and not a circle: with an
// extent of 30 a corner lies about 42 from the centre.
Vector2 random_jitter(double extent) {
    const float x = random_offset(extent);
    const float y = random_offset(extent);
    return {x, y};
}

} // namespace

// Textures are looked up once, here. A projectile or impact file that is absent leaves no map
// entry, and the play methods then log a warning and skip the sprite. Only the laser and the "hit"
// impact are reported as errors at this point.
CombatAnimationManager::CombatAnimationManager() {
    struct ProjectileAsset {
        ProjectileType type;
        const char* file;
    };
    for (const ProjectileAsset& asset :
         {ProjectileAsset{LASER, "projectile_laser.svg"}, ProjectileAsset{PPC, "projectile_ppc.svg"},
          ProjectileAsset{BALLISTIC, "projectile_ballistic.svg"},
          ProjectileAsset{MISSILE, "projectile_missile.svg"},
          ProjectileAsset{GAUSS, "projectile_gauss.svg"}}) {
        const std::string path = std::string(EFFECTS) + asset.file;
        if (TextureHandle texture = load_if_present(path))
            _projectile_textures[asset.type] = texture;
        else if (asset.type == LASER)
            log_error(CAT, format_text("LASER texture not found: %s", path.c_str()));
    }
    for (const char* kind : {"hit", "miss", "critical"}) {
        const std::string path = std::string(EFFECTS) + "impact_" + kind + ".svg";
        if (TextureHandle texture = load_if_present(path))
            _impact_textures[kind] = texture;
        else if (std::string(kind) == "hit")
            log_error(CAT, format_text("HIT impact not found: %s", path.c_str()));
    }
    _muzzle_flash_texture = load_if_present(std::string(EFFECTS) + "muzzle_flash.svg");

    // The check has to come before operator[]: on a missing key that operator would insert an
    // empty handle, and the summary below would count it as a loaded type.
    if (has_projectile_texture(LASER))
        log_debug(CAT,
                  format_text("Loaded LASER texture: %s", _projectile_textures[LASER]->get_path().c_str()));
    if (has_impact_texture("hit"))
        log_debug(CAT,
                  format_text("Loaded HIT impact texture: %s", _impact_textures["hit"]->get_path().c_str()));
    if (_muzzle_flash_texture)
        log_debug(CAT,
                  format_text("Loaded muzzle flash texture: %s", _muzzle_flash_texture->get_path().c_str()));
    log_info(CAT, format_text("Loaded %d projectile types, %d impact types, muzzle=%s",
                              static_cast<int>(_projectile_textures.size()),
                              static_cast<int>(_impact_textures.size()), yes_no(has_muzzle_flash_texture())));
}

CombatAnimationManager::~CombatAnimationManager() = default;

// The tree has to stay set and alive for as long as an animation runs, since _wait() reads this
// pointer at every pause.
void CombatAnimationManager::set_scene_tree(SceneTree* tree) {
    _scene_tree = tree;
    log_info(CAT, format_text("Scene tree set: %s", yes_no(tree != nullptr)));
}

void CombatAnimationManager::set_parent_node(Node2D* parent) {
    _parent_node = parent;
    // The token expires with the node, which lets get_parent_node() tell that the raw pointer may
    // no longer be used. Without a parent the token is empty and counts as expired.
    _parent_token = parent ? parent->life_token() : std::weak_ptr<const void>();
    log_info(CAT, format_text("Parent node set: %s", node_text(parent).c_str()));
}

// Effects fetch the parent through here each time they need it, not once per animation, because it
// can be freed while a coroutine waits between the shot and the impact.
Node2D* CombatAnimationManager::get_parent_node() const {
    return _parent_node != nullptr && !_parent_token.expired() ? _parent_node : nullptr;
}

CombatAnimationManager::ProjectileType
CombatAnimationManager::get_projectile_type_for_weapon(const Dict& weapon) {
    // The first match wins, so the order of the tests matters: a name holding both "laser" and
    // "ppc" is a LASER. The weapon's "type" is read only for the laser test, and a type that is
    // not a string counts as empty. A name that matches nothing, including an empty one, gives
    // BALLISTIC.
    const std::string name = lower(weapon.get_string("name", ""));
    const Value& type_value = weapon.get("type");
    const std::string type = type_value.is_string() ? lower(type_value.as_string("")) : "";
    if (contains(name, "laser") || contains(type, "laser")) return LASER;
    if (contains(name, "ppc") || contains(name, "particle")) return PPC;
    if (contains(name, "gauss")) return GAUSS;
    if (contains(name, "lrm") || contains(name, "srm") || contains(name, "missile") || contains(name, "mml"))
        return MISSILE;
    return BALLISTIC;
}

double CombatAnimationManager::get_projectile_speed(ProjectileType type) {
    switch (type) {
    case MISSILE:
        return MISSILE_SPEED;
    case GAUSS:
        return GAUSS_SPEED;
    // LASER and PPC land here too, but play_attack_animation() draws them as beams, which last a
    // fixed time and do not use a speed.
    default:
        return PROJECTILE_SPEED;
    }
}

// Splits a salvo into waves and marks each missile as hit or miss, hits first. With a limit of 5
// per wave, 12 missiles and 7 hits give waves of 5, 5 and 2: the first all hits, the second two
// hits and three misses, the last all misses. Hits beyond the missile count are ignored, and a
// negative count means all miss.
std::vector<std::vector<bool>> CombatAnimationManager::plan_missile_waves(int missile_count, int hits) {
    std::vector<std::vector<bool>> waves;
    // A salvo of no missiles has no waves (and no wave size to divide by).
    if (missile_count <= 0) return waves;
    const int per_wave = std::min(MAX_MISSILES_PER_WAVE, missile_count);
    // Integer division rounded up. Because per_wave is at most the missile count, a small salvo
    // makes a single wave: 3 missiles give (3 + 2) / 3 = 1.
    const int wave_count = (missile_count + per_wave - 1) / per_wave;
    int remaining_hits = hits;
    int launched = 0;
    for (int w = 0; w < wave_count; ++w) {
        std::vector<bool>& wave = waves.emplace_back();
        const int in_wave = std::min(per_wave, missile_count - launched);
        for (int i = 0; i < in_wave; ++i, ++launched) {
            const bool hit = remaining_hits > 0;
            if (hit) --remaining_hits;
            wave.push_back(hit);
        }
    }
    return waves;
}

// Uses the tree without a check, so a coroutine must have tested _scene_tree before its first
// wait, as both public animations do. Negative times become zero.
TimerWait CombatAnimationManager::_wait(double seconds) {
    return _scene_tree->wait(std::max(0.0, seconds));
}

// Returns null without a parent or texture. The callers test both just before, with no wait in
// between, and may therefore use the result unchecked.
Sprite2D* CombatAnimationManager::_add_effect_sprite(const TextureHandle& texture, Vector2 position,
                                                     float rotation, float scale) {
    Node2D* parent = get_parent_node();
    if (parent == nullptr || !texture) return nullptr;
    auto node = std::make_unique<Sprite2D>("Effect", texture);
    // An absolute z index keeps the effect in its own layer whatever the parent's z is, and the
    // ALWAYS mode lets it go on while the tree is paused.
    node->set_z_as_relative(false);
    node->set_z_index(EFFECT_Z_INDEX);
    node->set_process_mode(Node::ProcessMode::ALWAYS);
    node->set_modulate(colors::WHITE);
    node->set_rotation(rotation);
    node->set_scale({scale, scale});
    Sprite2D* sprite = parent->add_child_as(std::move(node));
    // The global position depends on the parent's transform, so it is set only once the sprite is
    // a child.
    sprite->set_global_position(position);
    return sprite;
}

namespace {

// An effect's own tween: runs while paused and frees the sprite at its end.
std::shared_ptr<Tween> effect_tween(Sprite2D* sprite) {
    auto tween = sprite->create_tween();
    tween->set_process_always(true);
    return tween;
}

// Call this after all other steps have been added: the callback is queued behind them, and an
// earlier place would free the sprite while later steps still animate it.
void free_at_end(Tween& tween, Sprite2D* sprite) {
    tween.tween_callback([sprite]() { sprite->queue_free(); });
}

} // namespace

// Runs flash, shot, impact and completion in that order, waiting for the shot and again for the
// impact. The weapon is taken by value so that it lives in the coroutine across those waits.
Task<> CombatAnimationManager::play_attack_animation(Node2D* attacker, Node2D* target, Dict weapon, bool hit,
                                                     bool is_critical) {
    Node2D* parent = get_parent_node();
    log_info(CAT, format_text("play_attack_animation called: parent=%s, tree=%s", node_text(parent).c_str(),
                              yes_no(_scene_tree != nullptr)));
    if (parent == nullptr || _scene_tree == nullptr || attacker == nullptr || target == nullptr) {
        log_warning(CAT, "Cannot play animation - no parent node or scene tree");
        // Completion is announced even when nothing can be played, so whoever waits for it is not
        // left hanging. In this case no animation_started comes first.
        animation_completed.emit(hit);
        co_return;
    }

    // Both positions are copied before the first wait, and neither node is touched after it. The
    // units may move or be freed during the shot, and the impact still goes where the target
    // stood.
    const Vector2 from = attacker->get_global_position();
    const Vector2 to = target->get_global_position();
    const ProjectileType type = get_projectile_type_for_weapon(weapon);
    const std::string label = weapon.get_string("name", "Unknown");
    log_info(CAT, format_text("Animating %s from %s to %s (type=%d)", label.c_str(), vec_text(from).c_str(),
                              vec_text(to).c_str(), static_cast<int>(type)));
    animation_started.emit(attacker, target, label);

    // The flash is not awaited; its tween runs on its own beside the beam or projectile.
    _play_muzzle_flash(from, from.angle_to_point(to));
    if (type == LASER || type == PPC)
        co_await _play_beam(from, to, type);
    else
        co_await _play_projectile(from, to, type);

    // This point is reached when the beam has ended or the projectile has arrived. A miss is shown
    // up to 30 away from the target on each axis.
    if (hit)
        _play_impact_effect(to, is_critical ? "critical" : "hit");
    else
        _play_impact_effect(to + random_jitter(30.0), "miss");
    co_await _wait(IMPACT_DURATION);
    animation_completed.emit(hit);
}

// Launches the missiles one after another without waiting for any to land; each places its own
// impact on arrival. A salvo of zero missiles still shows the flash, takes the final wait and
// reports completion.
Task<> CombatAnimationManager::play_multi_missile_animation(Node2D* attacker, Node2D* target,
                                                            int missile_count, int hits) {
    if (get_parent_node() == nullptr || _scene_tree == nullptr || attacker == nullptr || target == nullptr) {
        animation_completed.emit(hits > 0);
        co_return;
    }
    const Vector2 from = attacker->get_global_position();
    const Vector2 to = target->get_global_position();
    animation_started.emit(attacker, target, "Missile Salvo");
    _play_muzzle_flash(from, from.angle_to_point(to));

    const std::vector<std::vector<bool>> waves = plan_missile_waves(missile_count, hits);
    for (size_t w = 0; w < waves.size(); ++w) {
        for (bool missile_hits : waves[w]) {
            // The random delay comes before every missile, so those of one wave leave in a ragged
            // row: five missiles take up to 0.5 s. The parent may go during the delay, which is
            // why _fire_single_missile() looks it up again.
            co_await _wait(Random::global().randf_range(0.0, 0.1));
            const Vector2 aim = to + random_jitter(20.0);
            const Vector2 launch = from + random_jitter(10.0);
            _fire_single_missile(launch, aim, missile_hits);
        }
        // Waves are 0.15 s apart; the last one is followed directly by the flight wait below.
        if (w + 1 < waves.size()) co_await _wait(0.15);
    }

    // Counted from the last launch: the flight time over the unjittered distance, plus 0.3 s. The
    // reported result is true as soon as one missile of the salvo hits.
    co_await _wait(from.distance_to(to) / MISSILE_SPEED + 0.3);
    animation_completed.emit(hits > 0);
}

void CombatAnimationManager::_play_muzzle_flash(Vector2 position, float rotation) {
    Node2D* parent = get_parent_node();
    if (!_muzzle_flash_texture || parent == nullptr) {
        log_warning(CAT, format_text("Cannot play muzzle flash - texture=%s, parent=%s",
                                     texture_text(_muzzle_flash_texture).c_str(), node_text(parent).c_str()));
        return;
    }
    Sprite2D* flash = _add_effect_sprite(_muzzle_flash_texture, position, rotation, 3.0f);
    auto tween = effect_tween(flash);
    // The steps run one after the other and share out the flash's duration: it grows from 3 to 4
    // in the first 30 % and fades in the remaining 70 %.
    effect_tweens::scale(*tween, flash, {4.0f, 4.0f}, MUZZLE_FLASH_DURATION * 0.3);
    effect_tweens::alpha(*tween, flash, 0.0f, MUZZLE_FLASH_DURATION * 0.7);
    free_at_end(*tween, flash);
    log_info(CAT, format_text("MUZZLE FLASH: pos=%s, z=%d, in_tree=%s", vec_text(position).c_str(),
                              EFFECT_Z_INDEX, yes_no(flash->is_inside_tree())));
}

Task<> CombatAnimationManager::_play_beam(Vector2 from, Vector2 to, ProjectileType type) {
    auto found = _projectile_textures.find(type);
    const TextureHandle texture = found != _projectile_textures.end() ? found->second : nullptr;
    Node2D* parent = get_parent_node();
    if (!texture || parent == nullptr) {
        log_warning(CAT, format_text("Cannot play beam - texture=%s, parent=%s",
                                     texture_text(texture).c_str(), node_text(parent).c_str()));
        // A beam that cannot be drawn still takes a short moment, after which the caller goes on
        // to the impact as usual.
        co_await _wait(0.1);
        co_return;
    }
    // The sprite sits at the midpoint, turned along the line of fire, and is then stretched to
    // reach both ends: a 100 pixel wide texture over a distance of 300 gets an x scale of 3. The
    // lower bound of 1 on the width prevents a division by zero.
    Sprite2D* beam = _add_effect_sprite(texture, (from + to) * 0.5f, from.angle_to_point(to), 1.0f);
    const float width = std::max(1, texture->get_width());
    beam->set_scale({from.distance_to(to) / width, 4.0f});
    auto tween = effect_tween(beam);
    // Full strength for 60 % of LASER_DURATION and fading for 40 %, so the tween ends together
    // with the wait at the end of this method.
    tween->tween_interval(LASER_DURATION * 0.6);
    effect_tweens::alpha(*tween, beam, 0.0f, LASER_DURATION * 0.4);
    free_at_end(*tween, beam);
    log_info(CAT,
             format_text("BEAM CREATED: pos=%s, scale=%s, z=%d, visible=%s, in_tree=%s",
                         vec_text(beam->get_global_position()).c_str(), vec_text(beam->get_scale()).c_str(),
                         EFFECT_Z_INDEX, yes_no(beam->is_visible()), yes_no(beam->is_inside_tree())));
    co_await _wait(LASER_DURATION);
}

Task<> CombatAnimationManager::_play_projectile(Vector2 from, Vector2 to, ProjectileType type) {
    auto found = _projectile_textures.find(type);
    const TextureHandle texture = found != _projectile_textures.end() ? found->second : nullptr;
    Node2D* parent = get_parent_node();
    if (!texture || parent == nullptr) {
        log_warning(CAT, format_text("Cannot play projectile - texture=%s, parent=%s",
                                     texture_text(texture).c_str(), node_text(parent).c_str()));
        co_await _wait(0.1);
        co_return;
    }
    const float angle = from.angle_to_point(to);
    const float distance = from.distance_to(to);
    const double travel = distance / get_projectile_speed(type);
    Sprite2D* shot = _add_effect_sprite(texture, from, angle, 3.0f);
    // The position tween moves the sprite within its parent, so the global target is converted
    // first. The sprite's start needs no conversion, as _add_effect_sprite() sets it globally.
    const Vector2 end = parent->to_local(to);
    log_info(CAT, format_text("PROJECTILE: pos=%s->%s, z=%d, in_tree=%s, time=%.2fs", vec_text(from).c_str(),
                              vec_text(to).c_str(), EFFECT_Z_INDEX, yes_no(shot->is_inside_tree()), travel));

    auto tween = effect_tween(shot);
    if (type == MISSILE) {
        // An arc: out to a point beside the straight line, then in to the target; it rests there until
        // 1.5 travel times after launch.
        const Vector2 d = (to - from).normalized();
        // The vector (-d.y, d.x) is perpendicular to the flight. From (0, 0) to (400, 0) the
        // direction is (1, 0) and the control point (200, 60): halfway along and 15 % of the
        // distance to the side.
        const Vector2 control =
            parent->to_local((from + to) * 0.5f + Vector2(-d.y, d.x) * (distance * 0.15f));
        effect_tweens::position(*tween, shot, control, travel * 0.5);
        effect_tweens::position(*tween, shot, end, travel * 0.5);
        // Joins the rotation to the second leg. With a travel time of 1 s the legs end at 0.5 s
        // and 1 s, while the rotation runs from 0.5 s to 1.5 s. It aims at the angle the sprite
        // already has, so its effect is to delay the freeing.
        tween->parallel();
        effect_tweens::rotation(*tween, shot, angle, travel);
    } else {
        effect_tweens::position(*tween, shot, end, travel);
    }
    free_at_end(*tween, shot);
    // Waits for the arrival and not for the end of the tween, so the impact can appear while a
    // missile sprite is still resting at the target.
    co_await _wait(travel);
}

// Starts the effect and returns at once; the sprite's own tween plays it out and frees it. The
// kind selects both the texture and the steps below.
void CombatAnimationManager::_play_impact_effect(Vector2 position, const std::string& kind) {
    auto found = _impact_textures.find(kind);
    const TextureHandle texture = found != _impact_textures.end() ? found->second : nullptr;
    Node2D* parent = get_parent_node();
    if (!texture || parent == nullptr) {
        log_warning(CAT, format_text("Cannot play impact - texture=%s, parent=%s",
                                     texture_text(texture).c_str(), node_text(parent).c_str()));
        return;
    }
    Sprite2D* impact = _add_effect_sprite(texture, position, 0.0f, 1.5f);
    log_info(CAT, format_text("IMPACT CREATED: type=%s, pos=%s, z=%d, visible=%s, in_tree=%s", kind.c_str(),
                              vec_text(position).c_str(), EFFECT_Z_INDEX, yes_no(impact->is_visible()),
                              yes_no(impact->is_inside_tree())));
    auto tween = effect_tween(impact);
    if (kind == "miss") {
        // Grow, hold and fade follow each other: 0.2 + 0.1 + 0.3 = 0.6 s in all.
        effect_tweens::scale(*tween, impact, {2.0f, 2.0f}, 0.2);
        tween->tween_interval(0.1);
        effect_tweens::alpha(*tween, impact, 0.0f, 0.3);
    } else if (kind == "critical") {
        // The BACK curve with OUT easing shoots a little past 3 before it settles there, which
        // gives a critical hit its punch. The whole effect lasts 0.15 + 0.3 + 0.4 = 0.85 s.
        effect_tweens::scale(*tween, impact, {3.0f, 3.0f}, 0.15)
            .set_trans(TransitionType::BACK)
            .set_ease(EaseType::OUT);
        tween->tween_interval(0.3);
        effect_tweens::alpha(*tween, impact, 0.0f, 0.4);
        // Makes the growth to 4 run alongside the fade; without it the sprite would grow only
        // after it had become invisible.
        tween->parallel();
        effect_tweens::scale(*tween, impact, {4.0f, 4.0f}, 0.4);
    } else {
        // An ordinary hit lasts 0.15 + 0.15 + 0.3 = 0.6 s, and like the critical one it keeps
        // growing while it fades.
        effect_tweens::scale(*tween, impact, {2.5f, 2.5f}, 0.15);
        tween->tween_interval(0.15);
        effect_tweens::alpha(*tween, impact, 0.0f, 0.3);
        tween->parallel();
        effect_tweens::scale(*tween, impact, {3.0f, 3.0f}, 0.3);
    }
    free_at_end(*tween, impact);
}

// Unlike _play_projectile() this is no coroutine: it returns right after the launch, so many
// missiles can be in the air at once, each driven by its own tween.
void CombatAnimationManager::_fire_single_missile(Vector2 from, Vector2 to, bool hit) {
    auto found = _projectile_textures.find(MISSILE);
    const TextureHandle texture = found != _projectile_textures.end() ? found->second : nullptr;
    Node2D* parent = get_parent_node();
    if (!texture || parent == nullptr) {
        log_warning(CAT, format_text("Cannot fire missile - texture=%s, parent=%s",
                                     texture_text(texture).c_str(), node_text(parent).c_str()));
        return;
    }
    const float angle = from.angle_to_point(to);
    const float distance = from.distance_to(to);
    const double travel = distance / MISSILE_SPEED;
    Sprite2D* missile = _add_effect_sprite(texture, from, angle, 3.0f);
    const Vector2 end = parent->to_local(to);
    log_info(CAT, format_text("MISSILE FIRED: from=%s to=%s, z=%d, travel_time=%.2fs", vec_text(from).c_str(),
                              vec_text(to).c_str(), EFFECT_Z_INDEX, travel));

    const Vector2 d = (to - from).normalized();
    // Each missile draws its own bend, between 10 % and 20 % of the distance, so the paths fan
    // out: over 400 the control point lies 40 to 80 off the line, on the same side for all.
    const float arc = static_cast<float>(Random::global().randf_range(0.1, 0.2));
    const Vector2 control = parent->to_local((from + to) * 0.5f + Vector2(-d.y, d.x) * (distance * arc));
    auto tween = effect_tween(missile);
    effect_tweens::position(*tween, missile, control, travel * 0.5);
    effect_tweens::position(*tween, missile, end, travel * 0.5);
    // The impact is placed on arrival; the manager may be gone by then, so the tween keeps what it needs.
    std::weak_ptr<const void> self = life_token();
    tween->tween_callback([this, self, missile, to, hit]() {
        // The sprite is freed before the check so that it disappears even when the manager is
        // gone. The captured this may be used only after the token has proved to be alive.
        missile->queue_free();
        if (self.expired()) return;
        // The aim point already carries the salvo's scatter of up to 20 per axis, so a hit is
        // shown within 20 of the target on each axis and a miss within 35.
        if (hit)
            _play_impact_effect(to, "hit");
        else
            _play_impact_effect(to + random_jitter(15.0), "miss");
    });
}

} // namespace vordane
