/*
 * Walks the node tree depth first and turns visible items that have drawing into a flat list in
 * drawing order. A Context is handed down from parent to child with the inherited transform,
 * colour, z, repeat and clip, while the Builder gathers finished entries per canvas. Below a
 * draw-cached item the entries go to a separate list through _sink, and that list ends up as a
 * single group entry in the canvas. build() must add the default canvas before the walk, and it
 * sorts after the walk, first canvases by layer and then the items of a canvas by z.
 */
#include "engine/core/canvas_render_list.hpp"

#include "engine/core/canvas_layer.hpp"

#include <algorithm>
#include <optional>
#include <utility>

namespace vordane {

namespace {

// The walk names a canvas by its index in _canvases, because a layer met further down grows that
// vector and may move its elements.
struct Canvas {
    int layer = 0;
    Transform2D transform; // canvas frame -> viewport pixels
    std::vector<CanvasDrawItem> items;
};

struct Context {
    Transform2D transform; // parent item's local frame -> canvas frame
    Color modulate = colors::WHITE;
    int z = 0;
    bool repeat = false;
    std::optional<Rect2> clip; // viewport pixels
    Transform2D in_branch;     // parent item's local frame -> the cached branch root's frame
};

// The result is axis-aligned, so a turned rectangle gets a larger box: a 10 by 10 square rotated
// by 45 degrees gives one about 14.1 wide.
Rect2 bounding_box(const Transform2D& t, const Rect2& r) {
    Vector2 corners[4] = {t.xform(r.position), t.xform({r.position.x + r.size.x, r.position.y}),
                          t.xform(r.end()), t.xform({r.position.x, r.position.y + r.size.y})};
    Vector2 lo = corners[0], hi = corners[0];
    for (Vector2 c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    return {lo, hi - lo};
}

Rect2 intersection(const Rect2& a, const Rect2& b) {
    Vector2 lo{std::max(a.position.x, b.position.x), std::max(a.position.y, b.position.y)};
    Vector2 hi{std::min(a.end().x, b.end().x), std::min(a.end().y, b.end().y)};
    return {lo, Vector2{std::max(0.0f, hi.x - lo.x), std::max(0.0f, hi.y - lo.y)}};
}

class Builder {
  public:
    Builder(CanvasRenderList& out, bool record) : _out(out), _record(record) {}

    void walk(Node& node, const Context& ctx, size_t canvas) {
        for (Node* child : node.get_children()) {
            // The whole subtree is passed over, including sub-viewports inside it.
            if (child->is_queued_for_deletion()) continue;
            if (auto* sub = dynamic_cast<SubViewport*>(child)) {
                // The walk does not go below a sub-viewport; its contents get a list of their own
                // when build() is called with it as root.
                _out.sub_viewports.push_back(sub);
            } else if (auto* layer = dynamic_cast<CanvasLayer*>(child)) {
                if (!layer->is_visible()) {
                    collect_sub_viewports(*layer);
                    continue;
                }
                _canvases.push_back({layer->get_layer(), layer->get_transform(), {}});
                // A layer's items are never part of a cached branch around it.
                std::vector<CanvasDrawItem>* sink = std::exchange(_sink, nullptr);
                // The empty context cuts the layer off from the transform, colour, z and clip
                // around it, so a layer nested in another is placed by its own transform alone.
                walk(*layer, Context{}, _canvases.size() - 1);
                _sink = sink;
            } else if (auto* item = dynamic_cast<CanvasItem*>(child)) {
                if (item->is_visible())
                    visit_item(*item, ctx, canvas);
                else
                    collect_sub_viewports(*item);
            } else {
                // A plain node: what lies below starts afresh at the canvas origin.
                Context fresh;
                fresh.clip = ctx.clip;
                // Items below restart at the canvas origin, so their way to the branch root goes
                // through the canvas frame: with the root at (100, 50), an item placed at (120,
                // 50) lands at (20, 0) in the branch.
                fresh.in_branch = _sink ? _canvas_to_branch : Transform2D::identity();
                walk(*child, fresh, canvas);
            }
        }
    }

    // A sub-viewport renders whether or not the branch holding it is visible.
    void collect_sub_viewports(Node& node) {
        // Nothing is recorded or added to a canvas here, so hidden items keep their pending
        // redraw.
        for (Node* child : node.get_children()) {
            if (auto* sub = dynamic_cast<SubViewport*>(child))
                _out.sub_viewports.push_back(sub);
            else
                collect_sub_viewports(*child);
        }
    }

    // Adds the item's own entry before walking its children, so that at equal z a parent is drawn
    // beneath them. An item without commands still passes its context on.
    void visit_item(CanvasItem& item, const Context& ctx, size_t canvas) {
        Context mine;
        mine.transform = ctx.transform * item.get_transform();
        mine.modulate = ctx.modulate * item.get_modulate();
        int z = item.is_z_relative() ? ctx.z + item.get_z_index() : item.get_z_index();
        // Clamping happens at each level, so a relative child adds to the parent's clamped value:
        // under a parent held at Z_MAX, an index of -1 gives Z_MAX - 1.
        mine.z = std::clamp(z, CanvasItem::Z_MIN, CanvasItem::Z_MAX);
        switch (item.get_texture_repeat()) {
        case CanvasItem::TextureRepeat::PARENT:
            mine.repeat = ctx.repeat;
            break;
        case CanvasItem::TextureRepeat::ENABLED:
            mine.repeat = true;
            break;
        case CanvasItem::TextureRepeat::DISABLED:
            mine.repeat = false;
            break;
        }
        Transform2D to_pixels = _canvases[canvas].transform * mine.transform;
        // Recorded first: an item may set its clip while it draws (a scrolled text sets its own rect).
        if (_record) item.update_draw_commands();
        mine.clip = ctx.clip;
        // The rectangle is in the item's local frame and limits its descendants too; nested clips
        // can only shrink.
        if (const auto& rect = item.get_clip_rect()) {
            Rect2 box = bounding_box(to_pixels, *rect);
            mine.clip = mine.clip ? intersection(*mine.clip, box) : box;
        }
        // Only the outermost cached item opens a group; a cached item inside it is collected like
        // any other.
        const bool group_root = item.is_draw_cached() && !_sink;
        std::vector<CanvasDrawItem> group_items;
        if (group_root) {
            _sink = &group_items;
            // The root's own transform is left out of the branch frame, so moving the root does
            // not change the branch transforms of its items.
            _canvas_to_branch = mine.transform.affine_inverse();
            mine.in_branch = Transform2D::identity();
        } else {
            mine.in_branch = ctx.in_branch * item.get_transform();
        }
        if (!item.get_draw_commands().empty()) {
            CanvasDrawItem d;
            d.item = &item;
            d.transform = to_pixels;
            // The self-modulate goes into this entry alone; children inherit mine.modulate without
            // it.
            d.modulate = mine.modulate * item.get_self_modulate();
            d.z = mine.z;
            d.layer = _canvases[canvas].layer;
            d.texture_repeat = mine.repeat;
            d.clipped = mine.clip.has_value();
            if (mine.clip) d.clip = *mine.clip;
            if (_sink) d.branch_transform = mine.in_branch;
            (_sink ? *_sink : _canvases[canvas].items).push_back(d);
        }
        walk(item, mine, canvas);
        if (group_root) {
            // _sink points at a local vector of this call, so it has to be cleared before the
            // function returns.
            _sink = nullptr;
            if (group_items.empty()) return;
            std::stable_sort(group_items.begin(), group_items.end(),
                             [](const CanvasDrawItem& a, const CanvasDrawItem& c) { return a.z < c.z; });
            // The group entry gets no modulate or clip, since the grouped entries already hold
            // theirs. It takes the root's z, so a descendant with a high z rises within the branch
            // but not above items outside it.
            CanvasDrawItem g;
            g.item = &item;
            g.transform = to_pixels;
            g.z = mine.z;
            g.layer = _canvases[canvas].layer;
            g.group = static_cast<int>(_out.groups.size());
            _out.groups.push_back(std::move(group_items));
            _canvases[canvas].items.push_back(g);
        }
    }

    std::vector<Canvas> _canvases;

  private:
    CanvasRenderList& _out;
    bool _record;
    std::vector<CanvasDrawItem>* _sink = nullptr; // the cached branch being collected
    Transform2D _canvas_to_branch;                // the canvas frame -> that branch root's frame
};

} // namespace

CanvasRenderList CanvasRenderList::build(Node& root, const Viewport& viewport, bool record_drawing) {
    CanvasRenderList out;
    Builder b(out, record_drawing);
    // Index 0 is what walk() is started with. The viewport's canvas transform is applied to this
    // canvas and not to the layers.
    b._canvases.push_back({0, viewport.get_canvas_transform(), {}});
    b.walk(root, Context{}, 0);
    // The default canvas was added first, so a stable sort keeps it ahead of other layer-0 canvases.
    std::stable_sort(b._canvases.begin(), b._canvases.end(),
                     [](const Canvas& a, const Canvas& c) { return a.layer < c.layer; });
    for (auto& canvas : b._canvases) {
        // Sorting by z inside one canvas lets the layer outrank z; the stable sort keeps tree
        // order among equal z.
        std::stable_sort(canvas.items.begin(), canvas.items.end(),
                         [](const CanvasDrawItem& a, const CanvasDrawItem& c) { return a.z < c.z; });
        out.items.insert(out.items.end(), canvas.items.begin(), canvas.items.end());
    }
    return out;
}

} // namespace vordane
