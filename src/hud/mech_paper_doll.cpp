/*
 * Builds the paper-doll scene and tints its images from a unit's armor and structure values.
 * create() lays out one node per location with a Structure and an Armor image; entering the tree
 * looks those images up again by path and stores raw pointers to them. Until then every pointer is
 * null, so updates must come after the doll has entered the tree. update_from_mech() turns
 * location names into enum values and passes each one to update_location(), which picks the tints.
 * Flashing works on a separate colour property, so it does not disturb the tints.
 */
#include "hud/mech_paper_doll.hpp"

#include "battlefield/mech.hpp"
#include "engine/core/resource_cache.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/core/ui/basic_controls.hpp"
#include "foundation/log.hpp"
#include "rules/text_format.hpp"

namespace vordane {

// The order must match MechLocation, because its values index this array, IMAGE_STEMS and the
// pointer arrays alike. create() and resolve_nodes() both build their node paths from these names.
const std::array<const char*, MechPaperDoll::LOCATION_COUNT> MechPaperDoll::NODE_NAMES = {
    "Head", "TorsoCenter", "TorsoLeft", "TorsoRight", "ArmLeft", "ArmRight", "LegLeft", "LegRight"};
const std::array<const char*, MechPaperDoll::LOCATION_COUNT> MechPaperDoll::IMAGE_STEMS = {
    "head", "torso_center", "torso_left", "torso_right", "arm_left", "arm_right", "leg_left", "leg_right"};

namespace {

// The cast comes before the division, so 3 of 4 gives 0.75 and not 0. A maximum of 0 counts as
// nothing left, which the tint functions map to their destroyed colours.
double fraction(int current, int max) {
    return max == 0 ? 0.0 : static_cast<double>(current) / max;
}

// Stretches the control over its whole parent, so every layer of the doll shares one rectangle and
// the pictures line up. Ignoring the mouse lets clicks pass through to what lies beneath.
std::unique_ptr<Control> full_rect(std::unique_ptr<Control> c) {
    c->set_anchors_preset(Control::LayoutPreset::FULL_RECT);
    for (Side side : {Side::LEFT, Side::TOP, Side::RIGHT, Side::BOTTOM})
        c->set_offset(side, 0.0f);
    c->set_mouse_filter(Control::MouseFilter::IGNORE);
    return c;
}

} // namespace

MechPaperDoll::MechPaperDoll() : PaperDollBase(NODE_NAME) {
    set_mouse_filter(MouseFilter::IGNORE);
}

std::unique_ptr<MechPaperDoll> MechPaperDoll::create() {
    auto doll = std::make_unique<MechPaperDoll>();
    Control* container = doll->add_child_as(full_rect(std::make_unique<Control>("Container")));
    ResourceCache& cache = ResourceCache::get();
    for (int i = 0; i < LOCATION_COUNT; ++i) {
        Control* location =
            container->add_child_as(full_rect(std::make_unique<Control>(NODE_NAMES[static_cast<size_t>(i)])));
        // Structure first: the armor lies over it.
        for (const char* part : {"Structure", "Armor"}) {
            auto image = std::make_unique<TextureRect>(part);
            // The doll's size decides how large the picture is, not the texture; the aspect ratio
            // is kept within that rectangle.
            image->set_ignore_texture_size(true);
            image->set_stretch_mode(TextureRect::StretchMode::KEEP_ASPECT_CENTERED);
            const std::string path = std::string("assets/ui/paper_doll/") +
                                     IMAGE_STEMS[static_cast<size_t>(i)] +
                                     (part[0] == 'S' ? "_structure.svg" : "_armor.svg");
            // A missing picture leaves the node in place without a texture, so resolve_nodes()
            // still finds it and updates work as usual.
            if (cache.exists(path)) image->set_texture(cache.load_texture(path));
            location->add_child(full_rect(std::move(image)));
        }
    }
    return doll;
}

void MechPaperDoll::register_scene() {
    SceneRegistry::register_scene(SCENE_PATH, [] { return create(); });
}

void MechPaperDoll::resolve_nodes() {
    for (size_t i = 0; i < LOCATION_COUNT; ++i) {
        const std::string base = std::string("Container/") + NODE_NAMES[i] + "/";
        // The cast gives null both for an absent node and for one that is not a TextureRect; the
        // users of these pointers check for that.
        _structure[i] = dynamic_cast<TextureRect*>(get_node_or_null(base + "Structure"));
        _armor[i] = dynamic_cast<TextureRect*>(get_node_or_null(base + "Armor"));
    }
}

void MechPaperDoll::_enter_tree() {
    resolve_nodes();
}

// Tests run from the lowest step up, so the first match wins. With 40 points at most, 30 left is
// exactly 0.75 and gives the moderate colour, while 31 gives full.
Color MechPaperDoll::armor_tint(int current, int max) {
    const double p = fraction(current, max);
    if (p <= 0.0) return COLOR_ARMOR_DESTROYED;
    if (p <= THRESHOLD_CRITICAL) return COLOR_ARMOR_CRITICAL;
    if (p <= THRESHOLD_HEAVY) return COLOR_ARMOR_HEAVY;
    if (p <= THRESHOLD_MODERATE) return COLOR_ARMOR_MODERATE;
    return COLOR_ARMOR_FULL;
}

// Has no moderate step, unlike the armor: 30 of 40 is still intact, and 20 of 40 is the first
// value shown as damaged.
Color MechPaperDoll::structure_tint(int current, int max) {
    const double p = fraction(current, max);
    if (p <= 0.0) return COLOR_STRUCTURE_DESTROYED;
    if (p <= THRESHOLD_CRITICAL) return COLOR_STRUCTURE_CRITICAL;
    if (p <= THRESHOLD_HEAVY) return COLOR_STRUCTURE_DAMAGED;
    return COLOR_STRUCTURE_INTACT;
}

// Names are compared in upper case. An unknown name is no error here: update_from_mech() skips
// that entry.
std::optional<MechPaperDoll::MechLocation> MechPaperDoll::location_from_name(const std::string& name) {
    const std::string n = upper_case(name);
    if (n == "HEAD") return MechLocation::HEAD;
    if (n == "CENTER_TORSO" || n == "TORSO_CENTER") return MechLocation::TORSO_CENTER;
    if (n == "LEFT_TORSO" || n == "TORSO_LEFT") return MechLocation::TORSO_LEFT;
    if (n == "RIGHT_TORSO" || n == "TORSO_RIGHT") return MechLocation::TORSO_RIGHT;
    if (n == "LEFT_ARM" || n == "ARM_LEFT") return MechLocation::ARM_LEFT;
    if (n == "RIGHT_ARM" || n == "ARM_RIGHT") return MechLocation::ARM_RIGHT;
    if (n == "LEFT_LEG" || n == "LEG_LEFT") return MechLocation::LEG_LEFT;
    if (n == "RIGHT_LEG" || n == "LEG_RIGHT") return MechLocation::LEG_RIGHT;
    return std::nullopt;
}

void MechPaperDoll::update_location(MechLocation location, int current_armor, int max_armor,
                                    int current_structure, int max_structure) {
    TextureRect* armor = get_armor_image(location);
    TextureRect* structure = get_structure_image(location);
    // Both images are needed before either is touched, so a location is never half updated.
    if (!armor || !structure) {
        log_error("UI", std::string("Paper doll has no armor or structure image for ") +
                            NODE_NAMES[index(location)]);
        return;
    }
    structure->set_self_modulate(structure_tint(current_structure, max_structure));
    structure->show();
    if (current_armor > 0) {
        armor->set_self_modulate(armor_tint(current_armor, max_armor));
        armor->show();
    } else {
        // Armor at zero or below is both made transparent and hidden; the show() above brings it
        // back once the unit has armor there again.
        armor->set_self_modulate(Color{1.0f, 1.0f, 1.0f, 0.0f});
        armor->hide();
    }
}

void MechPaperDoll::update_from_mech(const Mech* mech) {
    if (!mech) {
        log_error("UI", "Paper doll update without a unit");
        return;
    }
    update_from_mech(*mech);
}

void MechPaperDoll::update_from_mech(const Mech& mech) {
    for (const auto& [name, status] : mech.get_all_locations_status())
        if (auto location = location_from_name(name))
            update_location(*location, status.armor, status.max_armor, status.structure,
                            status.max_structure);
}

void MechPaperDoll::flash_location(MechLocation location, double duration) {
    TextureRect* armor = get_armor_image(location);
    if (!armor) return;
    std::shared_ptr<Tween>& running = _flashes[index(location)];
    // Only one flash runs per location. A new one stops the old, which would otherwise write the
    // same opacity at the same time.
    if (running) running->kill();
    running = armor->create_tween();
    running->set_loops(3);
    auto get = [armor] { return armor->get_modulate().a; };
    // Changes modulate and not self_modulate, where update_location() puts the tint, so an update
    // during a flash keeps its colour.
    auto set = [armor](const float& a) { armor->set_modulate(armor->get_modulate().with_alpha(a)); };
    // Three loops of two steps make six equal parts: the default duration of 0.3 spends 0.05 on
    // each. The last step ends at 1.0, which also restores an opacity left low by a stopped flash.
    running->tween_property<float>(get, set, 0.3f, duration / 6.0);
    running->tween_property<float>(get, set, 1.0f, duration / 6.0);
}

void MechPaperDoll::reset_all_colors() {
    for (size_t i = 0; i < LOCATION_COUNT; ++i) {
        if (_armor[i]) {
            _armor[i]->set_self_modulate(COLOR_ARMOR_FULL);
            // Needed because update_location() hides armor that has run out; the structure image
            // is never hidden, so it only gets its tint.
            _armor[i]->show();
        }
        if (_structure[i]) _structure[i]->set_self_modulate(COLOR_STRUCTURE_INTACT);
    }
}

} // namespace vordane
