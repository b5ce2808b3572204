// Containers place their child controls themselves, by the children's minimum sizes and size flags:
// boxes in a row or column with a separation, a grid, margins, a centred child, a styled panel and a
// vertically scrolling view. Hidden children take no room. Containers let the pointer pass by default.
#pragma once

#include "engine/core/ui/control.hpp"

#include <vector>

namespace vordane {

class Container : public Control {
  public:
    explicit Container(std::string name = "");
    bool is_container() const override { return true; }

  protected:
    // The visible child controls, in order.
    std::vector<Control*> layout_children() const;
    // The largest minimum size among them.
    Vector2 children_minimum() const;
};

class BoxContainer : public Container {
  public:
    enum class Alignment { BEGIN, CENTER, END };
    BoxContainer(std::string name, bool vertical);
    std::string get_theme_type() const override { return _vertical ? "VBoxContainer" : "HBoxContainer"; }
    bool is_vertical() const { return _vertical; }
    void set_alignment(Alignment a) {
        if (a != _alignment) queue_layout();
        _alignment = a;
    }
    int get_separation() const { return get_theme_constant("separation"); }

  protected:
    Vector2 _get_minimum_size() const override;
    void _sort_children() override;

  private:
    bool _vertical;
    Alignment _alignment = Alignment::BEGIN;
};

class VBoxContainer : public BoxContainer {
  public:
    explicit VBoxContainer(std::string name = "") : BoxContainer(std::move(name), true) {}
};

class HBoxContainer : public BoxContainer {
  public:
    explicit HBoxContainer(std::string name = "") : BoxContainer(std::move(name), false) {}
};

// Children fill its rectangle inset by the "margin_left/top/right/bottom" constants.
class MarginContainer : public Container {
  public:
    explicit MarginContainer(std::string name = "") : Container(std::move(name)) {}
    std::string get_theme_type() const override { return "MarginContainer"; }
    void set_margin_all(int m);

  protected:
    Vector2 _get_minimum_size() const override;
    void _sort_children() override;
};

class CenterContainer : public Container {
  public:
    explicit CenterContainer(std::string name = "") : Container(std::move(name)) {}
    std::string get_theme_type() const override { return "CenterContainer"; }

  protected:
    Vector2 _get_minimum_size() const override { return children_minimum(); }
    void _sort_children() override;
};

class GridContainer : public Container {
  public:
    explicit GridContainer(std::string name = "", int columns = 1);
    std::string get_theme_type() const override { return "GridContainer"; }
    void set_columns(int c) {
        _columns = c > 0 ? c : 1;
        queue_layout();
    }
    int get_columns() const { return _columns; }

  protected:
    Vector2 _get_minimum_size() const override;
    void _sort_children() override;

  private:
    struct Tracks {
        std::vector<float> widths, heights;
        std::vector<bool> col_expand, row_expand;
    };
    Tracks measure() const;
    int _columns;
};

// A container drawing the "panel" style box behind children placed inside its content margins.
class PanelContainer : public Container {
  public:
    explicit PanelContainer(std::string name = "");
    std::string get_theme_type() const override { return "PanelContainer"; }

  protected:
    Vector2 _get_minimum_size() const override;
    void _sort_children() override;
    void _draw() override;
};

// Shows one child (the first visible control) through its own rectangle, scrolled vertically by the
// wheel, by dragging with the mouse or a finger, or from code. The scroll stays within the content.
class ScrollContainer : public Container {
  public:
    explicit ScrollContainer(std::string name = "");
    std::string get_theme_type() const override { return "ScrollContainer"; }

    void set_scroll_vertical(float v);
    float get_scroll_vertical() const { return _scroll; }
    float get_max_scroll() const;
    void scroll_to_end() { set_scroll_vertical(get_max_scroll()); }
    void set_wheel_step(float step) { _wheel_step = step; }
    // Scrolls just enough to show a descendant's rectangle.
    void ensure_control_visible(const Control& control);

  protected:
    Vector2 _get_minimum_size() const override;
    void _sort_children() override;
    void _gui_input(InputEvent& event) override;

  private:
    float _scroll = 0.0f;
    float _wheel_step = 40.0f;
    float _content_height = 0.0f;
    bool _dragging = false;
};

} // namespace vordane
