#!/usr/bin/env python3
"""Generates the unit and effect art of Vordane.

Writes, relative to the repository root:
  assets/sprites/mechs/red/<class>/mech_<i>.png   directional mech sprites, 128 x 128 RGBA,
                                                   class = light, medium, assault; i = 0..7
  assets/sprites/effects/*.svg                     projectiles, beams, muzzle flash, impacts,
                                                   explosion and shutdown smoke

Only the Python standard library is used; the mechs are small 3D models built from boxes and
cylinders and drawn by the software rasteriser below (z-buffer, 4 x 4 supersampling, flat shading,
ink outlines). Nothing is random, so running the script twice gives byte-identical files.

The eight images of a set are directions on the board, clockwise from north (up on screen):
image 0 north, 1 north-east, 2 east, 3 south-east, 4 south, 5 south-west, 6 west, 7 north-west.
The battle shows images 0, 1, 3, 4, 5 and 7 for the six hex facings; images 1, 3, 5 and 7 point
along the hex-side directions (60 degrees from north or south on screen), so the picture and the
facing tick agree. The sprite is centred on the unit's hex centre: the feet stand 22 px below the
image centre and the body rises above it.

Usage: python3 tools/generate_unit_assets.py [--out REPO_ROOT] [--only-effects]
"""

import argparse
import math
import os

from asset_common import Svg, pts, write_png

# --------------------------------------------------------------------------------------------
# Small vector helpers


def v_add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def v_sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def v_mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def v_dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def v_cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def v_norm(a):
    n = math.sqrt(v_dot(a, a))
    return (a[0] / n, a[1] / n, a[2] / n) if n > 1e-12 else (0.0, 0.0, 0.0)


# --------------------------------------------------------------------------------------------
# Materials: base colour and how much light they need (glass and glow are partly self-lit)

MATERIALS = {
    "paint": ((186, 46, 40), 0.0),
    "paint_dark": ((132, 32, 30), 0.0),
    "frame": ((78, 80, 88), 0.0),
    "metal": ((140, 142, 150), 0.0),
    "gun": ((60, 62, 70), 0.0),
    "hole": ((16, 16, 18), 0.0),
    "glass": ((96, 214, 242), 0.55),
    "glass_hi": ((214, 248, 255), 0.7),
    "accent": ((236, 184, 44), 0.0),
    "glow": ((255, 150, 60), 0.9),
}
OUTLINE_RGB = (24, 18, 20)

# Board light: from the upper left and a little towards the viewer.
LIGHT = v_norm((-0.55, -0.45, 0.72))
AMBIENT = 0.42
DIFFUSE = 0.66
PITCH = math.radians(40.0)  # the camera looks down 40 degrees
SIN_P = math.sin(PITCH)
COS_P = math.cos(PITCH)


class Model:
    """A list of convex solids in mech-local coordinates: x right, y forward, z up, feet at z = 0."""

    def __init__(self):
        self.solids = []  # (vertices, faces, material)

    def solid(self, verts, faces, mat):
        self.solids.append((verts, faces, mat))

    def hexa(self, corners, mat):
        """Eight corners in the order of a box: bit 0 = +x, bit 1 = +y, bit 2 = +z."""
        faces = [[0, 2, 6, 4], [1, 5, 7, 3], [0, 4, 5, 1], [2, 3, 7, 6], [0, 1, 3, 2], [4, 6, 7, 5]]
        self.solid(list(corners), faces, mat)

    def box(self, center, size, mat, taper=(1.0, 1.0), shift=(0.0, 0.0), tilt=0.0):
        """Axis-aligned box; the top face can be scaled (taper x, y) and shifted (x, y).

        tilt rotates the whole box about the x axis through its centre (degrees, + leans forward).
        """
        cx, cy, cz = center
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
        corners = []
        for i in range(8):
            top = bool(i & 4)
            sx = hx * (taper[0] if top else 1.0)
            sy = hy * (taper[1] if top else 1.0)
            x = (sx if i & 1 else -sx) + (shift[0] if top else 0.0)
            y = (sy if i & 2 else -sy) + (shift[1] if top else 0.0)
            z = hz if top else -hz
            if tilt:
                a = math.radians(tilt)
                y, z = y * math.cos(a) + z * math.sin(a), -y * math.sin(a) + z * math.cos(a)
            corners.append((cx + x, cy + y, cz + z))
        self.hexa(corners, mat)

    def limb(self, p0, p1, w0, d0, mat, w1=None, d1=None):
        """A box from p0 to p1, w across (local x), d in the other direction; optionally tapered."""
        w1 = w0 if w1 is None else w1
        d1 = d0 if d1 is None else d1
        a = v_norm(v_sub(p1, p0))
        s = v_norm(v_sub((1.0, 0.0, 0.0), v_mul(a, a[0])))
        t = v_cross(a, s)
        corners = []
        for i in range(8):
            p, w, d = (p1, w1, d1) if i & 4 else (p0, w0, d0)
            q = v_add(p, v_mul(s, (w / 2) if i & 1 else (-w / 2)))
            q = v_add(q, v_mul(t, (d / 2) if i & 2 else (-d / 2)))
            corners.append(q)
        self.hexa(corners, mat)

    def cylinder(self, p0, p1, r0, mat, r1=None, seg=10, cap_mat=None):
        r1 = r0 if r1 is None else r1
        a = v_norm(v_sub(p1, p0))
        helper = (0.0, 0.0, 1.0) if abs(a[2]) < 0.9 else (1.0, 0.0, 0.0)
        u = v_norm(v_cross(a, helper))
        w = v_cross(a, u)
        verts = []
        for k in range(seg):
            ang = math.tau * (k + 0.5) / seg
            off = v_add(v_mul(u, math.cos(ang)), v_mul(w, math.sin(ang)))
            verts.append(v_add(p0, v_mul(off, r0)))
        for k in range(seg):
            ang = math.tau * (k + 0.5) / seg
            off = v_add(v_mul(u, math.cos(ang)), v_mul(w, math.sin(ang)))
            verts.append(v_add(p1, v_mul(off, r1)))
        faces = [[k, (k + 1) % seg, seg + (k + 1) % seg, seg + k] for k in range(seg)]
        faces.append(list(range(seg)))
        self.solid(verts, faces, mat)
        if cap_mat is None:
            self.solid(verts, [list(range(seg, 2 * seg))], mat)
        else:
            # A dark bore inside the end cap reads as a muzzle.
            self.solid(verts, [list(range(seg, 2 * seg))], mat)
            inner = [v_add(p1, v_add(v_mul(v_sub(verts[seg + k], p1), 0.55), v_mul(a, 0.05))) for k in range(seg)]
            self.solid(inner + [v_add(p1, v_mul(a, -1.0))], [list(range(seg))], cap_mat)

    def mirror_x(self, fn):
        """Calls fn(sign) for the left (-1) and right (+1) side."""
        fn(-1.0)
        fn(1.0)


def missile_rack(m, center, size, rows, cols, mat="paint_dark"):
    """A launcher box with tube openings on its front face (+y)."""
    m.box(center, size, mat)
    cx, cy, cz = center
    sx, sy, sz = size
    front = cy + sy / 2
    for r in range(rows):
        for c in range(cols):
            x = cx - sx / 2 + sx * (c + 0.5) / cols
            z = cz - sz / 2 + sz * (r + 0.5) / rows
            m.box((x, front + 0.15, z), (sx / cols * 0.55, 0.5, sz / rows * 0.55), "hole")


# --------------------------------------------------------------------------------------------
# The three weight classes


def build_light():
    """Light: a slim reverse-jointed walker with a round cockpit pod and two small guns."""
    m = Model()

    def leg(sgn):
        x = 7.5 * sgn
        hip = (x, 0.0, 33.0)
        knee = (x * 1.1, 8.0, 22.0)
        heel = (x * 1.1, -5.0, 11.0)
        ankle = (x * 1.1, 0.5, 3.0)
        m.box((x * 0.95, 0.0, 33.0), (6.0, 8.0, 7.0), "frame")  # hip joint
        m.limb(hip, knee, 5.5, 6.5, "paint", 4.5, 5.5)  # thigh
        m.cylinder((knee[0] - 3.0 * sgn, knee[1], knee[2]), (knee[0] + 3.0 * sgn, knee[1], knee[2]), 3.0, "metal")
        m.limb(knee, heel, 4.0, 4.0, "frame", 3.5, 3.5)  # shin
        m.cylinder((heel[0] - 2.4 * sgn, heel[1], heel[2]), (heel[0] + 2.4 * sgn, heel[1], heel[2]), 2.4, "metal")
        m.limb(heel, ankle, 3.0, 3.0, "frame")  # metatarsal
        m.box((ankle[0], 2.5, 1.2), (6.5, 12.0, 2.4), "gun", taper=(0.8, 0.8))  # foot with toes forward
        m.box((ankle[0], -3.5, 1.0), (3.0, 4.0, 2.0), "gun")  # spur

    m.mirror_x(leg)
    # Pelvis and the cockpit pod above it.
    m.box((0.0, 0.0, 33.0), (10.0, 9.0, 6.0), "frame")
    m.box((0.0, -1.0, 42.0), (19.0, 21.0, 13.0), "paint", taper=(0.8, 0.75), shift=(0.0, 0.5))
    m.box((0.0, 10.5, 41.0), (14.0, 6.0, 9.0), "paint", taper=(0.7, 0.5), shift=(0.0, -1.5))  # nose
    m.box((0.0, 10.5, 43.5), (10.0, 6.2, 4.5), "glass", taper=(0.8, 0.6), shift=(0.0, -1.0))  # canopy
    m.box((-1.8, 12.4, 44.0), (2.4, 1.2, 2.0), "glass_hi")
    m.box((0.0, -8.0, 45.0), (8.0, 6.0, 6.0), "frame")  # engine hump
    m.box((0.0, -11.2, 45.0), (5.0, 0.8, 2.0), "glow")
    m.limb((-3.5, -9.0, 48.0), (-4.5, -13.0, 58.0), 0.8, 0.8, "metal")  # antenna

    def gun(sgn):
        x = 12.5 * sgn
        m.box((x, 1.0, 41.0), (5.0, 10.0, 6.0), "paint_dark")
        m.cylinder((x, 5.0, 42.0), (x, 17.0, 42.0), 1.3, "gun", cap_mat="hole")
        m.cylinder((x, 5.0, 39.5), (x, 13.0, 39.5), 1.0, "gun", cap_mat="hole")

    m.mirror_x(gun)
    m.box((0.0, 2.0, 48.6), (7.0, 5.0, 1.2), "accent")  # stripe on the pod's back
    return m


def build_medium():
    """Medium: a balanced humanoid with an autocannon arm, a laser arm and a shoulder launcher."""
    m = Model()

    def leg(sgn):
        x = 8.5 * sgn
        fwd = 2.5 if sgn < 0 else -1.5  # left foot a little forward
        m.box((x, fwd, 33.0), (9.0, 10.0, 7.0), "frame")  # hip
        m.limb((x, fwd, 34.0), (x * 1.05, fwd + 4.0, 19.0), 9.0, 10.0, "paint", 7.5, 8.5)  # thigh
        m.box((x * 1.05, fwd + 5.0, 18.0), (7.0, 5.0, 6.0), "metal")  # knee guard
        m.limb((x * 1.05, fwd + 3.5, 19.0), (x * 1.08, fwd, 4.0), 7.0, 8.0, "paint_dark", 6.5, 7.0)  # shin
        m.box((x * 1.08, fwd + 2.0, 1.8), (8.5, 14.0, 3.6), "gun", taper=(0.85, 0.8))  # foot

    m.mirror_x(leg)
    m.box((0.0, 0.0, 35.0), (12.0, 10.0, 7.0), "frame")  # pelvis
    # Torso: a chest that narrows at the waist, slightly hunched forward.
    m.box((0.0, 0.5, 41.0), (16.0, 13.0, 6.0), "frame")  # waist
    m.box((0.0, 0.5, 51.5), (28.0, 18.0, 15.0), "paint", taper=(1.0, 0.85), shift=(0.0, 0.5))
    m.box((0.0, 8.8, 50.0), (18.0, 2.5, 10.0), "paint_dark")  # chest plate
    m.box((0.0, 10.2, 50.0), (10.0, 0.6, 2.0), "accent")
    m.box((0.0, -9.5, 52.0), (16.0, 3.0, 10.0), "frame")  # back pack
    m.box((-4.0, -11.2, 52.0), (3.0, 0.6, 6.0), "glow")
    m.box((4.0, -11.2, 52.0), (3.0, 0.6, 6.0), "glow")
    # Head with a wide visor.
    m.box((0.0, 3.0, 62.0), (10.0, 10.0, 7.0), "paint", taper=(0.85, 0.8))
    m.box((0.0, 8.0, 62.5), (8.5, 1.6, 2.8), "glass")
    m.box((-1.5, 8.9, 63.2), (3.0, 0.5, 0.9), "glass_hi")

    # Right arm: autocannon.
    m.box((17.5, 0.0, 56.0), (8.0, 11.0, 8.0), "paint_dark", taper=(0.9, 0.9))  # shoulder
    m.limb((18.5, 0.0, 53.0), (19.0, 3.0, 43.0), 6.0, 6.0, "frame")  # upper arm
    m.box((19.0, 7.0, 42.0), (7.0, 12.0, 7.0), "paint")  # forearm housing
    m.cylinder((19.0, 12.0, 42.5), (19.0, 30.0, 42.5), 2.0, "gun", cap_mat="hole")
    m.cylinder((19.0, 22.0, 42.5), (19.0, 25.0, 42.5), 2.6, "metal")
    # Left arm: medium laser.
    m.box((-17.5, 0.0, 56.0), (8.0, 11.0, 8.0), "paint_dark", taper=(0.9, 0.9))
    m.limb((-18.5, 0.0, 53.0), (-19.0, 3.0, 43.0), 6.0, 6.0, "frame")
    m.box((-19.0, 6.0, 42.0), (6.5, 10.0, 6.5), "paint")
    m.cylinder((-19.0, 10.0, 42.0), (-19.0, 19.0, 42.0), 1.5, "metal", cap_mat="glass")
    # Shoulder launcher on the left.
    missile_rack(m, (-12.0, -1.0, 63.0), (9.0, 10.0, 6.0), 2, 3)
    return m


def build_assault():
    """Assault: a massive, wide-shouldered walker with twin arm cannons and two launchers."""
    m = Model()

    def leg(sgn):
        x = 12.0 * sgn
        fwd = 2.0 if sgn < 0 else -1.0
        m.box((x, fwd, 32.0), (13.0, 14.0, 9.0), "frame")  # hip
        m.limb((x, fwd, 33.0), (x * 1.05, fwd + 4.0, 18.0), 13.0, 14.0, "paint", 11.0, 12.0)  # thigh
        m.box((x * 1.05, fwd + 6.5, 17.5), (10.0, 5.0, 8.0), "metal")  # knee armour
        m.limb((x * 1.05, fwd + 3.5, 18.0), (x * 1.1, fwd, 4.0), 11.0, 12.0, "paint_dark", 12.0, 12.0)  # shin
        m.box((x * 1.1, fwd + 2.0, 2.2), (14.0, 19.0, 4.4), "gun", taper=(0.85, 0.8))  # foot

    m.mirror_x(leg)
    m.box((0.0, 0.0, 34.0), (18.0, 14.0, 9.0), "frame")  # pelvis
    m.box((0.0, 0.0, 41.0), (24.0, 18.0, 6.0), "frame")  # waist
    # Broad armoured torso, a sunken cockpit at its front.
    m.box((0.0, 0.5, 54.0), (42.0, 24.0, 20.0), "paint", taper=(1.06, 0.9), shift=(0.0, 0.5))
    m.box((0.0, 12.0, 52.0), (26.0, 2.5, 14.0), "paint_dark")  # chest plate
    m.box((-9.0, 13.5, 48.0), (5.0, 0.7, 1.6), "accent")
    m.box((9.0, 13.5, 48.0), (5.0, 0.7, 1.6), "accent")
    m.box((0.0, 6.0, 66.0), (14.0, 12.0, 6.0), "paint", taper=(0.85, 0.8))  # head, sunk into the torso
    m.box((0.0, 12.0, 66.0), (11.0, 1.6, 2.6), "glass")
    m.box((-2.0, 12.9, 66.6), (3.5, 0.5, 0.9), "glass_hi")
    m.box((0.0, -12.5, 55.0), (26.0, 4.0, 14.0), "frame")  # reactor back
    for x in (-7.0, 0.0, 7.0):
        m.box((x, -14.7, 55.0), (4.0, 0.6, 9.0), "glow")

    def arm(sgn):
        x = 27.0 * sgn
        m.box((x, 0.0, 60.0), (14.0, 17.0, 12.0), "paint_dark", taper=(0.9, 0.9))  # pauldron
        m.limb((x, 0.0, 56.0), (x * 1.02, 3.0, 44.0), 9.0, 9.0, "frame")  # upper arm
        m.box((x * 1.02, 8.0, 42.0), (11.0, 16.0, 11.0), "paint")  # gun housing
        m.cylinder((x * 1.02 - 2.5 * sgn, 14.0, 44.0), (x * 1.02 - 2.5 * sgn, 32.0, 44.0), 2.4, "gun",
                   cap_mat="hole")
        m.cylinder((x * 1.02 + 2.5 * sgn, 14.0, 40.5), (x * 1.02 + 2.5 * sgn, 30.0, 40.5), 2.4, "gun",
                   cap_mat="hole")
        m.box((x * 1.02, 21.0, 42.3), (10.0, 3.0, 8.5), "metal")  # barrel clamp
        missile_rack(m, (x * 0.62, -2.0, 69.0), (12.0, 13.0, 8.0), 2, 3)  # shoulder launcher

    m.mirror_x(arm)
    return m


# Headings of the eight images on screen (degrees clockwise from north). Images 1, 3, 5 and 7 are
# the hex-side directions the six facings use.
IMAGE_SCREEN_ANGLES = [0.0, 60.0, 90.0, 120.0, 180.0, 240.0, 270.0, 300.0]


def model_heading(screen_deg):
    """Ground heading whose projection points along screen_deg (the camera shortens north-south)."""
    a = math.radians(screen_deg)
    return math.atan2(math.sin(a) * SIN_P, math.cos(a))


# --------------------------------------------------------------------------------------------
# Rasteriser

SPRITE = 128
SS = 4  # supersampling per axis
ANCHOR_Y = 86.0  # screen y of the feet, in final pixels


def render_model(model, heading, scale):
    n = SPRITE * SS
    depth = [1e9] * (n * n)
    color = [None] * (n * n)
    ident = [-1] * (n * n)
    ch = math.cos(heading)
    sh = math.sin(heading)
    view = (0.0, COS_P, -SIN_P)  # direction the camera looks along, in world space

    def to_world(p):
        x, y, z = p[0] * scale, p[1] * scale, p[2] * scale
        return (x * ch + y * sh, -x * sh + y * ch, z)

    def project(w):
        sx = (SPRITE / 2 + w[0]) * SS
        sy = (ANCHOR_Y - (w[1] * SIN_P + w[2] * COS_P)) * SS
        dz = w[1] * COS_P - w[2] * SIN_P
        return sx, sy, dz

    for sid, (verts, faces, mat) in enumerate(model.solids):
        wv = [to_world(p) for p in verts]
        centroid = v_mul((sum(p[0] for p in wv), sum(p[1] for p in wv), sum(p[2] for p in wv)), 1.0 / len(wv))
        pv = [project(p) for p in wv]
        base, selflit = MATERIALS[mat]
        for face in faces:
            if len(face) < 3:
                continue
            # Newell normal, oriented away from the solid's centroid.
            nx = ny = nz = 0.0
            for i in range(len(face)):
                a = wv[face[i]]
                b = wv[face[(i + 1) % len(face)]]
                nx += (a[1] - b[1]) * (a[2] + b[2])
                ny += (a[2] - b[2]) * (a[0] + b[0])
                nz += (a[0] - b[0]) * (a[1] + b[1])
            normal = v_norm((nx, ny, nz))
            if normal == (0.0, 0.0, 0.0):
                continue
            fc = v_mul((sum(wv[i][0] for i in face), sum(wv[i][1] for i in face), sum(wv[i][2] for i in face)),
                       1.0 / len(face))
            if v_dot(normal, v_sub(fc, centroid)) < 0:
                normal = v_mul(normal, -1.0)
            if v_dot(normal, view) >= 0:
                continue  # faces away from the camera
            lam = max(0.0, v_dot(normal, LIGHT))
            shade = AMBIENT + DIFFUSE * lam + 0.08 * normal[2]
            shade = shade * (1.0 - selflit) + selflit * 1.05
            rgb = (min(255.0, base[0] * shade), min(255.0, base[1] * shade), min(255.0, base[2] * shade))
            for k in range(1, len(face) - 1):
                _raster_triangle(pv[face[0]], pv[face[k]], pv[face[k + 1]], rgb, sid, depth, color, ident, n)
    return depth, color, ident


def _raster_triangle(a, b, c, rgb, sid, depth, color, ident, n):
    ax, ay, az = a
    bx, by, bz = b
    cx, cy, cz = c
    area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax)
    if abs(area) < 1e-9:
        return
    x0 = max(0, int(math.floor(min(ax, bx, cx))))
    x1 = min(n - 1, int(math.ceil(max(ax, bx, cx))))
    y0 = max(0, int(math.floor(min(ay, by, cy))))
    y1 = min(n - 1, int(math.ceil(max(ay, by, cy))))
    inv = 1.0 / area
    for y in range(y0, y1 + 1):
        py = y + 0.5
        row = y * n
        for x in range(x0, x1 + 1):
            px = x + 0.5
            w0 = ((bx - px) * (cy - py) - (by - py) * (cx - px)) * inv
            if w0 < 0:
                continue
            w1 = ((cx - px) * (ay - py) - (cy - py) * (ax - px)) * inv
            if w1 < 0:
                continue
            w2 = 1.0 - w0 - w1
            if w2 < 0:
                continue
            z = w0 * az + w1 * bz + w2 * cz
            i = row + x
            if z < depth[i]:
                depth[i] = z
                color[i] = rgb
                ident[i] = sid


def compose_sprite(depth, color, ident, shadow_rx, shadow_ry):
    """Ink outlines at the supersampled level, then downsampling with a soft ground shadow."""
    n = SPRITE * SS
    r = SS - 1  # outline reach in samples (just under one final pixel)
    ink = [False] * (n * n)
    offsets = [(dx, dy) for dy in range(-r, r + 1) for dx in range(-r, r + 1)
               if (dx or dy) and dx * dx + dy * dy <= r * r]
    crease = 2.5  # depth step between two solids that gets a line
    # Silhouette line: empty samples within r of a covered one (square dilation, two passes).
    covered = [1 if sid >= 0 else 0 for sid in ident]
    horiz = [0] * (n * n)
    for y in range(n):
        row = y * n
        for x in range(n):
            if covered[row + x]:
                for xx in range(max(0, x - r), min(n, x + r + 1)):
                    horiz[row + xx] = 1
    for x in range(n):
        for y in range(n):
            if horiz[y * n + x]:
                for yy in range(max(0, y - r), min(n, y + r + 1)):
                    j = yy * n + x
                    if not covered[j]:
                        ink[j] = True
    inner_offsets = offsets[::2]
    for y in range(n):
        row = y * n
        for x in range(n):
            i = row + x
            sid = ident[i]
            if sid < 0:
                continue
            d = depth[i]
            for dx, dy in inner_offsets:
                xx, yy = x + dx, y + dy
                if 0 <= xx < n and 0 <= yy < n:
                    j = yy * n + xx
                    if ident[j] >= 0 and ident[j] != sid and d - depth[j] > crease:
                        ink[i] = True  # this sample lies behind a nearer solid's edge
                        break
    px = []
    scx, scy = SPRITE / 2 + 1.5, ANCHOR_Y + 0.5
    for fy in range(SPRITE):
        for fx in range(SPRITE):
            r_ = g_ = b_ = a_ = 0.0
            for sy in range(SS):
                row = (fy * SS + sy) * n + fx * SS
                for sx in range(SS):
                    i = row + sx
                    if ink[i]:
                        r_ += OUTLINE_RGB[0]
                        g_ += OUTLINE_RGB[1]
                        b_ += OUTLINE_RGB[2]
                        a_ += 1.0
                    elif ident[i] >= 0:
                        c = color[i]
                        r_ += c[0]
                        g_ += c[1]
                        b_ += c[2]
                        a_ += 1.0
            cov = a_ / (SS * SS)
            # Ground shadow under the mech (premultiplied black, behind the picture).
            ex = (fx + 0.5 - scx) / shadow_rx
            ey = (fy + 0.5 - scy) / shadow_ry
            e = ex * ex + ey * ey
            sh_a = 0.38 * max(0.0, min(1.0, (1.0 - e) * 2.5))
            if a_ > 0:
                cr, cg, cb = r_ / a_, g_ / a_, b_ / a_
            else:
                cr = cg = cb = 0.0
            out_a = cov + sh_a * (1.0 - cov)
            if out_a <= 0.0:
                px.extend((0, 0, 0, 0))
                continue
            # Shadow is black, so only the picture contributes colour.
            k = cov / out_a
            px.append(int(round(cr * k)))
            px.append(int(round(cg * k)))
            px.append(int(round(cb * k)))
            px.append(int(round(out_a * 255)))
    return px


MECH_CLASSES = [
    # folder, builder, model scale, shadow radii (x, y) in final pixels
    ("light", build_light, 1.1, 17.0, 7.5),
    ("medium", build_medium, 1.0, 20.0, 8.5),
    ("assault", build_assault, 1.12, 30.0, 12.0),
]


def generate_mechs(root, verbose=True):
    for folder, builder, scale, srx, sry in MECH_CLASSES:
        model = builder()
        for index, angle in enumerate(IMAGE_SCREEN_ANGLES):
            depth, color, ident = render_model(model, model_heading(angle), scale)
            px = compose_sprite(depth, color, ident, srx, sry)
            path = os.path.join(root, "assets", "sprites", "mechs", "red", folder, "mech_%d.png" % index)
            write_png(path, SPRITE, SPRITE, px, 4)
            if verbose:
                print("wrote", os.path.relpath(path, root))


# --------------------------------------------------------------------------------------------
# Effect pictures (SVG, basic shapes and gradients only so nanosvg renders them)


def star(cx, cy, n, r_out, r_in, phase=0.0, jitter=None):
    """Points of an n-pointed star; jitter: optional list of per-point radius factors."""
    out = []
    for k in range(2 * n):
        a = phase + math.pi * k / n
        r = r_out if k % 2 == 0 else r_in
        if jitter is not None and k % 2 == 0:
            r *= jitter[(k // 2) % len(jitter)]
        out.append((cx + math.cos(a) * r, cy + math.sin(a) * r))
    return out


# Beams are stretched along x over the shot's length and 4 times across, so they stay thin here.


def fx_laser():
    svg = Svg(64, 5)
    glow = svg.linear(0, 0, 0, 5, [(0.0, "#ff1a0a", 0.0), (0.25, "#ff2a14", 0.6), (0.5, "#ffb0a0", 1.0),
                                   (0.75, "#ff2a14", 0.6), (1.0, "#ff1a0a", 0.0)])
    svg.add("rect", x=0, y=0, width=64, height=5, fill=glow)
    svg.add("rect", x=0, y=2.1, width=64, height=0.8, fill="#ffffff")
    return svg


def fx_ppc():
    svg = Svg(64, 8)
    glow = svg.linear(0, 0, 0, 8, [(0.0, "#3a7dff", 0.0), (0.3, "#4a9dff", 0.7), (0.5, "#d8f0ff", 1.0),
                                   (0.7, "#4a9dff", 0.7), (1.0, "#3a7dff", 0.0)])
    svg.add("rect", x=0, y=0, width=64, height=8, fill=glow)
    # Crackling arcs around the core.
    zig = [(0, 4.0), (6, 2.2), (11, 5.6), (17, 3.0), (23, 5.2), (29, 1.8), (35, 4.8), (41, 2.4), (47, 5.8),
           (53, 3.2), (58, 5.0), (64, 4.0)]
    svg.add("polyline", points=pts(zig), fill="none", stroke="#ffffff", stroke_width=0.8, stroke_linejoin="round")
    zig2 = [(0, 4.0), (5, 5.4), (12, 2.6), (18, 5.0), (25, 2.2), (31, 5.6), (38, 3.0), (44, 5.2), (50, 2.0),
            (57, 4.6), (64, 4.0)]
    svg.add("polyline", points=pts(zig2), fill="none", stroke="#a8dcff", stroke_width=0.6, stroke_opacity=0.8,
            stroke_linejoin="round")
    return svg


def fx_ballistic():
    """An autocannon shell with its tracer, pointing to +x."""
    svg = Svg(16, 6)
    trail = svg.linear(0, 0, 11, 0, [(0.0, "#ff9a20", 0.0), (1.0, "#ffd060", 0.9)])
    svg.add("polygon", points=pts([(0, 3), (10, 1.4), (10, 4.6)]), fill=trail)
    body = svg.linear(0, 1, 0, 5, [(0.0, "#fff2b0", 1.0), (0.5, "#e0a030", 1.0), (1.0, "#8a5a18", 1.0)])
    svg.add("path", d="M8,1.5 L12.5,1.5 Q15.5,3 12.5,4.5 L8,4.5 Z", fill=body, stroke="#3a2408",
            stroke_width=0.5)
    return svg


def fx_missile():
    """A missile with fins and exhaust flame, nose to +x."""
    svg = Svg(20, 8)
    flame = svg.linear(0, 0, 7, 0, [(0.0, "#ff5a10", 0.0), (0.6, "#ff9a30", 0.9), (1.0, "#fff0a0", 1.0)])
    svg.add("polygon", points=pts([(0, 4), (7, 2.4), (7, 5.6)]), fill=flame)
    body = svg.linear(0, 2.5, 0, 5.5, [(0.0, "#f0f0f4", 1.0), (0.6, "#a0a2aa", 1.0), (1.0, "#5a5c64", 1.0)])
    svg.add("polygon", points=pts([(6.5, 1.2), (9.5, 2.6), (9.5, 5.4), (6.5, 6.8)]), fill="#7a7c84",
            stroke="#24262a", stroke_width=0.4)
    svg.add("path", d="M7,2.6 L16,2.6 Q19.5,4 16,5.4 L7,5.4 Z", fill=body, stroke="#24262a", stroke_width=0.5)
    svg.add("path", d="M16,2.6 Q19.5,4 16,5.4 Z", fill="#c8322a")
    return svg


def fx_gauss():
    """A gauss slug: a bright metal ball with a blue magnetic streak behind it."""
    svg = Svg(16, 8)
    streak = svg.linear(0, 0, 10, 0, [(0.0, "#60b0ff", 0.0), (1.0, "#b0e0ff", 0.85)])
    svg.add("polygon", points=pts([(0, 4), (10, 1.5), (10, 6.5)]), fill=streak)
    for x in (3.5, 6.5):
        svg.add("ellipse", cx=x, cy=4, rx=0.8, ry=2.6, fill="none", stroke="#d8f0ff", stroke_width=0.5,
                stroke_opacity=0.8)
    ball = svg.radial(10.8, 2.8, 4.5, [(0.0, "#ffffff", 1.0), (0.4, "#c8ccd6", 1.0), (1.0, "#50545e", 1.0)])
    svg.add("circle", cx=12, cy=4, r=3.2, fill=ball, stroke="#1c2030", stroke_width=0.5)
    return svg


def fx_muzzle_flash():
    """Flash pointing to +x (the sprite is rotated to the shot's direction)."""
    svg = Svg(16, 16)
    halo = svg.radial(7, 8, 8, [(0.0, "#fff6c0", 0.9), (0.5, "#ffb030", 0.55), (1.0, "#ff6010", 0.0)])
    svg.add("circle", cx=7, cy=8, r=8, fill=halo)
    svg.add("polygon", points=pts([(3, 8), (8, 4.5), (16, 8), (8, 11.5)]), fill="#ffc040", fill_opacity=0.9)
    svg.add("polygon", points=pts([(6, 8), (9, 2), (10.5, 7), (9, 14), (10.5, 9)]), fill="#ffd870",
            fill_opacity=0.85)
    svg.add("polygon", points=pts([(5, 8), (9, 6.3), (14, 8), (9, 9.7)]), fill="#ffffff")
    return svg


def fx_impact_hit():
    svg = Svg(24, 24)
    halo = svg.radial(12, 12, 12, [(0.0, "#fff8d0", 1.0), (0.35, "#ffb030", 0.9), (0.7, "#ff5a10", 0.5),
                                   (1.0, "#c02000", 0.0)])
    svg.add("circle", cx=12, cy=12, r=12, fill=halo)
    svg.add("polygon", points=pts(star(12, 12, 8, 10.5, 4.0, 0.2, [1.0, 0.7, 0.9, 0.65, 1.0, 0.75, 0.85, 0.6])),
            fill="#ffcc40", fill_opacity=0.9)
    svg.add("polygon", points=pts(star(12, 12, 6, 6.0, 2.6, 0.6)), fill="#ffffff")
    for a, l in ((0.3, 11.5), (1.4, 10.0), (2.5, 11.0), (3.6, 9.5), (4.6, 11.5), (5.6, 10.0)):
        x0, y0 = 12 + math.cos(a) * 6.5, 12 + math.sin(a) * 6.5
        x1, y1 = 12 + math.cos(a) * l, 12 + math.sin(a) * l
        svg.add("line", x1=x0, y1=y0, x2=x1, y2=y1, stroke="#fff0a0", stroke_width=0.8, stroke_linecap="round")
    return svg


def fx_impact_miss():
    """Dirt thrown up where the shot lands beside the target."""
    svg = Svg(24, 24)
    dust = svg.radial(12, 14, 11, [(0.0, "#b8a080", 0.85), (0.6, "#8a7456", 0.55), (1.0, "#6a5840", 0.0)])
    svg.add("ellipse", cx=12, cy=14, rx=11, ry=9, fill=dust)
    for cx, cy, r, c in ((8, 13, 4.0, "#a08a6a"), (15, 12, 4.5, "#b09a78"), (12, 9, 3.5, "#c4b090"),
                         (11, 16, 3.5, "#8a7456")):
        svg.add("circle", cx=cx, cy=cy, r=r, fill=c, fill_opacity=0.75)
    for x0, y0, x1, y1 in ((12, 12, 5, 3), (12, 12, 19, 2), (12, 12, 12, 1), (12, 12, 3, 9), (12, 12, 21, 8)):
        svg.add("line", x1=x0, y1=y0, x2=x1, y2=y1, stroke="#5a4a34", stroke_width=0.9, stroke_linecap="round",
                stroke_opacity=0.8)
    for x, y in ((5, 3), (19, 2), (12, 1), (3, 9), (21, 8)):
        svg.add("circle", cx=x, cy=y, r=1.0, fill="#4a3c2a")
    return svg


def fx_impact_critical():
    """A harder, red-white burst with long sparks: armour breached."""
    svg = Svg(24, 24)
    halo = svg.radial(12, 12, 12, [(0.0, "#ffffff", 1.0), (0.3, "#ffe070", 0.95), (0.6, "#ff3a1a", 0.7),
                                   (1.0, "#a00000", 0.0)])
    svg.add("circle", cx=12, cy=12, r=12, fill=halo)
    svg.add("polygon", points=pts(star(12, 12, 10, 11.8, 3.6, 0.0, [1.0, 0.6, 0.85, 0.55, 0.95, 0.65, 1.0,
                                                                     0.6, 0.8, 0.7])),
            fill="#ff4020", fill_opacity=0.9)
    svg.add("polygon", points=pts(star(12, 12, 8, 8.5, 3.0, 0.2)), fill="#ffd040")
    svg.add("polygon", points=pts(star(12, 12, 4, 5.5, 1.8, 0.78)), fill="#ffffff")
    svg.add("circle", cx=12, cy=12, r=2.2, fill="#ffffff")
    return svg


def fx_explosion():
    svg = Svg(40, 40)
    # Smoke ring at the edge, then a lumpy fireball, then the hot core.
    for cx, cy, r in ((10, 14, 8), (28, 12, 8.5), (32, 26, 7.5), (20, 32, 8), (8, 27, 7)):
        sm = svg.radial(cx, cy, r, [(0.0, "#4a4440", 0.7), (1.0, "#2a2624", 0.0)])
        svg.add("circle", cx=cx, cy=cy, r=r, fill=sm)
    fire = svg.radial(20, 20, 17, [(0.0, "#fffbe0", 1.0), (0.25, "#ffe060", 1.0), (0.55, "#ff8a20", 0.95),
                                   (0.85, "#d0301a", 0.7), (1.0, "#801a10", 0.0)])
    lobes = [(20, 20, 14), (13, 15, 8), (27, 14, 8), (29, 24, 7.5), (19, 28, 8), (11, 24, 7)]
    for cx, cy, r in lobes:
        svg.add("circle", cx=cx, cy=cy, r=r, fill=fire)
    svg.add("polygon", points=pts(star(20, 20, 9, 13, 6, 0.3, [1.0, 0.75, 0.9, 0.8, 1.0, 0.7, 0.95, 0.85, 0.8])),
            fill="#ffc040", fill_opacity=0.6)
    core = svg.radial(19, 19, 7, [(0.0, "#ffffff", 1.0), (0.6, "#fff0a0", 0.9), (1.0, "#ffd060", 0.0)])
    svg.add("circle", cx=19.5, cy=19.5, r=7, fill=core)
    for a in (0.4, 1.5, 2.3, 3.3, 4.2, 5.3):
        x0, y0 = 20 + math.cos(a) * 12, 20 + math.sin(a) * 12
        x1, y1 = 20 + math.cos(a) * 18.5, 20 + math.sin(a) * 18.5
        svg.add("line", x1=x0, y1=y0, x2=x1, y2=y1, stroke="#ffd070", stroke_width=1.0, stroke_linecap="round")
        svg.add("circle", cx=x1, cy=y1, r=0.9, fill="#fff0c0")
    return svg


def fx_smoke():
    """Light grey puffs; the shutdown smoke shows them grey and the heat vent tints them as steam."""
    svg = Svg(48, 48)
    puffs = [(24, 36, 11, "#8a8c90"), (14, 30, 9, "#9a9ca0"), (34, 29, 9.5, "#a2a4a8"), (22, 22, 10, "#b4b6ba"),
             (31, 16, 8, "#c4c6ca"), (18, 12, 7.5, "#cfd1d4"), (27, 7, 5.5, "#dcdee0")]
    for cx, cy, r, col in puffs:
        fill = svg.radial(cx - r * 0.3, cy - r * 0.35, r * 1.3, [(0.0, "#f4f5f6", 0.95), (0.55, col, 0.85),
                                                              (1.0, col, 0.0)])
        svg.add("circle", cx=cx, cy=cy, r=r, fill=fill)
    return svg


EFFECTS = {
    "projectile_laser": fx_laser,
    "projectile_ppc": fx_ppc,
    "projectile_ballistic": fx_ballistic,
    "projectile_missile": fx_missile,
    "projectile_gauss": fx_gauss,
    "muzzle_flash": fx_muzzle_flash,
    "impact_hit": fx_impact_hit,
    "impact_miss": fx_impact_miss,
    "impact_critical": fx_impact_critical,
    "explosion": fx_explosion,
    "smoke_shutdown": fx_smoke,
}


def generate_effects(root):
    out_dir = os.path.join(root, "assets", "sprites", "effects")
    for name, fn in EFFECTS.items():
        fn().save(os.path.join(out_dir, name + ".svg"))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.dirname(here), help="repository root (default: parent of tools/)")
    parser.add_argument("--only-effects", action="store_true", help="only write the effect pictures")
    parser.add_argument("--quiet", action="store_true")
    args = parser.parse_args()
    generate_effects(args.out)
    if not args.only_effects:
        generate_mechs(args.out, verbose=not args.quiet)


if __name__ == "__main__":
    main()
