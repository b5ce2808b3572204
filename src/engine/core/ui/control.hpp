// The base of every user-interface element: a canvas item occupying a rectangle. Outside a container
// the rectangle follows anchors (fractions of the parent's rectangle) plus offsets in pixels; inside a
// container the container places it by its size flags and minimum size. Layout is plain arithmetic done
// by `update_layout()`, so it works without a window. At the start of every frame (paused or not) the top
// control of a tree lays out what changed since the last frame: a control whose own inputs changed
// (anchors, offsets, size, minimum size or what it is measured from, size flags, visibility, theme,
// children) calls `queue_layout()`, which marks it and its ancestors; a subtree nothing marked and whose
// parent kept its size is left as it is.
// Pointer events reach the topmost control under the pointer in its own coordinates (see gui_input.hpp).
#pragma once

#include "engine/core/canvas_item.hpp"
#include "engine/core/input_event.hpp"
#include "engine/core/ui/theme.hpp"

#include <map>
#include <string>

namespace vordane {

enum class Side { LEFT = 0, TOP = 1, RIGHT = 2, BOTTOM = 3 };

class Control : public CanvasItem {
  public:
    enum class MouseFilter { STOP, PASS, IGNORE };
    enum class FocusMode { NONE, CLICK, ALL };
    enum class LayoutPreset {
        TOP_LEFT,
        TOP_RIGHT,
        BOTTOM_LEFT,
        BOTTOM_RIGHT,
        CENTER_LEFT,
        CENTER_TOP,
        CENTER_RIGHT,
        CENTER_BOTTOM,
        CENTER,
        LEFT_WIDE,
        TOP_WIDE,
        RIGHT_WIDE,
        BOTTOM_WIDE,
        VCENTER_WIDE,
        HCENTER_WIDE,
        FULL_RECT
    };
    // Size flags, combined as bits: FILL takes the whole cell, EXPAND asks for a share of spare room.
    static constexpr int SIZE_SHRINK_BEGIN = 0;
    static constexpr int SIZE_FILL = 1;
    static constexpr int SIZE_EXPAND = 2;
    static constexpr int SIZE_EXPAND_FILL = 3;
    static constexpr int SIZE_SHRINK_CENTER = 4;
    static constexpr int SIZE_SHRINK_END = 8;

    explicit Control(std::string name = "");
    ~Control() override;

    // The theme type its looks are filed under ("Button").
    virtual std::string get_theme_type() const { return "Control"; }

    // Anchors and offsets (each side: anchor fraction of the parent rect plus an offset in pixels).
    void set_anchor(Side side, float anchor);
    float get_anchor(Side side) const { return _anchor[static_cast<int>(side)]; }
    void set_offset(Side side, float offset);
    float get_offset(Side side) const { return _offset[static_cast<int>(side)]; }
    void set_anchors_preset(LayoutPreset preset);
    // Anchors for the preset and offsets so the current minimum size sits there (margin from the edges).
    void set_anchors_and_offsets_preset(LayoutPreset preset, float margin = 0.0f);

    // The rectangle in the parent control's frame. Setting it rewrites the offsets to match.
    void set_position(Vector2 p);
    Vector2 get_position() const { return _rect.position; }
    void set_size(Vector2 s);
    Vector2 get_size() const { return _rect.size; }
    Rect2 get_rect() const { return _rect; }
    Rect2 get_global_rect() const; // in the canvas frame
    void set_scale(Vector2 s) { _scale = s; }
    Vector2 get_scale() const { return _scale; }
    void set_pivot_offset(Vector2 p) { _pivot = p; }
    Transform2D get_transform() const override;

    // Minimum size: the larger of the custom one and what the content needs.
    void set_custom_minimum_size(Vector2 s);
    Vector2 get_custom_minimum_size() const { return _custom_min; }
    Vector2 get_combined_minimum_size() const;

    void set_h_size_flags(int flags) {
        if (flags != _h_flags) queue_layout();
        _h_flags = flags;
    }
    int get_h_size_flags() const { return _h_flags; }
    void set_v_size_flags(int flags) {
        if (flags != _v_flags) queue_layout();
        _v_flags = flags;
    }
    int get_v_size_flags() const { return _v_flags; }
    void set_stretch_ratio(float r) {
        _stretch_ratio = r > 0 ? r : 1.0f;
        queue_layout();
    }
    float get_stretch_ratio() const { return _stretch_ratio; }

    void set_mouse_filter(MouseFilter f) { _mouse_filter = f; }
    MouseFilter get_mouse_filter() const { return _mouse_filter; }
    void set_clip_contents(bool clip) { _clip_contents = clip; }
    bool is_clipping_contents() const { return _clip_contents; }
    void set_tooltip_text(std::string t) { _tooltip = std::move(t); }
    const std::string& get_tooltip_text() const { return _tooltip; }

    void set_focus_mode(FocusMode m) { _focus_mode = m; }
    FocusMode get_focus_mode() const { return _focus_mode; }
    void grab_focus();
    void release_focus();
    bool has_focus() const;
    bool is_hovered() const;

    // Theme: a theme set here applies to the whole subtree; overrides apply to this control only.
    void set_theme(ThemeHandle theme) {
        _theme = std::move(theme);
        queue_redraw();
        queue_layout();
        queue_layout_subtree();
    }
    const ThemeHandle& get_theme() const { return _theme; }
    void add_theme_color_override(const std::string& name, const Color& c);
    void add_theme_font_size_override(const std::string& name, int size);
    void add_theme_constant_override(const std::string& name, int value);
    void add_theme_stylebox_override(const std::string& name, StyleBoxHandle box);
    void remove_theme_overrides();
    Color get_theme_color(const std::string& name, const std::string& type = "") const;
    // Whether an override or a theme on the way up (or the default theme) names this colour.
    bool has_theme_color(const std::string& name, const std::string& type = "") const;
    int get_theme_font_size(const std::string& name, const std::string& type = "") const;
    int get_theme_constant(const std::string& name, const std::string& type = "") const;
    StyleBoxHandle get_theme_stylebox(const std::string& name, const std::string& type = "") const;
    FontHandle get_theme_font() const;

    // Recomputes this control's rect (unless a container owns it) and lays out its whole subtree.
    void update_layout();
    // Something this control's layout or minimum size depends on changed: it and its ancestors are laid
    // out again at the next frame. Controls call it from every setter that changes their minimum size
    // or how they place their children.
    void queue_layout();
    // The same for every control below (a theme there looks different now).
    void queue_layout_subtree();
    bool is_layout_queued() const { return _layout_queued; }
    // Controls laid out (own rect and children placed) since the process started: what tests read to
    // see that a still screen does no layout work.
    static uint64_t layout_count();
    // Containers place their children themselves; anchors then do not apply.
    virtual bool is_container() const { return false; }
    // Popups float over the layout: containers leave them where they were put.
    virtual bool is_top_level() const { return false; }
    // The parent control, if the parent is one.
    Control* get_parent_control() const;

    // Called with the event in local coordinates; `accept_event()` stops it here.
    void accept_event() { _event_accepted = true; }
    Signal<const InputEvent&> gui_input;
    Signal<> resized;
    Signal<> mouse_entered;
    Signal<> mouse_exited;
    Signal<> focus_entered;
    Signal<> focus_exited;

    // Internal: the router's entry point.
    bool deliver_gui_input(InputEvent& local_event);
    void notify_mouse(bool entered);
    void notify_focus(bool entered);

  protected:
    virtual Vector2 _get_minimum_size() const { return {}; }
    virtual void _gui_input(InputEvent& event) { (void)event; }
    // Containers place their children here; the rect of this control is final when it runs.
    virtual void _sort_children() {}
    virtual void _on_focus_changed() {}
    virtual void _on_hover_changed() {}
    // Places a child inside `cell` by its size flags (used by containers).
    static void fit_child_in_rect(Control& child, const Rect2& cell);
    // Sets a child's rect directly, as containers do, without touching its anchors.
    static void set_child_rect(Control& child, const Rect2& r);
    // A lookup helper that tries overrides, then themes for `type` (this control's type by default).
    template <class T, class Getter>
    T lookup(const std::map<std::string, T>& overrides, const std::string& name, const std::string& type,
             Getter getter, T fallback) const;

    void _child_order_changed() override { queue_layout(); }

  private:
    Rect2 parent_rect() const;
    // The offsets from `first_side` on (LEFT, TOP, RIGHT, BOTTOM) that put the rect `r` at the anchors
    // in a parent of size `ps`; a change queues layout.
    void set_offsets_of_rect(const Rect2& r, Vector2 ps, int first_side);
    void apply_rect(const Rect2& r);
    // Lays out this control if it is queued, forced or resized, and visits its children.
    void layout_pass(bool forced);

    float _anchor[4] = {0, 0, 0, 0};
    float _offset[4] = {0, 0, 0, 0};
    Rect2 _rect;
    Vector2 _scale{1, 1};
    Vector2 _pivot;
    Vector2 _custom_min;
    int _h_flags = SIZE_FILL;
    int _v_flags = SIZE_FILL;
    float _stretch_ratio = 1.0f;
    MouseFilter _mouse_filter = MouseFilter::STOP;
    FocusMode _focus_mode = FocusMode::NONE;
    bool _clip_contents = false;
    bool _event_accepted = false;
    std::string _tooltip;
    ConnectionId _frame_connection = 0;
    bool _layout_queued = true;
    // The parent's size at the last layout (a top control's viewport size), and this control's own
    // size when its children were last placed.
    Vector2 _laid_out_in{-1.0f, -1.0f};
    Vector2 _laid_out_size{-1.0f, -1.0f};
    ThemeHandle _theme;
    std::map<std::string, Color> _color_overrides;
    std::map<std::string, int> _font_size_overrides;
    std::map<std::string, int> _constant_overrides;
    std::map<std::string, StyleBoxHandle> _stylebox_overrides;
};

} // namespace vordane
