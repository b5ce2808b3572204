// A picture node: draws its texture (centred on its position unless told otherwise), optionally one
// region of it, mirrored on request. Tint it through modulate or self-modulate.
#pragma once

#include "engine/core/node_2d.hpp"

namespace vordane {

class Sprite2D : public Node2D {
  public:
    explicit Sprite2D(std::string name = "", TextureHandle texture = nullptr)
        : Node2D(std::move(name)), _texture(std::move(texture)) {}

    void set_texture(TextureHandle texture);
    const TextureHandle& get_texture() const { return _texture; }
    void set_centered(bool centered);
    bool is_centered() const { return _centered; }
    void set_offset(Vector2 offset);
    Vector2 get_offset() const { return _offset; }
    void set_flip_h(bool flip);
    bool is_flipped_h() const { return _flip_h; }
    void set_flip_v(bool flip);
    bool is_flipped_v() const { return _flip_v; }
    // A region in texels; disabled: the whole texture.
    void set_region_enabled(bool enabled);
    bool is_region_enabled() const { return _region_enabled; }
    void set_region_rect(const Rect2& rect);
    const Rect2& get_region_rect() const { return _region; }

    // The drawn rectangle in the local frame (empty without a texture).
    Rect2 get_rect() const;

  protected:
    void _draw() override;

  private:
    TextureHandle _texture;
    bool _centered = true;
    Vector2 _offset;
    bool _flip_h = false;
    bool _flip_v = false;
    bool _region_enabled = false;
    Rect2 _region;
};

} // namespace vordane
