"""Generate shuolan's artwork.

Makes, next to this script:
  icon.png           32x32 RGBA application icon
  icon-256.png       256x256 RGBA application icon (same drawing)
  logo.jpg           129x112 baseline RGB JPEG vendor logo for the header band
  background.jpg     2204x1653 baseline RGB JPEG main-window watermark
  glyphs.png         416x16 RGBA strip of 26 toolbar glyphs (16x16 each)
  titlebar/*.png     17x17 RGBA title-bar buttons, 5 buttons x 3 states

Rerun from the repository root with:
    /usr/bin/python3 assets/make_assets.py

Only Pillow is used and nothing is random or font-dependent, so every run
writes byte-identical files.  Everything is drawn supersampled and reduced
with a box filter, which gives clean anti-aliased edges at small sizes.
"""

import math
import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))

# Brand colours.
TEAL_TOP = (27, 138, 156)
TEAL_BOTTOM = (10, 77, 99)
TEAL = (14, 96, 120)
WHITE = (255, 255, 255)


def rgba(c, a=255):
    return (c[0], c[1], c[2], a)


def mix(a, b, t):
    """Linear blend of two RGB colours, t=0 gives a, t=1 gives b."""
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def reduce(img, size):
    # Pillow resizes RGBA with premultiplied alpha, so transparent edges
    # do not pick up dark fringes.
    return img.resize(size, Image.BOX)


def vertical_gradient(w, h, top, bottom, mode="RGB"):
    col = Image.new(mode, (1, h))
    for y in range(h):
        c = mix(top, bottom, y / max(1, h - 1))
        col.putpixel((0, y), c if mode == "RGB" else rgba(c))
    return col.resize((w, h), Image.NEAREST)


class Pen:
    """ImageDraw wrapper working in a small logical grid scaled by k.

    Boxes are half-open in logical units: rect(0, 0, 1, 1) covers exactly
    one logical pixel, so axis-aligned edges land on pixel boundaries after
    the image is reduced by k.
    """

    def __init__(self, img, k):
        self.img = img
        self.k = k
        self.d = ImageDraw.Draw(img)

    def _box(self, x0, y0, x1, y1):
        k = self.k
        return [round(x0 * k), round(y0 * k), round(x1 * k) - 1, round(y1 * k) - 1]

    def _pts(self, pts):
        return [(x * self.k, y * self.k) for x, y in pts]

    def rect(self, x0, y0, x1, y1, fill=None, outline=None, width=1.0):
        self.d.rectangle(self._box(x0, y0, x1, y1), fill=fill, outline=outline,
                         width=max(1, round(width * self.k)))

    def rrect(self, x0, y0, x1, y1, r, fill=None, outline=None, width=1.0):
        self.d.rounded_rectangle(self._box(x0, y0, x1, y1), radius=round(r * self.k),
                                 fill=fill, outline=outline,
                                 width=max(1, round(width * self.k)))

    def ellipse(self, x0, y0, x1, y1, fill=None, outline=None, width=1.0):
        self.d.ellipse(self._box(x0, y0, x1, y1), fill=fill, outline=outline,
                       width=max(1, round(width * self.k)))

    def circle(self, cx, cy, r, fill=None, outline=None, width=1.0):
        self.ellipse(cx - r, cy - r, cx + r, cy + r, fill, outline, width)

    def poly(self, pts, fill):
        self.d.polygon(self._pts(pts), fill=fill)

    def line(self, pts, width, fill, caps=True):
        """Polyline with round joints and (optionally) round caps."""
        w = width * self.k
        self.d.line(self._pts(pts), fill=fill, width=max(1, round(w)), joint="curve")
        if caps:
            r = w / 2
            for x, y in self._pts([pts[0], pts[-1]]):
                self.d.ellipse([x - r, y - r, x + r - 1, y + r - 1], fill=fill)

    def arc(self, cx, cy, r, start, end, width, fill):
        k = self.k
        self.d.arc([(cx - r) * k, (cy - r) * k, (cx + r) * k - 1, (cy + r) * k - 1],
                   start, end, fill=fill, width=max(1, round(width * k)))


# ---------------------------------------------------------------------------
# Brand mark: a deep-teal rounded tile carrying a white speech bubble.


def brand_mark(px, tile=True):
    """The brand mark drawn directly at px x px (callers supersample)."""
    img = Image.new("RGBA", (px, px), (0, 0, 0, 0))
    p = Pen(img, px / 256.0)
    if tile:
        mask = Image.new("L", (px, px), 0)
        Pen(mask, px / 256.0).rrect(8, 8, 248, 248, 56, fill=255)
        grad = vertical_gradient(px, px, TEAL_TOP, TEAL_BOTTOM, "RGBA")
        img.paste(grad, (0, 0), mask)
    bubble = WHITE if tile else TEAL
    inner = TEAL if tile else WHITE
    p.rrect(44, 56, 212, 176, 48, fill=rgba(bubble))
    p.poly([(74, 150), (60, 216), (134, 168)], fill=rgba(bubble))
    for cx in (88, 128, 168):
        p.circle(cx, 116, 15, fill=rgba(inner))
    return img


def make_icons():
    big = brand_mark(256 * 4)
    reduce(big, (256, 256)).save(os.path.join(HERE, "icon-256.png"))
    reduce(brand_mark(32 * 8), (32, 32)).save(os.path.join(HERE, "icon.png"))


# ---------------------------------------------------------------------------
# Vendor logo.  The header draws it stretched into 105x77, so it is composed
# at that aspect ratio and then squeezed to 129x112; once stretched back the
# mark looks square again.


def make_logo():
    ss = 8
    W, H = 105, 77
    img = Image.new("RGBA", (W * ss, H * ss), rgba(WHITE))
    p = Pen(img, ss)
    # Concentric "voice" arcs spreading from the mark, fading out.
    for i, r in enumerate((40, 50, 60, 70)):
        col = mix(TEAL_TOP, WHITE, 0.2 + 0.18 * i)
        p.arc(30, 36, r, -30, 30, 3.6 - 0.5 * i, rgba(col))
    # Thin rule along the bottom, teal fading to white.
    rule = Image.new("RGBA", (W * ss, 1))
    for x in range(W * ss):
        rule.putpixel((x, 0), rgba(mix(TEAL_TOP, WHITE, min(1.0, x / (W * ss * 0.95)))))
    rule = rule.resize((W * ss, round(1.5 * ss)), Image.NEAREST)
    img.paste(rule, (round(4 * ss), round(72 * ss)))
    mark = brand_mark(58 * ss)
    img.alpha_composite(mark, (round(1 * ss), round(7 * ss)))
    small = img.convert("RGB").resize((129, 112), Image.BOX)
    small.save(os.path.join(HERE, "logo.jpg"), "JPEG", quality=90,
               subsampling=0, optimize=True)


# ---------------------------------------------------------------------------
# Main-window watermark: a very light gradient, faint diagonal hatching and a
# large ghost of the speech bubble in the lower right.


def make_background():
    W, H = 2204, 1653
    base = vertical_gradient(W, H, (252, 253, 253), (240, 244, 246))
    # Hatching drawn at 2x and reduced so the stripes stay soft.
    ss = 2
    hatch = Image.new("L", (W * ss, H * ss), 0)
    d = ImageDraw.Draw(hatch)
    step = 56 * ss
    for x0 in range(-H * ss, W * ss + step, step):
        d.line([(x0, H * ss), (x0 + H * ss, 0)], fill=255, width=3 * ss)
    hatch = hatch.resize((W, H), Image.BOX)
    hatch = hatch.point(lambda v: v * 28 // 255)  # at most ~11% strength
    stripe = Image.new("RGB", (W, H), (200, 214, 222))
    base = Image.composite(stripe, base, hatch)
    # Ghost mark: the bubble outline only, very faint.
    gs = 2
    gw = 900
    ghost = Image.new("L", (gw * gs, gw * gs), 0)
    Pen(ghost, gw * gs / 256.0).rrect(44, 56, 212, 176, 48, fill=255)
    Pen(ghost, gw * gs / 256.0).poly([(74, 150), (60, 216), (134, 168)], fill=255)
    for cx in (88, 128, 168):
        Pen(ghost, gw * gs / 256.0).circle(cx, 116, 15, fill=0)
    ghost = ghost.resize((gw, gw), Image.BOX).point(lambda v: v * 16 // 255)
    tint = Image.new("RGB", (gw, gw), (120, 160, 175))
    gx, gy = W - gw - 60, H - gw + 40
    region = base.crop((gx, gy, gx + gw, gy + gw))
    base.paste(Image.composite(tint, region, ghost), (gx, gy))
    base.save(os.path.join(HERE, "background.jpg"), "JPEG", quality=85, optimize=True)


# ---------------------------------------------------------------------------
# Toolbar glyphs, 16x16 each, drawn on a 16-unit grid at 4x.

INK = rgba((55, 71, 79))           # dark slate outlines
PAPER = rgba((255, 255, 255))
BLUE = rgba((30, 110, 200))
BLUE_DK = rgba((20, 75, 145))
GREEN = rgba((46, 160, 67))
GREEN_DK = rgba((30, 110, 45))
RED = rgba((214, 48, 49))
RED_DK = rgba((150, 25, 25))
AMBER = rgba((245, 176, 40))
AMBER_DK = rgba((175, 115, 10))
GREY = rgba((120, 132, 140))
LIGHT = rgba((214, 222, 228))
ORANGE = rgba((230, 110, 20))


def g_sheet(p, x0=3, y0=1, x1=13, y1=15, fold=4, fill=PAPER):
    pts = [(x0 + .5, y0 + .5), (x1 - fold - .5, y0 + .5), (x1 - .5, y0 + fold + .5),
           (x1 - .5, y1 - .5), (x0 + .5, y1 - .5)]
    p.poly(pts, fill=fill)
    p.line(pts + [pts[0]], 1, INK, caps=False)
    p.line([(x1 - fold - .5, y0 + .5), (x1 - fold - .5, y0 + fold + .5),
            (x1 - .5, y0 + fold + .5)], 1, INK, caps=False)


def g_new(p):
    g_sheet(p, 1, 1, 12, 15)
    p.rect(11, 8, 14, 16, fill=GREEN_DK)
    p.rect(8, 10.5, 16, 13.5, fill=GREEN_DK)
    p.rect(11.5, 8.5, 13.5, 15.5, fill=GREEN)
    p.rect(8.5, 11, 15.5, 13, fill=GREEN)


def g_add(p):
    p.rect(6.5, 1.5, 9.5, 14.5, fill=GREEN_DK)
    p.rect(1.5, 6.5, 14.5, 9.5, fill=GREEN_DK)
    p.rect(7, 2, 9, 14, fill=GREEN)
    p.rect(2, 7, 14, 9, fill=GREEN)


def g_cross(p, col, dk, a=3.5, b=12.5):
    p.line([(a, a), (b, b)], 3.8, dk)
    p.line([(a, b), (b, a)], 3.8, dk)
    p.line([(a, a), (b, b)], 2.4, col)
    p.line([(a, b), (b, a)], 2.4, col)


def g_cancel(p):
    g_cross(p, RED, RED_DK)


def g_flag(p):
    p.rect(3, 1, 4.5, 15, fill=INK)
    pts = [(4.2, 2.5), (9, 1.8), (13.5, 3), (13.5, 9), (9, 8), (4.2, 8.7)]
    p.poly(pts, fill=BLUE)
    p.line(pts, 1, BLUE_DK, caps=False)


def star_pts(cx, cy, ro, ri, n=5):
    pts = []
    for i in range(2 * n):
        r = ro if i % 2 == 0 else ri
        a = -math.pi / 2 + i * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def g_star(p):
    pts = star_pts(8, 8.6, 7.2, 3.0)
    p.poly(pts, fill=AMBER_DK)
    p.poly(star_pts(8, 8.7, 5.9, 2.4), fill=AMBER)


def g_bin(p):
    p.rect(6, 1, 10, 3, fill=INK)
    p.rect(2, 3, 14, 5, fill=INK)
    p.poly([(3.2, 5), (12.8, 5), (12, 15), (4, 15)], fill=INK)
    p.poly([(4.4, 6), (11.6, 6), (11.0, 14), (5.0, 14)], fill=GREY)
    for x in (6.5, 9.5):
        p.line([(x, 7.5), (x, 12.5)], 1, LIGHT)


def g_minus(p):
    p.rect(1.5, 6.5, 14.5, 9.5, fill=RED_DK)
    p.rect(2, 7, 14, 9, fill=RED)


def g_pencil(p):
    # Body along the diagonal from top-right to bottom-left.
    def along(t, off):
        x, y = 13.5 - t, 2.5 + t
        return (x + off * 0.7071, y + off * 0.7071)
    w = 2.3
    body = [along(0, -w), along(0, w), along(8.5, w), along(8.5, -w)]
    p.poly(body, fill=AMBER_DK)
    p.poly([along(0.6, -w + .8), along(0.6, w - .8), along(8.3, w - .8), along(8.3, -w + .8)],
           fill=AMBER)
    p.poly([along(0, -w), along(0, w), along(1.8, w), along(1.8, -w)], fill=rgba((230, 120, 140)))
    tip = along(11.5, 0)
    p.poly([along(8.5, -w), along(8.5, w), tip], fill=rgba((240, 210, 170)))
    p.poly([along(10.4, -.8), along(10.4, .8), tip], fill=INK)


def g_grid(p):
    p.rect(1, 2, 15, 14, fill=PAPER)
    p.rect(1, 2, 15, 5, fill=GREEN)
    p.rect(1, 2, 15, 14, outline=GREEN_DK, width=1)
    for y in (5, 8, 11):
        p.rect(1, y, 15, y + 1, fill=GREEN_DK)
    for x in (5, 10):
        p.rect(x, 2, x + 1, 14, fill=GREEN_DK)


def arrow_right(p, x0, x1, y, col, dk, head=5.0, shaft=2.0):
    for c, grow in ((dk, 1.0), (col, 0.0)):
        p.rect(x0 - grow, y - shaft / 2 - grow, x1 - head + 0.5, y + shaft / 2 + grow, fill=c)
        g = grow * 1.4
        p.poly([(x1 - head - g * .5, y - head - g), (x1 + g, y), (x1 - head - g * .5, y + head + g)],
               fill=c)


def mirrored(fn):
    def draw(p):
        layer = Image.new("RGBA", p.img.size, (0, 0, 0, 0))
        fn(Pen(layer, p.k))
        p.img.alpha_composite(layer.transpose(Image.FLIP_LEFT_RIGHT))
    return draw


def g_next(p):
    arrow_right(p, 2, 14, 8, BLUE, BLUE_DK, head=5.5)


def g_last(p):
    arrow_right(p, 1.5, 11.5, 8, BLUE, BLUE_DK, head=5.5)
    p.rect(12, 2, 15, 14, fill=BLUE_DK)
    p.rect(12.6, 2.6, 14.4, 13.4, fill=BLUE)


def g_magnifier(p):
    p.line([(10, 10), (14, 14)], 3.0, INK)
    p.circle(6.5, 6.5, 5.2, fill=rgba((205, 228, 245)), outline=INK, width=1.6)
    p.arc(6.5, 6.5, 3.2, 190, 260, 1.0, PAPER)


def circular_arrow(p, col, dk):
    cx, cy, r = 8, 8.5, 5.2
    p.arc(cx, cy, r + 1.5, 25, 282, 3.0, dk)
    p.arc(cx, cy, r + 0.9, 28, 282, 1.8, col)
    # Head where the arc ends near twelve o'clock, pointing clockwise.
    a = math.radians(278)
    hx, hy = cx + r * math.cos(a), cy + r * math.sin(a)
    t = (-math.sin(a), math.cos(a))       # clockwise tangent
    n = (math.cos(a), math.sin(a))
    tip = (hx + t[0] * 3.4, hy + t[1] * 3.4)
    pts = [(hx + n[0] * 3.4 - t[0] * .6, hy + n[1] * 3.4 - t[1] * .6), tip,
           (hx - n[0] * 3.4 - t[0] * .6, hy - n[1] * 3.4 - t[1] * .6)]
    p.poly(pts, fill=dk)
    c = (sum(x for x, _ in pts) / 3, sum(y for _, y in pts) / 3)
    p.poly([(c[0] + (x - c[0]) * .62, c[1] + (y - c[1]) * .62) for x, y in pts], fill=col)


def g_refresh(p):
    circular_arrow(p, GREEN, GREEN_DK)


def window_frame(p):
    p.rect(1, 2, 15, 14, fill=PAPER)
    p.rect(1, 2, 15, 4, fill=BLUE)
    p.rect(1, 2, 15, 14, outline=BLUE_DK, width=1)


def g_tile_h(p):
    window_frame(p)
    p.rect(2, 8, 14, 9, fill=BLUE_DK)
    p.rect(3, 5, 13, 7, fill=LIGHT)
    p.rect(3, 10, 13, 12, fill=LIGHT)


def g_quit(p):
    # Door frame with an open door and an arrow leaving it.
    p.rect(1, 1, 9, 15, fill=INK)
    p.rect(2, 2, 8, 14, fill=PAPER)
    p.poly([(2, 2), (6.5, 3.2), (6.5, 15), (2, 14)], fill=rgba((150, 95, 60)))
    p.circle(5.5, 9, .6, fill=AMBER)
    arrow_right(p, 8, 15, 8, RED, RED_DK, head=3.6, shaft=2.2)


def g_disk(p):
    p.poly([(1.5, 1.5), (12.5, 1.5), (14.5, 3.5), (14.5, 14.5), (1.5, 14.5)], fill=BLUE_DK)
    p.poly([(2.5, 2.5), (12, 2.5), (13.5, 4), (13.5, 13.5), (2.5, 13.5)], fill=BLUE)
    p.rect(4, 2, 11, 6, fill=LIGHT)
    p.rect(8.5, 2.8, 10, 5.2, fill=BLUE_DK)
    p.rect(4, 9, 12, 14, fill=PAPER)
    p.rect(5, 10.5, 11, 11.3, fill=LIGHT)
    p.rect(5, 12, 11, 12.8, fill=LIGHT)


def g_export(p):
    # Open tray with an arrow coming out of it towards the upper right.
    p.line([(2, 7), (2, 14), (12, 14), (12, 11)], 1.6, INK)
    p.line([(2, 7), (5, 7)], 1.6, INK)
    p.line([(5.5, 10.5), (11, 5)], 3.4, GREEN_DK)
    p.line([(5.5, 10.5), (11, 5)], 2.0, GREEN)
    p.poly([(8, 1.2), (14.8, 1.2), (14.8, 8)], fill=GREEN_DK)
    p.poly([(9.6, 2), (14, 2), (14, 6.4)], fill=GREEN)


def check(p, col, dk, pts=((2.5, 8.5), (6.5, 12.5), (13.5, 3.5)), w=2.6):
    p.line(list(pts), w + 1.2, dk)
    p.line(list(pts), w, col)


def g_approve(p):
    check(p, GREEN, GREEN_DK)


def g_funnel(p):
    pts = [(1.5, 2.5), (14.5, 2.5), (9.5, 8.5), (9.5, 13.5), (6.5, 15), (6.5, 8.5)]
    p.poly(pts, fill=BLUE_DK)
    p.poly([(3.3, 3.4), (12.7, 3.4), (8.6, 8.2), (8.6, 12.8), (7.4, 13.4), (7.4, 8.2)],
           fill=BLUE)


def g_copy(p):
    g_sheet(p, 1, 1, 10, 12, fold=3)
    g_sheet(p, 6, 4, 15, 15, fold=3)
    for y in (8.5, 10.5, 12.5):
        p.line([(8, y), (13, y)], .8, GREY, caps=False)


def g_help(p):
    p.circle(8, 8, 7.5, fill=BLUE_DK)
    p.circle(8, 8, 6.6, fill=BLUE)
    p.arc(8, 6.0, 3.3, 180, 405, 2.0, PAPER)
    p.line([(8 + 2.3 * math.cos(math.radians(45)), 6.0 + 2.3 * math.sin(math.radians(45))),
            (8, 8.8), (8, 9.6)], 2.0, PAPER)
    p.circle(8, 12.3, 1.2, fill=PAPER)


def g_printer(p):
    p.rect(4, 1, 12, 7, fill=PAPER, outline=INK, width=1)
    p.rrect(1, 6, 15, 12, 1.5, fill=GREY, outline=INK, width=1)
    p.rect(12, 8, 13.5, 9, fill=GREEN)
    p.rect(4, 10, 12, 15, fill=PAPER, outline=INK, width=1)
    p.rect(5.5, 12, 10.5, 12.8, fill=LIGHT)


def g_red_ink(p):
    # A bold red "R" built from rectangles and one arc.
    p.rect(3, 1, 5.5, 15, fill=RED)
    p.rect(3, 1, 8.5, 3.5, fill=RED)
    p.rect(3, 7, 8.5, 9.5, fill=RED)
    p.arc(8.25, 5.25, 4.25, 270, 450, 2.5, RED)
    p.poly([(6.3, 9.5), (9.2, 9.2), (13.6, 15), (10.6, 15)], fill=RED)


def g_unapprove(p):
    check(p, GREEN, GREEN_DK, pts=((1.5, 6.5), (4.8, 9.8), (10.5, 2.5)), w=2.2)
    # Small anticlockwise undo arrow in the lower right corner.
    cx, cy, r = 10.5, 11, 3.2
    p.arc(cx, cy, r, 180, 450, 2.6, ORANGE)
    p.poly([(cx - r - 2.6, cy - .3), (cx - r + 2.6, cy - .3), (cx - r, cy + 2.9)], fill=ORANGE)


GLYPHS = [
    g_new,                 # 0  new document
    g_add,                 # 1  add
    g_cancel,              # 2  cancel
    g_flag,                # 3  spare B
    g_star,                # 4  spare A
    g_bin,                 # 5  delete order
    g_minus,               # 6  delete line
    g_pencil,              # 7  edit
    g_grid,                # 8  export to spreadsheet
    mirrored(g_last),      # 9  first
    g_next,                # 10 next
    mirrored(g_next),      # 11 previous
    g_last,                # 12 last
    g_magnifier,           # 13 query
    g_refresh,             # 14 refresh
    g_tile_h,              # 15 tile horizontally
    g_quit,                # 16 quit
    g_disk,                # 17 save
    g_export,              # 18 export
    g_approve,             # 19 approve
    g_funnel,              # 20 filter
    g_copy,                # 21 copy
    g_help,                # 22 help
    g_printer,             # 23 print
    g_red_ink,             # 24 red-ink reversal
    g_unapprove,           # 25 withdraw approval
]


def make_glyphs():
    ss = 4
    strip = Image.new("RGBA", (16 * len(GLYPHS), 16), (0, 0, 0, 0))
    for i, fn in enumerate(GLYPHS):
        big = Image.new("RGBA", (16 * ss, 16 * ss), (0, 0, 0, 0))
        fn(Pen(big, ss))
        strip.paste(reduce(big, (16, 16)), (16 * i, 0))
    strip.save(os.path.join(HERE, "glyphs.png"))


# ---------------------------------------------------------------------------
# Title-bar "traffic light" buttons, 17x17 with a 13 px disc in the middle.

BUTTONS = {
    #  name         face colour        glyph colour
    "close":      ((255, 95, 87),   (110, 10, 5)),
    "min":        ((254, 188, 46),  (135, 75, 0)),
    "max":        ((40, 200, 64),   (0, 90, 10)),
    "restore":    ((40, 200, 64),   (0, 90, 10)),
    "controlbox": ((126, 151, 171), (25, 45, 65)),
}


def tb_glyph(p, name, col):
    c = 8.5
    if name == "close":
        p.line([(c - 2.6, c - 2.6), (c + 2.6, c + 2.6)], 1.5, col)
        p.line([(c - 2.6, c + 2.6), (c + 2.6, c - 2.6)], 1.5, col)
    elif name == "min":
        p.line([(c - 3.2, c), (c + 3.2, c)], 1.4, col)
    elif name == "max":
        p.line([(c - 3.2, c), (c + 3.2, c)], 1.4, col)
        p.line([(c, c - 3.2), (c, c + 3.2)], 1.4, col)
    elif name == "restore":
        # Two corner triangles pointing at each other: "shrink back".
        p.poly([(c - 4.2, c - 0.6), (c - 0.6, c - 0.6), (c - 0.6, c - 4.2)], fill=col)
        p.poly([(c + 4.2, c + 0.6), (c + 0.6, c + 0.6), (c + 0.6, c + 4.2)], fill=col)
    elif name == "controlbox":
        p.poly([(c - 3.4, c - 1.6), (c + 3.4, c - 1.6), (c, c + 2.4)], fill=col)


def titlebar_button(name, state):
    face, ink = BUTTONS[name]
    if state == "hover":
        face = mix(face, WHITE, 0.22)
    elif state == "pressed":
        face = mix(face, (0, 0, 0), 0.25)
        ink = mix(ink, (0, 0, 0), 0.3)
    ss = 8
    size = 17 * ss
    disc = Image.new("L", (size, size), 0)
    Pen(disc, ss).ellipse(2, 2, 15, 15, fill=255)
    # Face: light at the top, base colour at the bottom, darker rim.
    top = mix(face, WHITE, 0.18 if state != "pressed" else 0.05)
    grad = vertical_gradient(size, size, top, face, "RGBA")
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    img.paste(rgba(mix(face, (0, 0, 0), 0.18)), (0, 0), disc)
    inner = Image.new("L", (size, size), 0)
    Pen(inner, ss).ellipse(2.7, 2.7, 14.3, 14.3, fill=255)
    img.paste(grad, (0, 0), inner)
    if state != "normal":
        tb_glyph(Pen(img, ss), name, rgba(ink))
    return reduce(img, (17, 17))


def make_titlebar():
    out = os.path.join(HERE, "titlebar")
    os.makedirs(out, exist_ok=True)
    for name in BUTTONS:
        for state in ("normal", "hover", "pressed"):
            titlebar_button(name, state).save(os.path.join(out, "%s-%s.png" % (name, state)))


def main():
    make_icons()
    make_logo()
    make_background()
    make_glyphs()
    make_titlebar()


if __name__ == "__main__":
    main()
