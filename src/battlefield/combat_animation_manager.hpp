// The short visual of one weapon attack on the battle map: a muzzle flash at the attacker, then a beam
// (lasers and PPCs) or a travelling projectile, then an impact at the target (hit, critical hit, or a
// miss beside it); missile launchers fire a salvo of single missiles in waves, each ending in its own hit
// or miss. The play calls are awaitable, so the attack execution can hold the combat log and the next
// weapon until the animation is over; they finish at once when there is nothing to draw on (no tree or
// no parent node), so an awaiting caller never hangs.
//
// Effect sprites go under the parent node at the absolute drawing order 4000, keep running while the
// game is paused and free themselves at the end of their own tween. Waits are one-shot timers of the
// scene tree (which also run while paused). Every random value comes from the global generator.
#pragma once

#include "engine/core/node_2d.hpp"
#include "engine/core/object.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/task.hpp"
#include "engine/core/texture_2d.hpp"
#include "engine/core/value.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vordane {

class Sprite2D;

class CombatAnimationManager : public Object {
  public:
    enum ProjectileType : int { LASER = 0, PPC = 1, BALLISTIC = 2, MISSILE = 3, GAUSS = 4 };

    static constexpr double PROJECTILE_SPEED = 800.0;
    static constexpr double MISSILE_SPEED = 400.0;
    static constexpr double GAUSS_SPEED = 1200.0;
    static constexpr double LASER_DURATION = 0.3;
    static constexpr double IMPACT_DURATION = 0.5;
    static constexpr double MUZZLE_FLASH_DURATION = 0.15;
    static constexpr int EFFECT_Z_INDEX = 4000;
    static constexpr int MAX_MISSILES_PER_WAVE = 4;
    static constexpr const char* LOG_CATEGORY = "CombatAnimation";

    // Loads the effect textures that exist.
    CombatAnimationManager();
    ~CombatAnimationManager() override;

    // (attacker, target, weapon label): a play call starts its visual.
    Signal<Node2D*, Node2D*, std::string> animation_started;
    // (hit): a play call ended, also when it ended at once for lack of a tree or parent. For a salvo:
    // whether any missile hit.
    Signal<bool> animation_completed;

    void set_scene_tree(SceneTree* tree);
    void set_parent_node(Node2D* parent);
    SceneTree* get_scene_tree() const { return _scene_tree; }
    // Null once the parent has been freed.
    Node2D* get_parent_node() const;

    // First match wins: "laser" in the name or text type; "ppc"/"particle"; "gauss"; "lrm", "srm",
    // "missile", "mml"; anything else is BALLISTIC. A numeric "type" (catalogue copies) is ignored.
    static ProjectileType get_projectile_type_for_weapon(const Dict& weapon);
    static double get_projectile_speed(ProjectileType type);
    // The salvo's waves in launch order, each missile marked hit or miss: waves of up to four, the first
    // `hits` missiles hit. No waves for a count of 0 or less.
    static std::vector<std::vector<bool>> plan_missile_waves(int missile_count, int hits);

    // Ends IMPACT_DURATION after the impact sprite is placed.
    Task<> play_attack_animation(Node2D* attacker, Node2D* target, Dict weapon, bool hit,
                                 bool is_critical = false);
    // missile_count: the weapon's missiles per salvo; hits: how many of them hit.
    Task<> play_multi_missile_animation(Node2D* attacker, Node2D* target, int missile_count, int hits);

    bool has_projectile_texture(ProjectileType type) const { return _projectile_textures.count(type) > 0; }
    bool has_impact_texture(const std::string& kind) const { return _impact_textures.count(kind) > 0; }
    bool has_muzzle_flash_texture() const { return static_cast<bool>(_muzzle_flash_texture); }

  private:
    TimerWait _wait(double seconds);
    // An effect sprite under the parent, opaque white at the effects' drawing order; null without parent.
    Sprite2D* _add_effect_sprite(const TextureHandle& texture, Vector2 position, float rotation, float scale);
    void _play_muzzle_flash(Vector2 position, float rotation);
    Task<> _play_beam(Vector2 from, Vector2 to, ProjectileType type);
    Task<> _play_projectile(Vector2 from, Vector2 to, ProjectileType type);
    void _play_impact_effect(Vector2 position, const std::string& kind);
    void _fire_single_missile(Vector2 from, Vector2 to, bool hit);

    std::map<ProjectileType, TextureHandle> _projectile_textures;
    std::map<std::string, TextureHandle> _impact_textures;
    TextureHandle _muzzle_flash_texture;
    SceneTree* _scene_tree = nullptr;
    Node2D* _parent_node = nullptr;
    std::weak_ptr<const void> _parent_token;
};

} // namespace vordane
