// What the terrain renderer lays over the terrain after each update: the per-hex labels and the terrain
// decorator sprites; also the developer depth test toggled with F12 and the single-overlay drawing that
// nothing in the game calls.
#include "battlefield/hex_grid.hpp"
#include "battlefield/hex_label.hpp"
#include "battlefield/hex_surface_renderer.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/input_event.hpp"
#include "engine/core/line_2d.hpp"
#include "engine/core/polygon_2d.hpp"
#include "engine/core/resource_cache.hpp"
#include "engine/core/sprite_2d.hpp"
#include "engine/core/viewport.hpp"
#include "rules/terrain_type.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>

namespace vordane {

namespace {

constexpr float DECORATOR_SPAN = 80.0f;

const Color COORDINATE_COLOR{0.6f, 0.8f, 1.0f, 1.0f};
const Color LABEL_OUTLINE_COLOR{0.0f, 0.0f, 0.0f, 0.9f};
constexpr int LABEL_OUTLINE_SIZE = 4;

// Lists the corners in order round the outline so that the polygon does not cross itself:
// (100,100) to (200,200) gives (100,100), (200,100), (200,200), (100,200). Callers that set UVs
// must supply four, one for each of these corners.
std::vector<Vector2> square(Vector2 from, Vector2 to) {
    return {from, {to.x, from.y}, to, {from.x, to.y}};
}

// The material of a debug quad drawn with the occlusion shader: its colour, tested against the depth
// pass with the identity mapping.
std::shared_ptr<ShaderMaterial> occlusion_test_material(const ShaderHandle& shader,
                                                        SubViewport* depth_viewport, Color color) {
    // Each quad gets a material of its own because the colour is a shader parameter; a shared one
    // would paint both test quads in whichever colour was set last.
    auto m = std::make_shared<ShaderMaterial>(shader);
    if (depth_viewport) m->set_shader_parameter("depth_tex", depth_viewport->get_texture());
    m->set_shader_parameter("albedo", color);
    m->set_shader_parameter("debug_visualize", false);
    m->set_shader_parameter("depth_uv_scale", Vector2{1.0f, 1.0f});
    m->set_shader_parameter("depth_uv_offset", Vector2{0.0f, 0.0f});
    return m;
}

} // namespace

// --- Label switches ---------------------------------------------------------------------------------

void HexSurfaceRenderer::set_show_elevation_labels(bool on) {
    // The flag has to change before the refresh, which reads it while rebuilding the labels. The
    // other three switches follow the same order.
    _show_elevation_labels = on;
    _refresh_labels();
}

void HexSurfaceRenderer::set_show_coordinates(bool on) {
    _show_coordinates = on;
    _refresh_labels();
}

void HexSurfaceRenderer::set_show_terrain_type(bool on) {
    _show_terrain_type = on;
    _refresh_labels();
}

void HexSurfaceRenderer::set_show_movement_cost(bool on) {
    _show_movement_cost = on;
    _refresh_labels();
}

// Rebuilds the labels from the cached surface entries, so a switch takes effect without a new
// terrain update. While the cache is empty it does nothing, and the flag simply waits until labels
// are next built.
void HexSurfaceRenderer::_refresh_labels() {
    if (_cached_surf_entries.empty()) return;
    _update_hex_labels(_cached_surf_entries, _cached_base_elevation);
}

// Deletion is deferred, so just after a refresh the old labels are still children next to the new
// ones; queued nodes are skipped to report the current set alone. The pointers stay owned by
// label_root and go stale after a later rebuild.
std::vector<HexLabel*> HexSurfaceRenderer::get_labels() const {
    std::vector<HexLabel*> out;
    if (!label_root) return out;
    for (Node* child : label_root->get_children()) {
        if (child->is_queued_for_deletion()) continue;
        if (auto* label = dynamic_cast<HexLabel*>(child)) out.push_back(label);
    }
    return out;
}

std::string HexSurfaceRenderer::_terrain_type_to_abbrev(int terrain_type) {
    // Indexed by the numeric terrain type, so the order must follow the TerrainType values: 9
    // gives "LTWD", the same 9 that selects the light woods picture below. If TYPE_COUNT grows
    // without a new string here, the last slot is a null pointer, from which no std::string can be
    // built.
    static const std::array<const char*, TerrainType::TYPE_COUNT> ABBREVS = {
        "CLR",  "FRST", "WTR",  "RGH",  "PVMT", "SAND", "ICE",
        "BLDG", "HILL", "LTWD", "HVWD", "BOG",  "ROAD", "RUB"};
    // Both bounds are checked before indexing, so -1 and TYPE_COUNT itself give "?".
    if (terrain_type < 0 || terrain_type >= TerrainType::TYPE_COUNT) return "?";
    return ABBREVS[static_cast<size_t>(terrain_type)];
}

// Without a grid the result is empty, and the label code leaves empty text out. A type outside the
// table still yields "?", which is shown.
std::string HexSurfaceRenderer::_get_terrain_type(int q, int r) const {
    if (!hex_grid_ref) return "";
    return _terrain_type_to_abbrev(static_cast<int>(hex_grid_ref->get_terrain({q, r})));
}

// The -1 stands for "no cost known"; the label code prints costs from 0 upwards, so any negative
// value leaves the line out.
int HexSurfaceRenderer::_get_movement_cost(int q, int r) const {
    if (!hex_grid_ref) return -1;
    return hex_grid_ref->get_terrain_cost({q, r});
}

// Replaces the whole set of labels: queues the old ones for deletion, then builds at most one
// label for each hex from its top surface, with one text line for each switch that is on.
void HexSurfaceRenderer::_update_hex_labels(const std::vector<SurfaceDrawEntry>& surf_entries,
                                            int base_elevation) {
    if (!label_root) return;
    // Clearing comes before the test of the switches, so turning the last one off still removes
    // the labels already on the map. Nodes queued by an earlier refresh are not queued again.
    for (Node* child : label_root->get_children())
        if (!child->is_queued_for_deletion()) child->queue_free();
    if (!_show_elevation_labels && !_show_coordinates && !_show_terrain_type && !_show_movement_cost) return;

    // The generation becomes part of each label's name. The old labels remain children until their
    // deferred deletion, so HexLabel5_3_-2 can be added while HexLabel4_3_-2 still exists without
    // a name clash.
    ++_label_generation;
    std::set<HexCoord> labelled;
    for (const SurfaceDrawEntry& e : surf_entries) {
        if (e.is_overlay || e.surf.type != HexSurface::Type::TOP) continue;
        // An entry without a hex is treated as (0,0) and so competes with that hex for one label.
        HexCoord hex = e.surf.hex.value_or(HexCoord{0, 0});
        // The first top surface listed for a hex wins; later ones for the same hex are passed
        // over.
        if (!labelled.insert(hex).second) continue;

        // The label sits at the average of the polygon's corners. An empty polygon skips the
        // division, which would otherwise be by zero.
        Vector2 center;
        for (Vector2 p : e.poly_points)
            center += p;
        if (!e.poly_points.empty()) center = center / static_cast<float>(e.poly_points.size());

        std::vector<std::string> lines;
        Color color = colors::WHITE;
        if (_show_elevation_labels) {
            // The shown level is counted from two above the base. With base 0, elevation 5 shows
            // "+3" in yellow, 2 shows "0" in white and 1 shows "-1" in cyan. A surface without an
            // elevation takes the base and shows "-2".
            int v = e.surf.elevation.value_or(base_elevation) - base_elevation - 2;
            if (v > 0) {
                lines.push_back("+" + std::to_string(v));
                color = colors::YELLOW;
            } else if (v < 0) {
                lines.push_back(std::to_string(v));
                color = colors::CYAN;
            } else {
                lines.emplace_back("0");
            }
        }
        if (_show_coordinates) {
            lines.push_back(std::to_string(hex.q) + "," + std::to_string(hex.r));
            // A label has one font colour for all its lines, so the elevation colour takes
            // precedence and the coordinate blue applies when elevations are off.
            if (!_show_elevation_labels) color = COORDINATE_COLOR;
        }
        // Terrain and cost need the grid and leave the colour as it is. If they are the only
        // switches on and there is no grid, no line is produced and the hex gets no label.
        if (_show_terrain_type && hex_grid_ref) {
            std::string abbrev = _get_terrain_type(hex.q, hex.r);
            if (!abbrev.empty()) lines.push_back(abbrev);
        }
        if (_show_movement_cost && hex_grid_ref) {
            int cost = _get_movement_cost(hex.q, hex.r);
            if (cost >= 0) lines.push_back("MP:" + std::to_string(cost));
        }
        if (lines.empty()) continue;

        std::string text;
        // The line break goes before each line except the first, so the text has no trailing empty
        // line.
        for (size_t k = 0; k < lines.size(); ++k)
            text += (k ? "\n" : "") + lines[k];
        // Several lines use a smaller font in a wider box, whose height grows with the count:
        // three lines give font 14 and a 50 x 70 box, a single line font 16 and 40 x 30.
        const bool multi = lines.size() > 1;
        auto label = std::make_unique<HexLabel>("HexLabel" + std::to_string(_label_generation) + "_" +
                                                std::to_string(hex.q) + "_" + std::to_string(hex.r));
        label->set_text(text);
        label->set_font_size(multi ? 14 : 16);
        label->set_outline(LABEL_OUTLINE_SIZE, LABEL_OUTLINE_COLOR);
        label->set_font_color(color);
        label->set_box_size({multi ? 50.0f : 40.0f, 20.0f * static_cast<float>(lines.size()) + 10.0f});
        label->set_position(center);
        label->set_z_index(0);
        // Ownership passes to label_root here; the next rebuild and get_labels() find the label
        // through its children.
        label_root->add_child(std::move(label));
    }
}

// --- Decorators -------------------------------------------------------------------------------------

void HexSurfaceRenderer::_load_decorator_textures() {
    // Keys are the decimal terrain values, matching the std::to_string lookup in
    // _get_decorator_for_terrain, so renumbering TerrainType means changing them too. Water uses
    // two named keys instead, chosen by depth. A terrain with no row here, such as 0, has no
    // picture.
    static const std::array<std::pair<const char*, const char*>, 8> PICTURES = {{
        {"9", "assets/sprites/terrain/decorator_light_woods.svg"},
        {"10", "assets/sprites/terrain/decorator_heavy_woods.svg"},
        {"3", "assets/sprites/terrain/decorator_rough.svg"},
        {"13", "assets/sprites/terrain/decorator_rubble.svg"},
        {"4", "assets/sprites/terrain/decorator_pavement.svg"},
        {"7", "assets/sprites/terrain/decorator_building.svg"},
        {"water_shallow", "assets/sprites/terrain/decorator_water_shallow.svg"},
        {"water_deep", "assets/sprites/terrain/decorator_water_deep.svg"},
    }};
    ResourceCache& cache = ResourceCache::get();
    for (const auto& [key, path] : PICTURES) {
        // A picture that is absent or fails to load leaves its key out of the map; the lookup then
        // returns null and hexes of that terrain go without a decorator.
        if (!cache.exists(path)) continue;
        if (TextureHandle tex = cache.load_texture(path)) decorator_textures[key] = tex;
    }
}

// Depth matters for water alone: 0 selects "water_shallow" and 1 or more "water_deep", while other
// terrains ignore it. Null means that there is nothing to draw.
TextureHandle HexSurfaceRenderer::_get_decorator_for_terrain(int terrain_type, int depth) const {
    std::string key = terrain_type == TerrainType::WATER ? (depth > 0 ? "water_deep" : "water_shallow")
                                                         : std::to_string(terrain_type);
    auto it = decorator_textures.find(key);
    return it == decorator_textures.end() ? nullptr : it->second;
}

void HexSurfaceRenderer::_update_terrain_decorators(const std::vector<SurfaceDrawEntry>& surf_entries,
                                                    int base_elevation) {
    (void)base_elevation;
    // Sprites are pooled and reused between updates. A slot belongs to the n-th decorator drawn
    // this time, not to a fixed hex, so whatever differs between hexes (texture, position, scale,
    // z index, rotation, visibility) must be set again on each pass.
    if (!decorator_root) return;
    if (!show_terrain_decorators) {
        // Switching decorators off hides the pool but keeps it, so switching them on again can
        // reuse the same sprites.
        for (Sprite2D* sprite : decorator_pool)
            sprite->hide();
        return;
    }
    size_t used = 0;
    for (const SurfaceDrawEntry& e : surf_entries) {
        if (e.is_overlay || e.surf.type != HexSurface::Type::TOP) continue;
        // A surface without a terrain counts as 0, for which the picture table has no row.
        int terrain = e.surf.terrain.value_or(0);
        Vector2 center = e.surf.center.value_or(Vector2{});
        HexCoord hex = e.surf.hex.value_or(HexCoord{0, 0});
        // The board keeps no water depth, so every water hex shows the shallow picture.
        TextureHandle tex = _get_decorator_for_terrain(terrain, 0);
        // Skipping before a slot is taken keeps the used sprites contiguous from 0, which the
        // hiding loop at the end relies on.
        if (!tex) continue;
        if (used >= decorator_pool.size()) {
            auto sprite = std::make_unique<Sprite2D>("Decorator" + std::to_string(decorator_pool.size()));
            sprite->set_centered(true);
            // decorator_root owns the sprite and the pool keeps a plain pointer to it. The pool
            // grows to the largest number of decorators needed so far and is not shrunk here.
            decorator_pool.push_back(decorator_root->add_child_as(std::move(sprite)));
        }
        Sprite2D* sprite = decorator_pool[used++];
        sprite->set_texture(tex);
        if (_terrain_material) _layer_of(_picture_stack, tex, false);
        _use_terrain_material(*sprite, PLAIN_INSTANCE);
        sprite->set_position(center);
        sprite->show();
        // Scaling by the longer side keeps the proportions and fits both sides into the span. A
        // texture of size zero falls back to scale 1 instead of dividing by zero.
        float larger = std::max(tex->get_size().x, tex->get_size().y);
        float scale = larger > 0.0f ? DECORATOR_SPAN / larger : 1.0f;
        sprite->set_scale({scale, scale});
        // The z index follows the centre's y, so a decorator further down gets a higher one: y =
        // 250.7 is cut to 250 and gives 260.
        sprite->set_z_index(static_cast<int>(std::trunc(center.y)) + 10);
        // Buildings, pavement and roads stay straight; the other decorators are tilted a little so
        // that equal pictures do not look identical.
        bool upright = terrain == TerrainType::BUILDING || terrain == TerrainType::PAVEMENT ||
                       terrain == TerrainType::ROAD;
        float tilt = 0.0f;
        if (!upright) {
            // The tilt is computed from the coordinates rather than drawn at random, so a hex
            // keeps it from update to update. C++ gives a negative remainder for a negative sum,
            // hence the correction: hex (3,-2) gives 21 - 26 = -5, then 95, and a tilt of 45 *
            // 0.003 = 0.135 radians. The range is -0.15 to 0.147.
            int m = (7 * hex.q + 13 * hex.r) % 100;
            if (m < 0) m += 100;
            tilt = static_cast<float>(m - 50) * 0.003f;
        }
        sprite->set_rotation(tilt);
    }
    // Sprites left over from an update that needed more decorators would otherwise stay visible at
    // their old places.
    for (size_t k = used; k < decorator_pool.size(); ++k)
        decorator_pool[k]->hide();
}

// --- Developer depth test ---------------------------------------------------------------------------

std::vector<Node2D*> HexSurfaceRenderer::debug_quads() const {
    std::vector<Node2D*> out;
    // The life token must be tested first: once it has expired, the node pointer dangles and must
    // not be followed.
    for (const DebugQuad& q : _debug_quads)
        if (!q.alive.expired() && !q.node->is_queued_for_deletion()) out.push_back(q.node);
    return out;
}

// Empties both containers, whoever added the children. It leaves _debug_quads and
// _debug_test_created alone; _clear_depth_test_quads resets those on a later frame and recognises
// the vanished nodes by their life tokens.
void HexSurfaceRenderer::_free_debug_containers() {
    for (Node2D* container : {_debug_depth_container, _debug_main_container}) {
        if (!container) continue;
        for (Node* child : container->get_children())
            if (!child->is_queued_for_deletion()) child->queue_free();
    }
}

// Reacts to the first press of F12 and ignores repeats, so holding the key does not flip the test
// back and forth. Switching on merely sets the flag here; the quads are built in _process.
void HexSurfaceRenderer::_input(InputEvent& event) {
    if (event.type != InputEvent::Type::KEY || !event.pressed || event.echo || event.keycode != keys::F12)
        return;
    debug_depth_test = !debug_depth_test;
    EngineOutput::print(std::string("HexSurfaceRenderer: debug_depth_test toggled -> ") +
                        (debug_depth_test ? "true" : "false"));
    event.handled = true;
    if (!debug_depth_test) {
        _free_debug_containers();
        EngineOutput::print("[TEST] Debug test disabled and cleared");
    }
}

void HexSurfaceRenderer::_process(double delta) {
    (void)delta;
    // Compares the wanted state with the built one and acts when they differ. If a container is
    // missing, creation returns before setting _debug_test_created and is tried again on the next
    // frame; it also returns before printing, so the log is not flooded.
    if (debug_depth_test && !_debug_test_created) {
        _create_depth_test_quads();
    } else if (!debug_depth_test && _debug_test_created) {
        _clear_depth_test_quads();
    }
}

// Builds two pairs of quads, each a grey one for the depth container and a coloured one of the
// same shape for the main container. The low and high pairs overlap between (150,150) and
// (200,200), which is where occlusion can be seen.
void HexSurfaceRenderer::_create_depth_test_quads() {
    if (!_debug_depth_container || !_debug_main_container) return;
    EngineOutput::print("[TEST] Creating debug quads WITH OCCLUSION SHADER...");
    // The height is given as a grey level, 0.2 for low and 0.8 for high. Without a depth shader
    // the quad keeps this plain colour.
    auto depth_quad = [&](Vector2 from, Vector2 to, float grey, int z) {
        auto quad = std::make_unique<Polygon2D>("DepthTestQuad");
        quad->set_polygon(square(from, to));
        quad->set_color({grey, grey, grey, 1.0f});
        if (depth_shader) quad->set_material(std::make_shared<ShaderMaterial>(depth_shader));
        quad->set_z_index(z);
        Node2D* node = _debug_depth_container->add_child_as(std::move(quad));
        // The container owns the node and may free it at any time, so the list keeps a life token
        // beside the pointer.
        _debug_quads.push_back({node, node->life_token()});
    };
    auto main_quad = [&](Vector2 from, Vector2 to, Color color, float depth_value, int z) {
        auto quad = std::make_unique<Polygon2D>("SurfaceTestQuad");
        quad->set_polygon(square(from, to));
        quad->set_color(color);
        // All four corners carry the same value, so it stays constant across the quad.
        quad->set_uv(std::vector<Vector2>(4, Vector2{0.0f, depth_value}));
        if (occlusion_shader)
            quad->set_material(occlusion_test_material(occlusion_shader, depth_viewport, color));
        quad->set_z_as_relative(false);
        quad->set_z_index(z);
        Node2D* node = _debug_main_container->add_child_as(std::move(quad));
        _debug_quads.push_back({node, node->life_token()});
    };
    depth_quad({100, 100}, {200, 200}, 0.2f, 100);
    EngineOutput::print("[TEST] Added LOW depth quad (elev=0.2)");
    // The low blue quad gets the higher z index of the two main quads. Draw order alone would
    // therefore put blue over red in the overlap; red showing there means that the occlusion
    // shader discarded the blue.
    main_quad({100, 100}, {200, 200}, {0.0f, 0.5f, 1.0f, 1.0f}, 0.2f, CanvasItem::Z_MAX);
    EngineOutput::print("[TEST] Added LOW main quad (blue) with occlusion shader");
    depth_quad({150, 150}, {250, 250}, 0.8f, 200);
    EngineOutput::print("[TEST] Added HIGH depth quad (elev=0.8)");
    main_quad({150, 150}, {250, 250}, {1.0f, 0.2f, 0.2f, 1.0f}, 0.8f, CanvasItem::Z_MAX - 1);
    EngineOutput::print("[TEST] Added HIGH main quad (red) with occlusion shader");
    // Set after the quads exist, so that _process stops asking for them.
    _debug_test_created = true;
    _refresh_depth_image();
    EngineOutput::print("[TEST] Debug test with occlusion shader created!");
}

void HexSurfaceRenderer::_clear_depth_test_quads() {
    EngineOutput::print("[TEST] Cleaning up debug quads...");
    // After F12 the containers have already queued or freed these nodes; the checks skip them, so
    // none is touched after its end or queued twice.
    for (const DebugQuad& q : _debug_quads)
        if (!q.alive.expired() && !q.node->is_queued_for_deletion()) q.node->queue_free();
    _debug_quads.clear();
    _debug_test_created = false;
    _refresh_depth_image();
    EngineOutput::print("[TEST] Debug quads cleaned up");
}

// Adds its own quads and labels without recording them in _debug_quads or setting
// _debug_test_created. They are therefore outside the reach of _clear_depth_test_quads and go when
// the containers are emptied; a second call adds a second set.
void HexSurfaceRenderer::_update_debug_test() {
    if (!_debug_depth_container || !_debug_main_container) {
        EngineOutput::print("[TEST] ERROR: Debug containers not initialized!");
        return;
    }
    EngineOutput::print("[TEST] Creating debug quads WITH occlusion shader...");
    auto add_quad = [&](Node2D* container, Vector2 from, Vector2 to, Color color, const ShaderHandle& shader,
                        bool surface, int z) {
        auto quad = std::make_unique<Polygon2D>(surface ? "SurfaceTestQuad" : "DepthTestQuad");
        quad->set_polygon(square(from, to));
        quad->set_color(color);
        if (shader)
            quad->set_material(surface ? occlusion_test_material(shader, depth_viewport, color)
                                       : std::make_shared<ShaderMaterial>(shader));
        quad->set_z_as_relative(false);
        quad->set_z_index(z);
        return container->add_child_as(std::move(quad));
    };
    Polygon2D* low = add_quad(_debug_depth_container, {100, 100}, {200, 200}, {0.2f, 0.2f, 0.2f, 1.0f},
                              depth_shader, false, CanvasItem::Z_MAX - 1);
    low->set_uv(std::vector<Vector2>(4, Vector2{0.2f, 0.0f}));
    EngineOutput::print("[TEST] Added LOW depth quad (elev=0.2)");
    Polygon2D* blue = add_quad(_debug_main_container, {100, 100}, {200, 200}, {0.0f, 0.5f, 1.0f, 1.0f},
                               occlusion_shader, true, CanvasItem::Z_MAX - 1);
    blue->set_uv(std::vector<Vector2>(4, Vector2{0.2f, 0.0f}));
    EngineOutput::print("[TEST] Added LOW main quad (blue)");
    Polygon2D* high = add_quad(_debug_depth_container, {150, 150}, {250, 250}, {0.8f, 0.8f, 0.8f, 1.0f},
                               depth_shader, false, CanvasItem::Z_MAX);
    high->set_uv(std::vector<Vector2>(4, Vector2{0.8f, 0.0f}));
    EngineOutput::print("[TEST] Added HIGH depth quad (elev=0.8)");
    Polygon2D* red = add_quad(_debug_main_container, {150, 150}, {250, 250}, {1.0f, 0.2f, 0.2f, 1.0f},
                              occlusion_shader, true, CanvasItem::Z_MAX);
    red->set_uv(std::vector<Vector2>(4, Vector2{0.8f, 0.0f}));
    EngineOutput::print("[TEST] Added HIGH main quad (red)");
    for (auto [text, at] :
         {std::pair{"LOW (0.2)", Vector2{105, 105}}, std::pair{"HIGH (0.8)", Vector2{155, 155}}}) {
        auto label = std::make_unique<HexLabel>("DepthTestLabel");
        label->set_text(text);
        label->set_font_size(14);
        label->set_box_size({80.0f, 20.0f});
        // The label box is centred on its position; these points are its top-left corner.
        label->set_position(at + Vector2{40.0f, 10.0f});
        label->set_z_as_relative(false);
        label->set_z_index(CanvasItem::Z_MAX);
        _debug_main_container->add_child(std::move(label));
    }
    _refresh_depth_image();
    EngineOutput::print("[TEST] Debug test created - should see blue (LOW) and red (HIGH) with occlusion");
}

// --- Single overlay drawing (offered, unused) -------------------------------------------------------

void HexSurfaceRenderer::_ensure_border_pool_count_overlay(int count) {
    if (!main_root) return;
    // Extends the pool up to the requested count and never shrinks it. main_root owns the lines;
    // width, colour and z index are starting values that _render_single_overlay overwrites.
    while (static_cast<int>(overlay_border_pool.size()) < count) {
        auto line = std::make_unique<Line2D>("OverlayBorder" + std::to_string(overlay_border_pool.size()));
        line->set_width(3.0f);
        line->set_default_color(colors::WHITE);
        line->set_z_index(1001);
        overlay_border_pool.push_back(main_root->add_child_as(std::move(line)));
    }
}

void HexSurfaceRenderer::_render_single_overlay(const SurfaceDrawEntry& s_entry, int idx, Vector2 bounds_min,
                                                Vector2 bounds_max, Vector2 bounds_size, float fit_scale,
                                                Vector2 depth_uv_scale, Vector2 depth_uv_offset) {
    (void)bounds_min, (void)bounds_max, (void)bounds_size, (void)fit_scale, (void)depth_uv_scale,
        (void)depth_uv_offset;
    // Checked before the conversion to size_t, which would turn -1 into a huge index.
    if (idx < 0) return;
    const size_t k = static_cast<size_t>(idx);
    // An overlay without points hides its slot. Each pool is checked by itself because their
    // lengths may differ.
    if (s_entry.poly_points.empty()) {
        if (k < overlay_depth_pool.size()) overlay_depth_pool[k]->hide();
        if (k < overlay_main_pool.size()) overlay_main_pool[k]->hide();
        if (k < overlay_border_pool.size()) overlay_border_pool[k]->hide();
        return;
    }
    // The caller fills the pools first; a slot it did not fill is left alone.
    if (k >= overlay_depth_pool.size() || k >= overlay_main_pool.size() || k >= overlay_border_pool.size())
        return;
    // The fraction of the depth is cut off and the border goes one step above its own fill: depth
    // 12.7 gives 112 for the fill and 113 for the border.
    const int z = static_cast<int>(std::trunc(s_entry.depth));
    overlay_depth_pool[k]->hide();
    Polygon2D* poly = overlay_main_pool[k];
    poly->set_polygon(s_entry.poly_points);
    poly->set_color(s_entry.color);
    poly->set_z_index(z + 100);
    // A pooled polygon may still hold a texture or material from earlier use; clearing both leaves
    // the plain entry colour.
    poly->set_texture(nullptr);
    poly->set_material(nullptr);
    poly->show();
    Line2D* line = overlay_border_pool[k];
    // The line is not closed by itself, so the first point is repeated at the end: six corners
    // become seven points. The polygon is known not to be empty here, which front() requires.
    std::vector<Vector2> closed = s_entry.poly_points;
    closed.push_back(s_entry.poly_points.front());
    line->set_points(std::move(closed));
    line->set_width(3.0f);
    // The border is twice as opaque as the fill, up to fully opaque: alpha 0.3 becomes 0.6 and 0.7
    // becomes 1.
    line->set_default_color(s_entry.color.with_alpha(std::min(1.0f, 2.0f * s_entry.color.a)));
    line->set_z_index(z + 101);
    line->show();
}

} // namespace vordane
