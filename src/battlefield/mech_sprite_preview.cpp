// The unit preview scene: three sprite sets turning through their facings.
#include "battlefield/mech_sprite_preview.hpp"

#include "engine/core/sprite_2d.hpp"
#include "foundation/log.hpp"
#include "rules/text_format.hpp"

namespace vordane {

MechSpritePreview::MechSpritePreview() : Node2D("MechSpritePreview") {}

MechSpritePreview::~MechSpritePreview() = default;

void MechSpritePreview::_ready() {
    // The three sprites must exist before the closing _update_sprites call, which reads their
    // pointers; without that call the scene would show no pictures until the first turn.
    sprite_manager = std::make_unique<MechSpriteManager>();
    auto make = [this](const char* name, Vector2 position, float scale) {
        auto sprite = std::make_unique<Sprite2D>(name);
        sprite->set_position(position);
        sprite->set_scale({scale, scale});
        return add_child_as(std::move(sprite));
    };
    light_mech = make("LightMech", {200.0f, 500.0f}, 0.8f);
    medium_mech = make("MediumMech", {360.0f, 500.0f}, 1.0f);
    assault_mech = make("AssaultMech", {520.0f, 500.0f}, 1.4f);
    _update_sprites();
}

void MechSpritePreview::_process(double delta) {
    rotate_timer += delta;
    // The timer restarts from zero and drops the remainder, so a single frame of 3.5 s turns the
    // units by one facing, not by three.
    if (rotate_timer >= ROTATE_INTERVAL) {
        rotate_timer = 0.0;
        current_facing = (current_facing + 1) % 8;
        _update_sprites();
    }
}

void MechSpritePreview::_update_sprites() {
    if (!sprite_manager) return;
    struct Slot {
        Sprite2D* sprite;
        int tonnage;
    };
    for (const Slot& slot : {Slot{light_mech, 25}, Slot{medium_mech, 50}, Slot{assault_mech, 100}}) {
        if (slot.sprite == nullptr) continue;
        // A null texture leaves the previous picture standing, although the caption already moves
        // on to the new facing.
        if (TextureHandle texture = sprite_manager->get_sprite_for_mech(slot.tonnage, current_facing))
            slot.sprite->set_texture(texture);
    }
    log_debug("Mech", format_text("Test sprites facing: %d", current_facing));
    queue_redraw();
}

void MechSpritePreview::_draw() {
    // Labels under each set, and the facing the pictures show.
    struct Label {
        float x;
        const char* text;
    };
    // The x values repeat the sprite positions from _ready and must change with them: a box 160
    // wide that starts at 200 - 80 = 120 centres its text on 200.
    for (const Label& label :
         {Label{200.0f, "Light (25 t)"}, Label{360.0f, "Medium (50 t)"}, Label{520.0f, "Assault (100 t)"}})
        draw_string(nullptr, {label.x - 80.0f, 610.0f}, label.text, HorizontalAlignment::CENTER, 160.0f, 16,
                    colors::WHITE);
    // With current_facing at 5 this reads "facing 5 (image 7)"; at 6 it reads "facing 0 (image
    // 0)".
    draw_string(nullptr, {40.0f, 60.0f},
                format_text("Unit sprites - facing %d (image %d)", current_facing % 6,
                            MechSpriteManager::get_sprite_index(current_facing)),
                HorizontalAlignment::LEFT, -1.0f, 20, colors::WHITE);
}

} // namespace vordane
