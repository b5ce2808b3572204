// The OpenGL 3.3 renderer of the canvas: it draws a scene tree's viewports (sub-viewports into their
// render targets first, then the window) by turning each item's draw commands into triangles, collecting
// them into as few draw calls as the order allows (one per run of equal shader, material, texture and
// clip), with text as quads from a glyph atlas. Custom shaders compile on first use; one that fails is
// reported once and its items draw with the plain shader. Needs a current GL context for every call.
#pragma once

#include "engine/core/canvas_render_list.hpp"
#include "engine/core/canvas_tessellator.hpp"
#include "engine/core/image.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/media/gl_shader_program.hpp"
#include "engine/media/glyph_atlas.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vordane {

class FontLibrary;

class GlCanvasRenderer {
  public:
    struct FrameStats {
        int items = 0;
        int draw_calls = 0;
        int vertices = 0;
        int sub_viewports = 0;
        int pictures_drawn = 0;    // cached branches drawn into their kept pictures
        int items_tessellated = 0; // items whose triangles were made again rather than kept
    };

    GlCanvasRenderer();
    ~GlCanvasRenderer();
    GlCanvasRenderer(const GlCanvasRenderer&) = delete;
    GlCanvasRenderer& operator=(const GlCanvasRenderer&) = delete;

    // False, with the reason, when the current context cannot run the renderer.
    bool init(std::string& error);

    // One frame of the tree into the window's framebuffer (width x height pixels).
    void render(SceneTree& tree, Viewport& main, int width, int height);
    // The frame just drawn, top row first (call before presenting it).
    std::optional<Image> read_framebuffer(int width, int height);
    // A sub-viewport's last image, top row first; nullopt before it was drawn.
    std::optional<Image> read_render_target(const Texture2D& target);
    void finish() { glFinish(); }

    void set_time(float seconds) { _time = seconds; }
    const FrameStats& last_stats() const { return _stats; }

  private:
    struct TextureInfo {
        GLuint id = 0;
        bool mipmaps = false;
        int width = 1, height = 1;
    };
    struct GpuTexture {
        TextureInfo info;
        std::weak_ptr<Texture2D> owner;
    };
    struct GpuLayers {
        GLuint id = 0;
        std::weak_ptr<const TextureLayers> owner;
    };
    struct RenderTarget {
        GLuint fbo = 0;
        GLuint texture = 0;
        int width = 0, height = 0;
        std::weak_ptr<Texture2D> owner;
    };
    struct DrawState {
        GlShaderProgram* program = nullptr;
        const ShaderMaterial* material = nullptr;
        TextureInfo texture;
        bool repeat = false;
        bool clipped = false;
        bool premultiplied = false; // a cached branch's picture, whose colours already carry their alpha
        int clip[4] = {0, 0, 0, 0}; // x, y, w, h in target pixels (top-left origin)
        bool same_as(const DrawState& o) const;
    };
    struct Batch {
        DrawState state;
        GLint first = 0;
        GLsizei count = 0;
    };
    // An item's triangles as they were made the last time, kept while its drawing, frame, colour and
    // shading inputs stay the same: a still board is not tessellated again every frame.
    struct CachedPiece {
        TextureInfo texture;
        bool repeat = false;
        size_t count = 0;
    };
    struct ItemCache {
        uint64_t version = 0;
        Transform2D transform;
        Color modulate;
        Color instance;
        const GlShaderProgram* program = nullptr;
        const ShaderMaterial* material = nullptr;
        const TextureLayers* layers = nullptr;
        bool repeat = false;
        uint64_t atlas = 0;
        uint64_t last_frame = 0;
        bool reusable = false; // not while it shows a render target, which may not exist yet
        bool snapped = false;  // holds text, whose lines sit on whole pixels: moved by whole pixels only
        std::vector<CanvasVertex> vertices;
        std::vector<CachedPiece> pieces;
    };

    // What a cached branch's picture was drawn from: when every entry is the same, it is shown again.
    struct GroupEntry {
        uint64_t serial = 0, version = 0, material_version = 0;
        const ShaderMaterial* material = nullptr;
        Transform2D transform;
        Color modulate, instance;
        bool repeat = false, clipped = false;
        Rect2 clip;
        bool operator==(const GroupEntry&) const = default;
    };
    // A rectangle of whole pixels, [x0, x1) x [y0, y1).
    struct PixelRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
        bool contains(const PixelRect& o) const {
            return o.empty() || (o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1);
        }
        PixelRect intersection(const PixelRect& o) const {
            return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
        }
        bool operator==(const PixelRect&) const = default;
    };
    struct GroupCache {
        GLuint fbo = 0, texture = 0;
        int width = 0, height = 0; // of the picture
        uint64_t atlas = 0;
        uint64_t last_frame = 0;
        bool reads_targets = false; // samples a sub-viewport's picture, which may have changed
        // Drawn over the target's own background in the target's orientation (it comes first on an
        // opaque target), so the picture replaces the frame by a copy; else over transparency.
        bool baked = false;
        Color background;
        bool window_rows = false;
        // A branch that changes frame after frame is drawn straight into the target until it holds still
        // for a frame: caching it would only add a copy.
        bool picture_current = false;
        uint64_t last_change = 0;
        int change_streak = 0;
        std::vector<GroupEntry> entries;
        // A branch whose root is neither turned nor clipped keeps its picture in the root's frame at the
        // root's scale, so a camera that only moves shows the same picture elsewhere. Its pixels are
        // those of the board frame offset by `phase` (the fraction of a pixel the root's origin had on
        // the target when it was drawn): `rect` is the part of that frame the picture holds, `content`
        // the bounds of everything the branch drew there.
        bool board_space = false;
        Transform2D scale; // the root's frame -> target pixels, without the translation
        Vector2 phase;
        PixelRect rect, content;
        Vector2 last_origin; // the root's origin on the target in the last frame it was shown
    };
    // A cached branch's picture and where its top-left corner lies on the target; a texture id of 0
    // when the branch is drawn directly this frame.
    struct Picture {
        TextureInfo texture;
        int x = 0, y = 0;
    };

    void render_sub_viewports(const std::vector<SubViewport*>& viewports);
    void draw_list(const std::vector<CanvasDrawItem>& items, const CanvasRenderList* list, int width,
                   int height, bool to_window);
    // Draws a cached branch into its picture unless that is still current.
    Picture render_group(const CanvasDrawItem& root, const std::vector<CanvasDrawItem>& items, int width,
                         int height, const Color* background, bool to_window);
    // Makes (or takes from its cache) the triangles of one item into _vertices and _batches.
    void tessellate_item(const CanvasDrawItem& d);
    // Draws _batches into the bound framebuffer of width x height pixels, whose top-left corner lies at
    // `view_origin` on a target of `view_size` pixels (what the shaders' target position means).
    void submit_batches(int width, int height, bool to_window, Vector2 view_origin, Vector2 view_size);
    void emit_text(const DrawString& text, const Transform2D& transform, const Color& modulate,
                   DrawState state);
    void push(const DrawState& state, size_t first_vertex);
    void purge_item_cache();
    void release_group(GroupCache& group);
    void ensure_picture(GroupCache& group, int width, int height);
    // Sized, bound as the target and cleared: to the background when the picture bakes it in, else clear.
    void begin_picture(GroupCache& group, int width, int height, const Color* background);
    TextureInfo resolve_texture(const TextureHandle& texture);
    GLuint resolve_layers(const TextureLayersHandle& layers);
    RenderTarget& ensure_target(SubViewport& viewport);
    GlShaderProgram* program_for(const MaterialHandle& material);
    GLuint sampler_for(bool repeat, bool mipmaps) const;
    void purge_dead_textures();
    FontLibrary* fonts();

    bool _ready = false;
    GLuint _vao = 0;
    GLuint _vbo = 0;
    size_t _vbo_capacity = 0;
    GLuint _samplers[4] = {0, 0, 0, 0};
    GLuint _nearest_sampler = 0;
    int _max_texture_size = 4096;
    TextureInfo _white;
    std::unique_ptr<GlShaderProgram> _default_program;
    std::map<uint32_t, std::unique_ptr<GlShaderProgram>> _programs; // by shader id; null: failed
    std::map<uint32_t, GpuTexture> _textures;                       // by texture id
    std::map<uint32_t, RenderTarget> _targets;                      // by texture id
    std::map<uint32_t, GpuLayers> _layers;                          // by layers id
    std::map<uint32_t, bool> _missing_pixels_reported;
    std::unique_ptr<GlyphAtlas> _atlas;
    uint64_t _atlas_library_id = 0;
    std::unique_ptr<FontLibrary> _own_fonts;
    std::vector<CanvasVertex> _vertices;
    std::vector<Batch> _batches;
    std::unordered_map<uint64_t, ItemCache> _item_cache; // by item serial
    ItemCache* _recording = nullptr;                     // the item being tessellated into its cache
    uint64_t _atlas_generation = 1;
    std::unordered_map<uint64_t, GroupCache> _groups; // by the branch root's serial
    bool _targets_drawn = false;                      // a sub-viewport was drawn this frame
    bool _reading_target = false;                     // the list being drawn sampled a render target
    // The background of the target being drawn when it is opaque (null: see-through), set by render and
    // render_sub_viewports for the list they draw.
    const Color* _target_background = nullptr;
    Color _background_storage;
    FrameStats _stats;
    float _time = 0.0f;
    uint64_t _frames = 0;
};

} // namespace vordane
