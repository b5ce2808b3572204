#!/usr/bin/env python3
"""Generates the terrain art of Vordane.

Writes, relative to the repository root:
  assets/textures/terrain/<kind>_albedo.png   tileable colour textures (256 x 256, RGB)
  assets/textures/terrain/<kind>_normal.png   tangent-space normal maps of the same height fields
  assets/sprites/terrain/<icon>.svg           small terrain icons (64 x 64)
  assets/sprites/terrain/decorator_*.svg      decorator pictures drawn over hex tops (128 x 128)

Only the Python standard library is used. Every random choice comes from fixed seeds, so running
the script twice gives byte-identical files.

The hex renderer maps each hex's bounding box onto 1000 x 1000 texture pixels with repeat wrapping,
so one 256-pixel tile repeats about four times across a hex and is drawn minified about eight times.
The height fields therefore keep their detail coarse (features of 16 texels and more) and every
noise term is periodic on the tile, which makes the textures seamless.

Normal maps: RGB = normal * 0.5 + 0.5, red = +x (to the right), green = +y (towards the top of the
image, OpenGL convention), blue = +z (out of the surface). A flat texel is (128, 128, 255).

Usage: python3 tools/generate_terrain_assets.py [--out REPO_ROOT]
"""

import argparse
import math
import os
import random

from asset_common import Svg, pts, write_png

TEX_SIZE = 256

# Light used to bake a little relief into the albedo; it matches the board's light from the west.
BAKE_LIGHT = (-0.6, 0.25, 0.76)


# --------------------------------------------------------------------------------------------
# Periodic noise on the unit tile (u, v in [0, 1))


def _quintic(t):
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0)


class ValueNoise:
    """Value noise with `period` lattice cells per tile; wraps exactly at the tile edge."""

    def __init__(self, period, seed):
        rng = random.Random(seed)
        self.p = period
        self.table = [rng.random() for _ in range(period * period)]

    def at(self, u, v):
        p = self.p
        x = u * p
        y = v * p
        ix = math.floor(x)
        iy = math.floor(y)
        fx = _quintic(x - ix)
        fy = _quintic(y - iy)
        x0 = ix % p
        y0 = iy % p
        x1 = (x0 + 1) % p
        y1 = (y0 + 1) % p
        t = self.table
        a = t[y0 * p + x0]
        b = t[y0 * p + x1]
        c = t[y1 * p + x0]
        d = t[y1 * p + x1]
        top = a + (b - a) * fx
        bot = c + (d - c) * fx
        return top + (bot - top) * fy


class Fbm:
    """Sum of octaves of periodic value noise; result roughly in [0, 1]."""

    def __init__(self, base_period, octaves, seed, gain=0.5):
        self.layers = []
        amp = 1.0
        total = 0.0
        period = base_period
        for o in range(octaves):
            self.layers.append((ValueNoise(period, seed * 7919 + o * 104729), amp))
            total += amp
            amp *= gain
            period *= 2
        self.norm = 1.0 / total

    def at(self, u, v):
        s = 0.0
        for noise, amp in self.layers:
            s += noise.at(u, v) * amp
        return s * self.norm


class Worley:
    """Cellular noise with n x n jittered feature points per tile, wrapping at the tile edge."""

    def __init__(self, n, seed, jitter=0.85):
        rng = random.Random(seed)
        self.n = n
        self.points = []
        for j in range(n):
            for i in range(n):
                ox = 0.5 + (rng.random() - 0.5) * jitter
                oy = 0.5 + (rng.random() - 0.5) * jitter
                self.points.append(((i + ox) / n, (j + oy) / n))
        self.values = [rng.random() for _ in range(n * n)]

    def at(self, u, v):
        """Returns (f1, f2, index of nearest point, vector to nearest point); distances in tile units."""
        n = self.n
        ci = int(u * n) % n
        cj = int(v * n) % n
        f1 = f2 = 9.0
        best = 0
        bdx = bdy = 0.0
        for dj in (-1, 0, 1):
            jj = (cj + dj) % n
            for di in (-1, 0, 1):
                ii = (ci + di) % n
                idx = jj * n + ii
                px, py = self.points[idx]
                dx = px - u
                dy = py - v
                dx -= round(dx)
                dy -= round(dy)
                d = math.sqrt(dx * dx + dy * dy)
                if d < f1:
                    f2 = f1
                    f1 = d
                    best = idx
                    bdx, bdy = dx, dy
                elif d < f2:
                    f2 = d
        return f1, f2, best, bdx, bdy


def grid(fn, size=TEX_SIZE):
    """Evaluates fn(u, v) at every texel centre; returns a flat list (row-major)."""
    out = []
    inv = 1.0 / size
    for y in range(size):
        v = (y + 0.5) * inv
        for x in range(size):
            out.append(fn((x + 0.5) * inv, v))
    return out


def grid_pair(fn, size=TEX_SIZE):
    """Evaluates fn(u, v) -> (height, colour) at every texel centre; returns the two flat lists."""
    pairs = grid(fn, size)
    return [h for h, _ in pairs], [c for _, c in pairs]


# --------------------------------------------------------------------------------------------
# Height fields to normal maps and shading


def normals_from_height(height, strength, size=TEX_SIZE):
    """Tangent-space normals of a height field (heights in texel units * strength), wrapping."""
    normals = []
    for y in range(size):
        ym = ((y - 1) % size) * size
        yp = ((y + 1) % size) * size
        row = y * size
        for x in range(size):
            xm = (x - 1) % size
            xp = (x + 1) % size
            dhdx = (height[row + xp] - height[row + xm]) * 0.5 * strength
            dhdy_down = (height[yp + x] - height[ym + x]) * 0.5 * strength
            nx = -dhdx
            ny = dhdy_down  # +y points to the top of the image
            nz = 1.0
            inv = 1.0 / math.sqrt(nx * nx + ny * ny + nz * nz)
            normals.append((nx * inv, ny * inv, nz * inv))
    return normals


def encode_normals(normals):
    px = []
    for nx, ny, nz in normals:
        px.append(max(0, min(255, int(round((nx * 0.5 + 0.5) * 255)))))
        px.append(max(0, min(255, int(round((ny * 0.5 + 0.5) * 255)))))
        px.append(max(0, min(255, int(round((nz * 0.5 + 0.5) * 255)))))
    return px


def bake_light(normals, amount):
    """Per-texel brightness factor from the normals, 1.0 on flat ground."""
    lx, ly, lz = BAKE_LIGHT
    ln = math.sqrt(lx * lx + ly * ly + lz * lz)
    lx, ly, lz = lx / ln, ly / ln, lz / ln
    flat = lz
    out = []
    for nx, ny, nz in normals:
        d = nx * lx + ny * ly + nz * lz
        out.append(1.0 + amount * (d - flat) / max(flat, 1e-6))
    return out


def cavity(height, radius, amount, size=TEX_SIZE):
    """Darkens texels that lie below the mean of their neighbourhood (a cheap ambient occlusion)."""
    # Box blur with wrap, separable.
    tmp = [0.0] * (size * size)
    out = [0.0] * (size * size)
    w = 2 * radius + 1
    for y in range(size):
        row = y * size
        s = sum(height[row + (x % size)] for x in range(-radius, radius + 1))
        for x in range(size):
            tmp[row + x] = s / w
            s += height[row + (x + radius + 1) % size] - height[row + (x - radius) % size]
    for x in range(size):
        s = sum(tmp[(y % size) * size + x] for y in range(-radius, radius + 1))
        for y in range(size):
            out[y * size + x] = s / w
            s += tmp[((y + radius + 1) % size) * size + x] - tmp[((y - radius) % size) * size + x]
    return [1.0 - amount * max(0.0, out[i] - height[i]) for i in range(size * size)]


def lerp(a, b, t):
    return a + (b - a) * t


def mix(c0, c1, t):
    t = max(0.0, min(1.0, t))
    return (lerp(c0[0], c1[0], t), lerp(c0[1], c1[1], t), lerp(c0[2], c1[2], t))


def smoothstep(e0, e1, x):
    t = max(0.0, min(1.0, (x - e0) / (e1 - e0)))
    return t * t * (3.0 - 2.0 * t)


def encode_colors(colors, shade=None):
    px = []
    for i, (r, g, b) in enumerate(colors):
        s = shade[i] if shade is not None else 1.0
        px.append(max(0, min(255, int(round(r * s)))))
        px.append(max(0, min(255, int(round(g * s)))))
        px.append(max(0, min(255, int(round(b * s)))))
    return px


def multiply(*factors):
    out = list(factors[0])
    for f in factors[1:]:
        for i in range(len(out)):
            out[i] *= f[i]
    return out


# --------------------------------------------------------------------------------------------
# Terrain kinds. Each returns (height field in texels, list of RGB colours).


def grass_height(seed):
    broad = Fbm(4, 3, seed)
    tufts = Fbm(16, 2, seed + 1)
    clumps = Worley(12, seed + 2)

    def h(u, v):
        f1, f2, _, _, _ = clumps.at(u, v)
        clump = max(0.0, 1.0 - f1 * 12 * 1.4)
        return broad.at(u, v) * 10.0 + tufts.at(u, v) * 5.0 + clump * 3.0

    return grid(h)


def make_clear(seed=101):
    height = grass_height(seed)
    patch = grid(Fbm(3, 3, seed + 10).at)
    dry = grid(Fbm(4, 2, seed + 11).at)
    speck = grid(Fbm(32, 1, seed + 12).at)
    dark = (72, 138, 52)
    light = (126, 192, 82)
    straw = (158, 170, 84)
    lo, hi = min(height), max(height)
    colors = []
    for i in range(TEX_SIZE * TEX_SIZE):
        hn = (height[i] - lo) / (hi - lo)
        c = mix(dark, light, 0.35 * patch[i] + 0.65 * hn)
        c = mix(c, straw, smoothstep(0.6, 0.8, dry[i]) * 0.35)
        # Tiny flowers and clover, rare and coarse enough to survive minification.
        if speck[i] > 0.83:
            c = mix(c, (196, 214, 120), (speck[i] - 0.83) * 4.0)
        colors.append(c)
    return height, colors


def make_hill(clear_height, seed=109):
    # Shares the grass height field: the board lights hills with the grass normal map.
    height = clear_height
    earth = grid(Fbm(3, 4, seed).at)
    tone = grid(Fbm(8, 2, seed + 1).at)
    olive = (150, 146, 74)
    olive_dark = (112, 112, 56)
    brown = (146, 112, 70)
    lo, hi = min(height), max(height)
    colors = []
    for i in range(TEX_SIZE * TEX_SIZE):
        hn = (height[i] - lo) / (hi - lo)
        c = mix(olive_dark, olive, 0.5 * hn + 0.5 * tone[i])
        c = mix(c, brown, smoothstep(0.5, 0.75, earth[i] + (0.5 - hn) * 0.2) * 0.8)
        colors.append(c)
    return height, colors


def make_forest(seed=202):
    crowns = Worley(6, seed, jitter=0.9)
    leaves = Fbm(16, 2, seed + 1)
    ground = Fbm(4, 2, seed + 2)
    rng = random.Random(seed + 3)
    radius = [rng.uniform(0.62, 0.95) for _ in range(36)]
    hue = [rng.random() for _ in range(36)]
    cell = 1.0 / 6
    gap = (24, 52, 26)
    base_dark = (38, 96, 36)
    base_light = (78, 146, 56)
    yellowish = (96, 150, 52)

    def texel(u, v):
        f1, f2, idx, dx, dy = crowns.at(u, v)
        r = radius[idx] * cell
        t = f1 / r
        dome = math.sqrt(max(0.0, 1.0 - t * t))
        lv = leaves.at(u, v)
        h = dome * 22.0 + lv * 5.0 + ground.at(u, v) * 3.0
        if t < 1.0:
            # Lit from the upper left: the nearest point lies down-right of a lit texel.
            side = smoothstep(-0.8, 0.8, (dx + dy) / max(f1, 1e-6) * t)
            c = mix(base_dark, base_light, 0.35 + 0.45 * side + 0.3 * (lv - 0.5))
            c = mix(c, yellowish, hue[idx] * 0.35)
            c = mix(gap, c, smoothstep(1.0, 0.82, t))
        else:
            c = mix(gap, (34, 66, 30), lv)
        return h, c

    return grid_pair(texel)


def make_water(seed=303):
    warp = Fbm(3, 3, seed)
    warp2 = Fbm(3, 3, seed + 1)
    shimmer = Fbm(6, 2, seed + 2)
    breakup = Fbm(8, 2, seed + 3)
    # Integer wave vectors keep the tile seamless; the first two dominate and set the ripple direction.
    waves = [(1, 4, 0.0, 1.0), (-2, 5, 1.3, 0.6), (3, 2, 2.1, 0.35), (5, 7, 0.4, 0.2)]
    deep = (34, 78, 168)
    mid = (58, 114, 212)
    crest = (170, 212, 244)

    def texel(u, v):
        wu = u + (warp.at(u, v) - 0.5) * 0.16
        wv = v + (warp2.at(u, v) - 0.5) * 0.16
        s = 0.0
        for kx, ky, ph, a in waves:
            s += math.sin(2 * math.pi * (kx * wu + ky * wv) + ph) * a
        height = s * 3.0
        hn = s / 2.15 * 0.5 + 0.5
        main = math.sin(2 * math.pi * (1 * wu + 4 * wv) + 0.0)
        streak = smoothstep(0.82, 0.98, main) * smoothstep(0.45, 0.7, breakup.at(u, v))
        c = mix(deep, mid, hn * 0.85 + (shimmer.at(u, v) - 0.5) * 0.4)
        c = mix(c, crest, streak * 0.75)
        return height, c

    return grid_pair(texel)


def make_rough(seed=404):
    stones = Worley(8, seed)
    small = Worley(16, seed + 1)
    grit = Fbm(16, 2, seed + 2)
    dirt_n = Fbm(4, 2, seed + 3)
    rng = random.Random(seed + 4)
    tint = [(rng.uniform(0.85, 1.15), rng.uniform(-0.08, 0.08)) for _ in range(64)]
    tint_s = [(rng.uniform(0.85, 1.15), rng.uniform(-0.08, 0.08)) for _ in range(256)]
    stone_base = (136, 120, 98)
    dirt = (92, 72, 52)

    def texel(u, v):
        f1, f2, idx, _, _ = stones.at(u, v)
        edge = (f2 - f1) * 8  # 0 on the border between two stones
        g = grit.at(u, v)
        big = smoothstep(0.02, 0.25, edge)
        s1, s2, sidx, _, _ = small.at(u, v)
        pebble = smoothstep(0.03, 0.2, (s2 - s1) * 16) * 0.6
        h = big * 18.0 + pebble * 4.0 * (1 - big) + g * 4.0
        if big > 0.05:
            br, warm = tint[idx]
            c = (stone_base[0] * br * (1 + warm), stone_base[1] * br, stone_base[2] * br * (1 - warm))
            c = mix(c, (172, 160, 140), (g - 0.5) * 0.6 + big * 0.15)
            c = mix(dirt, c, smoothstep(0.05, 0.35, big))
        else:
            br, warm = tint_s[sidx]
            pc = (118 * br, 104 * br, 86 * br)
            c = mix(dirt, pc, pebble)
            c = mix(c, (74, 58, 42), dirt_n.at(u, v) * 0.5)
        return h, c

    return grid_pair(texel)


def make_pavement(seed=505):
    speck = Fbm(32, 2, seed)
    stain = Fbm(2, 3, seed + 1)
    cracks = Worley(5, seed + 2)
    rng = random.Random(seed + 3)
    slab_tone = [rng.uniform(-12, 12) for _ in range(32)]
    slab = 64
    seam = 3.0
    height = []
    colors = []
    inv = 1.0 / TEX_SIZE
    for y in range(TEX_SIZE):
        row = y // slab
        for x in range(TEX_SIZE):
            xo = (x + (slab // 2 if row % 2 else 0)) % TEX_SIZE
            col = xo // slab
            lx = xo % slab + 0.5
            ly = y % slab + 0.5
            d = min(lx, slab - lx, ly, slab - ly)  # distance to the slab border
            groove = smoothstep(0.0, seam, d)
            u, v = (x + 0.5) * inv, (y + 0.5) * inv
            sp = speck.at(u, v)
            f1, f2, _, _, _ = cracks.at(u, v)
            crack = 1.0 - smoothstep(0.0, 0.006, f2 - f1)
            crack *= smoothstep(0.55, 0.7, stain.at(v, u))  # only some cell borders crack
            h = groove * 6.0 + sp * 1.5 - crack * 3.0
            height.append(h)
            tone = 104 + slab_tone[(row * 4 + col) % 32] + (sp - 0.5) * 26
            c = (tone, tone, tone * 1.02 + 2)
            c = mix(c, (82, 80, 76), smoothstep(0.6, 0.85, stain.at(u, v)) * 0.6)
            c = mix((58, 58, 60), c, 0.35 + 0.65 * groove)
            c = mix(c, (52, 52, 54), crack * 0.9)
            colors.append(c)
    return height, colors


def make_sand(seed=606):
    warp = Fbm(2, 3, seed)
    grain = Fbm(32, 2, seed + 1)
    tone = Fbm(2, 3, seed + 2)

    def h(u, v):
        w = (warp.at(u, v) - 0.5) * 0.35
        s = math.sin(2 * math.pi * (5 * v + 1 * u + w))
        ripple = (s + 1) * 0.5
        ripple = ripple ** 1.6  # sharper crests, broad troughs
        return ripple * 6.0 + tone.at(u, v) * 8.0 + grain.at(u, v) * 1.0

    height = grid(h)
    gr = grid(grain.at)
    lo, hi = min(height), max(height)
    light = (236, 212, 142)
    dark = (196, 164, 104)
    colors = []
    for i in range(TEX_SIZE * TEX_SIZE):
        hn = (height[i] - lo) / (hi - lo)
        c = mix(dark, light, 0.3 + 0.7 * hn)
        c = mix(c, (222, 186, 120), (gr[i] - 0.5) * 0.8)
        colors.append(c)
    return height, colors


def make_ice(seed=707):
    cracks = Worley(5, seed)
    fine = Worley(11, seed + 1)
    frost = Fbm(4, 3, seed + 2)
    base = (186, 228, 250)
    blue = (140, 196, 228)
    white = (236, 248, 255)

    def texel(u, v):
        f1, f2, idx, _, _ = cracks.at(u, v)
        g1, g2, _, _, _ = fine.at(u, v)
        big = 1.0 - smoothstep(0.0, 0.008, f2 - f1)
        small = (1.0 - smoothstep(0.0, 0.004, g2 - g1)) * 0.6
        fr = frost.at(u, v)
        h = fr * 4.0 - big * 5.0 - small * 2.0
        c = mix(blue, base, 0.4 + fr * 0.8)
        c = mix(c, white, smoothstep(0.6, 0.8, fr) * 0.8)
        c = mix(c, (104, 160, 200), max(big, small * 0.8))
        return h, c

    return grid_pair(texel)


def make_building(seed=808):
    """Slate roof tiles with the relief baked in (buildings get no normal map)."""
    tone = Fbm(4, 2, seed)
    speck = Fbm(32, 1, seed + 1)
    rng = random.Random(seed + 2)
    tile_tone = [rng.uniform(-14, 14) for _ in range(256)]
    tile_w, tile_h = 32, 32
    height = []
    colors = []
    inv = 1.0 / TEX_SIZE
    for y in range(TEX_SIZE):
        row = y // tile_h
        ly = (y % tile_h + 0.5) / tile_h  # 0 at the top of a tile row, 1 at its lower edge
        for x in range(TEX_SIZE):
            xo = (x + (tile_w // 2 if row % 2 else 0)) % TEX_SIZE
            col = xo // tile_w
            lx = (xo % tile_w + 0.5) / tile_w
            # Each tile rises towards its lower edge, which overlaps the row beneath.
            h = ly * 6.0
            side = min(lx, 1 - lx)
            h -= (1.0 - smoothstep(0.0, 0.08, side)) * 3.0
            height.append(h)
            u, v = (x + 0.5) * inv, (y + 0.5) * inv
            t = 150 + tile_tone[(row * 8 + col) % 256] + (tone.at(u, v) - 0.5) * 30
            t += (speck.at(u, v) - 0.5) * 12
            shade = 0.78 + 0.34 * ly  # lower edge catches the light
            if ly > 0.9:
                shade = 0.55  # shadow line under the overlapping edge
            if side < 0.04:
                shade *= 0.7
            colors.append((t * shade * 0.98, t * shade, t * shade * 1.04))
    return height, colors


def write_texture(root, name, height, colors, normal_strength, bake_amount, cavity_amount, write_normal=True):
    tex_dir = os.path.join(root, "assets", "textures", "terrain")
    normals = normals_from_height(height, normal_strength)
    shade = multiply(bake_light(normals, bake_amount), cavity(height, 4, cavity_amount))
    write_png(os.path.join(tex_dir, name + "_albedo.png"), TEX_SIZE, TEX_SIZE, encode_colors(colors, shade), 3)
    if write_normal:
        write_png(os.path.join(tex_dir, name + "_normal.png"), TEX_SIZE, TEX_SIZE, encode_normals(normals), 3)


def generate_textures(root):
    clear_h, clear_c = make_clear()
    write_texture(root, "clear", clear_h, clear_c, 0.5, 0.25, 0.03)
    hill_h, hill_c = make_hill(clear_h)
    write_texture(root, "hill", hill_h, hill_c, 0.5, 0.25, 0.03, write_normal=False)
    h, c = make_forest()
    write_texture(root, "forest", h, c, 0.45, 0.2, 0.04)
    h, c = make_water()
    write_texture(root, "water", h, c, 0.35, 0.15, 0.0)
    h, c = make_rough()
    write_texture(root, "rough", h, c, 0.5, 0.25, 0.04)
    h, c = make_pavement()
    write_texture(root, "pavement", h, c, 0.45, 0.15, 0.03)
    h, c = make_sand()
    write_texture(root, "sand", h, c, 0.5, 0.2, 0.02)
    h, c = make_ice()
    write_texture(root, "ice", h, c, 0.4, 0.12, 0.02)
    h, c = make_building()
    write_texture(root, "building", h, c, 0.5, 0.0, 0.0, write_normal=False)


# --------------------------------------------------------------------------------------------
# SVG pictures


def blob(cx, cy, rx, ry, rng, n=10, wobble=0.18):
    """Irregular closed outline around (cx, cy)."""
    out = []
    phase = rng.random() * math.tau
    for k in range(n):
        a = phase + math.tau * k / n
        r = 1.0 + (rng.random() - 0.5) * 2 * wobble
        out.append((cx + math.cos(a) * rx * r, cy + math.sin(a) * ry * r))
    return out


def smooth_path(points):
    """Closed path through the midpoints of `points`, using the points as quadratic controls."""
    n = len(points)
    mids = [((points[i][0] + points[(i + 1) % n][0]) / 2, (points[i][1] + points[(i + 1) % n][1]) / 2)
            for i in range(n)]
    d = "M%.2f,%.2f" % mids[-1]
    for i in range(n):
        d += " Q%.2f,%.2f %.2f,%.2f" % (points[i][0], points[i][1], mids[i][0], mids[i][1])
    return d + " Z"


OUTLINE = "#1d2418"


def draw_shadow(svg, cx, cy, rx, ry, opacity=0.35):
    svg.add("ellipse", cx=cx, cy=cy, rx=rx, ry=ry, fill="#000000", fill_opacity=opacity)


def draw_round_tree(svg, x, y, size, rng, dark="#2f6b2a", mid="#4f9a3c", light="#8cc85a", trunk=True):
    """A deciduous tree standing at (x, y) (foot of the trunk), crown of overlapping lobes."""
    draw_shadow(svg, x + size * 0.15, y, size * 0.55, size * 0.2)
    if trunk:
        svg.add("rect", x=x - size * 0.08, y=y - size * 0.55, width=size * 0.16, height=size * 0.55,
                fill="#6b4a2b", stroke=OUTLINE, stroke_width=max(0.8, size * 0.03))
    cy = y - size * 0.85
    r = size * 0.5
    outline = blob(x, cy, r, r * 0.9, rng, n=9, wobble=0.12)
    fill = svg.radial(x - r * 0.35, cy - r * 0.4, r * 1.5,
                      [(0.0, light, 1.0), (0.45, mid, 1.0), (1.0, dark, 1.0)])
    svg.add("path", d=smooth_path(outline), fill=fill, stroke=OUTLINE, stroke_width=max(1.0, size * 0.05))
    # A few leaf clumps for texture.
    for k in range(4):
        a = rng.uniform(-2.6, -0.4)
        d = rng.uniform(0.25, 0.55) * r
        svg.add("circle", cx=x + math.cos(a) * d, cy=cy + math.sin(a) * d, r=r * rng.uniform(0.18, 0.26),
                fill=light, fill_opacity=0.35)
    for k in range(2):
        a = rng.uniform(0.4, 2.6)
        d = rng.uniform(0.3, 0.6) * r
        svg.add("circle", cx=x + math.cos(a) * d, cy=cy + math.sin(a) * d, r=r * rng.uniform(0.15, 0.22),
                fill=dark, fill_opacity=0.45)


def draw_conifer(svg, x, y, size, rng, dark="#1c4a22", mid="#2d6a30", light="#5a9a48"):
    """A fir tree standing at (x, y): three stacked tiers."""
    draw_shadow(svg, x + size * 0.15, y, size * 0.4, size * 0.15)
    svg.add("rect", x=x - size * 0.06, y=y - size * 0.3, width=size * 0.12, height=size * 0.3,
            fill="#5a3d22", stroke=OUTLINE, stroke_width=max(0.8, size * 0.03))
    tiers = [(0.25, 0.55, 0.42), (0.62, 0.9, 0.34), (0.95, 1.25, 0.25)]
    for base, top, half in tiers:
        yb = y - size * base
        yt = y - size * top - size * 0.2
        w = size * half
        fill = svg.linear(x - w, yt, x + w, yb, [(0.0, light, 1.0), (0.5, mid, 1.0), (1.0, dark, 1.0)])
        poly = [(x, yt), (x + w, yb), (x + w * 0.3, yb - size * 0.05), (x, yb + size * 0.02),
                (x - w * 0.3, yb - size * 0.05), (x - w, yb)]
        svg.add("polygon", points=pts(poly), fill=fill, stroke=OUTLINE, stroke_width=max(1.0, size * 0.04),
                stroke_linejoin="round")


def draw_rock(svg, x, y, size, rng, base=(128, 114, 96)):
    """A faceted boulder resting at (x, y): lit top facet, darker front and shadow side."""
    draw_shadow(svg, x + size * 0.12, y, size * 0.62, size * 0.2, 0.3)
    w = size * rng.uniform(0.45, 0.6)
    h = size * rng.uniform(0.45, 0.65)
    ridge = (x - w * rng.uniform(0.0, 0.3), y - h)
    shoulder_l = (x - w, y - h * rng.uniform(0.3, 0.5))
    shoulder_r = (x + w, y - h * rng.uniform(0.35, 0.55))
    top_r = (x + w * rng.uniform(0.3, 0.55), y - h * rng.uniform(0.8, 0.95))
    front = (x + w * rng.uniform(-0.15, 0.15), y - h * rng.uniform(0.35, 0.5))
    foot_l = (x - w * 0.85, y)
    foot_r = (x + w * 0.9, y)

    def col(f):
        return "#%02x%02x%02x" % tuple(max(0, min(255, int(c * f))) for c in base)

    svg.add("polygon", points=pts([shoulder_l, ridge, top_r, shoulder_r, foot_r, foot_l]), fill=col(0.8),
            stroke=OUTLINE, stroke_width=max(1.0, size * 0.05), stroke_linejoin="round")
    svg.add("polygon", points=pts([shoulder_l, ridge, top_r, front]), fill=col(1.3))
    svg.add("polygon", points=pts([front, top_r, shoulder_r, foot_r]), fill=col(0.65))
    svg.add("polygon", points=pts([shoulder_l, front, foot_r, foot_l]), fill=col(0.95))
    svg.add("polygon", points=pts([shoulder_l, ridge, top_r, shoulder_r, foot_r, foot_l]), fill="none",
            stroke=OUTLINE, stroke_width=max(1.0, size * 0.05), stroke_linejoin="round")


def draw_block(svg, x, y, w, d, h, top, front, side, stroke=OUTLINE, sw=1.5):
    """A box standing with its front-bottom edge centred at (x, y) in a 3/4 view.

    w: width, d: depth on screen (the roof's vertical extent), h: height of the front face.
    """
    x0, x1 = x - w / 2, x + w / 2
    sk = d * 0.35  # the far edge shifts right a little so the right side shows
    roof = [(x0, y - h), (x1, y - h), (x1 + sk, y - h - d), (x0 + sk, y - h - d)]
    face = [(x0, y), (x1, y), (x1, y - h), (x0, y - h)]
    right = [(x1, y), (x1 + sk, y - d), (x1 + sk, y - h - d), (x1, y - h)]
    svg.add("polygon", points=pts(right), fill=side, stroke=stroke, stroke_width=sw, stroke_linejoin="round")
    svg.add("polygon", points=pts(face), fill=front, stroke=stroke, stroke_width=sw, stroke_linejoin="round")
    svg.add("polygon", points=pts(roof), fill=top, stroke=stroke, stroke_width=sw, stroke_linejoin="round")
    return roof, face, right


# ---- icons (64 x 64) ---------------------------------------------------------------------------


def icon_tree():
    svg = Svg(64, 64)
    rng = random.Random(11)
    draw_round_tree(svg, 32, 58, 46, rng)
    return svg


def icon_water():
    svg = Svg(64, 64)
    fill = svg.radial(26, 30, 34, [(0.0, "#7fb8f0", 1.0), (0.6, "#3a72c8", 1.0), (1.0, "#244e9a", 1.0)])
    svg.add("ellipse", cx=32, cy=36, rx=28, ry=20, fill=fill, stroke="#16305e", stroke_width=2)
    for k, y in enumerate((28, 37, 46)):
        x0 = 12 + k * 2
        d = "M%d,%d" % (x0, y)
        for i in range(4):
            d += " q5,-5 10,0"
        svg.add("path", d=d, fill="none", stroke="#e6f4ff", stroke_width=2.6, stroke_linecap="round",
                stroke_opacity=0.9)
    # Lily pad with a notch, and reeds at the rim.
    svg.add("path", d="M47,47 a6,4 0 1,1 2,-3.6 l-4,1.6 z", fill="#4e9a3a", stroke="#1d3d17", stroke_width=1.2)
    for x, hgt in ((10, 20), (14, 26), (18, 18)):
        svg.add("line", x1=x, y1=44, x2=x - 2 + hgt * 0.08, y2=44 - hgt, stroke="#5b7d2a", stroke_width=2,
                stroke_linecap="round")
    svg.add("ellipse", cx=12.5, cy=22, rx=1.8, ry=4, fill="#7a4a26")
    return svg


def icon_mountain():
    svg = Svg(64, 64)
    draw_shadow(svg, 34, 56, 28, 6, 0.3)
    back = [(18, 56), (36, 12), (58, 56)]
    svg.add("polygon", points=pts(back), fill="#857560", stroke=OUTLINE, stroke_width=2, stroke_linejoin="round")
    svg.add("polygon", points=pts([(36, 12), (58, 56), (40, 56), (38, 34)]), fill="#5f5243")
    svg.add("polygon", points=pts([(36, 12), (42, 24), (37, 27), (33, 22), (30, 25)]), fill="#eef2f4",
            stroke=OUTLINE, stroke_width=1, stroke_linejoin="round")
    front = [(4, 56), (20, 26), (38, 56)]
    svg.add("polygon", points=pts(front), fill="#9a8a70", stroke=OUTLINE, stroke_width=2, stroke_linejoin="round")
    svg.add("polygon", points=pts([(20, 26), (38, 56), (24, 56), (22, 40)]), fill="#6c5e4b")
    svg.add("polygon", points=pts(back), fill="none", stroke=OUTLINE, stroke_width=2, stroke_linejoin="round")
    svg.add("polygon", points=pts(front), fill="none", stroke=OUTLINE, stroke_width=2, stroke_linejoin="round")
    rng = random.Random(12)
    draw_rock(svg, 46, 58, 14, rng)
    return svg


def icon_pavement():
    svg = Svg(64, 64)
    # Slabs in a slight perspective, with a painted lane line.
    quad = [(6, 54), (58, 54), (50, 12), (14, 12)]
    svg.add("polygon", points=pts(quad), fill="#6c6c70", stroke="#222226", stroke_width=2, stroke_linejoin="round")
    for t in (0.25, 0.5, 0.75):
        xa = 6 + (14 - 6) * t
        xb = 58 + (50 - 58) * t
        y = 54 - 42 * t
        svg.add("line", x1=xa, y1=y, x2=xb, y2=y, stroke="#46464a", stroke_width=1.6)
    for fx in (0.33, 0.66):
        svg.add("line", x1=6 + 52 * fx, y1=54, x2=14 + 36 * fx, y2=12, stroke="#46464a", stroke_width=1.6)
    for k in range(3):
        t0 = 0.06 + k * 0.33
        t1 = t0 + 0.18
        y0, y1 = 54 - 42 * t0, 54 - 42 * t1
        svg.add("line", x1=32, y1=y0, x2=32, y2=y1, stroke="#f2c230", stroke_width=3.2 - k * 0.6,
                stroke_linecap="butt")
    svg.add("polygon", points=pts(quad), fill="none", stroke="#222226", stroke_width=2, stroke_linejoin="round")
    return svg


def icon_cactus():
    svg = Svg(64, 64)
    svg.add("ellipse", cx=32, cy=56, rx=24, ry=6, fill="#d8b878", stroke="#7a6036", stroke_width=1.5)
    body = svg.linear(24, 0, 40, 0, [(0.0, "#8fd06a", 1.0), (0.5, "#4f9a3c", 1.0), (1.0, "#2c6226", 1.0)])
    svg.add("path", d="M27,56 L27,14 A5,5 0 0,1 37,14 L37,56 Z", fill=body, stroke=OUTLINE, stroke_width=2)
    svg.add("path", d="M27,38 L18,38 A4,4 0 0,1 14,34 L14,22 A3.5,3.5 0 0,1 21,22 L21,31 L27,31 Z", fill=body,
            stroke=OUTLINE, stroke_width=2, stroke_linejoin="round")
    svg.add("path", d="M37,32 L45,32 A3,3 0 0,0 48,29 L48,18 A3.5,3.5 0 0,0 41,18 L41,26 L37,26 Z", fill=body,
            stroke=OUTLINE, stroke_width=2, stroke_linejoin="round")
    for x in (30, 34):
        svg.add("line", x1=x, y1=14, x2=x, y2=54, stroke="#2c6226", stroke_width=1, stroke_opacity=0.6)
    svg.add("circle", cx=32, cy=10, r=2.4, fill="#f07ab0", stroke="#7a2a50", stroke_width=0.8)
    return svg


def icon_ice():
    svg = Svg(64, 64)
    shard = [(32, 6), (54, 20), (54, 44), (32, 58), (10, 44), (10, 20)]
    fill = svg.linear(10, 6, 54, 58, [(0.0, "#f4fcff", 1.0), (0.5, "#b8e6fa", 1.0), (1.0, "#7cc0e6", 1.0)])
    svg.add("polygon", points=pts(shard), fill=fill, stroke="#2f6f96", stroke_width=2, stroke_linejoin="round")
    for a in range(6):
        ang = math.radians(a * 60 + 90)
        x2, y2 = 32 + math.cos(ang) * 19, 32 + math.sin(ang) * 19
        svg.add("line", x1=32, y1=32, x2=x2, y2=y2, stroke="#ffffff", stroke_width=3, stroke_linecap="round")
        for s in (-1, 1):
            bx, by = 32 + math.cos(ang) * 11, 32 + math.sin(ang) * 11
            b2 = ang + s * math.radians(45)
            svg.add("line", x1=bx, y1=by, x2=bx + math.cos(b2) * 6, y2=by + math.sin(b2) * 6, stroke="#ffffff",
                    stroke_width=2.2, stroke_linecap="round")
    svg.add("circle", cx=32, cy=32, r=3, fill="#ffffff")
    for a in range(6):
        ang = math.radians(a * 60 + 90)
        svg.add("line", x1=32 + math.cos(ang) * 4, y1=32 + math.sin(ang) * 4, x2=32 + math.cos(ang) * 18,
                y2=32 + math.sin(ang) * 18, stroke="#5aa6d4", stroke_width=0.8, stroke_opacity=0.8)
    return svg


def icon_building():
    svg = Svg(64, 64)
    draw_shadow(svg, 36, 58, 26, 5, 0.3)
    roof, face, right = draw_block(svg, 28, 58, 34, 12, 34, "#8e9096", "#b4b6bc", "#74767c", sw=2)
    for row in range(3):
        for col in range(3):
            wx = 14 + col * 10
            wy = 30 + row * 9
            svg.add("rect", x=wx, y=wy, width=6, height=5, fill="#3c6e98", stroke="#1c2430", stroke_width=0.8)
            svg.add("rect", x=wx, y=wy, width=6, height=2, fill="#8ec4ea")
    svg.add("rect", x=25, y=50, width=6, height=8, fill="#4a3a2a", stroke="#1c2430", stroke_width=0.8)
    svg.add("rect", x=18, y=14, width=8, height=6, fill="#6a6c72", stroke=OUTLINE, stroke_width=1)
    return svg


def icon_hill():
    svg = Svg(64, 64)
    draw_shadow(svg, 34, 54, 30, 6, 0.25)
    fill = svg.radial(24, 22, 40, [(0.0, "#b8b070", 1.0), (0.55, "#8c8446", 1.0), (1.0, "#5e5630", 1.0)])
    svg.add("path", d="M2,54 C10,30 22,16 34,16 C46,16 56,32 62,54 Z", fill=fill, stroke="#2e2a16",
            stroke_width=2, stroke_linejoin="round")
    svg.add("path", d="M36,18 C46,20 54,34 60,54 L44,54 C44,40 42,28 36,18 Z", fill="#4e4626", fill_opacity=0.5)
    svg.add("path", d="M10,52 C18,46 28,44 38,47", fill="none", stroke="#6a7a38", stroke_width=2,
            stroke_linecap="round")
    for x, y in ((16, 38), (27, 30), (40, 36), (22, 46), (48, 46)):
        svg.add("path", d="M%d,%d l-2,-5 M%d,%d l0,-6 M%d,%d l2,-5" % (x, y, x, y, x, y), stroke="#4e7a2a",
                stroke_width=1.4, stroke_linecap="round", fill="none")
    return svg


# ---- decorators (128 x 128, drawn scaled to 80 px over a hex top) ---------------------------------


def deco_woods(seed, trees):
    svg = Svg(128, 128)
    rng = random.Random(seed)
    for kind, x, y, size in sorted(trees, key=lambda t: t[2]):
        if kind == "round":
            draw_round_tree(svg, x, y, size, rng)
        elif kind == "round_dark":
            draw_round_tree(svg, x, y, size, rng, dark="#1f4f22", mid="#336f30", light="#5f9a46")
        else:
            draw_conifer(svg, x, y, size, rng)
    return svg


def deco_light_woods():
    return deco_woods(21, [
        ("round", 34, 62, 40),
        ("round", 94, 54, 36),
        ("round", 62, 114, 34),
        ("round", 104, 104, 24),
    ])


def deco_heavy_woods():
    return deco_woods(22, [
        ("conifer", 20, 58, 40),
        ("round_dark", 52, 44, 40),
        ("conifer", 86, 40, 44),
        ("round_dark", 112, 70, 32),
        ("conifer", 30, 100, 42),
        ("round_dark", 70, 84, 36),
        ("conifer", 102, 118, 40),
        ("round_dark", 60, 124, 28),
    ])


def deco_rough():
    svg = Svg(128, 128)
    rng = random.Random(31)
    rocks = [(30, 52, 34), (88, 44, 28), (104, 96, 36), (38, 104, 30), (66, 78, 14), (16, 80, 12), (80, 116, 12)]
    for x, y, s in sorted(rocks, key=lambda r: r[1]):
        tone = rng.uniform(0.9, 1.1)
        draw_rock(svg, x, y, s, rng, base=(int(132 * tone), int(116 * tone), int(96 * tone)))
    return svg


def deco_rubble():
    svg = Svg(128, 128)
    rng = random.Random(32)
    # A broken wall stub at the back.
    draw_shadow(svg, 56, 52, 34, 8, 0.3)
    wall = [(28, 52), (28, 26), (38, 22), (44, 30), (52, 18), (60, 28), (70, 24), (80, 34), (84, 52)]
    svg.add("polygon", points=pts(wall), fill="#a2a2a6", stroke=OUTLINE, stroke_width=2, stroke_linejoin="round")
    svg.add("polygon", points=pts([(84, 52), (80, 34), (86, 38), (90, 56)]), fill="#6e6e74", stroke=OUTLINE,
            stroke_width=1.5, stroke_linejoin="round")
    for y in (32, 42):
        svg.add("line", x1=30, y1=y, x2=82, y2=y + 1, stroke="#7a7a80", stroke_width=1.2)
    for x in (40, 56, 70):
        svg.add("line", x1=x, y1=32, x2=x, y2=42, stroke="#7a7a80", stroke_width=1.2)
    # Rebar sticking out.
    for x0, y0, x1, y1 in ((50, 22, 46, 8), (58, 26, 66, 12), (76, 30, 86, 20)):
        svg.add("line", x1=x0, y1=y0, x2=x1, y2=y1, stroke="#7a3e1e", stroke_width=2, stroke_linecap="round")
    # Concrete chunks in front, back to front.
    chunks = []
    for _ in range(11):
        chunks.append((rng.uniform(14, 114), rng.uniform(62, 120), rng.uniform(10, 22)))
    for x, y, s in sorted(chunks, key=lambda c: c[1]):
        g = int(rng.uniform(130, 175))
        draw_rock(svg, x, y, s, rng, base=(g, g, int(g * 1.02)))
    # Scattered gravel.
    for _ in range(26):
        x, y = rng.uniform(10, 118), rng.uniform(56, 124)
        g = int(rng.uniform(90, 150))
        svg.add("circle", cx=x, cy=y, r=rng.uniform(1.0, 2.2), fill="#%02x%02x%02x" % (g, g, g))
    return svg


def deco_pavement():
    svg = Svg(128, 128)
    # Lane marking across the hex, a manhole and a few cracks; most of the texture stays visible.
    for k in range(4):
        x = 10 + k * 30
        svg.add("rect", x=x, y=61, width=18, height=6, fill="#f2c230", fill_opacity=0.9, stroke="#7a5a10",
                stroke_width=0.8)
    fill = svg.radial(92, 96, 14, [(0.0, "#6a6a6e", 1.0), (1.0, "#3a3a3e", 1.0)])
    svg.add("ellipse", cx=92, cy=98, rx=14, ry=11, fill=fill, stroke="#1c1c20", stroke_width=2)
    for dy in (-5, 0, 5):
        svg.add("line", x1=82, y1=98 + dy, x2=102, y2=98 + dy, stroke="#2a2a2e", stroke_width=1.4)
    svg.add("path", d="M18,24 l8,6 l4,-3 l9,8 l6,1", fill="none", stroke="#2e2e32", stroke_width=1.6,
            stroke_linecap="round", stroke_linejoin="round")
    svg.add("path", d="M30,104 l6,-4 l7,3 l5,-6", fill="none", stroke="#2e2e32", stroke_width=1.4,
            stroke_linecap="round", stroke_linejoin="round")
    svg.add("path", d="M96,20 l-5,8 l3,5", fill="none", stroke="#2e2e32", stroke_width=1.4,
            stroke_linecap="round", stroke_linejoin="round")
    return svg


def deco_building():
    svg = Svg(128, 128)
    draw_shadow(svg, 70, 118, 56, 9, 0.35)
    roof, face, right = draw_block(svg, 58, 120, 84, 34, 58, "#8a8c92", "#b2b4ba", "#72747a", sw=2.5)
    # Parapet and roof details.
    rx0, ry0 = roof[0]
    svg.add("polygon", points=pts([(roof[0][0] + 5, roof[0][1] - 4), (roof[1][0] - 5, roof[1][1] - 4),
                                   (roof[2][0] - 6, roof[2][1] + 4), (roof[3][0] + 4, roof[3][1] + 4)]),
            fill="#7a7c82", stroke="#5a5c62", stroke_width=1.2)
    draw_block(svg, 44, ry0 - 10, 18, 10, 8, "#9a9ca2", "#6c6e74", "#55575c", sw=1.4)
    svg.add("circle", cx=86, cy=ry0 - 18, r=5, fill="#5a5c62", stroke=OUTLINE, stroke_width=1.2)
    svg.add("circle", cx=86, cy=ry0 - 18, r=2.4, fill="#2a2c30")
    # Windows: three floors.
    fx0 = face[0][0]
    for row in range(3):
        for col in range(5):
            wx = fx0 + 7 + col * 15.5
            wy = 72 + row * 15
            svg.add("rect", x=wx, y=wy, width=9, height=9, fill="#355f86", stroke="#1a2230", stroke_width=1)
            svg.add("rect", x=wx, y=wy, width=9, height=3.5, fill="#86bce4")
    # Windows on the side face.
    for row in range(3):
        x = face[1][0] + 4
        y = 70 + row * 15
        svg.add("polygon", points=pts([(x, y), (x + 5, y - 5), (x + 5, y + 4), (x, y + 9)]), fill="#2a4a68",
                stroke="#1a2230", stroke_width=0.8)
    svg.add("rect", x=fx0 + 34, y=108, width=14, height=12, fill="#4a3a2a", stroke="#1a2230", stroke_width=1.2)
    svg.add("rect", x=fx0 - 2, y=62, width=88, height=3, fill="#9a9ca2")
    return svg


def deco_water(deep):
    svg = Svg(128, 128)
    rng = random.Random(41 if deep else 42)
    if deep:
        fill = svg.radial(64, 66, 52, [(0.0, "#0e2a5c", 0.55), (0.7, "#143a78", 0.35), (1.0, "#1a4a90", 0.0)])
        svg.add("ellipse", cx=64, cy=66, rx=52, ry=42, fill=fill)
        rings = [(44, 50, 20, 7), (84, 80, 24, 8), (58, 96, 14, 5)]
        for cx, cy, rx, ry in rings:
            for k in range(2):
                f = 1.0 + k * 0.45
                svg.add("ellipse", cx=cx, cy=cy, rx=rx * f, ry=ry * f, fill="none", stroke="#cfe6ff",
                        stroke_width=1.6 - k * 0.5, stroke_opacity=0.55 - k * 0.2)
        for _ in range(6):
            x, y = rng.uniform(20, 108), rng.uniform(24, 110)
            w = rng.uniform(6, 14)
            svg.add("line", x1=x, y1=y, x2=x + w, y2=y, stroke="#eaf4ff", stroke_width=1.4, stroke_opacity=0.5,
                    stroke_linecap="round")
    else:
        rings = [(70, 60, 18, 6), (40, 94, 14, 5)]
        for cx, cy, rx, ry in rings:
            for k in range(3):
                f = 1.0 + k * 0.5
                svg.add("ellipse", cx=cx, cy=cy, rx=rx * f, ry=ry * f, fill="none", stroke="#e6f4ff",
                        stroke_width=1.8 - k * 0.5, stroke_opacity=0.7 - k * 0.2)
        # Reeds at the edge and a couple of lily pads.
        for bx, by in ((20, 48), (104, 104)):
            for k in range(6):
                x = bx + rng.uniform(-8, 8)
                hgt = rng.uniform(16, 30)
                lean = rng.uniform(-5, 5)
                svg.add("path", d="M%.1f,%.1f q%.1f,%.1f %.1f,%.1f" % (x, by, lean * 0.3, -hgt * 0.5, lean, -hgt),
                        fill="none", stroke="#5e7e2c", stroke_width=2.2, stroke_linecap="round")
            for k in range(2):
                x = bx + rng.uniform(-6, 6)
                svg.add("ellipse", cx=x, cy=by - rng.uniform(18, 26), rx=2, ry=5, fill="#7a4a26",
                        stroke="#3a2410", stroke_width=0.8)
        for x, y, r in ((92, 36, 8), (80, 106, 6), (28, 72, 5)):
            svg.add("path", d="M%.1f,%.1f a%.1f,%.1f 0 1,1 %.1f,%.1f l%.1f,%.1f z"
                    % (x + r * 0.9, y - r * 0.2, r, r * 0.6, 0.1 - r * 0.1, -r * 0.35, -r * 0.7, r * 0.35),
                    fill="#5aa840", stroke="#1d3d17", stroke_width=1.2)
        svg.add("circle", cx=92, cy=34, r=2.4, fill="#f4f0f8", stroke="#8a6a9a", stroke_width=0.6)
    return svg


def generate_svgs(root):
    sprite_dir = os.path.join(root, "assets", "sprites", "terrain")
    icons = {
        "tree": icon_tree,
        "water": icon_water,
        "mountain": icon_mountain,
        "pavement": icon_pavement,
        "cactus": icon_cactus,
        "ice": icon_ice,
        "building": icon_building,
        "hill": icon_hill,
    }
    for name, fn in icons.items():
        fn().save(os.path.join(sprite_dir, name + ".svg"))
    decorators = {
        "decorator_light_woods": deco_light_woods,
        "decorator_heavy_woods": deco_heavy_woods,
        "decorator_rough": deco_rough,
        "decorator_rubble": deco_rubble,
        "decorator_pavement": deco_pavement,
        "decorator_building": deco_building,
        "decorator_water_shallow": lambda: deco_water(False),
        "decorator_water_deep": lambda: deco_water(True),
    }
    for name, fn in decorators.items():
        fn().save(os.path.join(sprite_dir, name + ".svg"))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.dirname(here), help="repository root (default: parent of tools/)")
    parser.add_argument("--skip-textures", action="store_true", help="only write the SVG pictures")
    args = parser.parse_args()
    generate_svgs(args.out)
    if not args.skip_textures:
        generate_textures(args.out)


if __name__ == "__main__":
    main()
