/*
 * Draws a scene tree's canvas items with OpenGL 3.3, sub-viewports first and the window last. For
 * each target, draw_list turns the items into one shared vertex array and a list of batches, which
 * submit_batches uploads and draws in order. Two caches cut the work: tessellate_item keeps each
 * item's triangles, and render_group keeps whole branches as pictures that are copied or drawn as
 * a quad. Both compare what they stored with the current state, and the atlas generation
 * invalidates them when the glyph atlas is replaced. init must succeed before anything is drawn,
 * and the GL context must be current for drawing and for destruction.
 */
#include "engine/media/gl_canvas_renderer.hpp"

#include "engine/core/resource_cache.hpp"
#include "engine/media/font_library.hpp"
#include "engine/media/media_log.hpp"
#include "engine/media/sdl_resource_backend.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vordane {

namespace {

// Fully transparent texels take the colour of their opaque neighbours, so linear filtering and mipmaps
// do not pull dark fringes into the edges of pictures with transparency.
void bleed_transparent_edges(Image& img) {
    const int w = img.width, h = img.height;
    auto at = [&](int x, int y) { return &img.rgba[(static_cast<size_t>(y) * w + x) * 4]; };
    // Two passes carry colour two texels into the transparent area, one texel per pass: lookups
    // read img while fills go to next, so a pass does not build on its own results.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<uint8_t> next = img.rgba;
        bool changed = false;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (at(x, y)[3] != 0) continue;
                int r = 0, g = 0, b = 0, n = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        const uint8_t* p = at(nx, ny);
                        if (p[3] == 0) continue;
                        r += p[0], g += p[1], b += p[2], ++n;
                    }
                }
                if (n == 0) continue;
                uint8_t* q = &next[(static_cast<size_t>(y) * w + x) * 4];
                // The plain average of the non-transparent neighbours: two with red 200 and 100
                // give 150. n is above 0 here, which keeps the division valid.
                q[0] = static_cast<uint8_t>(r / n);
                q[1] = static_cast<uint8_t>(g / n);
                q[2] = static_cast<uint8_t>(b / n);
                q[3] = 1; // marks the texel as filled for the next pass; invisible
                changed = true;
            }
        }
        img.rgba.swap(next);
        if (!changed) break;
    }
    for (size_t i = 3; i < img.rgba.size(); i += 4)
        if (img.rgba[i] == 1) img.rgba[i] = 0;
}

// True for a transform that only moves and scales by positive factors; rotated, skewed and
// mirrored ones fail. Text snapping and movable branch pictures depend on this.
bool is_axis_aligned(const Transform2D& t) {
    return std::fabs(t.x.y) < 1e-5f && std::fabs(t.y.x) < 1e-5f && t.x.x > 0.0f && t.y.y > 0.0f;
}

} // namespace

// Materials with the same shader and equal parameters draw alike, so their items share a draw call (the
// tops of one board row usually do).
static bool same_material(const ShaderMaterial* a, const ShaderMaterial* b) {
    // The same object, or no material on both sides, needs no comparison of parameters.
    if (a == b) return true;
    if (!a || !b) return false;
    return a->get_shader() == b->get_shader() && a->get_parameters() == b->get_parameters();
}

// Decides whether two runs of triangles may share one draw call. The clip rectangle counts only
// while clipping is on, so leftover values in an unclipped state do not split batches.
bool GlCanvasRenderer::DrawState::same_as(const DrawState& o) const {
    if (program != o.program || texture.id != o.texture.id || repeat != o.repeat || clipped != o.clipped ||
        premultiplied != o.premultiplied || !same_material(material, o.material))
        return false;
    if (clipped)
        for (int i = 0; i < 4; ++i)
            if (clip[i] != o.clip[i]) return false;
    return true;
}

GlCanvasRenderer::GlCanvasRenderer() = default;

GlCanvasRenderer::~GlCanvasRenderer() {
    // Without a completed init there are no GL objects to delete, and there may be no usable
    // context to call into.
    if (!_ready) return;
    _programs.clear();
    _default_program.reset();
    _atlas.reset();
    for (auto& [id, t] : _textures)
        glDeleteTextures(1, &t.info.id);
    for (auto& [id, t] : _layers)
        glDeleteTextures(1, &t.id);
    for (auto& [id, g] : _groups)
        release_group(g);
    for (auto& [id, t] : _targets) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.texture);
    }
    glDeleteTextures(1, &_white.id);
    glDeleteSamplers(4, _samplers);
    glDeleteSamplers(1, &_nearest_sampler);
    glDeleteBuffers(1, &_vbo);
    glDeleteVertexArrays(1, &_vao);
}

bool GlCanvasRenderer::init(std::string& error) {
    // epoxy packs the version as major times ten plus minor, so 3.3 reads as 33 and 4.6 as 46.
    int version = epoxy_gl_version();
    if (version < 33) {
        error = "OpenGL 3.3 is needed, the context offers " + std::to_string(version / 10) + "." +
                std::to_string(version % 10);
        return false;
    }
    _default_program = std::make_unique<GlShaderProgram>();
    // Built before the other GL objects, so a failure here leaves none of them behind for the
    // destructor, which returns early while _ready is false.
    if (!_default_program->build(GlShaderProgram::default_vertex_body(),
                                 GlShaderProgram::default_fragment_body(), error)) {
        _default_program.reset();
        return false;
    }
    glGenVertexArrays(1, &_vao);
    glBindVertexArray(_vao);
    glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    const GLsizei stride = sizeof(CanvasVertex);
    // The attribute numbers 0 to 5 carry position, texture coordinates, colour, local position,
    // layer and instance data. They have to agree with the inputs the shader programs declare, and
    // the offsets follow CanvasVertex.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(CanvasVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(CanvasVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(CanvasVertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(CanvasVertex, lx)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(CanvasVertex, layer)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(CanvasVertex, ir)));

    glGenSamplers(4, _samplers);
    for (int i = 0; i < 4; ++i) {
        // Bit 0 of the index means repeat and bit 1 means mipmaps, the same packing sampler_for
        // uses: index 3 repeats and has mipmaps. The samplers override the textures' own wrap and
        // filter settings, which is why those are not set on upload.
        bool repeat = (i & 1) != 0, mips = (i & 2) != 0;
        GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glSamplerParameteri(_samplers[i], GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(_samplers[i], GL_TEXTURE_WRAP_T, wrap);
        glSamplerParameteri(_samplers[i], GL_TEXTURE_MIN_FILTER, mips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
        glSamplerParameteri(_samplers[i], GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    // Cached pictures are shown texel for pixel.
    glGenSamplers(1, &_nearest_sampler);
    glSamplerParameteri(_nearest_sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(_nearest_sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(_nearest_sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(_nearest_sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &_max_texture_size);
    // Bounds the side of a branch picture in render_group: a driver that reports 16384 is held to
    // 8192.
    _max_texture_size = std::clamp(_max_texture_size, 1024, 8192);
    glGenTextures(1, &_white.id);
    glBindTexture(GL_TEXTURE_2D, _white.id);
    const uint8_t white[4] = {255, 255, 255, 255};
    // One white texel that stands in wherever there is no texture to show. It has no mipmaps, so
    // it relies on a sampler whose filter does not ask for them.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    _atlas = std::make_unique<GlyphAtlas>();
    // Set last, since render, the readbacks and the destructor take it to mean that all the
    // objects above exist.
    _ready = true;
    return true;
}

GLuint GlCanvasRenderer::sampler_for(bool repeat, bool mipmaps) const {
    return _samplers[(repeat ? 1 : 0) | (mipmaps ? 2 : 0)];
}

// Prefers the installed resource backend's library, so drawing uses the same faces as that
// backend. Otherwise the renderer makes a library of its own on first use. The answer can change
// between calls, which emit_text notices through the library's id.
FontLibrary* GlCanvasRenderer::fonts() {
    if (SdlResourceBackend* backend = SdlResourceBackend::installed()) return &backend->fonts();
    if (!_own_fonts) _own_fonts = std::make_unique<FontLibrary>();
    return _own_fonts.get();
}

// Compiles a shader on first use and keeps the program under the shader's id. No material, or a
// material without a shader, gives the default program.
GlShaderProgram* GlCanvasRenderer::program_for(const MaterialHandle& material) {
    if (!material || !material->get_shader()) return _default_program.get();
    const Shader& shader = *material->get_shader();
    auto it = _programs.find(shader.get_id());
    if (it == _programs.end()) {
        auto program = std::make_unique<GlShaderProgram>();
        std::string error;
        const std::string& vertex = shader.get_vertex_source().empty()
                                        ? std::string(GlShaderProgram::default_vertex_body())
                                        : shader.get_vertex_source();
        if (!program->build(vertex, shader.get_fragment_source(), error)) {
            media_log_error("Shader failed to compile", Dict{{"path", shader.get_path()}, {"error", error}});
            program.reset();
        }
        // A failed build is stored as null, so the shader is neither compiled nor reported again
        // on later frames; its items draw with the default program.
        it = _programs.emplace(shader.get_id(), std::move(program)).first;
    }
    return it->second ? it->second.get() : _default_program.get();
}

// Maps a texture to its GL name and size, uploading the pixels the first time. No texture, a
// target that has not been drawn yet and missing pixels all give the white texel, so callers can
// bind the result without a check.
GlCanvasRenderer::TextureInfo GlCanvasRenderer::resolve_texture(const TextureHandle& texture) {
    if (!texture) return _white;
    if (texture->is_render_target()) {
        // Tells render_group that the branch it is drawing depends on a render target, whose
        // contents can change without any item changing.
        _reading_target = true;
        auto it = _targets.find(texture->get_id());
        if (it == _targets.end()) return _white;
        return {it->second.texture, false, it->second.width, it->second.height};
    }
    if (auto it = _textures.find(texture->get_id()); it != _textures.end()) return it->second.info;
    std::optional<Image> pixels = ResourceCache::get().take_texture_pixels(*texture);
    if (!pixels || pixels->is_empty()) {
        if (!_missing_pixels_reported[texture->get_id()])
            media_log_error("Texture has no pixels to draw", Dict{{"path", texture->get_path()}});
        _missing_pixels_reported[texture->get_id()] = true;
        return _white;
    }
    bleed_transparent_edges(*pixels);
    GpuTexture gpu;
    // The owner is watched, not kept alive: once it expires, purge_dead_textures deletes the GL
    // texture.
    gpu.owner = texture;
    gpu.info.width = pixels->width;
    gpu.info.height = pixels->height;
    gpu.info.mipmaps = true;
    glGenTextures(1, &gpu.info.id);
    glBindTexture(GL_TEXTURE_2D, gpu.info.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels->width, pixels->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels->rgba.data());
    // Needed because info.mipmaps selects a mipmapped sampler, and a texture without the smaller
    // levels would be incomplete under it. It runs after the edge bleeding, so the levels average
    // the filled colours.
    glGenerateMipmap(GL_TEXTURE_2D);
    _textures[texture->get_id()] = gpu;
    return gpu.info;
}

// Builds one array texture from the pictures of a layer set, once per set, and returns 0 when
// there is none. Layer order is kept, since the index found later for an item's picture selects
// the layer.
GLuint GlCanvasRenderer::resolve_layers(const TextureLayersHandle& layers) {
    if (!layers) return 0;
    if (auto it = _layers.find(layers->get_id()); it != _layers.end()) return it->second.id;
    // Each layer goes through the 2D upload first (decoding, edge bleeding) and is read back from it,
    // so a picture looks the same from the array as on its own.
    int w = 0, h = 0;
    std::vector<TextureInfo> infos;
    for (const TextureHandle& tex : layers->get_layers()) {
        // Render targets and empty slots become white layers instead of being left out, so the
        // layers after them keep their numbers.
        TextureInfo info = tex && !tex->is_render_target() ? resolve_texture(tex) : _white;
        // The first real picture sets the size of the whole array, as GL needs all layers to be
        // equally large; others are scaled to it below.
        if (w == 0 && info.id != _white.id) w = info.width, h = info.height;
        infos.push_back(info);
    }
    // With no real picture the array shrinks to 1 x 1, which keeps the divisions by w and h below
    // valid.
    if (w == 0) w = h = 1;
    GpuLayers gpu;
    gpu.owner = layers;
    glGenTextures(1, &gpu.id);
    glBindTexture(GL_TEXTURE_2D_ARRAY, gpu.id);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, w, h,
                 std::max<GLsizei>(1, static_cast<GLsizei>(infos.size())), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    std::vector<uint8_t> src, dst(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (size_t layer = 0; layer < infos.size(); ++layer) {
        const TextureInfo& info = infos[layer];
        // Filled with 255, so a white layer needs no readback and is already correct.
        src.assign(static_cast<size_t>(info.width) * info.height * 4, 255);
        if (info.id != _white.id) {
            glBindTexture(GL_TEXTURE_2D, info.id);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, src.data());
        }
        // Nearest-texel scaling for a layer of another size: rare, and only needs to be recognisable.
        for (int y = 0; y < h; ++y) {
            // Going from 64 source rows to 32, row 5 reads row 10. The min keeps the index inside
            // the source.
            int sy = std::min(info.height - 1, y * info.height / h);
            for (int x = 0; x < w; ++x) {
                int sx = std::min(info.width - 1, x * info.width / w);
                std::copy_n(&src[(static_cast<size_t>(sy) * info.width + sx) * 4], 4,
                            &dst[(static_cast<size_t>(y) * w + x) * 4]);
            }
        }
        glBindTexture(GL_TEXTURE_2D_ARRAY, gpu.id);
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, static_cast<GLint>(layer), w, h, 1, GL_RGBA,
                        GL_UNSIGNED_BYTE, dst.data());
    }
    // The array is bound with a mipmapped sampler in submit_batches, so it must have all its
    // levels.
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    _layers[layers->get_id()] = gpu;
    return gpu.id;
}

// Returns the framebuffer and texture behind a sub-viewport, making them on first use. When the
// size changes, the same GL names get new storage. That path leaves framebuffer 0 bound, so
// callers bind the target after this call.
GlCanvasRenderer::RenderTarget& GlCanvasRenderer::ensure_target(SubViewport& viewport) {
    const TextureHandle& tex = viewport.get_texture();
    RenderTarget& t = _targets[tex->get_id()];
    int w = viewport.get_width(), h = viewport.get_height();
    if (t.fbo && t.width == w && t.height == h) return t;
    if (!t.fbo) glGenFramebuffers(1, &t.fbo);
    if (!t.texture) glGenTextures(1, &t.texture);
    t.owner = tex;
    t.width = w;
    t.height = h;
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        media_log_error("Render target is not usable",
                        Dict{{"name", viewport.get_name()}, {"width", w}, {"height", h}});
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return t;
}

// Frees the GL objects of textures, layer sets and render targets whose owners are gone. It runs
// every 120 frames from render, so the objects can outlive their owners for a while.
void GlCanvasRenderer::purge_dead_textures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.info.id);
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _layers.begin(); it != _layers.end();) {
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = _layers.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _targets.begin(); it != _targets.end();) {
        if (it->second.owner.expired()) {
            glDeleteFramebuffers(1, &it->second.fbo);
            glDeleteTextures(1, &it->second.texture);
            it = _targets.erase(it);
        } else {
            ++it;
        }
    }
}

// Draws one frame into the window's framebuffer. Statistics and the record of redrawn targets
// start afresh here, and with them the decision whether pictures that read render targets are
// still valid.
void GlCanvasRenderer::render(SceneTree& tree, Viewport& main, int width, int height) {
    if (!_ready) return;
    _stats = {};
    _targets_drawn = false;
    if (++_frames % 120 == 0) {
        purge_dead_textures();
        purge_item_cache();
    }
    CanvasRenderList list = CanvasRenderList::build(*tree.root(), main);
    // Must come before the window's items, which may sample the targets drawn here. It ends with
    // framebuffer 0 bound, and the viewport is set again afterwards because each target changed
    // it.
    render_sub_viewports(list.sub_viewports);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    const Color& c = main.get_clear_color();
    glClearColor(c.r, c.g, c.b, main.has_transparent_background() ? 0.0f : 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    _background_storage = Color{c.r, c.g, c.b, 1.0f};
    // Only an opaque background lets draw_list bake it into the first branch's picture; null turns
    // that off. It is cleared again after the list, so it does not carry over to another target.
    _target_background = main.has_transparent_background() ? nullptr : &_background_storage;
    draw_list(list.items, &list, width, height, true);
    _target_background = nullptr;
}

void GlCanvasRenderer::release_group(GroupCache& group) {
    if (group.fbo) glDeleteFramebuffers(1, &group.fbo);
    if (group.texture) glDeleteTextures(1, &group.texture);
    group.fbo = group.texture = 0;
}

// Makes the texture and framebuffer of a branch picture, or resizes them, and leaves the caller's
// framebuffer binding as it was. Unchanged dimensions return at once and keep the pixels.
void GlCanvasRenderer::ensure_picture(GroupCache& g, int width, int height) {
    if (g.fbo && g.width == width && g.height == height) return;
    if (!g.fbo) glGenFramebuffers(1, &g.fbo);
    if (!g.texture) glGenTextures(1, &g.texture);
    glBindTexture(GL_TEXTURE_2D, g.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.texture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    g.width = width;
    g.height = height;
}

// Prepares a picture for drawing: filled with the background when it will be copied in, else fully
// transparent so it can be blended. It leaves the picture's framebuffer and viewport set;
// render_group restores the target's.
void GlCanvasRenderer::begin_picture(GroupCache& g, int width, int height, const Color* background) {
    ensure_picture(g, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    glViewport(0, 0, width, height);
    if (background)
        glClearColor(background->r, background->g, background->b, 1.0f);
    else
        glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Returns the picture of a cached branch and where it lies on the target. It reuses the kept
// picture if nothing visible changed, gives texture id 0 if the branch keeps changing and should
// be drawn directly, and otherwise draws the picture anew. Drawing goes through the shared vertex
// and batch arrays, so the caller must not have begun its own list yet.
GlCanvasRenderer::Picture GlCanvasRenderer::render_group(const CanvasDrawItem& root,
                                                         const std::vector<CanvasDrawItem>& items, int width,
                                                         int height, const Color* background,
                                                         bool to_window) {
    // Keyed by the root item's serial. last_frame is refreshed even when the branch is drawn
    // directly, so purge_item_cache drops only branches that were not asked for lately.
    GroupCache& g = _groups[root.item->get_serial()];
    g.last_frame = _frames;
    // Kept in the root's frame when the root is upright and nothing in the branch is clipped (a clip
    // is a rectangle of the target, which the camera does not move with the board).
    const Transform2D& frame = root.transform;
    bool board = is_axis_aligned(frame);
    for (const CanvasDrawItem& d : items)
        board = board && !d.clipped;
    // The root's axes without its origin: a zoom changes this and forces a new picture, a pan does
    // not.
    const Transform2D scale{frame.x, frame.y, {0.0f, 0.0f}};
    // A fingerprint of all that affects the look of each item. In the board case transforms are
    // taken relative to the root, so moving the root leaves the list equal. The material's version
    // is there because its parameters can change while the pointer stays the same.
    std::vector<GroupEntry> entries;
    entries.reserve(items.size());
    for (const CanvasDrawItem& d : items) {
        const MaterialHandle& m = d.item->get_material();
        entries.push_back({d.item->get_serial(), d.item->get_drawing_version(), m ? m->get_version() : 0,
                           m.get(), board ? d.branch_transform : d.transform, d.modulate,
                           d.item->get_instance_data(), d.texture_repeat, d.clipped,
                           d.clipped ? d.clip : Rect2{}});
    }
    const bool baked = background != nullptr;
    // A picture that read a render target is out of date as soon as any target was redrawn this
    // frame, even if its own entries match.
    const bool same_drawing = g.atlas == _atlas_generation && !(g.reads_targets && _targets_drawn) &&
                              g.board_space == board && (!board || g.scale == scale) && entries == g.entries;
    // A picture with the background baked in cannot serve as a transparent one or the other way
    // round, and its row order has to suit the way it will be copied.
    const bool same_target = g.picture_current && g.fbo && g.baked == baked &&
                             (!baked || g.background == *background) && g.window_rows == (baked && to_window);

    // Where the kept picture would lie now: the root moved by whole pixels since it was drawn (or by
    // some fraction more, then the picture is shown on the nearest whole pixel while the camera moves).
    const Vector2 origin = frame.origin;
    const bool moving = origin != g.last_origin;
    g.last_origin = origin;
    // With a phase of 0.25 and an origin now at 13.25 the shift is exactly 13 and the picture is
    // on its phase. At 13.6 the shift is still 13, but the remaining 0.35 puts it off phase.
    const int shift_x = static_cast<int>(std::lround(origin.x - g.phase.x));
    const int shift_y = static_cast<int>(std::lround(origin.y - g.phase.y));
    const bool on_phase = std::fabs(origin.x - g.phase.x - static_cast<float>(shift_x)) < 1e-3f &&
                          std::fabs(origin.y - g.phase.y - static_cast<float>(shift_y)) < 1e-3f;
    const PixelRect seen{-shift_x, -shift_y, width - shift_x, height - shift_y}; // the target, in the frame
    if (same_target && same_drawing) {
        // A picture kept in the target's own coordinates covers all of it, so only the size has to
        // match.
        if (!board && g.width == width && g.height == height)
            return {{g.texture, false, width, height}, 0, 0};
        // A picture that holds all of the branch the target shows; off its phase only while moving: once
        // the camera rests the branch is drawn again exactly where it belongs.
        if (board && g.rect.contains(g.content.intersection(seen)) && (on_phase || moving))
            return {{g.texture, false, g.width, g.height}, g.rect.x0 + shift_x, g.rect.y0 + shift_y};
    }
    if (!same_drawing) {
        // Counts changes in consecutive frames; a quiet frame in between sets the count back to 1
        // at the next change.
        g.change_streak = g.last_change + 1 == _frames ? g.change_streak + 1 : 1;
        g.last_change = _frames;
        // From the second change in a row the branch skips its picture, which would be outdated by
        // the next frame. The new entries are still stored, so the first frame without a change
        // finds same_drawing true and, with no current picture, draws one.
        if (g.change_streak >= 2) {
            g.entries = std::move(entries);
            g.atlas = _atlas_generation;
            g.board_space = board;
            g.scale = scale;
            g.picture_current = false;
            return {{0, false, width, height}, 0, 0};
        }
    }
    ++_stats.pictures_drawn;

    // The target may be the window or a sub-viewport's framebuffer. Its binding and viewport are
    // restored below, because draw_list goes on drawing into it.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    const Color* outer_background = _target_background;
    _target_background = nullptr; // nothing inside the branch is cached again
    // Cleared so that the flag reports on this branch alone when it is read after drawing.
    _reading_target = false;
    Picture shown{{0, false, width, height}, 0, 0};
    if (board) {
        // The items in the root's frame at the target's scale, the root's origin at its fraction of a
        // pixel: whole-pixel offsets of this drawing are the branch as the target would show it.
        const Vector2 whole{std::floor(origin.x), std::floor(origin.y)};
        const Vector2 phase = origin - whole;
        const Transform2D to_picture{frame.x, frame.y, phase};
        std::vector<CanvasDrawItem> placed(items);
        for (CanvasDrawItem& d : placed)
            d.transform = to_picture * d.branch_transform;
        // Tessellation runs before the picture is allocated, since the extent of the vertices
        // decides how large it has to be.
        _vertices.clear();
        _batches.clear();
        for (const CanvasDrawItem& d : placed)
            tessellate_item(d);
        PixelRect content{0, 0, 0, 0};
        if (!_vertices.empty()) {
            float lo_x = _vertices[0].x, lo_y = _vertices[0].y, hi_x = lo_x, hi_y = lo_y;
            for (const CanvasVertex& v : _vertices) {
                lo_x = std::min(lo_x, v.x), hi_x = std::max(hi_x, v.x);
                lo_y = std::min(lo_y, v.y), hi_y = std::max(hi_y, v.y);
            }
            // Rounded outwards, so partly covered pixels at the edges are inside.
            content = {static_cast<int>(std::floor(lo_x)), static_cast<int>(std::floor(lo_y)),
                       static_cast<int>(std::ceil(hi_x)), static_cast<int>(std::ceil(hi_y))};
        }
        // What the target shows, and while the camera moves a margin of a quarter of the target around
        // it, so a pan is shown from the same picture for a while.
        const int wx = static_cast<int>(whole.x), wy = static_cast<int>(whole.y);
        // On a target 1280 wide a moving branch gets 320 extra pixels on each side. A resting one
        // gets none and takes up no more texture than needed.
        const int margin_x = moving ? width / 4 : 0, margin_y = moving ? height / 4 : 0;
        PixelRect rect = content.intersection(
            {-wx - margin_x, -wy - margin_y, width - wx + margin_x, height - wy + margin_y});
        // Nothing visible still needs a picture of one pixel, because a framebuffer attachment of
        // size zero is not usable. It ends up at the target's top left corner.
        if (rect.empty()) rect = {-wx, -wy, -wx + 1, -wy + 1};
        // Cuts the right and bottom so the picture fits the texture limit; the top left corner
        // stays.
        rect.x1 = std::min(rect.x1, rect.x0 + _max_texture_size);
        rect.y1 = std::min(rect.y1, rect.y0 + _max_texture_size);
        // Moves the drawing so that the picture's corner is at 0, 0. The local coordinates in the
        // vertices stay as they are, so shaders that use them see no difference.
        for (CanvasVertex& v : _vertices) {
            v.x -= static_cast<float>(rect.x0);
            v.y -= static_cast<float>(rect.y0);
        }
        const int pw = rect.x1 - rect.x0, ph = rect.y1 - rect.y0;
        begin_picture(g, pw, ph, background);
        // The place of the picture's corner on the target. Together with the target's size it
        // gives shaders the view they would have when drawing directly, although the picture is
        // smaller or larger.
        const Vector2 corner{static_cast<float>(rect.x0 + wx), static_cast<float>(rect.y0 + wy)};
        submit_batches(pw, ph, baked && to_window, corner,
                       {static_cast<float>(width), static_cast<float>(height)});
        // Phase, rect and content describe this picture for later frames: the phase gives its
        // shift, the rect what it holds, and the content what the branch would need.
        g.phase = phase;
        g.rect = rect;
        g.content = content;
        shown = {{g.texture, false, pw, ph}, rect.x0 + wx, rect.y0 + wy};
    } else {
        // The branch is drawn in target coordinates at the target's size. With a null list
        // draw_list looks up no further branch pictures.
        begin_picture(g, width, height, background);
        draw_list(items, nullptr, width, height, baked && to_window);
        shown = {{g.texture, false, width, height}, 0, 0};
    }
    _target_background = outer_background;
    // Read only after submission, since textures used as material parameters are resolved there
    // and not during tessellation.
    g.reads_targets = _reading_target;
    g.baked = baked;
    if (baked) g.background = *background;
    g.window_rows = baked && to_window;
    g.board_space = board;
    g.scale = scale;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glViewport(0, 0, width, height);
    // Stored last, together with the atlas generation after drawing: text in the branch may have
    // replaced the atlas meanwhile.
    g.entries = std::move(entries);
    g.atlas = _atlas_generation;
    g.picture_current = true;
    return shown;
}

// Drops branch pictures and item triangles that went unused for more than 120 frames. Pictures own
// GL objects and are released before they are erased; the triangles are plain memory.
void GlCanvasRenderer::purge_item_cache() {
    for (auto it = _groups.begin(); it != _groups.end();) {
        if (_frames - it->second.last_frame > 120) {
            release_group(it->second);
            it = _groups.erase(it);
        } else {
            ++it;
        }
    }
    // Items not drawn for a while are gone or hidden; their triangles are made again if they return.
    for (auto it = _item_cache.begin(); it != _item_cache.end();) {
        if (_frames - it->second.last_frame > 120)
            it = _item_cache.erase(it);
        else
            ++it;
    }
}

void GlCanvasRenderer::render_sub_viewports(const std::vector<SubViewport*>& viewports) {
    for (SubViewport* vp : viewports) {
        // Asked once per visit, as the question itself uses up a ONCE request. A no also skips the
        // viewports in this one's own list.
        if (!vp->consume_update()) continue;
        CanvasRenderList list = CanvasRenderList::build(*vp, *vp);
        render_sub_viewports(list.sub_viewports); // what it shows is drawn before it
        RenderTarget& target = ensure_target(*vp);
        // Bound only now, because both the recursion and a resize in ensure_target leave
        // framebuffer 0 bound.
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        glViewport(0, 0, target.width, target.height);
        const Color& c = vp->get_clear_color();
        if (vp->has_transparent_background())
            glClearColor(0, 0, 0, 0);
        else
            glClearColor(c.r, c.g, c.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        _background_storage = Color{c.r, c.g, c.b, 1.0f};
        _target_background = vp->has_transparent_background() ? nullptr : &_background_storage;
        draw_list(list.items, &list, target.width, target.height, false);
        _target_background = nullptr;
        ++_stats.sub_viewports;
        // Branch pictures that read any target are drawn again later in this frame, including
        // those in sub-viewports that come after this one.
        _targets_drawn = true;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Files the vertices added since first_vertex under a draw state. They join the last batch when
// the state is equal and they follow it directly; batches are never reordered, so later items stay
// on top.
void GlCanvasRenderer::push(const DrawState& state, size_t first_vertex) {
    size_t count = _vertices.size() - first_vertex;
    if (count == 0) return;
    // While an item is being tessellated its runs are also noted for replay. Each push gets its
    // own piece even if the batches merge, and the order matches the item's vertices.
    if (_recording) _recording->pieces.push_back({state.texture, state.repeat, count});
    if (!_batches.empty()) {
        Batch& last = _batches.back();
        if (last.state.same_as(state) && static_cast<size_t>(last.first + last.count) == first_vertex) {
            last.count += static_cast<GLsizei>(count);
            return;
        }
    }
    _batches.push_back({state, static_cast<GLint>(first_vertex), static_cast<GLsizei>(count)});
}

// Lays the text out at its size on screen and adds one textured quad per glyph, the outline pass
// before the fill. Positions are worked out in local units and transformed last, so rotation and
// scale apply to the finished line.
void GlCanvasRenderer::emit_text(const DrawString& text, const Transform2D& transform, const Color& modulate,
                                 DrawState state) {
    FontLibrary* library = fonts();
    if (!library || !library->is_ready()) return;
    if (library->get_id() != _atlas_library_id) {
        // Another backend's faces: the cached glyphs belong to faces that may no longer exist.
        _atlas = std::make_unique<GlyphAtlas>();
        _atlas_library_id = library->get_id();
        // Raising the number makes the stored triangles and branch pictures made with the old
        // atlas fail their comparison.
        ++_atlas_generation; // cached text quads point into the old atlas
    }
    FontHandle font = text.font ? text.font : ResourceCache::get().get_default_font();
    if (!font || font->get_chain().empty()) return;
    // Rasterise at the size the text has on screen, so zoomed text stays sharp.
    float scale = std::sqrt(std::fabs(transform.determinant()));
    // Text shrunk to nearly nothing is skipped; this also keeps a transform that cannot be
    // inverted away from the snapping below.
    if (scale < 1e-4f) return;
    int raster = std::clamp(static_cast<int>(std::lround(text.font_size * scale)), 1, 512);
    // A font size of 16 at scale 2 is rasterised at 32 and k is 0.5. k uses the clamped size, so
    // text beyond 512 pixels keeps its proper size and is merely enlarged.
    float k = static_cast<float>(text.font_size) / static_cast<float>(raster); // local units per raster pixel
    LineLayout layout = library->layout_line(*font, text.text, raster);
    float line_width = layout.width * k;
    Vector2 origin = text.position;
    if (text.alignment != HorizontalAlignment::LEFT) {
        // In a width of 200 a line of 80 shifts by 60 when centred and by 120 when right aligned.
        // Without a width the shifts are -40 and -80, so the line is centred on its position or
        // ends there.
        float room = text.width > 0.0f ? text.width : 0.0f;
        float shift =
            text.alignment == HorizontalAlignment::CENTER ? (room - line_width) * 0.5f : room - line_width;
        origin.x += shift;
    }
    if (is_axis_aligned(transform)) {
        // Puts the start of the line on a whole pixel and converts back to local units. Since the
        // result depends on the fraction of the position, tessellate_item moves kept text only by
        // whole pixels.
        Vector2 screen = transform.xform(origin);
        origin = transform.affine_inverse().xform({std::round(screen.x), std::round(screen.y)});
    }
    // An outline that was asked for is at least one raster pixel wide, however small the text
    // becomes.
    int outline =
        text.outline_size > 0 ? std::max(1, static_cast<int>(std::lround(text.outline_size * scale))) : 0;
    const auto& chain = font->get_chain();
    // Pass 0 is the outline, pass 1 the fill. The whole line's outline goes first, so a glyph's
    // outline does not cover the fill of its neighbour.
    for (int pass = outline > 0 ? 0 : 1; pass < 2; ++pass) {
        bool outline_pass = pass == 0;
        Color c = (outline_pass ? text.outline_color : text.color) * modulate;
        int grow = outline_pass ? outline : 0;
        for (const GlyphPlacement& g : layout.glyphs) {
            // The outline comes from a separate face of the same file and size, while the pen
            // positions stay those of the plain layout so both passes line up.
            TTF_Font* face =
                outline_pass ? library->get_face(chain[static_cast<size_t>(g.chain_index)], raster, outline)
                             : g.face;
            if (!face) continue;
            const GlyphAtlas::Entry& e = _atlas->get(face, g.codepoint);
            // Nothing to draw for this glyph; its advance is already part of the next glyph's
            // pen_x.
            if (!e.texture) continue;
            // The cell begins left of the pen by a negative bearing and by the outline: a bearing
            // of -2 with an outline of 3 starts at pen_x - 5. A positive bearing does not move the
            // cell.
            float cx = g.pen_x + static_cast<float>(std::min(0, g.min_x) - grow);
            float cy = static_cast<float>(-g.face_ascent - grow);
            Vector2 p0 = origin + Vector2{cx, cy} * k;
            Vector2 p1 = p0 + Vector2{static_cast<float>(e.w), static_cast<float>(e.h)} * k;
            const float inv = 1.0f / GlyphAtlas::PAGE_SIZE;
            float u0 = e.x * inv, v0 = e.y * inv, u1 = (e.x + e.w) * inv, v1 = (e.y + e.h) * inv;
            size_t first = _vertices.size();
            auto vert = [&](Vector2 local, float u, float v) {
                Vector2 p = transform.xform(local);
                // The local position goes along with the transformed one, so that a material's
                // shader can use it.
                _vertices.push_back({p.x, p.y, u, v, c.r, c.g, c.b, c.a, local.x, local.y});
            };
            vert(p0, u0, v0);
            vert({p1.x, p0.y}, u1, v0);
            vert(p1, u1, v1);
            vert(p0, u0, v0);
            vert(p1, u1, v1);
            vert({p0.x, p1.y}, u0, v1);
            DrawState s = state;
            // Glyphs live on atlas pages without mipmaps, and repeating is turned off whatever the
            // item asks for, as wrapping would reach other glyphs on the page.
            s.texture = {e.texture, false, GlyphAtlas::PAGE_SIZE, GlyphAtlas::PAGE_SIZE};
            s.repeat = false;
            push(s, first);
        }
    }
}

// Draws a list of items into the bound framebuffer in four steps: update the branch pictures, put
// changing branches back in as single items, copy in an opaque first picture, then batch the rest
// and submit it. The list is null when called from render_group.
void GlCanvasRenderer::draw_list(const std::vector<CanvasDrawItem>& items, const CanvasRenderList* list,
                                 int width, int height, bool to_window) {
    // Cached branches first: each is drawn into its own picture (when it changed), which this list
    // then shows as one quad.
    // A branch drawn first on an opaque target holds the whole frame up to there: its picture is drawn
    // over the target's background and copied in, without blending or a shader.
    std::vector<Picture> pictures;
    const GroupCache* copy_first = nullptr;
    Picture copied;
    bool has_direct = false;
    if (list && !list->groups.empty()) {
        pictures.resize(list->groups.size());
        for (size_t k = 0; k < items.size(); ++k) {
            const CanvasDrawItem& d = items[k];
            if (d.group < 0) continue;
            // Only the very first item has nothing but the background beneath it. A clipped one is
            // excluded because the copy would ignore its clip.
            const bool first_on_opaque = k == 0 && _target_background && !d.clipped;
            Picture& picture = pictures[static_cast<size_t>(d.group)];
            picture = render_group(d, list->groups[static_cast<size_t>(d.group)], width, height,
                                   first_on_opaque ? _target_background : nullptr, to_window);
            if (picture.texture.id == 0) {
                has_direct = true;
            } else if (first_on_opaque) {
                copy_first = &_groups[d.item->get_serial()];
                copied = picture;
            }
        }
    }
    // Branches drawn directly this frame: their items take the branch's place in the list.
    std::vector<CanvasDrawItem> expanded;
    if (has_direct) {
        for (const CanvasDrawItem& d : items) {
            if (d.group >= 0 && pictures[static_cast<size_t>(d.group)].texture.id == 0) {
                const auto& inner = list->groups[static_cast<size_t>(d.group)];
                expanded.insert(expanded.end(), inner.begin(), inner.end());
            } else {
                expanded.push_back(d);
            }
        }
    }
    // The copied branch, if there is one, is still at index 0 in the expanded list: it has a
    // picture, so it was not replaced. The loop below relies on that to skip it.
    const std::vector<CanvasDrawItem>& walk = has_direct ? expanded : items;
    if (copy_first) {
        // The part of the picture that lies on the target; the rest of the target keeps its background.
        const int pw = copied.texture.width, ph = copied.texture.height;
        const int x0 = std::max(0, copied.x), y0 = std::max(0, copied.y);
        const int x1 = std::min(width, copied.x + pw), y1 = std::min(height, copied.y + ph);
        if (x1 > x0 && y1 > y0) {
            // Rows counted from the top of picture and target; GL counts them from the bottom of both
            // when they hold the window's orientation.
            int src_y0 = y0 - copied.y, src_y1 = y1 - copied.y, dst_y0 = y0, dst_y1 = y1;
            // For a target 720 high and rows 100 to 300, the GL rows are 420 to 620. A picture 250
            // high placed at y 80 supplies its GL rows 30 to 230, the same 200 rows.
            if (copy_first->window_rows) {
                src_y0 = ph - (y1 - copied.y), src_y1 = ph - (y0 - copied.y);
                dst_y0 = height - y1, dst_y1 = height - y0;
            }
            // The target is read back from GL because this may be the window or a sub-viewport;
            // both binding points return to it after the copy.
            GLint target = 0;
            glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, copy_first->fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(target));
            glBlitFramebuffer(x0 - copied.x, src_y0, x1 - copied.x, src_y1, x0, dst_y0, x1, dst_y1,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        }
        ++_stats.draw_calls;
    }
    // Cleared only here, because render_group used the same arrays for the pictures above.
    _vertices.clear();
    _batches.clear();
    for (size_t k = 0; k < walk.size(); ++k) {
        const CanvasDrawItem& d = walk[k];
        if (d.group >= 0) {
            ++_stats.items;
            if (pictures.empty() || (k == 0 && copy_first)) continue;
            const Picture& picture = pictures[static_cast<size_t>(d.group)];
            DrawState s;
            s.program = _default_program.get();
            s.texture = picture.texture;
            // Pictures hold colour already multiplied by alpha, so they need their own blend
            // function; the flag also selects the nearest sampler.
            s.premultiplied = true;
            const size_t first = _vertices.size();
            const float x0 = static_cast<float>(picture.x), y0 = static_cast<float>(picture.y);
            const float x1 = x0 + static_cast<float>(picture.texture.width),
                        y1 = y0 + static_cast<float>(picture.texture.height);
            auto corner = [&](float x, float y, float u, float v) {
                _vertices.push_back({x, y, u, v, 1.0f, 1.0f, 1.0f, 1.0f, x, y});
            };
            // v is 0 at the top, since pictures shown as quads have their top row first. Those
            // with the window's row order are copied above and do not get here.
            corner(x0, y0, 0, 0);
            corner(x1, y0, 1, 0);
            corner(x1, y1, 1, 1);
            corner(x0, y0, 0, 0);
            corner(x1, y1, 1, 1);
            corner(x0, y1, 0, 1);
            push(s, first);
            continue;
        }
        tessellate_item(d);
    }
    submit_batches(width, height, to_window, {0.0f, 0.0f},
                   {static_cast<float>(width), static_cast<float>(height)});
}

// Appends one item's triangles to the shared arrays. It replays the kept ones if nothing but the
// position changed, else it runs the draw commands and records the result for later frames.
void GlCanvasRenderer::tessellate_item(const CanvasDrawItem& d) {
    ++_stats.items;
    DrawState base;
    base.program = program_for(d.item->get_material());
    // Faded out completely under the plain shader: every colour it blends has alpha 0, which leaves
    // the target as it is (a unit's smoke between shutdowns).
    if (base.program == _default_program.get() && d.modulate.a == 0.0f) return;
    base.material = base.program == _default_program.get() ? nullptr : d.item->get_material().get();
    base.repeat = d.texture_repeat;
    base.clipped = d.clipped;
    if (d.clipped) {
        // Widened to whole pixels: a clip from 10.4 to 20.2 becomes 10 to 21, 11 pixels wide. An
        // inverted rectangle gives a size of 0, as glScissor does not accept negative ones.
        int x0 = static_cast<int>(std::floor(d.clip.position.x)),
            y0 = static_cast<int>(std::floor(d.clip.position.y));
        int x1 = static_cast<int>(std::ceil(d.clip.end().x)),
            y1 = static_cast<int>(std::ceil(d.clip.end().y));
        base.clip[0] = x0;
        base.clip[1] = y0;
        base.clip[2] = std::max(0, x1 - x0);
        base.clip[3] = std::max(0, y1 - y0);
    }
    // Stacked textures of the material stand in for the item's own pictures that they hold.
    const TextureLayers* layers = nullptr;
    if (base.material && base.program->uses_texture_layers())
        if (const ShaderParam* p = base.material->get_shader_parameter("TEXTURE_LAYERS"))
            if (auto* h = std::get_if<TextureLayersHandle>(p)) layers = h->get();
    const Color& instance = d.item->get_instance_data();
    const bool has_instance = base.material && instance != Color{0.0f, 0.0f, 0.0f, 0.0f};

    ItemCache& cache = _item_cache[d.item->get_serial()];
    cache.last_frame = _frames;
    // Kept triangles serve as long as the item looks the same; a frame that only moved (a camera pan)
    // moves them along, by whole pixels only when they hold text.
    const Vector2 moved = d.transform.origin - cache.transform.origin;
    const bool whole_pixels =
        std::fabs(moved.x - std::round(moved.x)) < 1e-3f && std::fabs(moved.y - std::round(moved.y)) < 1e-3f;
    // Every input of the tessellation is compared except the origin. The clip is left out on
    // purpose: it lives in the draw state, which is taken fresh from base during replay.
    if (cache.reusable && cache.version == d.item->get_drawing_version() &&
        cache.transform.x == d.transform.x && cache.transform.y == d.transform.y &&
        (!cache.snapped || whole_pixels) && cache.modulate == d.modulate && cache.instance == instance &&
        cache.program == base.program && cache.material == base.material && cache.layers == layers &&
        cache.repeat == base.repeat && cache.atlas == _atlas_generation) {
        const CanvasVertex* src = cache.vertices.data();
        const bool in_place = moved == Vector2{0.0f, 0.0f};
        for (const CachedPiece& piece : cache.pieces) {
            size_t first = _vertices.size();
            _vertices.insert(_vertices.end(), src, src + piece.count);
            src += piece.count;
            if (!in_place)
                for (size_t k = first; k < _vertices.size(); ++k) {
                    _vertices[k].x += moved.x;
                    _vertices[k].y += moved.y;
                }
            // A piece supplies only texture and repeat; program, material and clip come from this
            // frame.
            DrawState s = base;
            s.texture = piece.texture;
            s.repeat = piece.repeat;
            push(s, first);
        }
        return;
    }
    ++_stats.items_tessellated;
    cache.version = d.item->get_drawing_version();
    cache.transform = d.transform;
    cache.modulate = d.modulate;
    cache.instance = instance;
    cache.program = base.program;
    cache.material = base.material;
    cache.layers = layers;
    cache.repeat = base.repeat;
    // Taken before the commands run: if emit_text replaces the atlas now, the older number makes
    // the next frame tessellate this item again.
    cache.atlas = _atlas_generation;
    cache.pieces.clear();
    cache.reusable = true;
    cache.snapped = false;
    const size_t item_first = _vertices.size();
    // From here to the reset below push writes into this item's entry. Replay returns earlier, so
    // it never records itself.
    _recording = &cache;

    Transform2D xform = d.transform;
    for (const DrawCommand& cmd : d.item->get_draw_commands()) {
        if (auto* st = std::get_if<DrawSetTransform>(&cmd)) {
            // Each transform command starts again from the item's own transform; they do not pile
            // up.
            xform = d.transform * st->transform;
            continue;
        }
        if (auto* ds = std::get_if<DrawString>(&cmd)) {
            // Set for any text command, even one that draws nothing, which limits replay to
            // whole-pixel moves.
            cache.snapped = true;
            emit_text(*ds, xform, d.modulate, base);
            continue;
        }
        size_t first = _vertices.size();
        TessellatedDraw t = CanvasTessellator::tessellate(cmd, xform, d.modulate, _vertices);
        if (_vertices.size() == first) continue;
        DrawState s = base;
        // Such a draw has to go through resolve_texture each time, which picks up a resized target
        // and reports the read to render_group.
        if (t.texture && t.texture->is_render_target()) cache.reusable = false;
        // A picture found in the material's layers is drawn with the white texel on unit 0, so
        // items with different pictures can share one draw call.
        int layer = layers && t.texture ? layers->find(t.texture.get()) : -1;
        s.texture = layer >= 0 ? _white : resolve_texture(t.texture);
        s.repeat = base.repeat || t.needs_repeat;
        if (layer >= 0 || has_instance) {
            for (size_t k = first; k < _vertices.size(); ++k) {
                CanvasVertex& v = _vertices[k];
                // Shifted by one, so 0 means no layer: the first layer is stored as 1, and an item
                // that only has instance data gets 0.
                v.layer = static_cast<float>(layer + 1);
                v.ir = instance.r, v.ig = instance.g, v.ib = instance.b, v.ia = instance.a;
            }
        }
        push(s, first);
    }
    _recording = nullptr;
    cache.vertices.assign(_vertices.begin() + static_cast<std::ptrdiff_t>(item_first), _vertices.end());
}

// Uploads the shared vertices and draws the batches in order, switching GL state only where
// neighbours differ. width and height are the framebuffer's size, while view_origin and view_size
// describe the target as shaders see it; they differ when a branch picture is drawn.
void GlCanvasRenderer::submit_batches(int width, int height, bool to_window, Vector2 view_origin,
                                      Vector2 view_size) {
    if (_batches.empty()) return;

    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    size_t bytes = _vertices.size() * sizeof(CanvasVertex);
    if (bytes > _vbo_capacity) {
        // Grows at least twofold to avoid reallocating for every small increase: with 1000 bytes
        // reserved and 1200 needed it becomes 2000.
        _vbo_capacity = std::max(bytes, _vbo_capacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vbo_capacity), nullptr, GL_STREAM_DRAW);
    } else {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vbo_capacity), nullptr,
                     GL_STREAM_DRAW); // orphan
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _vertices.data());
    _stats.vertices += static_cast<int>(_vertices.size());

    glEnable(GL_BLEND);
    // Alpha uses a factor of one so that transparent targets end up premultiplied:
    // half-transparent white over nothing stores 0.5 in colour and in alpha. With the source
    // factor alpha would become 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    bool premultiplied = false;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // The window's rows run bottom up in GL, other targets are stored top row first; the sign
    // passed to the vertex stage makes the difference.
    const float y_sign = to_window ? -1.0f : 1.0f;

    GlShaderProgram* current = nullptr;
    // Material textures share the units above 0, so a material is applied again whenever the shader or
    // the material changes from one batch to the next.
    GlShaderProgram* applied_program = nullptr;
    const ShaderMaterial* applied_material = nullptr;
    std::vector<GlShaderProgram::TextureBinding> material_textures;
    bool scissor = false;
    for (const Batch& b : _batches) {
        const DrawState& s = b.state;
        // Uniforms belong to a program, so the ones shared by all batches are set only when the
        // program changes.
        if (s.program != current) {
            current = s.program;
            glUseProgram(current->id());
            glUniform2f(current->location("u_target_size"), static_cast<float>(width),
                        static_cast<float>(height));
            glUniform1f(current->location("u_y_sign"), y_sign);
            glUniform2f(current->location("u_view_origin"), view_origin.x, view_origin.y);
            glUniform2f(current->location("u_view_size"), view_size.x, view_size.y);
            glUniform2f(current->location("SCREEN_PIXEL_SIZE"), 1.0f / view_size.x, 1.0f / view_size.y);
            glUniform1f(current->location("TIME"), _time);
        }
        if (current != _default_program.get()) {
            if (applied_program != current || applied_material != s.material) {
                material_textures.clear();
                current->apply_material(s.material, material_textures);
                for (const auto& binding : material_textures) {
                    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(binding.unit));
                    if (binding.layers || !binding.texture) {
                        // An unset array parameter still gets a (white) array: a sampler of one kind must
                        // never read a unit holding the other.
                        glBindTexture(GL_TEXTURE_2D_ARRAY,
                                      binding.layers ? resolve_layers(binding.layers) : 0);
                        glBindSampler(static_cast<GLuint>(binding.unit), sampler_for(s.repeat, true));
                        if (binding.layers) continue;
                    }
                    TextureInfo info = resolve_texture(binding.texture);
                    glBindTexture(GL_TEXTURE_2D, info.id);
                    glBindSampler(static_cast<GLuint>(binding.unit), sampler_for(s.repeat, info.mipmaps));
                }
                // resolve_texture and resolve_layers bind to whichever unit is active. Going back
                // to unit 0 keeps the item's own texture binding apart from the material's.
                glActiveTexture(GL_TEXTURE0);
                applied_program = current;
                applied_material = s.material;
            }
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, s.texture.id);
        glBindSampler(0, s.premultiplied ? _nearest_sampler : sampler_for(s.repeat, s.texture.mipmaps));
        glUniform2f(current->location("TEXTURE_PIXEL_SIZE"), 1.0f / s.texture.width, 1.0f / s.texture.height);
        if (s.clipped) {
            if (!scissor) glEnable(GL_SCISSOR_TEST);
            scissor = true;
            // GL measures the scissor from the bottom of the window: with a height of 720, a clip
            // at y 100 and 50 high starts at 570.
            int gl_y = to_window ? height - (s.clip[1] + s.clip[3]) : s.clip[1];
            glScissor(s.clip[0], gl_y, s.clip[2], s.clip[3]);
        } else if (scissor) {
            glDisable(GL_SCISSOR_TEST);
            scissor = false;
        }
        if (s.premultiplied != premultiplied) {
            premultiplied = s.premultiplied;
            if (premultiplied)
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
        ++_stats.draw_calls;
    }
    // Must not stay on: the scissor test also cuts clears and framebuffer copies, which the next
    // target begins with.
    if (scissor) glDisable(GL_SCISSOR_TEST);
    if (premultiplied)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Unit 0 returns to the texture's own filter settings for code that binds without a sampler.
    glBindSampler(0, 0);
}

// Reads the window's pixels with the top row first. GL delivers the bottom row first, so rows are
// copied in reverse: of three rows, output row 0 comes from row 2. Not initialised or an empty
// size gives nullopt.
std::optional<Image> GlCanvasRenderer::read_framebuffer(int width, int height) {
    if (!_ready || width <= 0 || height <= 0) return std::nullopt;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Image img;
    img.width = width;
    img.height = height;
    img.rgba.resize(static_cast<size_t>(width) * height * 4);
    std::vector<uint8_t> rows(img.rgba.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(&rows[static_cast<size_t>(height - 1 - y) * stride], stride,
                    &img.rgba[static_cast<size_t>(y) * stride]);
    return img;
}

// Reads a sub-viewport's last drawn pixels; nullopt if it has not been drawn yet or was purged.
// Size and framebuffer come from the stored target, not from the texture handle.
std::optional<Image> GlCanvasRenderer::read_render_target(const Texture2D& target) {
    auto it = _targets.find(target.get_id());
    if (!_ready || it == _targets.end()) return std::nullopt;
    const RenderTarget& t = it->second;
    Image img;
    img.width = t.width;
    img.height = t.height;
    img.rgba.resize(static_cast<size_t>(t.width) * t.height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Render targets are drawn top row first (see the vertex stage's y sign).
    glReadPixels(0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return img;
}

} // namespace vordane
