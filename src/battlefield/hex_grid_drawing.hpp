// The seam between the board and its drawing. The board itself is headless: it holds the map, answers
// queries and searches, and only requests redraws. Whatever draws it (the surface list, the terrain
// renderer child, the fallback drawing, icons) implements HexGridDrawing and is attached to the board,
// either directly or through a factory that the client registers at start-up. Without one (the server,
// tests) the board works the same and draws nothing.
#pragma once

#include <functional>
#include <memory>

namespace vordane {

class HexGrid;

class HexGridDrawing {
  public:
    virtual ~HexGridDrawing() = default;
    // Start-up, before the map is built: load what the drawing needs (terrain icons).
    virtual void board_starting(HexGrid& grid) { (void)grid; }
    // Start-up, after the map is built and the first redraw was requested: create the renderer child
    // when the board's use_depth_renderer asks for one.
    virtual void board_ready(HexGrid& grid) { (void)grid; }
    // Run from the board's own draw callback whenever a requested redraw takes place.
    virtual void redraw(HexGrid& grid) = 0;
};

using HexGridDrawingFactory = std::function<std::unique_ptr<HexGridDrawing>()>;

} // namespace vordane
