#!/usr/bin/env python3
"""Draws the pictures of the image switch, the logger tree's node states, the logger tab's banner, the property row, the display page, the device grid's marks,
the channel chart view's buttons, the adjust tab's scheme pictures and mode glyphs, and the
parameter tab's page buttons into
Resources/Images/ as 24-bit BMP files.

Our own simple drawings: a flat panel (unlit and lit), a round lamp (green and red), a check mark
on a white ground (the row shows the ground colour, taken from the bottom-left pixel, as transparent), and
the instrument's three-line display, plain and with each line marked, a small chart with a sliding window
or with the whole time axis, and a magnifier (lit while the zoom window is shown). Run it after changing a drawing and
commit the pictures with it. Needs Python 3 only.
"""
import math
import pathlib
import struct

SIZE = 32
FACE = (240, 240, 240)
OUT = pathlib.Path(__file__).resolve().parent.parent / "Resources" / "Images"


def write_bmp(path, pixels):
    """pixels[y][x] = (r, g, b), y from the top."""
    height = len(pixels)
    width = len(pixels[0])
    row_size = (width * 3 + 3) & ~3
    image = bytearray()
    for row in reversed(pixels):  # BMP rows run bottom-up
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += bytes(row_size - len(line))
        image += line
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(image), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    path.write_bytes(header + info + image)


def panel(fill, border):
    """A flat button face with a one-pixel frame."""
    pixels = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            edge = x in (0, SIZE - 1) or y in (0, SIZE - 1)
            row.append(border if edge else fill)
        pixels.append(row)
    return pixels


def lamp(fill, rim, shine):
    """A round lamp on the button face, with a small reflection up left."""
    centre = (SIZE - 1) / 2
    radius = SIZE / 2 - 1
    pixels = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            d = math.hypot(x - centre, y - centre)
            if d > radius:
                row.append(FACE)
            elif d > radius - 2:
                row.append(rim)
            elif math.hypot(x - centre * 0.65, y - centre * 0.65) < radius * 0.22:
                row.append(shine)
            else:
                row.append(fill)
        pixels.append(row)
    return pixels


def check_mark(size, ink, ground):
    """A thick tick: a short stroke down to the right, then a long one up to the right."""
    a, b, c = (2.5, size * 0.55), (size * 0.4, size - 3.5), (size - 2.5, 3.0)

    def near(px, py, p, q, width):
        vx, vy = q[0] - p[0], q[1] - p[1]
        t = max(0.0, min(1.0, ((px - p[0]) * vx + (py - p[1]) * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - (p[0] + t * vx), py - (p[1] + t * vy)) <= width

    return [[ink if near(x, y, a, b, 1.6) or near(x, y, b, c, 1.6) else ground for x in range(size)]
            for y in range(size)]


def display(marked_line):
    """The instrument's display: a dark case, a lit screen with three lines of segments, the line the
    page edits (1 to 3; 0 none) framed in amber. The first line is the large one."""
    width, height = 160, 96
    case, screen, ink, mark = (60, 64, 70), (170, 214, 190), (30, 50, 40), (255, 170, 0)
    # Line boxes: (top, bottom, segment height).
    lines = [(12, 44, 20), (48, 66, 10), (70, 88, 10)]
    pixels = [[case] * width for _ in range(height)]
    for y in range(8, height - 4):
        for x in range(8, width - 8):
            pixels[y][x] = screen
    for index, (top, bottom, segment) in enumerate(lines, start=1):
        middle = (top + bottom) // 2
        digits = 5 if index == 1 else 8
        step = (width - 40) // digits
        for d in range(digits):
            left = 20 + d * step
            for y in range(middle - segment // 2, middle + segment // 2):
                for x in range(left, left + step - 5):
                    pixels[y][x] = ink
        if index == marked_line:
            for x in range(11, width - 11):
                for y in (top, top + 1, bottom - 1, bottom):
                    pixels[y][x] = mark
            for y in range(top, bottom + 1):
                for x in (11, 12, width - 13, width - 12):
                    pixels[y][x] = mark
    return pixels


KEY = (255, 0, 255)  # the grid's marks leave this ground out


def grid_mark(width, height, screen_width, screen_height, paint):
    """A mark the device grid stretches into a cell area of screen_width x screen_height pixels. The
    drawing is made in those screen pixels (paint(x, y) gives a colour or None for the ground), so it
    keeps its shape however unevenly the picture is squeezed."""
    pixels = []
    for y in range(height):
        row = []
        for x in range(width):
            colour = paint((x + 0.5) * screen_width / width, (y + 0.5) * screen_height / height)
            row.append(colour if colour else KEY)
        pixels.append(row)
    return pixels


def near_segment(px, py, p, q, width):
    vx, vy = q[0] - p[0], q[1] - p[1]
    t = max(0.0, min(1.0, ((px - p[0]) * vx + (py - p[1]) * vy) / (vx * vx + vy * vy)))
    return math.hypot(px - (p[0] + t * vx), py - (p[1] + t * vy)) <= width


def alarm_mark(x, y):
    """A red warning triangle with a white bar and dot, over a 20 x 18 cell area."""
    top, bottom, half = (10.0, 1.5), 16.5, 9.0
    inside = y <= bottom and abs(x - top[0]) <= (y - top[1]) * half / (bottom - top[1])
    if not inside:
        return None
    if abs(x - 10.0) <= 1.1 and (5.5 <= y <= 11.5 or 13.0 <= y <= 14.8):
        return (255, 255, 255)
    return (210, 20, 20)


def polling_mark(x, y):
    """A green lamp at the right of the state cell (the area reaches 4 pixels above the row)."""
    d = math.hypot(x - 8.6, y - 13.5)
    if d <= 1.6:
        return (150, 240, 150)
    if d <= 3.1:
        return (0, 170, 0)
    return None


def zoom_mark(x, y):
    """A magnifying glass over the zoom cell's hot spot (x 15 to 35 of the tag cell)."""
    d = math.hypot(x - 22.0, y - 8.0)
    if 4.0 <= d <= 6.0:
        return (40, 40, 40)
    if d < 4.0:
        return (200, 225, 255)
    if near_segment(x, y, (26.0, 12.0), (31.0, 17.0), 1.3):
        return (40, 40, 40)
    return None


def small_chart(whole_axis):
    """A 22-pixel chart: two axes and a wavy line. The sliding window is a blue frame over the line's
    newest part; the whole time axis has arrows at both ends of the bottom axis."""
    size = 22
    axis, line, frame = (60, 60, 60), (200, 30, 30), (0, 90, 200)
    pixels = [[FACE] * size for _ in range(size)]
    for y in range(2, size - 2):
        pixels[y][3] = axis
    for x in range(3, size - 1):
        pixels[size - 3][x] = axis
    for x in range(4, size - 2):
        y = int(round(10 - 5 * math.sin((x - 4) / 2.6)))
        pixels[y][x] = line
        pixels[y + 1][x] = line
    if whole_axis:
        base = size - 3
        for d in (1, 2):
            for x in (3 + d, size - 2 - d):
                pixels[base - d][x] = frame
                pixels[base + d][x] = frame
    else:
        left, right, top, bottom = 12, size - 2, 2, size - 5
        for x in range(left, right + 1):
            pixels[top][x] = frame
            pixels[bottom][x] = frame
        for y in range(top, bottom + 1):
            pixels[y][left] = frame
            pixels[y][right] = frame
    return pixels


def magnifier(lit):
    """A round lens with a handle down to the right; the lens is blue while the zoom window shows."""
    size = 22
    rim, glass, handle = ((0, 70, 160), (150, 200, 250), (80, 50, 20)) if lit else \
        ((120, 120, 120), (225, 225, 225), (140, 140, 140))
    centre, radius = 8.5, 6.5
    pixels = [[FACE] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - centre, y - centre)
            if d <= radius - 1.5:
                pixels[y][x] = glass
            elif d <= radius:
                pixels[y][x] = rim
            elif x > centre and y > centre and abs((x - centre) - (y - centre)) <= 1.5 and x < size - 1 and y < size - 1:
                pixels[y][x] = handle
    return pixels


def legend_mark(step):
    """A small legend box: empty and grey when hidden (step 0), three coloured lines (step 1) or three
    short lines with value bars (step 2)."""
    size = 22
    frame, colours = (90, 90, 90), ((200, 30, 30), (0, 140, 40), (0, 90, 200))
    pixels = [[FACE] * size for _ in range(size)]
    for x in range(3, size - 3):
        pixels[3][x] = frame
        pixels[size - 4][x] = frame
    for y in range(3, size - 3):
        pixels[y][3] = frame
        pixels[y][size - 4] = frame
    if step == 0:
        for d in range(4, size - 4):
            pixels[d][d] = (150, 150, 150)
        return pixels
    for i, colour in enumerate(colours):
        y = 7 + 4 * i
        for x in range(6, 10):
            pixels[y][x] = colour
        end = 16 if step == 1 else 11 + 2 * i
        for x in range(11, end):
            pixels[y][x] = (40, 40, 40)
    return pixels


def tree_node(fill, rim):
    """A 12 x 12 state picture of a tree node: a small round dot, on or off."""
    size = 12
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            d = math.hypot(x - 5.5, y - 5.5)
            row.append(fill if d < 3.6 else rim if d < 4.6 else (255, 255, 255))
        pixels.append(row)
    return pixels


def logger_scheme(width=569, height=73):
    """The logger tab's banner: instruments on the left, a line to a chart of two traces on the right."""
    ground = (236, 242, 250)
    pixels = [[ground] * width for _ in range(height)]
    for box in range(3):
        x0, y0 = 14 + box * 46, 20
        for y in range(y0, y0 + 34):
            for x in range(x0, x0 + 34):
                edge = x in (x0, x0 + 33) or y in (y0, y0 + 33)
                pixels[y][x] = (40, 70, 120) if edge else (200, 215, 235)
    for x in range(160, 330):
        pixels[37][x] = (40, 70, 120)
    cx0, cy0, cw, ch = 340, 8, 215, 57
    for y in range(cy0, cy0 + ch):
        for x in range(cx0, cx0 + cw):
            edge = x in (cx0, cx0 + cw - 1) or y in (cy0, cy0 + ch - 1)
            pixels[y][x] = (40, 70, 120) if edge else (255, 255, 255)
    for x in range(cx0 + 2, cx0 + cw - 2):
        t = (x - cx0) / cw
        for trace, colour in ((0, (0, 0, 255)), (1, (0, 128, 0))):
            v = 0.5 + 0.35 * math.sin(t * 9 + trace * 1.7)
            y = int(cy0 + 4 + (ch - 8) * (1 - v))
            pixels[y][x] = colour
    return pixels


def mixer_scheme(width=582, height=73):
    """The mixer tab's banner: two gas instruments whose lines join at a mixing point and lead on."""
    ground = (236, 242, 250)
    ink = (40, 70, 120)
    pixels = [[ground] * width for _ in range(height)]
    gases = ((0, 0, 255), (0, 128, 0))
    for box, colour in enumerate(gases):
        x0, y0 = 14, 4 + box * 36
        for y in range(y0, y0 + 30):
            for x in range(x0, x0 + 40):
                edge = x in (x0, x0 + 39) or y in (y0, y0 + 29)
                pixels[y][x] = ink if edge else (200, 215, 235)
        for y in range(y0 + 10, y0 + 20):
            for x in range(x0 + 15, x0 + 25):
                pixels[y][x] = colour
        # A line from the instrument to the mixing point.
        ly = y0 + 15
        for x in range(54, 250):
            pixels[ly][x] = colour
        for y in range(min(ly, 36), max(ly, 36) + 1):
            pixels[y][250] = colour
    for y in range(height):
        for x in range(width):
            if math.hypot(x - 262, y - 36) < 11:
                pixels[y][x] = ink
    for y in (35, 36, 37):
        for x in range(273, width - 14):
            pixels[y][x] = (128, 0, 128)
    return pixels


# ---- the adjust tab: scheme pictures of the correction set-ups and the mode buttons' glyphs

SCHEME_GROUND = (236, 242, 250)
SCHEME_INK = (40, 70, 120)
DUT_FILL = (200, 215, 235)       # the instrument under test
REFERENCE_FILL = (200, 235, 205)  # the reference instrument
SETPOINT_FILL = (225, 225, 225)  # an instrument that only gives the flow
GAS = (0, 110, 200)


def fill_rect(pixels, x0, y0, w, h, fill, edge=None):
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            on_edge = x in (x0, x0 + w - 1) or y in (y0, y0 + h - 1)
            pixels[y][x] = edge if edge and on_edge else fill


def pipe(pixels, x0, x1, y, colour=GAS):
    for x in range(x0, x1):
        for dy in (-1, 0, 1):
            pixels[y + dy][x] = colour


def arrow_head(pixels, x, y, colour=GAS):
    for d in range(8):
        for dy in range(-(7 - d), 8 - d):
            pixels[y + dy][x + d] = colour


def bowtie(pixels, cx, cy, half, colour):
    """A valve symbol: two triangles point to point."""
    for dx in range(-half, half + 1):
        reach = abs(dx)
        for dy in range(-reach, reach + 1):
            pixels[cy + dy][cx + dx] = colour


def bottle(pixels, x0, y):
    """The gas supply: a cylinder standing on the pipe's level with its valve on top."""
    fill_rect(pixels, x0, y - 22, 22, 44, (150, 170, 190), SCHEME_INK)
    fill_rect(pixels, x0 + 7, y - 28, 8, 7, SCHEME_INK)


def instrument(pixels, x0, y, fill, controller):
    """An instrument on the pipe: a case with its display; a controller has its valve below."""
    fill_rect(pixels, x0, y - 20, 64, 34, fill, SCHEME_INK)
    fill_rect(pixels, x0 + 10, y - 15, 44, 12, (170, 214, 190), SCHEME_INK)
    for d in range(4):
        fill_rect(pixels, x0 + 14 + d * 10, y - 12, 6, 6, (30, 50, 40))
    if controller:
        bowtie(pixels, x0 + 32, y + 22, 8, SCHEME_INK)


def hand_valve(pixels, cx, y):
    bowtie(pixels, cx, y, 10, SCHEME_INK)
    for dy in range(-22, -10):
        pixels[y + dy][cx] = SCHEME_INK
        pixels[y + dy][cx + 1] = SCHEME_INK
    for dx in range(-8, 10):
        pixels[y - 22][cx + dx] = SCHEME_INK
        pixels[y - 23][cx + dx] = SCHEME_INK


def table_sheet(pixels, x0, y0):
    """A correction list: a sheet with ruled rows and two columns."""
    fill_rect(pixels, x0, y0, 60, 56, (255, 255, 255), SCHEME_INK)
    for row in range(1, 7):
        for x in range(x0 + 4, x0 + 56):
            pixels[y0 + row * 8][x] = (150, 150, 150)
    for y in range(y0 + 4, y0 + 52):
        pixels[y][x0 + 22] = (150, 150, 150)
        pixels[y][x0 + 40] = (150, 150, 150)


def adjust_scheme(parts, width=569, height=73):
    """A set-up drawn from left to right along one gas line: the supply, then each part in turn
    ("valve", "dut", "dut-controller", "reference", "reference-controller", "setpoint"), then the way out;
    "list" puts a correction list in front of the instrument instead of a supply."""
    pixels = [[SCHEME_GROUND] * width for _ in range(height)]
    y = 38
    x = 20
    if parts[0] == "list":
        table_sheet(pixels, x, 8)
        pipe(pixels, x + 62, x + 110, y, SCHEME_INK)
        arrow_head(pixels, x + 110, y, SCHEME_INK)
        x += 122
        parts = parts[1:]
    else:
        bottle(pixels, x, y)
        x += 24
    for part in parts:
        pipe(pixels, x, x + 40, y)
        x += 40
        if part == "valve":
            hand_valve(pixels, x + 10, y)
            x += 21
        else:
            kind, _, role = part.partition("-")
            fill = {"dut": DUT_FILL, "reference": REFERENCE_FILL, "setpoint": SETPOINT_FILL}[kind]
            instrument(pixels, x, y, fill, role == "controller" or kind == "setpoint")
            x += 64
    pipe(pixels, x, min(x + 40, width - 12), y)
    arrow_head(pixels, min(x + 40, width - 12), y)
    return pixels


def mode_glyph(kind, grey):
    """A mode button's 36 x 35 picture; grey for the marker over a disabled button."""
    width, height = 36, 35
    ground = (215, 215, 215) if grey else FACE
    ink = (150, 150, 150) if grey else SCHEME_INK
    pixels = [[ground] * width for _ in range(height)]
    def box(fill):
        fill_rect(pixels, 6, 8, 24, 18, (200, 200, 200) if grey else fill, ink)
        fill_rect(pixels, 10, 11, 16, 6, (235, 235, 235) if grey else (170, 214, 190), ink)
    if kind == "list":
        fill_rect(pixels, 8, 4, 20, 27, (255, 255, 255) if not grey else (235, 235, 235), ink)
        for row in range(1, 6):
            for x in range(11, 25):
                pixels[4 + row * 4 + 1][x] = ink
    elif kind == "valve":
        bowtie(pixels, 18, 20, 9, ink)
        for dy in range(-10, 0):
            pixels[20 + dy - 1][18] = ink
        for dx in range(-6, 7):
            pixels[9][18 + dx] = ink
    elif kind == "controller":
        box(DUT_FILL)
        bowtie(pixels, 18, 29, 4, ink)
    elif kind == "meter":
        box(DUT_FILL)
    else:  # the production data file: a sheet with a folded corner
        fill_rect(pixels, 9, 4, 18, 27, (255, 255, 255) if not grey else (235, 235, 235), ink)
        for d in range(6):
            for x in range(27 - 6 + d, 27):
                pixels[4 + d][x] = ground
            pixels[4 + d][27 - 6 + d] = ink
        for row in range(3):
            for x in range(12, 24):
                pixels[14 + row * 5][x] = ink
    return pixels

# ---- the parameter tab's page buttons: one small picture per page, and its grey twin that lies
# over a disabled button

PAGE_INK = (30, 60, 110)
PAGE_ACCENT = (0, 120, 200)
PAGE_WARM = (210, 60, 40)


def page_canvas():
    return [[FACE] * SIZE for _ in range(SIZE)]


def plot(pixels, x, y, colour):
    if 0 <= x < SIZE and 0 <= y < SIZE:
        pixels[y][x] = colour


def line(pixels, x0, y0, x1, y1, colour, width=1):
    steps = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(steps + 1):
        x = round(x0 + (x1 - x0) * i / steps)
        y = round(y0 + (y1 - y0) * i / steps)
        for dx in range(width):
            for dy in range(width):
                plot(pixels, x + dx, y + dy, colour)


def ring(pixels, cx, cy, radius, colour, fill=None):
    for y in range(SIZE):
        for x in range(SIZE):
            d = math.hypot(x - cx, y - cy)
            if fill and d < radius - 0.5:
                pixels[y][x] = fill
            elif abs(d - radius) < 0.75:
                pixels[y][x] = colour


def page_glyph(kind):
    p = page_canvas()
    if kind == "range":  # a gauge with its needle
        ring(p, 15.5, 18, 12, PAGE_INK, (255, 255, 255))
        for y in range(19, SIZE):
            for x in range(SIZE):
                p[y][x] = FACE
        line(p, 3, 18, 28, 18, PAGE_INK)
        line(p, 15, 18, 24, 9, PAGE_WARM, 2)
        for angle in (160, 120, 90, 60, 20):
            a = math.radians(angle)
            line(p, round(15.5 + 9 * math.cos(a)), round(18 - 9 * math.sin(a)),
                 round(15.5 + 11 * math.cos(a)), round(18 - 11 * math.sin(a)), PAGE_INK)
        fill_rect(p, 13, 16, 5, 4, PAGE_INK)
    elif kind == "filter":  # a noisy line becoming smooth
        for x in range(2, 30):
            noisy = 10 + (3 if (x * 7) % 5 < 2 else -3) if x < 15 else None
            smooth = 22 - 6 * math.exp(-(x - 15) / 5) if x >= 15 else None
            if noisy is not None:
                line(p, x, noisy, x + 1, 10 + (3 if ((x + 1) * 7) % 5 < 2 else -3), (150, 150, 150))
            if smooth is not None:
                line(p, x, round(smooth), x, round(smooth), PAGE_ACCENT, 2)
        line(p, 14, 4, 14, 28, PAGE_INK)
    elif kind == "signals":  # an output connector with a rising signal
        fill_rect(p, 3, 6, 26, 20, (255, 255, 255), PAGE_INK)
        line(p, 6, 22, 12, 22, PAGE_ACCENT, 2)
        line(p, 12, 22, 20, 10, PAGE_ACCENT, 2)
        line(p, 20, 10, 26, 10, PAGE_ACCENT, 2)
    elif kind == "alarm":  # a bell
        ring(p, 15.5, 14, 8, PAGE_INK, (255, 210, 60))
        fill_rect(p, 7, 14, 18, 8, (255, 210, 60))
        line(p, 5, 22, 26, 22, PAGE_INK, 2)
        fill_rect(p, 14, 24, 4, 3, PAGE_INK)
    elif kind == "extras":  # a wrench
        ring(p, 10, 10, 6, PAGE_INK, PAGE_INK)
        fill_rect(p, 8, 2, 4, 8, FACE)
        line(p, 12, 12, 27, 27, PAGE_INK, 4)
    elif kind == "backup":  # a disk
        fill_rect(p, 4, 4, 24, 24, PAGE_ACCENT, PAGE_INK)
        fill_rect(p, 9, 4, 14, 9, (255, 255, 255), PAGE_INK)
        fill_rect(p, 18, 6, 3, 5, PAGE_INK)
        fill_rect(p, 8, 17, 16, 11, (230, 230, 230), PAGE_INK)
    elif kind == "profibus":  # a bus with three drops
        line(p, 2, 10, 29, 10, (140, 40, 160), 3)
        for x in (6, 15, 24):
            line(p, x, 12, x, 19, PAGE_INK, 2)
            fill_rect(p, x - 3, 20, 8, 7, (255, 255, 255), PAGE_INK)
    elif kind == "pressure":  # a manometer
        ring(p, 15.5, 15.5, 12, PAGE_INK, (255, 255, 255))
        line(p, 15, 15, 8, 22, PAGE_WARM, 2)
        fill_rect(p, 14, 14, 4, 4, PAGE_INK)
    elif kind == "lut":  # a table
        fill_rect(p, 3, 4, 26, 24, (255, 255, 255), PAGE_INK)
        fill_rect(p, 3, 4, 26, 6, PAGE_ACCENT, PAGE_INK)
        for y in (15, 21):
            line(p, 3, y, 28, y, PAGE_INK)
        line(p, 14, 4, 14, 27, PAGE_INK)
    elif kind == "setpointdelay":  # a clock
        ring(p, 15.5, 15.5, 12, PAGE_INK, (255, 255, 255))
        line(p, 15, 15, 15, 7, PAGE_INK, 2)
        line(p, 15, 15, 21, 19, PAGE_ACCENT, 2)
    else:  # the display: a screen with three lines
        fill_rect(p, 3, 5, 26, 22, (60, 60, 60), PAGE_INK)
        for y in (9, 15, 21):
            line(p, 7, y, 24, y, (120, 230, 120), 2)
    return p


def greyed(pixels):
    """The same picture in light greys, for the marker over a disabled page button."""
    out = []
    for row in pixels:
        out.append([c if c == FACE else (lambda v: (v, v, v))(200 + (sum(c) // 3) // 5) for c in row])
    return out


PAGE_GLYPHS = ("range", "filter", "signals", "alarm", "extras", "backup", "profibus", "pressure", "lut",
               "setpointdelay", "display")


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    write_bmp(OUT / "transparent.bmp", panel((112, 112, 112), (80, 80, 80)))
    write_bmp(OUT / "transparentHight.bmp", panel((204, 228, 247), (0, 120, 215)))
    write_bmp(OUT / "green.bmp", lamp((0, 176, 0), (0, 100, 0), (170, 240, 170)))
    write_bmp(OUT / "red.bmp", lamp((220, 30, 30), (130, 0, 0), (250, 180, 180)))
    write_bmp(OUT / "check.bmp", check_mark(16, (0, 140, 40), (255, 255, 255)))
    # The display page's names, the second one's spelling included.
    write_bmp(OUT / "DravoDisplay.bmp", display(0))
    write_bmp(OUT / "DravoDisplayHighlightColumn1.bmp", display(1))
    write_bmp(OUT / "DravoDisplayHighlighColumn2.bmp", display(2))
    write_bmp(OUT / "DravoDisplayHighlightColumn3.bmp", display(3))
    # The device grid's marks, in the sizes of the form's picture holders.
    write_bmp(OUT / "GridAlarm.bmp", grid_mark(105, 105, 20, 18, alarm_mark))
    write_bmp(OUT / "GridPolling.bmp", grid_mark(105, 105, 12, 23, polling_mark))
    write_bmp(OUT / "GridZoom.bmp", grid_mark(224, 64, 159, 19, zoom_mark))
    # The channel chart view's buttons, the first name's spelling included.
    write_bmp(OUT / "diagrammMode.bmp", small_chart(False))
    write_bmp(OUT / "diagrammModeToogle.bmp", small_chart(True))
    write_bmp(OUT / "buttonZoom_inactive.bmp", magnifier(False))
    write_bmp(OUT / "buttonZoom_1103.bmp", magnifier(True))
    # The channel view's legend button: hidden, series, last values.
    for step in range(3):
        write_bmp(OUT / ("Legend%d.bmp" % (step + 1)), legend_mark(step))
    write_bmp(OUT / "TreeNodeEnabled.bmp", tree_node((0, 170, 0), (0, 100, 0)))
    write_bmp(OUT / "TreeNodeDisabled.bmp", tree_node((190, 190, 190), (120, 120, 120)))
    write_bmp(OUT / "application_scheme_datalogger.bmp", logger_scheme())
    write_bmp(OUT / "application_scheme_mixer.bmp", mixer_scheme())
    # The adjust tab: 01 hand valve, 02 gas controller, 03 gas meter, 04 correction list, 05 with a
    # set-point device giving the flow to a meter.
    write_bmp(OUT / "application_scheme_01.bmp", adjust_scheme(["valve", "dut"]))
    write_bmp(OUT / "application_scheme_02.bmp", adjust_scheme(["dut-controller", "reference"]))
    write_bmp(OUT / "application_scheme_03.bmp", adjust_scheme(["reference-controller", "dut"]))
    write_bmp(OUT / "application_scheme_04.bmp", adjust_scheme(["list", "dut"]))
    write_bmp(OUT / "application_scheme_05.bmp", adjust_scheme(["setpoint", "dut", "reference"]))
    for kind in ("list", "valve", "controller", "meter", "file"):
        write_bmp(OUT / ("AdjustMode_%s.bmp" % kind), mode_glyph(kind, False))
        write_bmp(OUT / ("AdjustMode_%s_off.bmp" % kind), mode_glyph(kind, True))
    # The parameter tab's page buttons; the ground colour is shown as transparent.
    for kind in PAGE_GLYPHS:
        write_bmp(OUT / ("Page_%s.bmp" % kind), page_glyph(kind))
        write_bmp(OUT / ("Page_%s_off.bmp" % kind), greyed(page_glyph(kind)))


if __name__ == "__main__":
    main()
