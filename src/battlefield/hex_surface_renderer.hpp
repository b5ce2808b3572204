// The battle board's terrain renderer. On every board redraw it receives the complete surface list (hex
// tops, cliff faces, unit shadows), orders it by screen depth and shows each surface as a pooled,
// optionally textured and lit polygon whose draw order is its depth, so higher ground, cliffs and shadows
// overlap correctly whatever order the board lists them in. Beside the visible drawing it keeps a grey
// depth image of the same polygons in an off-screen viewport for its surface shader. The same pass lays
// the pending hex highlights, the per-hex labels and the terrain decorator sprites over the terrain.
// Everything of the terrain shares one material, so the board is one draw call, and sits in a cached
// branch (TerrainImage): a still board is shown from its kept picture; units and labels draw above it.
//
// Equal depths keep the order of the list they came in (a stable sort), so every frame of the same board
// draws the same way.
#pragma once

#include "battlefield/hex_overlay_entry.hpp"
#include "battlefield/hex_surface.hpp"
#include "engine/core/node_2d.hpp"
#include "engine/core/shader_material.hpp"
#include "engine/core/texture_2d.hpp"
#include "engine/core/vector3.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vordane {

class HexGrid;
class HexLabel;
class Line2D;
class Polygon2D;
class Sprite2D;
class SubViewport;
struct InputEvent;

// One drawable of an update: a surface, or a highlight laid over a hex top.
struct SurfaceDrawEntry {
    bool is_overlay = false;
    HexSurface surf; // surfaces only
    std::vector<Vector2> poly_points;
    double avg_y = 0.0;
    double height = 0.0;
    double depth = 0.0;
    double zkey = 0.0;
    // Highlights only.
    HexCoord hex{0, 0};
    Color color;
    int elevation = 0;
};

class HexSurfaceRenderer : public Node2D {
  public:
    static constexpr const char* DEPTH_SHADER_PATH = "shaders/depth_write";
    static constexpr const char* OCCLUSION_SHADER_PATH = "shaders/surface_occlusion";
    static constexpr double OVERLAY_DEPTH_BIAS = 0.5;
    // Puts a unit's shadow directly above its own hex top and below the highlight of that hex.
    static constexpr double SHADOW_DEPTH_BIAS = 0.25;
    static const Color DEFAULT_SURFACE_COLOR;
    static const Color BORDER_COLOR;
    static const Vector3 LIGHT_DIRECTION;

    struct Size2i {
        int x = 0;
        int y = 0;
    };

    HexSurfaceRenderer();
    ~HexSurfaceRenderer() override;

    // Settings.
    float depth_viewport_scale = 0.5f;
    Size2i max_depth_size{2048, 2048};
    bool debug_show_depth = false;
    float occlusion_hardness = 2.0f;
    int max_polygons_per_frame = 4096;
    bool debug_depth_test = false;
    bool show_terrain_decorators = true;

    // The node tree built on entering the tree (owned by it; these only point into it).
    Node2D* terrain_image = nullptr; // drawn cached: holds the surface and decorator roots
    SubViewport* depth_viewport = nullptr;
    Node2D* depth_root = nullptr;
    Node2D* label_root = nullptr;
    Polygon2D* depth_bg = nullptr;
    Node2D* main_root = nullptr;
    Node2D* decorator_root = nullptr;
    std::vector<Polygon2D*> depth_pool;
    std::vector<Polygon2D*> main_pool;
    std::vector<Line2D*> border_pool;
    std::vector<Polygon2D*> overlay_depth_pool;
    std::vector<Polygon2D*> overlay_main_pool;
    std::vector<Line2D*> overlay_border_pool;
    std::vector<Sprite2D*> decorator_pool;
    // Decorator pictures by key: the terrain's integer value, or "water_shallow" / "water_deep".
    std::map<std::string, TextureHandle> decorator_textures;
    ShaderHandle depth_shader;
    ShaderHandle occlusion_shader;

    // Highlights waiting for the next update, and the board that asked for them.
    std::vector<HexOverlayEntry> pending_overlays;
    HexGrid* pending_overlays_hex_grid = nullptr;
    HexGrid* hex_grid_ref = nullptr;

    // Rebuilds the whole drawing from the list (ignored while outside the tree).
    void update_surfaces(const std::vector<HexSurface>& surfaces, int base_elevation = -2);
    // Limited to 0.1 .. 2.0; the depth image becomes the main viewport's size times the scale, each axis
    // capped at max_depth_size. Only once the renderer is in the tree.
    void set_depth_viewport_scale(float vp_scale);
    void set_hex_grid(HexGrid* hex_grid);
    static bool _surf_cmp(const SurfaceDrawEntry& a, const SurfaceDrawEntry& b) { return a.zkey < b.zkey; }

    // Highlights for the next update; the board is asked to redraw. The list is copied, so the caller's
    // own array is never touched. Without a board nothing changes.
    void render_overlays(const std::vector<HexOverlayEntry>& overlays, HexGrid* hex_grid);

    // Label switches; each assignment relabels at once from the last update.
    bool show_elevation_labels() const { return _show_elevation_labels; }
    bool show_coordinates() const { return _show_coordinates; }
    bool show_terrain_type() const { return _show_terrain_type; }
    bool show_movement_cost() const { return _show_movement_cost; }
    void set_show_elevation_labels(bool on);
    void set_show_coordinates(bool on);
    void set_show_terrain_type(bool on);
    void set_show_movement_cost(bool on);
    void _refresh_labels();

    // What the last update drew (labels are rebuilt from it).
    const std::vector<SurfaceDrawEntry>& cached_surf_entries() const { return _cached_surf_entries; }
    int cached_base_elevation() const { return _cached_base_elevation; }
    // The labels of the last rebuild, in walk order.
    std::vector<HexLabel*> get_labels() const;
    // How many slots the last update drew.
    int drawn_slot_count() const { return _drawn_slots; }

    void _update_hex_labels(const std::vector<SurfaceDrawEntry>& surf_entries, int base_elevation);
    void _update_terrain_decorators(const std::vector<SurfaceDrawEntry>& surf_entries, int base_elevation);
    std::string _get_terrain_type(int q, int r) const;
    static std::string _terrain_type_to_abbrev(int terrain_type);
    int _get_movement_cost(int q, int r) const;
    TextureHandle _get_decorator_for_terrain(int terrain_type, int depth = 0) const;
    // "surface_normal" of a cliff face by its board neighbour index; straight up for anything else.
    static Vector3 surface_normal_for(std::optional<int> face_direction);

    // Every surface, border, highlight and decorator draws with this one material (null without the
    // surface shader), so the static board is a handful of draw calls: the pictures are stacked in its
    // TEXTURE_LAYERS and "normal_layers", and what differs per surface is the item's instance data.
    const MaterialHandle& terrain_material() const { return _terrain_material; }
    // A surface's instance data read back: its normal, its depth, its normal map (null: none).
    struct SurfaceShading {
        bool lit = false; // false: drawn plainly (highlights, borders, decorators)
        Vector3 normal;
        float depth = 0.0f;
        TextureHandle normal_map;
    };
    SurfaceShading shading_of(const CanvasItem& item) const;
    // Instance data of the items drawn plainly with the terrain material.
    static constexpr Color PLAIN_INSTANCE{0.0f, 0.0f, 0.0f, 2.0f};

    // Developer aids that nothing in the game calls.
    void _render_single_overlay(const SurfaceDrawEntry& s_entry, int idx, Vector2 bounds_min,
                                Vector2 bounds_max, Vector2 bounds_size, float fit_scale,
                                Vector2 depth_uv_scale, Vector2 depth_uv_offset);
    void _ensure_border_pool_count_overlay(int count);
    void _update_debug_test();
    bool debug_test_created() const { return _debug_test_created; }
    // The squares of the F12 depth test that still exist.
    std::vector<Node2D*> debug_quads() const;

  protected:
    void _ready() override;
    void _process(double delta) override;
    void _input(InputEvent& event) override;

  private:
    void _build_tree();
    void _load_decorator_textures();
    void _ensure_pool_count(std::vector<Polygon2D*>& pool, int count, Node2D* parent, int initial_z = 0);
    void _ensure_border_pool_count(int count);
    void _hide_pools_from(int index);
    void _merge_overlays(std::vector<SurfaceDrawEntry>& entries, int base_elevation);
    void _draw_overlay_slot(const SurfaceDrawEntry& entry, int slot);
    void _draw_surface_slot(const SurfaceDrawEntry& entry, int slot, double max_depth, Vector2 bounds_min,
                            float fit);
    // Path -> texture, null for a path that did not load; a missing file is not reported.
    TextureHandle _lookup_texture(const std::string& path);
    MaterialHandle _slot_material(std::vector<MaterialHandle>& materials, int slot,
                                  const ShaderHandle& shader);
    void _ensure_terrain_material();
    // The layer of a picture in the stack, added (and the stack replaced) when new; -1 for null.
    int _layer_of(std::vector<TextureHandle>& stack, const TextureHandle& texture, bool normals);
    void _use_terrain_material(CanvasItem& item, const Color& instance);
    void _refresh_depth_image();
    void _create_depth_test_quads();
    void _clear_depth_test_quads();
    void _free_debug_containers();

    bool _show_elevation_labels = false;
    bool _show_coordinates = false;
    bool _show_terrain_type = false;
    bool _show_movement_cost = false;
    Node2D* _debug_depth_container = nullptr;
    Node2D* _debug_main_container = nullptr;
    bool _debug_test_created = false;
    struct DebugQuad {
        Node2D* node = nullptr;
        std::weak_ptr<const void> alive;
    };
    std::vector<DebugQuad> _debug_quads;
    std::vector<SurfaceDrawEntry> _cached_surf_entries;
    int _cached_base_elevation = 0;
    std::map<std::string, TextureHandle> _texture_lookup;
    std::vector<MaterialHandle> _depth_materials;
    MaterialHandle _terrain_material;
    std::vector<TextureHandle> _picture_stack;
    std::vector<TextureHandle> _normal_stack;
    int _drawn_slots = 0;
    uint64_t _label_generation = 0;
    bool _shader_error_reported = false;
};

} // namespace vordane
