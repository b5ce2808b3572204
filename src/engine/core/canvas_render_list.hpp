// The drawing order of one viewport, worked out without any renderer: every visible canvas item with
// its final transform (local frame -> viewport pixels), colour multiplier and clip, sorted by canvas
// layer, then effective z, then tree order. Building it also re-records the drawing of items that asked
// for a redraw. Sub-viewports found on the way are listed so the renderer can draw them first.
#pragma once

#include "engine/core/canvas_item.hpp"
#include "engine/core/viewport.hpp"

#include <vector>

namespace vordane {

struct CanvasDrawItem {
    CanvasItem* item = nullptr;
    Transform2D transform; // item's local frame -> viewport pixels
    Color modulate;        // inherited modulates times the item's self-modulate
    int z = 0;             // effective z index
    int layer = 0;         // canvas layer number (0: the default canvas)
    bool texture_repeat = false;
    bool clipped = false;
    Rect2 clip; // viewport pixels, when clipped
    // Inside a cached branch: the item's local frame -> the branch root's local frame, which the camera
    // does not move (identity for the root itself and outside a branch).
    Transform2D branch_transform;
    // >= 0: this entry stands for a cached branch (CanvasItem::set_draw_cached) rooted at `item`, whose
    // own drawing order is CanvasRenderList::groups[group].
    int group = -1;
};

class CanvasRenderList {
  public:
    // `root` is the tree's root for the main viewport, or the sub-viewport node itself.
    static CanvasRenderList build(Node& root, const Viewport& viewport, bool record_drawing = true);

    std::vector<CanvasDrawItem> items;               // drawing order; items without drawing are left out
    std::vector<SubViewport*> sub_viewports;         // directly inside this viewport, in tree order
    std::vector<std::vector<CanvasDrawItem>> groups; // the cached branches' items, each in drawing order
};

} // namespace vordane
