// A developer scene that shows the three weight-class sprite sets side by side (25, 50 and 100 tons) and
// turns them through the facings once a second. No screen of the game leads here; it is opened
// directly ("--scene unit_preview").
#pragma once

#include "battlefield/mech_sprite_manager.hpp"
#include "engine/core/node_2d.hpp"

#include <memory>

namespace vordane {

class Sprite2D;

class MechSpritePreview : public Node2D {
  public:
    static constexpr const char* SCENE_PATH = "scenes/unit_preview";
    static constexpr double ROTATE_INTERVAL = 1.0;

    MechSpritePreview();
    ~MechSpritePreview() override;

    std::unique_ptr<MechSpriteManager> sprite_manager;
    Sprite2D* light_mech = nullptr;
    Sprite2D* medium_mech = nullptr;
    Sprite2D* assault_mech = nullptr;
    // Counts 0..7; the lookup takes it modulo 6, so 6 and 7 show facings 0 and 1 again.
    int current_facing = 0;
    double rotate_timer = 0.0;

    void _update_sprites();

  protected:
    void _ready() override;
    void _process(double delta) override;
    void _draw() override;
};

} // namespace vordane
