#!/usr/bin/env python3
"""Draws the six sprites (draw and erase images) and the night-sky picture.

Writes 32 x 32 XPM 3 files into ui/sprites/. The shapes are built from simple
geometry (polygons, discs, strokes) sampled at pixel centres; where sampling
alone does not land on the wanted number of opaque pixels, boundary pixels are
added or removed one at a time in a fixed order, so the output is always the
same. The committed .xpm files are what the game loads; run this again only to
redraw them.

    python3 tools/spritegen/spritegen.py [--out DIR] [--preview FILE.png]
"""

import argparse
import math
import os
import struct
import sys
import zlib

N = 32

# The standard 16-colour palette; one XPM character per colour.
PALETTE = {
    "black": ("k", "#000000"),
    "maroon": ("m", "#800000"),
    "green": ("g", "#008000"),
    "olive": ("o", "#808000"),
    "navy": ("n", "#000080"),
    "purple": ("p", "#800080"),
    "teal": ("t", "#008080"),
    "silver": ("s", "#C0C0C0"),
    "grey": ("a", "#808080"),
    "red": ("r", "#FF0000"),
    "lime": ("l", "#00FF00"),
    "yellow": ("y", "#FFFF00"),
    "blue": ("b", "#0000FF"),
    "magenta": ("M", "#FF00FF"),
    "cyan": ("c", "#00FFFF"),
    "white": ("w", "#FFFFFF"),
}

CELLS = [(c, r) for r in range(N) for c in range(N)]


def new_grid(fill=None):
    return [[fill] * N for _ in range(N)]


def centre(c, r):
    """Continuous coordinates of a pixel's centre."""
    return c + 0.5, r + 0.5


def neighbours4(c, r):
    for dc, dr in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        yield c + dc, r + dr


def neighbours8(c, r):
    for dr in (-1, 0, 1):
        for dc in (-1, 0, 1):
            if dc or dr:
                yield c + dc, r + dr


def inside(c, r):
    return 0 <= c < N and 0 <= r < N


# ---------------------------------------------------------------- geometry


def point_in_polygon(x, y, poly):
    hit = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y):
            xc = xi + (y - yi) * (xj - xi) / (yj - yi)
            if x < xc:
                hit = not hit
        j = i
    return hit


def polygon_radius(cx, cy, poly, angle):
    """Distance from (cx, cy) to the polygon's edge along a ray (star-shaped polygons)."""
    dx, dy = math.cos(angle), math.sin(angle)
    best = None
    j = len(poly) - 1
    for i in range(len(poly)):
        ax, ay = poly[j]
        bx, by = poly[i]
        ex, ey = bx - ax, by - ay
        den = dx * ey - dy * ex
        if abs(den) > 1e-12:
            t = ((ax - cx) * ey - (ay - cy) * ex) / den
            u = ((ax - cx) * dy - (ay - cy) * dx) / den
            if t > 0 and -1e-9 <= u <= 1 + 1e-9:
                best = t if best is None else min(best, t)
        j = i
    return best


def gauge(cx, cy, poly):
    """Score that grows outward in the polygon's own shape: 1 on its edge."""

    def score(c, r):
        x, y = centre(c, r)
        d = math.hypot(x - cx, y - cy)
        if d < 1e-9:
            return 0.0
        return d / polygon_radius(cx, cy, poly, math.atan2(y - cy, x - cx))

    return score


def seg_distance(x, y, ax, ay, bx, by):
    ex, ey = bx - ax, by - ay
    t = ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)
    t = max(0.0, min(1.0, t))
    return math.hypot(x - (ax + t * ex), y - (ay + t * ey))


def star_polygon(cx, cy, tips, inner_radius):
    """Star through the given tips with its valleys on the angle bisectors."""
    angles = [math.atan2(ty - cy, tx - cx) for tx, ty in tips]
    order = sorted(range(len(tips)), key=lambda i: angles[i])
    poly = []
    for k, i in enumerate(order):
        j = order[(k + 1) % len(order)]
        a0, a1 = angles[i], angles[j]
        if a1 <= a0:
            a1 += 2 * math.pi
        mid = (a0 + a1) / 2
        poly.append(tips[i])
        poly.append((cx + inner_radius * math.cos(mid), cy + inner_radius * math.sin(mid)))
    return poly


def mask_from(pred):
    return {(c, r) for c, r in CELLS if pred(*centre(c, r))}


# ---------------------------------------------------------------- pixel sets


def boundary(mask):
    """Pixels of the mask with a side neighbour outside it (the cell edge counts as outside)."""
    return {p for p in mask if any(q not in mask for q in neighbours4(*p))}


def bbox(mask):
    cs = [c for c, _ in mask]
    rs = [r for _, r in mask]
    return min(cs), max(cs), min(rs), max(rs)


def adjust(mask, target, score, protect=frozenset(), limit=None, axis=None):
    """Grow or shrink a mask at its edge until it holds exactly `target` pixels.

    Grows through the outside neighbour with the lowest score, shrinks through
    the edge pixel with the highest; ties fall to row, then column, so the
    result never varies. `protect` pixels are never removed, and growth stays
    inside `limit` (c0, c1, r0, r1) when given. With `axis` (the sum of a column
    and its mirror column) pixels go in mirror pairs while two or more are
    wanted, so a symmetric figure stays symmetric up to one pixel.
    """
    mask = set(mask)
    key = lambda p: (round(score(*p), 9), p[1], p[0])
    twin = (lambda p: (axis - p[0], p[1])) if axis is not None else (lambda p: p)
    while len(mask) < target:
        cand = {q for p in mask for q in neighbours4(*p) if inside(*q) and q not in mask}
        if limit:
            c0, c1, r0, r1 = limit
            cand = {q for q in cand if c0 <= q[0] <= c1 and r0 <= q[1] <= r1}
        q = min(cand, key=key)
        mask.add(q)
        if target - len(mask) >= 1 and inside(*twin(q)):
            mask.add(twin(q))
    while len(mask) > target:
        cand = boundary(mask) - set(protect)
        q = max(cand, key=key)
        mask.discard(q)
        if len(mask) - target >= 1 and twin(q) in mask and twin(q) not in protect:
            mask.discard(twin(q))
    return mask


def outside_region(opaque, diagonal):
    """Transparent pixels reachable from beyond the cell (flood fill)."""
    seen = set()
    stack = [p for p in CELLS if p not in opaque and (p[0] in (0, N - 1) or p[1] in (0, N - 1))]
    seen.update(stack)
    step = neighbours8 if diagonal else neighbours4
    while stack:
        p = stack.pop()
        for q in step(*p):
            if inside(*q) and q not in opaque and q not in seen:
                seen.add(q)
                stack.append(q)
    return seen


def holes(opaque, diagonal=False):
    return set(CELLS) - set(opaque) - outside_region(opaque, diagonal)


# ---------------------------------------------------------------- sprites


def five_point_star(tips, cx, cy, inner, target, box):
    """A pentagram-like star (tips listed top, right arm, right leg, left leg, left arm)
    with black outline and the colour layout shared by sprites 0 and 5."""
    poly = star_polygon(cx, cy, tips, inner)
    shape = mask_from(lambda x, y: point_in_polygon(x, y, poly))
    c0, c1, r0, r1 = box
    shape = {p for p in shape if c0 <= p[0] <= c1 and r0 <= p[1] <= r1}
    keep = {p for p in shape if p[0] in (c0, c1) or p[1] in (r0, r1)}
    shape = adjust(shape, target, gauge(cx, cy, poly), protect=keep, limit=box, axis=c0 + c1)

    # Each point is the triangle between its tip and its two neighbouring valleys;
    # what lies in none of them is the middle.
    vi = {tuple(t): k for k, t in enumerate(poly)}
    tri = []
    for tip in tips:
        k = vi[tuple(tip)]
        tri.append([poly[k - 1], tip, poly[(k + 1) % len(poly)]])
    colours = ["yellow", "lime", "red", "lime", "yellow"]  # top, r arm, r leg, l leg, l arm

    grid = new_grid()
    edge = boundary(shape)
    for c, r in shape:
        colour = "lime"
        if (c, r) in edge:
            colour = "black"
        else:
            x, y = centre(c, r)
            for t, col in zip(tri, colours):
                if point_in_polygon(x, y, t):
                    colour = col
        grid[r][c] = colour
    return grid


def sprite0():
    # Close to a regular star, stretched a little so the arms meet the side
    # edges at rows 10 and 11 and the legs reach the bottom row.
    tips = [(16.0, -0.9), (33.4, 10.0), (27.0, 33.2), (5.0, 33.2), (-1.4, 10.0)]
    return five_point_star(tips, 16.0, 17.0, 8.4, 449, (0, 31, 0, 31))


def sprite5():
    tips = [(16.0, 7.0), (25.4, 13.6), (22.2, 25.6), (9.8, 25.6), (6.6, 13.6)]
    return five_point_star(tips, 16.0, 17.0, 4.3, 163, (7, 24, 8, 24))


def sprite1():
    # The disc: pixel centres within a radius chosen for the wanted count.
    d2 = lambda c, r: (c + 0.5 - 16) ** 2 + (r + 0.5 - 16) ** 2
    disc = adjust({p for p in CELLS if d2(*p) <= 16.0 ** 2}, 812, d2)
    grid = new_grid()
    edge = boundary(disc)
    for c, r in disc:
        grid[r][c] = "black" if (c, r) in edge else "green"

    def paint(colour, pred):
        for c, r in disc - edge:
            if pred(*centre(c, r)):
                grid[r][c] = colour

    # Upright oval eyes.
    for ex in (10.5, 21.5):
        paint("cyan", lambda x, y, ex=ex: ((x - ex) / 2.6) ** 2 + ((y - 11.5) / 4.1) ** 2 <= 1)

    # Smile: lower half of an elliptic stroke, with short strokes out to the sides
    # at its two upper ends.
    sx, sy, ax, ay = 16.0, 16.5, 9.2, 8.2

    def smile(x, y):
        if y < sy:
            return False
        e = math.hypot((x - sx) / ax, (y - sy) / ay)
        return abs(e - 1) * min(ax, ay) <= 0.85

    paint("yellow", smile)
    paint("yellow", lambda x, y: abs(y - sy) <= 0.4 and ax - 1.2 <= abs(x - sx) <= ax + 2.8)
    paint("red", lambda x, y: y >= 20.6 and ((x - sx) / 3.2) ** 2 + ((y - 20.6) / 3.4) ** 2 <= 1)
    return grid


def sprite2():
    """Snow crystal: a hexagonal body with six broad arms, each with a pair of
    side branches; a gap in the middle and a slot down every arm."""
    cx, cy = 15.5, 16.5
    L = 15.2
    parts = []  # signed distance functions, negative inside
    slots = []  # (x0, y0, x1, y1): the line each arm's gap lies on

    def hexagon(x, y, radius=6.4):
        # Its flat sides face the arms.
        dx, dy = abs(x - cx), abs(y - cy)
        return max(dx * math.cos(math.radians(30)) + dy * 0.5, dy) - radius * math.cos(math.radians(30))

    parts.append(hexagon)
    for a in (90, 270, 30, 150, 210, 330):  # degrees, y up
        ux, uy = math.cos(math.radians(a)), -math.sin(math.radians(a))
        parts.append(lambda x, y, ux=ux, uy=uy:
                     seg_distance(x, y, cx, cy, cx + L * ux, cy + L * uy) - 2.3)
        for side in (-1, 1):
            b = math.radians(a + side * 60)
            bx, by = math.cos(b), -math.sin(b)
            px, py = cx + 10.0 * ux, cy + 10.0 * uy
            parts.append(lambda x, y, px=px, py=py, bx=bx, by=by:
                         seg_distance(x, y, px, py, px + 4.6 * bx, py + 4.6 * by) - 1.4)
        slots.append((cx + 6.8 * ux, cy + 6.8 * uy, cx + 9.4 * ux, cy + 9.4 * uy))

    def sdf(c, r):
        x, y = centre(c, r)
        return min(f(x, y) for f in parts)

    box = (2, 28, 1, 31)
    silhouette = {p for p in CELLS if sdf(*p) <= 0}
    silhouette = {p for p in silhouette if box[0] <= p[0] <= box[1] and box[2] <= p[1] <= box[3]}
    keep = {p for p in silhouette if p[0] in (box[0], box[1]) or p[1] in (box[2], box[3])}
    while True:
        silhouette = adjust(silhouette, 519, sdf, protect=keep, limit=box, axis=box[0] + box[1])
        pockets = holes(silhouette)
        if not pockets:
            break
        # A pocket closed off between arms and branches belongs to the figure;
        # shrinking back to size never closes a new one.
        silhouette |= pockets

    # Gaps: a gap pixel must have all eight neighbours in the silhouette, so no
    # gap ever touches the outside, not even across a corner. The middle takes
    # 16 pixels, every arm's slot 5.
    deep = {p for p in silhouette if all(q in silhouette for q in neighbours8(*p))}

    def pick(count, dist):
        ranked = sorted(deep - gaps, key=lambda p: (round(dist(*centre(*p)), 9), p[1], p[0]))
        gaps.update(ranked[:count])

    gaps = set()
    pick(16, lambda x, y: math.hypot(x - cx, y - cy))
    for sx0, sy0, sx1, sy1 in slots:
        pick(5, lambda x, y, s=(sx0, sy0, sx1, sy1): seg_distance(x, y, *s))

    opaque = silhouette - gaps
    assert holes(opaque) == gaps and holes(opaque, diagonal=True) == gaps

    # Black outlines the crystal; the gaps are edged in teal so the lattice
    # stays light.
    grid = new_grid()
    edge = boundary(silhouette)
    for c, r in opaque:
        if (c, r) in edge:
            grid[r][c] = "black"
        elif any(q in gaps for q in neighbours4(c, r)):
            grid[r][c] = "teal"
        elif (c + 1, r) in edge or (c, r + 1) in edge:
            # Shade the lower right of every bar.
            grid[r][c] = "teal"
        else:
            grid[r][c] = "cyan" if (c + r) % 2 else "white"
    return grid


def sprite3():
    d2 = lambda c, r: (c - 15) ** 2 + (r - 15) ** 2
    disc = adjust({p for p in CELLS if d2(*p) <= 15.5 ** 2}, 749, d2)
    grid = new_grid()
    for c, r in disc:
        x, y = c - 15, 15 - r
        d = math.hypot(x, y)
        a = math.degrees(math.atan2(y, x)) % 360
        wedge = any(abs((a - m + 180) % 360 - 180) <= 30 for m in (90, 210, 330))
        grid[r][c] = "yellow" if wedge and 2.6 <= d <= 13.0 else "black"
    return grid


def sprite4():
    cx, cy = 16.0, 16.0
    tips = [(cx + 16.2 * math.cos(math.radians(22.5 + 45 * k)),
             cy + 16.2 * math.sin(math.radians(22.5 + 45 * k))) for k in range(8)]
    poly = star_polygon(cx, cy, tips, 10.6)
    shape = mask_from(lambda x, y: point_in_polygon(x, y, poly))
    box = (1, 30, 1, 30)
    shape = {p for p in shape if box[0] <= p[0] <= box[1] and box[2] <= p[1] <= box[3]}
    keep = {p for p in shape if p[0] in (box[0], box[1]) or p[1] in (box[2], box[3])}
    shape = adjust(shape, 592, gauge(cx, cy, poly), protect=keep, limit=box)

    grid = new_grid()
    edge = boundary(shape)
    for c, r in shape:
        x, y = centre(c, r)
        d = math.hypot(x - cx, y - cy)
        a = math.degrees(math.atan2(y - cy, x - cx)) % 45  # position within one point
        if (c, r) in edge:
            colour = "black"
        elif d <= 5.9:
            colour = "yellow"
            # Dithered highlight at the upper left of the middle disc.
            if math.hypot(x - (cx - 2.3), y - (cy - 2.3)) <= 2.3 and (c + r) % 2 == 0:
                colour = "white"
        elif d <= 8.1:
            colour = "white"
        elif d <= 9.1:
            colour = "black"
        else:
            # Olive on one flank of every point gives the burst its relief.
            colour = "olive" if a >= 22.5 else "yellow"
        grid[r][c] = colour
    return grid


SMALL_STAR = [
    "...y...",
    "...y...",
    "yyyyyyy",
    ".yyyyy.",
    "..yyy..",
    ".yy.yy.",
    ".y...y.",
]


def nightsky():
    grid = new_grid("blue")
    # Crescent: a disc with a slightly smaller disc cut away towards the upper
    # left, so the hollow side faces the upper left.
    for c, r in CELLS:
        x, y = centre(c, r)
        if math.hypot(x - 23.0, y - 9.0) <= 7.0 and math.hypot(x - 20.4, y - 6.2) > 6.2:
            grid[r][c] = "yellow"
    for left, top in ((3, 3), (3, 22), (18, 18)):
        for dr, row in enumerate(SMALL_STAR):
            for dc, ch in enumerate(row):
                if ch == "y":
                    grid[top + dr][left + dc] = "yellow"
    return grid


def erase_of(grid, extra=frozenset()):
    out = new_grid()
    for c, r in CELLS:
        if grid[r][c] is not None or (c, r) in extra:
            out[r][c] = "white"
    return out


# ---------------------------------------------------------------- output


def write_xpm(path, name, grid):
    used = sorted({v for row in grid for v in row if v is not None}, key=lambda v: PALETTE[v][0])
    has_none = any(v is None for row in grid for v in row)
    lines = ["/* XPM */", "static const char *const %s[] = {" % name]
    lines.append('"%d %d %d 1",' % (N, N, len(used) + has_none))
    if has_none:
        lines.append('"  c None",')
    for v in used:
        lines.append('"%s c %s",' % PALETTE[v])
    rows = ['"%s"' % "".join(" " if v is None else PALETTE[v][0] for v in row) for row in grid]
    lines.append(",\n".join(rows))
    lines.append("};")
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def write_preview(path, images, scale=8, gap=8, per_row=4):
    """Quick enlarged look at the images, on a grey ground (no Qt needed)."""
    bg = (192, 192, 192)
    step = N * scale + gap
    rows = (len(images) + per_row - 1) // per_row
    w, h = per_row * step + gap, rows * step + gap
    rgb = {k: tuple(int(v[1][i:i + 2], 16) for i in (1, 3, 5)) for k, v in PALETTE.items()}
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        ky, yy = divmod(y - gap, step)
        for x in range(w):
            px = bg
            kx, xx = divmod(x - gap, step)
            k = ky * per_row + kx
            if x >= gap and y >= gap and xx < N * scale and yy < N * scale and k < len(images):
                v = images[k][yy // scale][xx // scale]
                if v is None:
                    cb = ((xx // scale) + (yy // scale)) % 2
                    px = (224, 224, 224) if cb else (176, 176, 176)
                else:
                    px = rgb[v]
            raw.extend(px)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(here, "..", "..", "ui", "sprites"))
    ap.add_argument("--preview")
    args = ap.parse_args()

    draws = [sprite0(), sprite1(), sprite2(), sprite3(), sprite4(), sprite5()]
    images = []
    for n, g in enumerate(draws):
        extra = frozenset()
        if n == 2:
            opaque = {(c, r) for c, r in CELLS if g[r][c] is not None}
            extra = holes(opaque)
        e = erase_of(g, extra)
        write_xpm(os.path.join(args.out, "sprite%d_draw.xpm" % n), "sprite%d_draw" % n, g)
        write_xpm(os.path.join(args.out, "sprite%d_erase.xpm" % n), "sprite%d_erase" % n, e)
        images += [g, e]
        count = sum(v is not None for row in g for v in row)
        ecount = sum(v is not None for row in e for v in row)
        box = bbox({(c, r) for c, r in CELLS if g[r][c] is not None})
        print("sprite%d: %d opaque, erase %d, columns %d-%d rows %d-%d" % ((n, count, ecount) + box))
    sky = nightsky()
    write_xpm(os.path.join(args.out, "nightsky.xpm"), "nightsky", sky)
    images.append(sky)
    if args.preview:
        write_preview(args.preview, images[0::2] + images[1::2])
    return 0


if __name__ == "__main__":
    sys.exit(main())
