#!/usr/bin/env python3
"""Paper-doll images: one structure and one armor picture per unit location.

Usage: python3 tools/generate_paper_doll_assets.py [--out REPO_ROOT]

Writes assets/ui/paper_doll/<location>_structure.svg and <location>_armor.svg for the eight locations
(head, torso_center, torso_left, torso_right, arm_left, arm_right, leg_left, leg_right). Every picture
covers the whole 120 x 170 figure and holds only its own location, so the doll stacks them all on one
rectangle. They are drawn near-white: the doll tints each by how much of it is left (opaque for the
structure, translucent for the armor lying over it). The left-hand locations lie on the left of the
picture. Deterministic: a rerun rewrites the same bytes.
"""

import argparse
import os

from asset_common import Svg, pts

WIDTH, HEIGHT = 120, 170

# (x, y, w, h) of each location's armor plate in the figure.
LOCATIONS = {
    "head": (50, 6, 20, 20),
    "torso_center": (43, 28, 34, 50),
    "torso_left": (25, 32, 17, 42),
    "torso_right": (78, 32, 17, 42),
    "arm_left": (7, 34, 16, 56),
    "arm_right": (97, 34, 16, 56),
    "leg_left": (36, 80, 21, 84),
    "leg_right": (63, 80, 21, 84),
}


def plate(x, y, w, h, chamfer):
    """An armor plate: a rectangle with its corners cut off."""
    c = chamfer
    return [(x + c, y), (x + w - c, y), (x + w, y + c), (x + w, y + h - c), (x + w - c, y + h), (x + c, y + h),
            (x, y + h - c), (x, y + c)]


def armor(path, box):
    x, y, w, h = box
    s = Svg(WIDTH, HEIGHT)
    shade = s.linear(x, y, x + w, y + h, [(0.0, "#ffffff", 1.0), (1.0, "#d8d8d8", 1.0)])
    s.add("polygon", points=pts(plate(x, y, w, h, min(w, h) * 0.22)), fill=shade, stroke="#ffffff",
          stroke_width=1.5)
    s.save(path)


def structure(path, box):
    x, y, w, h = box
    inset = max(3.0, min(w, h) * 0.2)
    ix, iy, iw, ih = x + inset, y + inset, w - 2 * inset, h - 2 * inset
    s = Svg(WIDTH, HEIGHT)
    s.add("rect", x=ix, y=iy, width=iw, height=ih, rx=1.5, fill="#f0f0f0", stroke="#ffffff", stroke_width=1)
    # Ribs across the frame, so a tinted structure reads as the inner skeleton, not a second plate.
    step = 6.0
    yy = iy + step
    while yy < iy + ih - 1:
        s.add("line", x1=ix + 1, y1=yy, x2=ix + iw - 1, y2=yy, stroke="#9a9a9a", stroke_width=1)
        yy += step
    s.save(path)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.dirname(here), help="repository root (default: parent of tools/)")
    args = parser.parse_args()
    out = os.path.join(args.out, "assets", "ui", "paper_doll")
    for name, box in LOCATIONS.items():
        structure(os.path.join(out, name + "_structure.svg"), box)
        armor(os.path.join(out, name + "_armor.svg"), box)


if __name__ == "__main__":
    main()
