// The renderer's node tree, its update pass (entries, depth order, pools, the depth image, materials) and
// the highlight merge. Labels, decorators and the developer depth test are in
// hex_surface_renderer_layers.cpp.
#include "battlefield/hex_surface_renderer.hpp"

#include "battlefield/hex_grid.hpp"
#include "battlefield/hex_label.hpp"
#include "engine/core/canvas_layer.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/input_event.hpp"
#include "engine/core/line_2d.hpp"
#include "engine/core/polygon_2d.hpp"
#include "engine/core/resource_cache.hpp"
#include "engine/core/sprite_2d.hpp"
#include "engine/core/viewport.hpp"
#include "foundation/log.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace vordane {

// The last resort fill in _draw_surface_slot, seen only on a surface that has no loaded albedo
// picture, no colour of its own and no terrain shades.
const Color HexSurfaceRenderer::DEFAULT_SURFACE_COLOR{0.2f, 1.0f, 0.2f, 1.0f};
const Color HexSurfaceRenderer::BORDER_COLOR{0.2f, 0.2f, 0.2f, 0.5f};
// Of roughly unit length. Its dot product with the normals of surface_normal_for is 0.707 for a
// top, 0.612 for face 4, 0 for face 3 and -0.612 for face 5.
const Vector3 HexSurfaceRenderer::LIGHT_DIRECTION{-0.707f, 0.0f, 0.707f};

namespace {

// Holds only until a slot first shows a top: _draw_surface_slot then sets the border one step
// above that top.
constexpr int BORDER_INITIAL_Z = 100;
constexpr int DEPTH_BG_Z = -100;
constexpr float BORDER_WIDTH = 2.0f;
// Texture coordinates run from 0 to this value across a surface's bounding box, whatever the
// surface's size in pixels.
constexpr float TEXEL_SPAN = 1000.0f;

// Makes a draw order index from a depth, cutting toward zero: 57.75 gives 57 and -0.5 gives 0.
// Casting a double that does not fit an int is undefined, hence the limit, which also leaves room
// for the + 1 callers add to the result.
int trunc_to_int(double v) {
    // Only NaN differs from itself. It has to be caught before the clamp, which would let it
    // through to the cast.
    if (!(v == v)) return 0;
    constexpr double LIMIT = 1.0e9;
    return static_cast<int>(std::clamp(v, -LIMIT, LIMIT));
}

// The plain average over the vertices, not the polygon's centroid. An empty list gives 0 / 1 = 0
// rather than NaN, which would upset the depth sort.
double mean_y(const std::vector<Vector2>& points) {
    double sum = 0.0;
    for (Vector2 p : points)
        sum += p.y;
    return sum / static_cast<double>(std::max<size_t>(1, points.size()));
}

std::vector<Vector2> rect_points(Vector2 from, Vector2 to) {
    return {from, {to.x, from.y}, to, {from.x, to.y}};
}

} // namespace

HexSurfaceRenderer::HexSurfaceRenderer() : Node2D("HexSurfaceRenderer") {}

HexSurfaceRenderer::~HexSurfaceRenderer() = default;

// The child tree is built in _ready, not on entering the tree: children added while the tree is being
// entered would be entered a second time by the walk that is under way.
void HexSurfaceRenderer::_ready() {
    // main_root doubles as the "already built" mark, so a second _ready does not add a second
    // tree.
    if (main_root) return;
    ResourceCache& cache = ResourceCache::get();
    // Both shaders are optional. Without this one the depth polygons are drawn with no material,
    // as plain grey; without the occlusion shader _terrain_material stays null and surfaces show
    // their bare colour or picture.
    if (cache.shader_exists(DEPTH_SHADER_PATH)) depth_shader = cache.load_shader(DEPTH_SHADER_PATH);
    if (cache.shader_exists(OCCLUSION_SHADER_PATH))
        occlusion_shader = cache.load_shader(OCCLUSION_SHADER_PATH);
    if (!occlusion_shader && !_shader_error_reported) {
        _shader_error_reported = true;
        log_error("System", "occlusion_shader failed to load!");
    }
    // Follows the shader loading because the test triangle in the tree takes depth_shader while it
    // is being built.
    _build_tree();
    _load_decorator_textures();
    set_process(true);
}

void HexSurfaceRenderer::_build_tree() {
    // Surfaces, borders, highlights and decorators change only with the board: the renderer keeps their
    // picture between frames. Units, labels and effects always draw above them.
    terrain_image = add_child_as(std::make_unique<Node2D>("TerrainImage"));
    terrain_image->set_draw_cached(true);
    main_root = terrain_image->add_child_as(std::make_unique<Node2D>("SurfaceRoot"));
    main_root->set_z_index(0);
    // Terrain textures tile across the big texel spans of the surface coordinates.
    main_root->set_texture_repeat(CanvasItem::TextureRepeat::ENABLED);
    _debug_main_container = add_child_as(std::make_unique<Node2D>("DebugMainContainer"));

    label_root = add_child_as(std::make_unique<Node2D>("LabelRoot"));
    label_root->set_z_index(4096);

    decorator_root = terrain_image->add_child_as(std::make_unique<Node2D>("DecoratorRoot"));
    decorator_root->set_z_index(200);
    // As the surfaces, so the decorators between them do not break their draw call (their pictures have
    // clear edges, so wrapping changes nothing).
    decorator_root->set_texture_repeat(CanvasItem::TextureRepeat::ENABLED);

    // The size is the window's times the scale: 1920 x 1080 at 0.5 gives 960 x 540, while at 2.0
    // both axes stop at the default cap of 2048. The lower limit of 1 avoids an empty image, and
    // the inner max keeps the upper limit from falling below it, which std::clamp does not allow.
    Vector2 main_size = Viewport::main().get_size();
    int w =
        std::clamp(static_cast<int>(main_size.x * depth_viewport_scale), 1, std::max(1, max_depth_size.x));
    int h =
        std::clamp(static_cast<int>(main_size.y * depth_viewport_scale), 1, std::max(1, max_depth_size.y));
    depth_viewport = add_child_as(std::make_unique<SubViewport>("DepthViewport", w, h));
    // The depth image changes only with the board: it is drawn again after each update, not every frame.
    depth_viewport->set_update_mode(SubViewport::UpdateMode::ONCE);
    // Black equals depth 0 on the grey scale of _draw_surface_slot, so places with no surface read
    // as depth 0.
    depth_viewport->set_clear_color(colors::BLACK);
    depth_root = depth_viewport->add_child_as(std::make_unique<Node2D>("DepthRoot"));
    depth_bg = depth_root->add_child_as(std::make_unique<Polygon2D>("DepthBackground"));
    depth_bg->set_color(colors::BLACK);
    depth_bg->set_z_index(DEPTH_BG_Z);
    depth_bg->set_polygon(rect_points({0, 0}, {static_cast<float>(w), static_cast<float>(h)}));
    _debug_depth_container = depth_root->add_child_as(std::make_unique<Node2D>("DebugDepthContainer"));

    // Read once, while the tree is built: the triangle and the preview appear only if the flag was
    // set before then. Setting it later only turns on the count printed by update_surfaces.
    if (debug_show_depth) {
        auto tri = std::make_unique<Polygon2D>("DepthTestTriangle");
        tri->set_polygon({{8, 8}, {96, 8}, {96, 96}});
        tri->set_z_index(1000);
        if (depth_shader) tri->set_material(std::make_shared<ShaderMaterial>(depth_shader));
        depth_root->add_child(std::move(tri));
        // The depth image at a quarter of its size in the top-right corner of the screen.
        auto layer = std::make_unique<CanvasLayer>("DepthDebugLayer", 128);
        auto view = std::make_unique<Sprite2D>("DepthDebug", depth_viewport->get_texture());
        view->set_centered(false);
        view->set_scale({0.25f, 0.25f});
        // The sprite is not centred, so this is its top left corner. For a 1920 wide window and a
        // 960 wide depth image, x is 1920 - 10 - 240 = 1670, which leaves ten pixels to the right
        // edge.
        view->set_position({main_size.x - 10.0f - static_cast<float>(w) * 0.25f, 10.0f});
        layer->add_child(std::move(view));
        add_child(std::move(layer));
    }
}

// Before the tree exists this only stores the scale, which _build_tree reads later. Afterwards it
// resizes the viewport and its background together, with the same limits as _build_tree; the two
// calculations must stay alike.
void HexSurfaceRenderer::set_depth_viewport_scale(float vp_scale) {
    // NaN passes through std::clamp unchanged, so it is turned into the smallest scale first.
    if (!(vp_scale == vp_scale)) vp_scale = 0.1f;
    depth_viewport_scale = std::clamp(vp_scale, 0.1f, 2.0f);
    if (!depth_viewport) return;
    Vector2 main_size = Viewport::main().get_size();
    int w =
        std::clamp(static_cast<int>(main_size.x * depth_viewport_scale), 1, std::max(1, max_depth_size.x));
    int h =
        std::clamp(static_cast<int>(main_size.y * depth_viewport_scale), 1, std::max(1, max_depth_size.y));
    depth_viewport->set_size(w, h);
    _refresh_depth_image();
    if (depth_bg) depth_bg->set_polygon(rect_points({0, 0}, {static_cast<float>(w), static_cast<float>(h)}));
}

void HexSurfaceRenderer::set_hex_grid(HexGrid* hex_grid) {
    hex_grid_ref = hex_grid;
}

// Nothing is drawn here. The list waits in pending_overlays until the next update_surfaces merges
// and clears it, so highlights last for one update and must be handed in again for the next. A
// second call before that update replaces the first list instead of adding to it, and an empty
// list removes the highlights shown.
void HexSurfaceRenderer::render_overlays(const std::vector<HexOverlayEntry>& overlays, HexGrid* hex_grid) {
    if (!hex_grid) return;
    pending_overlays = overlays;
    pending_overlays_hex_grid = hex_grid;
    hex_grid->queue_redraw();
}

// Faces get unit vectors in the board plane with y pointing down the screen, so face 4, (-0.866,
// 0.5, 0), points left and down. The drawing code sends only the face number to the material; this
// table turns that number back into a vector for shading_of.
Vector3 HexSurfaceRenderer::surface_normal_for(std::optional<int> face_direction) {
    if (!face_direction) return {0.0f, 0.0f, 1.0f};
    switch (*face_direction) {
    case 0:
        return {0.0f, -1.0f, 0.0f};
    case 1:
        return {0.866f, -0.5f, 0.0f};
    case 2:
        return {-0.866f, -0.5f, 0.0f};
    case 3:
        return {0.0f, 1.0f, 0.0f};
    case 4:
        return {-0.866f, 0.5f, 0.0f};
    case 5:
        return {0.866f, 0.5f, 0.0f};
    default:
        return {0.0f, 0.0f, 1.0f};
    }
}

// ONCE asks for a single drawing, so it has to be set again after each change to the depth
// polygons or the viewport's size.
void HexSurfaceRenderer::_refresh_depth_image() {
    if (depth_viewport) depth_viewport->set_update_mode(SubViewport::UpdateMode::ONCE);
}

// Creates the shared material on first use and rewrites its parameters on every update, so a
// changed occlusion_hardness takes effect at the next one. It must run before any slot is drawn,
// because the slots pick up _terrain_material as it is at that moment.
void HexSurfaceRenderer::_ensure_terrain_material() {
    if (!occlusion_shader) return;
    if (!_terrain_material) {
        // Assigned before the stack is filled: _layer_of publishes a grown stack only when the
        // material exists.
        _terrain_material = std::make_shared<ShaderMaterial>(occlusion_shader);
        // The decorators first: they are known from the start, the terrain pictures as the board names them.
        for (const auto& [key, tex] : decorator_textures)
            _layer_of(_picture_stack, tex, false);
    }
    MaterialHandle& m = _terrain_material;
    m->set_shader_parameter("depth_tex", depth_viewport ? depth_viewport->get_texture() : TextureHandle{});
    m->set_shader_parameter("occlusion_eps", 999.0f);
    m->set_shader_parameter("occlusion_hardness", occlusion_hardness);
    m->set_shader_parameter("depth_uv_scale", Vector2{1.0f, 1.0f});
    m->set_shader_parameter("depth_uv_offset", Vector2{0.0f, 0.0f});
    m->set_shader_parameter("light_direction", LIGHT_DIRECTION);
    m->set_shader_parameter("ambient_intensity", 0.4f);
    m->set_shader_parameter("diffuse_intensity", 0.6f);
}

// Finds the texture by its handle, or appends it. The code here only appends to a stack, so a
// layer number already written into an item's instance data keeps its meaning. With three textures
// in the stack, a new one becomes layer 3; null gives -1, which callers shift to 0 for "none".
int HexSurfaceRenderer::_layer_of(std::vector<TextureHandle>& stack, const TextureHandle& texture,
                                  bool normals) {
    if (!texture) return -1;
    auto it = std::find(stack.begin(), stack.end(), texture);
    if (it != stack.end()) return static_cast<int>(it - stack.begin());
    stack.push_back(texture);
    // A new stack object: the GL side builds its array once per object.
    if (_terrain_material)
        _terrain_material->set_shader_parameter(normals ? "normal_layers" : "TEXTURE_LAYERS",
                                                std::make_shared<const TextureLayers>(stack));
    return static_cast<int>(stack.size()) - 1;
}

// Without the material the instance data is all zero; its alpha of 0 makes shading_of report the
// item as not lit.
void HexSurfaceRenderer::_use_terrain_material(CanvasItem& item, const Color& instance) {
    item.set_material(_terrain_material);
    item.set_instance_data(_terrain_material ? instance : Color{0.0f, 0.0f, 0.0f, 0.0f});
}

// Reverses the packing of _draw_surface_slot: r is the normal layer + 1, g the depth, b the face +
// 1, and a is 1 for lit surfaces against 2 for plain items. For example {3, 0.5, 5, 1} gives the
// normal map at index 2, depth 0.5 and the normal of face 4. Both places must change together.
HexSurfaceRenderer::SurfaceShading HexSurfaceRenderer::shading_of(const CanvasItem& item) const {
    SurfaceShading out;
    const Color& d = item.get_instance_data();
    out.lit = d.a > 0.5f && d.a < 1.5f;
    if (!out.lit) return out;
    // The whole numbers travel as floats, so they are rounded before the shift is undone. A top's
    // 0 becomes -1, which selects the upward normal.
    int face = static_cast<int>(std::lround(d.b)) - 1;
    out.normal = surface_normal_for(face >= 0 ? std::optional<int>(face) : std::nullopt);
    out.depth = d.g;
    int layer = static_cast<int>(std::lround(d.r)) - 1;
    if (layer >= 0 && layer < static_cast<int>(_normal_stack.size()))
        out.normal_map = _normal_stack[static_cast<size_t>(layer)];
    return out;
}

// Failures are remembered as well: a missing path is stored as null, so it is not looked for again
// for every surface on every redraw. A file that appears later is therefore not picked up while
// that entry stands.
TextureHandle HexSurfaceRenderer::_lookup_texture(const std::string& path) {
    if (path.empty()) return nullptr;
    auto it = _texture_lookup.find(path);
    if (it != _texture_lookup.end()) return it->second;
    ResourceCache& cache = ResourceCache::get();
    TextureHandle tex = cache.exists(path) ? cache.load_texture(path) : nullptr;
    _texture_lookup.emplace(path, tex);
    return tex;
}

// Grows the pool to at least count and never shrinks it; spare polygons are hidden, not freed. The
// parent owns the nodes and the pool only points to them. The same index in depth_pool, main_pool
// and border_pool belongs to one drawn entry.
void HexSurfaceRenderer::_ensure_pool_count(std::vector<Polygon2D*>& pool, int count, Node2D* parent,
                                            int initial_z) {
    while (static_cast<int>(pool.size()) < count) {
        // Distinct names keep adding a child cheap (a taken name is searched for a free suffix).
        auto poly = std::make_unique<Polygon2D>((parent == depth_root ? "DepthPolygon" : "SurfacePolygon") +
                                                std::to_string(pool.size()));
        poly->set_z_index(initial_z);
        // Stays hidden until a draw call fills it, so a slot beyond max_polygons_per_frame shows
        // nothing.
        poly->hide();
        pool.push_back(parent->add_child_as(std::move(poly)));
    }
}

void HexSurfaceRenderer::_ensure_border_pool_count(int count) {
    while (static_cast<int>(border_pool.size()) < count) {
        auto line = std::make_unique<Line2D>("Border" + std::to_string(border_pool.size()));
        line->set_z_index(BORDER_INITIAL_Z);
        line->set_width(BORDER_WIDTH);
        line->set_default_color(BORDER_COLOR);
        line->set_antialiased(true);
        line->hide();
        border_pool.push_back(main_root->add_child_as(std::move(line)));
    }
}

// Each pool is walked to its own end, so their lengths need not match. A negative index hides
// everything.
void HexSurfaceRenderer::_hide_pools_from(int index) {
    for (size_t k = static_cast<size_t>(std::max(0, index)); k < depth_pool.size(); ++k)
        depth_pool[k]->hide();
    for (size_t k = static_cast<size_t>(std::max(0, index)); k < main_pool.size(); ++k)
        main_pool[k]->hide();
    for (size_t k = static_cast<size_t>(std::max(0, index)); k < border_pool.size(); ++k)
        border_pool[k]->hide();
}

// Grows the list as needed: asking for slot 5 in a list of three makes it six long, with entries 3
// and 4 null until their own slots ask.
MaterialHandle HexSurfaceRenderer::_slot_material(std::vector<MaterialHandle>& materials, int slot,
                                                  const ShaderHandle& shader) {
    // One material per slot, reused by every update: the parameters are all rewritten each time, so
    // the result is the same as a fresh material without the churn.
    if (static_cast<int>(materials.size()) <= slot) materials.resize(static_cast<size_t>(slot) + 1);
    MaterialHandle& m = materials[static_cast<size_t>(slot)];
    if (!m) m = std::make_shared<ShaderMaterial>(shader);
    m->set_shader(shader);
    return m;
}

// Gives each pending highlight the polygon and elevation of the top on its hex, so it lies exactly
// over it; a highlight whose hex has no top is dropped. For a top of mean y 300 and elevation 1
// over base -2, the top's depth is 300 + 30 = 330 and the highlight's 330.5. Two highlights on one
// hex are both kept, in the order requested.
void HexSurfaceRenderer::_merge_overlays(std::vector<SurfaceDrawEntry>& entries, int base_elevation) {
    std::map<HexCoord, size_t> tops;
    for (size_t k = 0; k < entries.size(); ++k) {
        const SurfaceDrawEntry& e = entries[k];
        if (e.is_overlay || e.surf.type != HexSurface::Type::TOP || !e.surf.hex) continue;
        tops[*e.surf.hex] = k; // a later top of the same hex wins
    }
    // Collected in a list of its own because growing entries could move its contents while top
    // still refers into it.
    std::vector<SurfaceDrawEntry> merged;
    merged.reserve(pending_overlays.size());
    for (const HexOverlayEntry& overlay : pending_overlays) {
        auto it = tops.find(overlay.hex);
        if (it == tops.end()) continue;
        const SurfaceDrawEntry& top = entries[it->second];
        SurfaceDrawEntry o;
        o.is_overlay = true;
        o.hex = overlay.hex;
        o.color = overlay.color;
        o.elevation = top.surf.elevation.value_or(base_elevation);
        o.poly_points = top.poly_points;
        o.avg_y = mean_y(o.poly_points);
        o.height = static_cast<double>(o.elevation - base_elevation) * 10.0;
        o.depth = o.avg_y + o.height + OVERLAY_DEPTH_BIAS;
        o.zkey = o.depth;
        merged.push_back(std::move(o));
    }
    for (auto& o : merged)
        entries.push_back(std::move(o));
}

// Turns every surface into an entry with a depth key, sorts the entries, merges the highlights and
// sorts again, then draws the entries into consecutive pool slots. Labels and decorators are
// rebuilt last, from the same sorted list. When it returns early, pending highlights stay waiting
// for a later update.
void HexSurfaceRenderer::update_surfaces(const std::vector<HexSurface>& surfaces, int base_elevation) {
    if (!is_inside_tree() || !main_root) return;
    const int base = base_elevation;

    // Starts at the base, so a board lying wholly below it cannot make the elevation part of
    // max_depth negative.
    int max_elev = base;
    for (const HexSurface& s : surfaces)
        if (s.elevation) max_elev = std::max(max_elev, *s.elevation);

    std::vector<SurfaceDrawEntry> entries;
    entries.reserve(surfaces.size() + pending_overlays.size());
    for (const HexSurface& s : surfaces) {
        // Dropping surfaces without a polygon here lets _draw_surface_slot rely on at least one
        // point when it closes a border.
        if (!s.has_polygon()) continue;
        SurfaceDrawEntry e;
        e.surf = s;
        e.poly_points = s.polygon();
        e.avg_y = mean_y(e.poly_points);
        int elev = s.elevation.value_or(base);
        switch (s.type) {
        case HexSurface::Type::TOP:
            e.height = static_cast<double>(elev - base) * 10.0;
            break;
        case HexSurface::Type::SIDE:
            // A face counts its own drop, not its height above the base: elevation 2 down to a
            // neighbour at 0 gives 20. Without a neighbour level the drop is measured to the base.
            e.height = static_cast<double>(elev - s.neighbor_elev.value_or(base)) * 10.0;
            break;
        case HexSurface::Type::SHADOW:
            // A shadow lies on its hex top: it takes the top's height so it sorts right above it.
            e.height = static_cast<double>(elev - base) * 10.0 + SHADOW_DEPTH_BIAS;
            break;
        case HexSurface::Type::OTHER:
            e.height = 0.0;
            break;
        }
        // Greater means nearer the front: both a lower place on the screen and more height push an
        // entry later in the order.
        e.depth = e.avg_y + e.height;
        e.zkey = e.depth;
        entries.push_back(std::move(e));
    }
    // Sorting before the merge also decides which top a highlight follows when a hex has several:
    // the last one, meaning the deepest.
    std::stable_sort(entries.begin(), entries.end(), _surf_cmp);
    _ensure_terrain_material();

    if (!pending_overlays.empty() && pending_overlays_hex_grid) {
        _merge_overlays(entries, base);
        // The highlights were appended at the end, so the stable sort puts them after surfaces of
        // equal depth.
        std::stable_sort(entries.begin(), entries.end(), _surf_cmp);
    }
    pending_overlays.clear();

    const int total = static_cast<int>(entries.size());
    // All three pools reach the full count before drawing starts, because the slot functions index
    // them without checking.
    _ensure_pool_count(depth_pool, total, depth_root);
    _ensure_pool_count(main_pool, total, main_root, 0);
    _ensure_border_pool_count(total);
    _hide_pools_from(total);

    // Bounds of everything drawn, highlights included: the depth image is fitted to them.
    Vector2 bounds_min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    // Starting from reversed extremes lets the first point set both corners. With no point at all
    // they are reset below, as subtracting them would overflow.
    Vector2 bounds_max{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    bool any_point = false;
    for (const SurfaceDrawEntry& e : entries) {
        for (Vector2 p : e.poly_points) {
            any_point = true;
            bounds_min = {std::min(bounds_min.x, p.x), std::min(bounds_min.y, p.y)};
            bounds_max = {std::max(bounds_max.x, p.x), std::max(bounds_max.y, p.y)};
        }
    }
    if (!any_point) bounds_min = bounds_max = Vector2{};
    Vector2 bounds_size = bounds_max - bounds_min;
    Vector2 v = depth_viewport ? depth_viewport->get_size() : Vector2{1, 1};
    // The smaller ratio fits both axes without distortion, and an axis of no extent counts as 1. A
    // 960 x 540 image for bounds of 1900 x 1000 gives 0.505 and 0.54, so fit is 0.505 * 0.95 =
    // 0.48. The spare part lies at the right and bottom, since the bounds' top left corner maps to
    // the origin.
    float fit_x = bounds_size.x > 0.0f ? v.x / bounds_size.x : 1.0f;
    float fit_y = bounds_size.y > 0.0f ? v.y / bounds_size.y : 1.0f;
    float fit = std::min(fit_x, fit_y) * 0.95f;
    // The depth that counts as full white. With levels from -2 to 3 and bounds 1000 high it is 50
    // + 1000 = 1050, so an entry of depth 525 is drawn at grey 0.5.
    double max_depth = static_cast<double>(max_elev - base) * 10.0 + static_cast<double>(bounds_size.y);

    int i = 0;
    for (const SurfaceDrawEntry& e : entries) {
        // Entries run from back to front, so beyond the limit it is the frontmost ones that go
        // undrawn.
        if (i >= max_polygons_per_frame) break;
        if (e.is_overlay) {
            // Skips without advancing i, so the slots in use stay consecutive and _drawn_slots is
            // their exact count.
            if (e.poly_points.empty()) continue;
            _draw_overlay_slot(e, i);
        } else {
            _draw_surface_slot(e, i, max_depth, bounds_min, fit);
        }
        ++i;
    }
    // Slots from i on may still hold polygons of an earlier update.
    _hide_pools_from(i);
    _drawn_slots = i;
    _refresh_depth_image();

    // After the move entries is no longer usable, so the calls that follow read the member.
    _cached_surf_entries = std::move(entries);
    _cached_base_elevation = base;
    _update_hex_labels(_cached_surf_entries, base);
    _update_terrain_decorators(_cached_surf_entries, base);

    if (debug_show_depth) {
        int candidates = 0;
        for (const HexSurface& s : surfaces)
            if (s.has_polygon()) ++candidates;
        EngineOutput::print("HexSurfaceRenderer: candidates=" + std::to_string(candidates) +
                            " visible=" + std::to_string(candidates) + " processed=" + std::to_string(i));
    }
}

// A slot may have held any kind of surface before, so every property is set again, including the
// texture and its coordinates. The slot's depth polygon and border are hidden, which keeps
// highlights out of the depth image.
void HexSurfaceRenderer::_draw_overlay_slot(const SurfaceDrawEntry& entry, int slot) {
    depth_pool[static_cast<size_t>(slot)]->hide();
    border_pool[static_cast<size_t>(slot)]->hide();
    Polygon2D* poly = main_pool[static_cast<size_t>(slot)];
    poly->set_polygon(entry.poly_points);
    poly->set_offset({});
    poly->set_color(entry.color);
    poly->set_vertex_colors({});
    // With a top at 330, its shadow at 330.25 also has index 330 while the highlight gets 331. The
    // highlight thus always ends at least one step above its top.
    poly->set_z_index(trunc_to_int(entry.depth) + 1);
    poly->set_texture(nullptr);
    poly->set_uv({});
    _use_terrain_material(*poly, PLAIN_INSTANCE);
    poly->set_modulate(colors::WHITE);
    poly->show();
}

// Fills one slot in all three pools: the grey depth polygon, the visible polygon and, for tops,
// the outline.
void HexSurfaceRenderer::_draw_surface_slot(const SurfaceDrawEntry& entry, int slot, double max_depth,
                                            Vector2 bounds_min, float fit) {
    const HexSurface& s = entry.surf;
    const int z = trunc_to_int(entry.depth);
    // One value serves twice, as the grey of the depth polygon and as the depth in the visible
    // polygon's instance data, so the two agree. The max avoids dividing by zero on a flat or
    // empty board.
    const float d = static_cast<float>(std::clamp(entry.depth / std::max(1.0, max_depth), 0.0, 1.0));

    Polygon2D* depth_poly = depth_pool[static_cast<size_t>(slot)];
    // Moves board points into the depth image. With bounds_min (100, 50) and fit 0.48, the point
    // (300, 150) lands at (96, 48).
    std::vector<Vector2> mapped;
    mapped.reserve(entry.poly_points.size());
    for (Vector2 p : entry.poly_points)
        mapped.push_back((p - bounds_min) * fit);
    depth_poly->set_polygon(std::move(mapped));
    depth_poly->set_offset({});
    depth_poly->set_texture(nullptr);
    depth_poly->set_color(colors::WHITE);
    depth_poly->set_material(depth_shader ? _slot_material(_depth_materials, slot, depth_shader) : nullptr);
    depth_poly->set_modulate({d, d, d, 1.0f});
    depth_poly->set_z_index(z);
    depth_poly->show();

    Polygon2D* poly = main_pool[static_cast<size_t>(slot)];
    poly->set_polygon(entry.poly_points);
    poly->set_offset({});
    poly->set_vertex_colors({});
    poly->set_modulate(colors::WHITE);
    poly->set_z_index(z);
    poly->show();

    // A surface's own colour comes first, then the light shade of its terrain. Either is used only
    // when no picture was found.
    Color surface_color = DEFAULT_SURFACE_COLOR;
    if (s.color) {
        surface_color = *s.color;
    } else if (s.colors) {
        surface_color = s.colors->light;
    }

    TextureHandle albedo = _lookup_texture(s.albedo_texture);
    if (albedo) {
        poly->set_texture(albedo);
        // White leaves the picture's own colours untinted.
        poly->set_color(colors::WHITE);
        float min_x = std::numeric_limits<float>::max(), min_y = std::numeric_limits<float>::max();
        float max_x = std::numeric_limits<float>::lowest(), max_y = std::numeric_limits<float>::lowest();
        for (Vector2 p : entry.poly_points) {
            min_x = std::min(min_x, p.x);
            min_y = std::min(min_y, p.y);
            max_x = std::max(max_x, p.x);
            max_y = std::max(max_y, p.y);
        }
        float w = max_x - min_x, h = max_y - min_y;
        std::vector<Vector2> uv;
        uv.reserve(entry.poly_points.size());
        for (Vector2 p : entry.poly_points) {
            // In a polygon spanning x from 100 to 180, the point at 120 gets 0.25 * 1000 = 250. A
            // polygon without width takes the middle, 500, instead of dividing by zero.
            float u = w > 0.0f ? (p.x - min_x) / w * TEXEL_SPAN : 0.5f * TEXEL_SPAN;
            float vv = h > 0.0f ? (p.y - min_y) / h * TEXEL_SPAN : 0.5f * TEXEL_SPAN;
            uv.push_back({u, vv});
        }
        poly->set_uv(std::move(uv));
    } else {
        poly->set_texture(nullptr);
        poly->set_color(surface_color);
        poly->set_uv({});
    }

    if (_terrain_material) {
        // A cliff face's neighbour index is 0..5; it travels as 1..6, 0 being a top.
        const int face =
            s.face_direction && *s.face_direction >= 0 && *s.face_direction < 6 ? *s.face_direction + 1 : 0;
        // Layers are shifted by one as well, so a surface without a normal map sends 0.
        const int normal_layer = _layer_of(_normal_stack, _lookup_texture(s.normal_map), true);
        _use_terrain_material(*poly,
                              {static_cast<float>(normal_layer + 1), d, static_cast<float>(face), 1.0f});
        // The returned layer is not needed here; the call makes sure the picture is in
        // TEXTURE_LAYERS.
        if (albedo) _layer_of(_picture_stack, albedo, false);
    } else {
        _use_terrain_material(*poly, {});
    }

    Line2D* border = border_pool[static_cast<size_t>(slot)];
    if (s.type == HexSurface::Type::TOP) {
        std::vector<Vector2> closed = entry.poly_points;
        // The first corner is repeated to close the outline: six corners make seven points.
        closed.push_back(entry.poly_points.front());
        border->set_points(std::move(closed));
        border->set_width(BORDER_WIDTH);
        border->set_default_color(BORDER_COLOR);
        border->set_antialiased(true);
        // One step above the fill, so neighbouring tops of the same index do not cover the line.
        border->set_z_index(z + 1);
        _use_terrain_material(*border, PLAIN_INSTANCE);
        border->show();
    } else {
        // The slot may have shown a top's outline in the previous update.
        border->hide();
    }
}

} // namespace vordane
