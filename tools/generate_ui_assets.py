#!/usr/bin/env python3
"""Battle HUD assets: the movement-point dots, the heat icon, the eye icon and the UI theme.

Usage: python3 tools/generate_ui_assets.py [--out REPO_ROOT]

Writes assets/ui/mp_dot_filled.svg, assets/ui/mp_dot_empty.svg, assets/ui/heat_icon.svg,
assets/ui/eye_icon.svg and assets/themes/vordane_theme.json. The dots are drawn near-white because the HUD
tints them (green for points left, grey for points spent). Deterministic: a rerun rewrites the same bytes.
"""

import argparse
import json
import os

from asset_common import Svg, pts


def mp_dot_filled(path):
    s = Svg(32, 32)
    fill = s.radial(12, 11, 16, [(0.0, "#ffffff", 1.0), (0.7, "#e6e6e6", 1.0), (1.0, "#b8b8b8", 1.0)])
    s.add("circle", cx=16, cy=16, r=13, fill=fill, stroke="#ffffff", stroke_width=2)
    s.add("circle", cx=12, cy=11, r=4, fill="#ffffff", fill_opacity=0.8)
    s.save(path)


def mp_dot_empty(path):
    s = Svg(32, 32)
    s.add("circle", cx=16, cy=16, r=12, fill="#ffffff", fill_opacity=0.15, stroke="#ffffff", stroke_width=3)
    s.save(path)


def heat_icon(path):
    s = Svg(32, 32)
    outer = s.linear(16, 2, 16, 30, [(0.0, "#ffd24a", 1.0), (0.5, "#ff7a1a", 1.0), (1.0, "#d42a0a", 1.0)])
    inner = s.linear(16, 12, 16, 29, [(0.0, "#fff6c0", 1.0), (1.0, "#ffb52e", 1.0)])
    flame = [(16, 2), (20, 9), (25, 14), (26, 21), (23, 27), (16, 30), (9, 27), (6, 21), (8, 15), (11, 17),
             (12, 11)]
    s.add("polygon", points=pts(flame), fill=outer, stroke="#7a1804", stroke_width=1)
    core = [(16, 13), (19, 19), (20, 24), (16, 28), (12, 24), (13, 19)]
    s.add("polygon", points=pts(core), fill=inner)
    s.save(path)


def eye_icon(path):
    s = Svg(64, 64)
    white = s.linear(32, 18, 32, 46, [(0.0, "#e8f4ff", 1.0), (1.0, "#a8cce8", 1.0)])
    upper = [(4, 32), (12, 24), (22, 19), (32, 17), (42, 19), (52, 24), (60, 32)]
    lower = [(52, 40), (42, 45), (32, 47), (22, 45), (12, 40)]
    s.add("polygon", points=pts(upper + lower), fill=white, stroke="#4d9fe6", stroke_width=3)
    iris = s.radial(32, 32, 11, [(0.0, "#7fd4ff", 1.0), (1.0, "#1f6fb8", 1.0)])
    s.add("circle", cx=32, cy=32, r=11, fill=iris)
    s.add("circle", cx=32, cy=32, r=5, fill="#0b1a2a")
    s.add("circle", cx=28, cy=28, r=2.5, fill="#ffffff", fill_opacity=0.9)
    s.save(path)


def box(bg, border=None, width=0, radius=0, margins=None):
    b = {"bg_color": bg}
    if border is not None:
        b["border_color"] = border
        b["border_width"] = width
    if radius:
        b["corner_radius"] = radius
    if margins is not None:
        b["content_margin"] = margins
    return b


def theme(path):
    text = [0.9, 0.95, 1.0, 1.0]
    dim = [0.45, 0.5, 0.55, 1.0]
    edge = [0.3, 0.6, 0.9, 0.9]
    pad = [10, 5, 10, 5]
    button = {
        "colors": {"font_color": text, "font_disabled_color": dim, "font_hover_color": [1, 1, 1, 1],
                   "font_pressed_color": [0.8, 0.95, 1.0, 1.0]},
        "styleboxes": {
            "normal": box([0.1, 0.15, 0.22, 0.92], edge, 2, 6, pad),
            "hover": box([0.15, 0.22, 0.32, 0.95], [0.45, 0.75, 1.0, 1.0], 2, 6, pad),
            "pressed": box([0.15, 0.35, 0.55, 0.95], [0.5, 0.8, 1.0, 1.0], 2, 6, pad),
            "disabled": box([0.07, 0.09, 0.12, 0.85], [0.2, 0.25, 0.3, 0.6], 2, 6, pad),
        },
    }
    data = {
        "types": {
            "Button": button,
            "Label": {"colors": {"font_color": text}},
            "LineEdit": {
                "colors": {"font_color": text, "font_placeholder_color": [0.5, 0.6, 0.7, 0.7],
                           "caret_color": [0.7, 0.9, 1.0, 1.0]},
                "styleboxes": {"normal": box([0.05, 0.08, 0.12, 0.9], [0.2, 0.4, 0.6, 0.8], 1, 4, [6, 4, 6, 4])},
            },
            "HSlider": {
                "colors": {"grabber_color": [0.7, 0.9, 1.0, 1.0], "grabber_highlight_color": [1, 1, 1, 1]},
                "constants": {"grabber_radius": 10},
                "styleboxes": {
                    "slider": box([0.08, 0.12, 0.18, 0.9], [0.2, 0.4, 0.6, 0.8], 1, 4),
                    "grabber_area": box([0.3, 0.6, 0.9, 0.9], None, 0, 4),
                },
            },
            "Panel": {"styleboxes": {"panel": box([0.05, 0.08, 0.12, 0.85], [0.2, 0.4, 0.6, 0.8], 2, 8)}},
        }
    }
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write(json.dumps(data, indent=2) + "\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.dirname(here), help="repository root (default: parent of tools/)")
    args = parser.parse_args()
    ui = os.path.join(args.out, "assets", "ui")
    mp_dot_filled(os.path.join(ui, "mp_dot_filled.svg"))
    mp_dot_empty(os.path.join(ui, "mp_dot_empty.svg"))
    heat_icon(os.path.join(ui, "heat_icon.svg"))
    eye_icon(os.path.join(ui, "eye_icon.svg"))
    theme(os.path.join(args.out, "assets", "themes", "vordane_theme.json"))


if __name__ == "__main__":
    main()
