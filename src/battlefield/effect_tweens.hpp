// Tween steps for the properties effects animate (a canvas item's tint or its alpha alone, a 2D node's
// position, height, scale and turn). Each reads its start value when its step begins, as the engine's
// tween_property does. The tween must belong to the animated node (Node::create_tween), so it stops
// when the node is freed and the raw pointer is never used after that.
#pragma once

#include "engine/core/node_2d.hpp"
#include "engine/core/tween.hpp"

namespace vordane::effect_tweens {

inline Tweener& modulate(Tween& tween, CanvasItem* item, const Color& to, double duration) {
    return tween.tween_property<Color>([item]() { return item->get_modulate(); },
                                       [item](const Color& c) { item->set_modulate(c); }, to, duration);
}

inline Tweener& alpha(Tween& tween, CanvasItem* item, float to, double duration) {
    return tween.tween_property<float>(
        [item]() { return item->get_modulate().a; },
        [item](const float& a) { item->set_modulate(item->get_modulate().with_alpha(a)); }, to, duration);
}

inline Tweener& position(Tween& tween, Node2D* node, Vector2 to, double duration) {
    return tween.tween_property<Vector2>([node]() { return node->get_position(); },
                                         [node](const Vector2& p) { node->set_position(p); }, to, duration);
}

inline Tweener& position_y(Tween& tween, Node2D* node, float to, double duration) {
    return tween.tween_property<float>([node]() { return node->get_position().y; },
                                       [node](const float& y) {
                                           node->set_position({node->get_position().x, y});
                                       },
                                       to, duration);
}

inline Tweener& scale(Tween& tween, Node2D* node, Vector2 to, double duration) {
    return tween.tween_property<Vector2>([node]() { return node->get_scale(); },
                                         [node](const Vector2& s) { node->set_scale(s); }, to, duration);
}

inline Tweener& rotation(Tween& tween, Node2D* node, float to, double duration) {
    return tween.tween_property<float>([node]() { return node->get_rotation(); },
                                       [node](const float& r) { node->set_rotation(r); }, to, duration);
}

} // namespace vordane::effect_tweens
