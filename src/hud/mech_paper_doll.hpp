// The paper doll: a unit's damage location by location, each location drawn as two stacked images, its
// internal structure below and its armor above, tinted by how much of each is left (the armor
// translucent, gone when none is left). It is the behaviour of the paper-doll scene "scenes/mech_paper_doll"
// (create() builds it with the pictures of tools/generate_paper_doll_assets.py); it finds its sixteen
// images by their paths under "Container" when it enters the tree, so a scene lacking some still shows
// the others. The doll keeps no state of its own: every update writes the tints afresh.
#pragma once

#include "hud/hud_widgets.hpp"

#include <array>
#include <optional>
#include <string>

namespace vordane {

class TextureRect;
class Tween;

class MechPaperDoll : public PaperDollBase {
  public:
    enum class MechLocation {
        HEAD = 0,
        TORSO_CENTER = 1,
        TORSO_LEFT = 2,
        TORSO_RIGHT = 3,
        ARM_LEFT = 4,
        ARM_RIGHT = 5,
        LEG_LEFT = 6,
        LEG_RIGHT = 7
    };
    static constexpr int LOCATION_COUNT = 8;
    static constexpr const char* SCENE_PATH = "scenes/mech_paper_doll";
    static constexpr const char* NODE_NAME = "MechPaperDoll";
    // The nodes under "Container", by MechLocation.
    static const std::array<const char*, LOCATION_COUNT> NODE_NAMES;
    // The pictures' file stems under assets/ui/paper_doll/, by MechLocation.
    static const std::array<const char*, LOCATION_COUNT> IMAGE_STEMS;

    static constexpr double THRESHOLD_MODERATE = 0.75;
    static constexpr double THRESHOLD_HEAVY = 0.5;
    static constexpr double THRESHOLD_CRITICAL = 0.25;
    static constexpr Color COLOR_ARMOR_FULL{0.0f, 1.0f, 0.0f, 0.45f};
    static constexpr Color COLOR_ARMOR_MODERATE{1.0f, 1.0f, 0.0f, 0.45f};
    static constexpr Color COLOR_ARMOR_HEAVY{1.0f, 0.5f, 0.0f, 0.5f};
    static constexpr Color COLOR_ARMOR_CRITICAL{1.0f, 0.0f, 0.0f, 0.55f};
    static constexpr Color COLOR_ARMOR_DESTROYED{1.0f, 1.0f, 1.0f, 0.0f};
    static constexpr Color COLOR_STRUCTURE_INTACT{0.85f, 0.85f, 0.85f, 1.0f};
    static constexpr Color COLOR_STRUCTURE_DAMAGED{1.0f, 0.85f, 0.4f, 1.0f};
    static constexpr Color COLOR_STRUCTURE_CRITICAL{1.0f, 0.5f, 0.2f, 1.0f};
    static constexpr Color COLOR_STRUCTURE_DESTROYED{0.15f, 0.15f, 0.15f, 0.9f};
    // The doll's size when nothing else gives one (the inspector's dialog sizes itself from it).
    static constexpr Vector2 DEFAULT_MINIMUM{120.0f, 170.0f};

    MechPaperDoll();

    // The paper-doll scene: the doll with its sixteen pictures under "Container".
    static std::unique_ptr<MechPaperDoll> create();
    // Makes create() reachable as SCENE_PATH.
    static void register_scene();

    void update_from_mech(const Mech& mech) override;
    // Without a unit: an error, nothing changes.
    void update_from_mech(const Mech* mech);
    void update_location(MechLocation location, int current_armor, int max_armor, int current_structure,
                         int max_structure);
    // The armor image's opacity dips to 0.3 and back three times within `duration`.
    void flash_location(MechLocation location, double duration = 0.3);
    // Every location undamaged.
    void reset_all_colors();

    // Fraction current / max (0 when max is 0), inclusive steps.
    static Color armor_tint(int current, int max);
    static Color structure_tint(int current, int max);
    // "left_arm", "ARM_LEFT", ... in either word order and any case; nullopt for any other name.
    static std::optional<MechLocation> location_from_name(const std::string& name);

    TextureRect* get_armor_image(MechLocation location) const { return _armor[index(location)]; }
    TextureRect* get_structure_image(MechLocation location) const { return _structure[index(location)]; }

  protected:
    void _enter_tree() override;

  private:
    static size_t index(MechLocation l) { return static_cast<size_t>(l); }
    void resolve_nodes();

    std::array<TextureRect*, LOCATION_COUNT> _armor{};
    std::array<TextureRect*, LOCATION_COUNT> _structure{};
    std::array<std::shared_ptr<Tween>, LOCATION_COUNT> _flashes{};
};

} // namespace vordane
