#!/usr/bin/python3
"""Makes the Torivane sample fonts.

    make_sample.py [SAMPLES_DIR]
        The bundled family: for each face, the font as installed on a user's
        machine (installed/, old version, with that copy's own serial) and the
        revised font (revised/, new version, with the vendor's serial).
        SAMPLES_DIR defaults to the folder of this script.

    make_sample.py --large OUT_DIR [--glyphs N]
        A CJK-sized face (default 24000 glyphs, well over 10 MB) in an old and
        a new version that differ in a few glyphs and metrics, written as
        OUT_DIR/large-old.otf and OUT_DIR/large-new.otf (for benchmarks).

Every font holds exactly the tables BASE, CFF, GPOS, GSUB, OS/2, VORG, cmap,
head, hhea, hmtx, maxp, name, post, vhea and vmtx. The fifth record of each
name table (Macintosh, name ID 4) is the single-byte text "Torivane"; name
ID 13 holds the serial as Macintosh text and as Windows UTF-16. Timestamps
are fixed, so the same input always gives the same bytes.
"""

import calendar
import os
import random
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.ttLib import newTable

UNITS_PER_EM = 1000
ASCENT = 880
DESCENT = -120
VERTICAL_ORIGIN = 880
CAP_HEIGHT = 700
ADVANCE = 600
NARROW_ADVANCE = 480
FAMILY = "Torivane"
MAC_EPOCH_OFFSET = 2082844800  # seconds from 1904-01-01 to 1970-01-01

# Letters and figures as strokes between points of a 4 x 6 grid.
O_SHAPE = [(1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5), (4, 1), (3, 0), (1, 0)]
P_SHAPE = [(0, 0), (0, 6), (3, 6), (4, 5), (4, 4), (3, 3), (0, 3)]
S_SHAPE = [(4, 5), (3, 6), (1, 6), (0, 5), (0, 4), (1, 3), (3, 3), (4, 2), (4, 1), (3, 0),
           (1, 0), (0, 1)]


def polyline(*points):
    return [(points[i], points[i + 1]) for i in range(len(points) - 1)]


def skeletons(version):
    """Stroke lists per glyph. Version 2 redraws G, Q, R and W."""
    s = {
        "A": polyline((0, 0), (2, 6), (4, 0)) + polyline((1, 3), (3, 3)),
        "B": polyline((0, 0), (0, 6), (3, 6), (4, 5), (4, 4), (3, 3), (4, 2), (4, 1), (3, 0),
                      (0, 0)) + polyline((0, 3), (3, 3)),
        "C": polyline((4, 6), (1, 6), (0, 5), (0, 1), (1, 0), (4, 0)),
        "D": polyline((0, 0), (0, 6), (2, 6), (4, 4), (4, 2), (2, 0), (0, 0)),
        "E": polyline((4, 6), (0, 6), (0, 0), (4, 0)) + polyline((0, 3), (3, 3)),
        "F": polyline((4, 6), (0, 6), (0, 0)) + polyline((0, 3), (3, 3)),
        "G": polyline((4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0), (3, 0), (4, 1), (4, 3),
                      (2, 3)),
        "H": polyline((0, 0), (0, 6)) + polyline((4, 0), (4, 6)) + polyline((0, 3), (4, 3)),
        "I": polyline((2, 0), (2, 6)) + polyline((1, 6), (3, 6)) + polyline((1, 0), (3, 0)),
        "J": polyline((4, 6), (4, 1), (3, 0), (1, 0), (0, 1)),
        "K": polyline((0, 0), (0, 6)) + polyline((0, 2), (4, 6)) + polyline((1.5, 3.5), (4, 0)),
        "L": polyline((0, 6), (0, 0), (4, 0)),
        "M": polyline((0, 0), (0, 6), (2, 3), (4, 6), (4, 0)),
        "N": polyline((0, 0), (0, 6), (4, 0), (4, 6)),
        "O": polyline(*O_SHAPE),
        "P": polyline(*P_SHAPE),
        "Q": polyline(*O_SHAPE) + polyline((2.5, 1.5), (4, 0)),
        "R": polyline(*P_SHAPE) + polyline((2, 3), (4, 0)),
        "S": polyline(*S_SHAPE),
        "T": polyline((0, 6), (4, 6)) + polyline((2, 6), (2, 0)),
        "U": polyline((0, 6), (0, 1), (1, 0), (3, 0), (4, 1), (4, 6)),
        "V": polyline((0, 6), (2, 0), (4, 6)),
        "W": polyline((0, 6), (1, 0), (2, 4), (3, 0), (4, 6)),
        "X": polyline((0, 0), (4, 6)) + polyline((0, 6), (4, 0)),
        "Y": polyline((0, 6), (2, 3), (4, 6)) + polyline((2, 3), (2, 0)),
        "Z": polyline((0, 6), (4, 6), (0, 0), (4, 0)),
        "zero": polyline(*O_SHAPE) + polyline((1, 1.5), (3, 4.5)),
        "one": polyline((1, 5), (2, 6), (2, 0)) + polyline((1, 0), (3, 0)),
        "two": polyline((0, 5), (1, 6), (3, 6), (4, 5), (4, 4), (0, 0), (4, 0)),
        "three": polyline((0, 5), (1, 6), (3, 6), (4, 5), (4, 4), (3, 3), (4, 2), (4, 1), (3, 0),
                          (1, 0), (0, 1)) + polyline((1, 3), (3, 3)),
        "four": polyline((3, 0), (3, 6), (0, 2), (4, 2)),
        "five": polyline((4, 6), (0, 6), (0, 3), (3, 3), (4, 2), (4, 1), (3, 0), (0, 0)),
        "six": polyline((3, 6), (1, 6), (0, 5), (0, 1), (1, 0), (3, 0), (4, 1), (4, 2), (3, 3),
                        (0, 3)),
        "seven": polyline((0, 6), (4, 6), (1, 0)),
        "eight": polyline((1, 3), (0, 4), (0, 5), (1, 6), (3, 6), (4, 5), (4, 4), (3, 3), (1, 3),
                          (0, 2), (0, 1), (1, 0), (3, 0), (4, 1), (4, 2), (3, 3)),
        "nine": polyline((4, 3), (1, 3), (0, 4), (0, 5), (1, 6), (3, 6), (4, 5), (4, 1), (3, 0),
                         (1, 0)),
        "hyphen": polyline((1, 3), (3, 3)),
        "hyphen.vert": polyline((2, 1), (2, 5)),
        "period": polyline((2, 0), (2, 0.2)),
    }
    if version >= 2:
        s["G"] = polyline((4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0), (3, 0), (4, 1),
                          (4, 3), (2, 3)) + polyline((4, 3), (4, 0))
        s["Q"] = polyline(*O_SHAPE) + polyline((2, 2), (4.3, -0.6))
        s["R"] = polyline(*P_SHAPE) + polyline((1.5, 3), (4, 0))
        s["W"] = polyline((0, 6), (1, 0), (2, 5), (3, 0), (4, 6))
    return s


CHARACTERS = {chr(c): chr(c) for c in range(ord("A"), ord("Z") + 1)}
FIGURES = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]
CHARACTERS.update({str(i): name for i, name in enumerate(FIGURES)})
CHARACTERS.update({" ": "space", "-": "hyphen", ".": "period"})
GLYPH_ORDER = [".notdef", "space"] + [chr(c) for c in range(ord("A"), ord("Z") + 1)] + \
    FIGURES + ["hyphen", "hyphen.vert", "period"]


def stroke_quad(a, b, half):
    """The rectangle around segment a-b, with square caps, counter-clockwise."""
    (x0, y0), (x1, y1) = a, b
    dx, dy = x1 - x0, y1 - y0
    length = (dx * dx + dy * dy) ** 0.5
    ux, uy = dx / length, dy / length
    nx, ny = -uy, ux
    sx, sy = x0 - ux * half, y0 - uy * half
    ex, ey = x1 + ux * half, y1 + uy * half
    quad = [(sx - nx * half, sy - ny * half), (ex - nx * half, ey - ny * half),
            (ex + nx * half, ey + ny * half), (sx + nx * half, sy + ny * half)]
    quad = [(round(x), round(y)) for x, y in quad]
    area = sum(quad[i][0] * quad[(i + 1) % 4][1] - quad[(i + 1) % 4][0] * quad[i][1]
               for i in range(4))
    return quad if area > 0 else quad[::-1]


def outline(strokes, weight, shift):
    """Contours of a glyph: one quad per stroke, on the design grid."""
    scale_x, scale_y = 100, CAP_HEIGHT / 6
    contours = []
    for a, b in strokes:
        pa = (100 + shift + a[0] * scale_x, a[1] * scale_y)
        pb = (100 + shift + b[0] * scale_x, b[1] * scale_y)
        contours.append(stroke_quad(pa, pb, weight / 2))
    return contours


def notdef_outline(advance):
    outer = [(50, 0), (advance - 50, 0), (advance - 50, CAP_HEIGHT), (50, CAP_HEIGHT)]
    inner = [(100, 50), (100, CAP_HEIGHT - 50), (advance - 100, CAP_HEIGHT - 50),
             (advance - 100, 50)]
    return [outer, inner]


def char_string(contours, advance):
    pen = T2CharStringPen(advance, None)
    for contour in contours:
        pen.moveTo(contour[0])
        for point in contour[1:]:
            pen.lineTo(point)
        pen.closePath()
    return pen.getCharString()


def bounds(contours):
    xs = [x for c in contours for x, _ in c]
    ys = [y for c in contours for _, y in c]
    return (min(xs), min(ys), max(xs), max(ys)) if xs else (0, 0, 0, 0)


def mac_timestamp(year, month, day):
    return MAC_EPOCH_OFFSET + calendar.timegm((year, month, day, 0, 0, 0))


def set_names(fb, style, version_text, serial, copyright_text):
    """Macintosh records first (fontTools sorts by platform), so the fifth
    record of the table is the Macintosh full name, "Torivane"."""
    name = fb.font["name"] = newTable("name")
    name.names = []
    ps_name = f"{FAMILY}-{style}"
    unique = f"{version_text};TRVN;{ps_name}"
    mac = {0: copyright_text, 1: FAMILY, 2: style, 3: unique, 4: FAMILY,
           5: f"Version {version_text}", 6: ps_name, 13: serial}
    win = {0: copyright_text, 1: FAMILY, 2: style, 3: unique, 4: f"{FAMILY} {style}",
           5: f"Version {version_text}", 6: ps_name, 13: serial}
    for name_id, text in mac.items():
        name.setName(text, name_id, 1, 0, 0)
    for name_id, text in win.items():
        name.setName(text, name_id, 3, 1, 0x409)


def features(version, vertical=("hyphen", "hyphen.vert"), kerning=None):
    """GSUB (vertical forms), GPOS (kerning) and BASE; version 2 kerns more
    pairs and drops a script from BASE."""
    if kerning is None:
        kerning = ["A V -60", "V A -60", "T A -40", "L T -50", "A T -40"]
        if version >= 2:
            kerning += ["P A -50", "Y A -50", "A Y -50", "F A -40"]
    base_scripts = ["DFLT ideo -120 0", "kana ideo -120 0", "latn romn -120 0"]
    if version >= 2:
        base_scripts = ["DFLT ideo -120 0", "latn romn -120 0"]
    vertical_scripts = [s.split()[0] + " ideo -500 -380" for s in base_scripts]
    return "\n".join([
        "languagesystem DFLT dflt;",
        "languagesystem latn dflt;",
        f"feature vert {{ sub {vertical[0]} by {vertical[1]}; }} vert;",
        "feature kern {",
        *[f"  pos {pair};" for pair in kerning],
        "} kern;",
        "table BASE {",
        "  HorizAxis.BaseTagList ideo romn;",
        f"  HorizAxis.BaseScriptList {', '.join(base_scripts)};",
        "  VertAxis.BaseTagList ideo romn;",
        f"  VertAxis.BaseScriptList {', '.join(vertical_scripts)};",
        "} BASE;",
    ])


def finish_font(fb, glyphs, cmap, style, stem, weight_class, version, serial, copyright_text):
    """Common tables around the glyphs: glyphs maps a name to (contours,
    advance); metrics are computed from the outlines."""
    version_text = "1.000" if version == 1 else "1.100"
    modified = mac_timestamp(2009, 10, 1) if version == 1 else mac_timestamp(2010, 4, 1)
    fb.setupHead(unitsPerEm=UNITS_PER_EM, fontRevision=1.0 if version == 1 else 1.1,
                 created=mac_timestamp(2009, 10, 1), modified=modified,
                 macStyle=1 if weight_class >= 700 else 0)
    fb.setupGlyphOrder(list(glyphs))
    fb.setupCharacterMap(cmap)
    char_strings = {}
    h_metrics = {}
    v_metrics = {}
    for glyph_name, (contours, advance) in glyphs.items():
        char_strings[glyph_name] = char_string(contours, advance)
        x_min, _, _, y_max = bounds(contours)
        h_metrics[glyph_name] = (advance, x_min)
        v_metrics[glyph_name] = (UNITS_PER_EM, VERTICAL_ORIGIN - y_max if contours else 0)
    ps_name = f"{FAMILY}-{style}"
    fb.setupCFF(ps_name, {"FullName": f"{FAMILY} {style}", "FamilyName": FAMILY,
                          "Weight": style, "version": version_text},
                char_strings, {"BlueValues": [-10, 0, 700, 710], "StdHW": stem, "StdVW": stem})
    fb.setupHorizontalMetrics(h_metrics)
    fb.setupHorizontalHeader(ascent=ASCENT, descent=DESCENT)
    fb.setupVerticalMetrics(v_metrics)
    fb.setupVerticalHeader(ascent=UNITS_PER_EM // 2, descent=-UNITS_PER_EM // 2)
    fb.setupVerticalOrigins({g: VERTICAL_ORIGIN for g in glyphs}, VERTICAL_ORIGIN)
    set_names(fb, style, version_text, serial, copyright_text)
    fb.setupOS2(usWeightClass=weight_class, achVendID="TRVN", fsType=0,
                sTypoAscender=ASCENT, sTypoDescender=DESCENT, sTypoLineGap=0,
                usWinAscent=ASCENT, usWinDescent=-DESCENT, sxHeight=500, sCapHeight=CAP_HEIGHT,
                fsSelection=0x20 if weight_class >= 700 else 0x40, version=4)
    fb.setupPost()
    fb.addOpenTypeFeatures(features(version))
    fb.font.recalcTimestamp = False


def make_face(style, weight, weight_class, version, serial):
    fb = FontBuilder(UNITS_PER_EM, isTTF=False)
    glyphs = {".notdef": (notdef_outline(ADVANCE), ADVANCE), "space": ([], ADVANCE // 2)}
    narrow = {"I", "one", "period"} if version >= 2 else set()
    for glyph_name, strokes in skeletons(version).items():
        advance = NARROW_ADVANCE if glyph_name in narrow else ADVANCE
        glyphs[glyph_name] = (outline(strokes, weight, (advance - ADVANCE) // 2), advance)
    glyphs = {g: glyphs[g] for g in GLYPH_ORDER}
    cmap = {ord(c): g for c, g in CHARACTERS.items()}
    years = "2009" if version == 1 else "2009-2010"
    finish_font(fb, glyphs, cmap, style, weight, weight_class, version, serial,
                f"Copyright (c) {years} Torivane Type Works. All rights reserved.")
    return fb


FACES = [
    # style, stroke weight, usWeightClass, installed copy's serial, vendor serial
    ("Regular", 80, 400, "TRV-R-2010-004817", "TRV-R-0000-000000"),
    ("Bold", 130, 700, "TRV-B-2010-009362", "TRV-B-0000-000000"),
]


def make_bundled(samples_dir):
    for folder in ("installed", "revised"):
        os.makedirs(os.path.join(samples_dir, folder), exist_ok=True)
    for style, weight, weight_class, installed_serial, vendor_serial in FACES:
        file_name = f"N-QRZ{FAMILY}-{style}.otf"
        old = make_face(style, weight, weight_class, 1, installed_serial)
        old.save(os.path.join(samples_dir, "installed", file_name))
        new = make_face(style, weight, weight_class, 2, vendor_serial)
        new.save(os.path.join(samples_dir, "revised", file_name))


def random_ideograph(rng):
    """A glyph of 4 to 9 curved strokes, about as heavy as a kanji outline."""
    contours = []
    for _ in range(rng.randint(4, 9)):
        x0, y0 = rng.randint(80, 900), rng.randint(-80, 820)
        contour = [("move", (x0, y0))]
        for _ in range(rng.randint(4, 8)):
            points = [(rng.randint(60, 940), rng.randint(-100, 840)) for _ in range(3)]
            contour.append(("curve", points))
        contours.append(contour)
    return contours


def ideograph_char_string(contours, advance):
    pen = T2CharStringPen(advance, None)
    for contour in contours:
        for kind, data in contour:
            if kind == "move":
                pen.moveTo(data)
            else:
                pen.curveTo(*data)
        pen.closePath()
    return pen.getCharString()


def make_large(out_dir, glyph_count):
    """An old and a new version of a CJK-sized face: the new one redraws five
    glyphs, changes ten advance widths and raises the font revision."""
    rng = random.Random(20100401)
    shapes = [random_ideograph(rng) for _ in range(glyph_count)]
    changed_rng = random.Random(7)
    changed = sorted(changed_rng.sample(range(1, glyph_count), 5))
    narrowed = sorted(changed_rng.sample(range(1, glyph_count), 10))
    os.makedirs(out_dir, exist_ok=True)
    for version in (1, 2):
        fb = FontBuilder(UNITS_PER_EM, isTTF=False)
        names = [".notdef"] + [f"cid{i:05d}" for i in range(1, glyph_count)]
        fb.setupGlyphOrder(names)
        code_points = list(range(0x4E00, 0xA000)) + list(range(0x3400, 0x4DC0)) + \
            list(range(0x20000, 0x2A6E0))
        fb.setupCharacterMap({code_points[i - 1]: names[i] for i in range(1, glyph_count)})
        char_strings = {}
        h_metrics = {}
        v_metrics = {}
        for i, glyph_name in enumerate(names):
            contours = shapes[i]
            if version == 2 and i in changed:
                contours = random_ideograph(random.Random(i))
            advance = 920 if version == 2 and i in narrowed else UNITS_PER_EM
            if i == glyph_count - 1:
                advance = UNITS_PER_EM // 2  # a half-width last glyph keeps hmtx at full length
            char_strings[glyph_name] = ideograph_char_string(contours, advance)
            h_metrics[glyph_name] = (advance, 60)
            v_metrics[glyph_name] = (UNITS_PER_EM, 40)
        version_text = "1.000" if version == 1 else "1.100"
        fb.setupHead(unitsPerEm=UNITS_PER_EM, fontRevision=1.0 if version == 1 else 1.1,
                     created=mac_timestamp(2009, 10, 1),
                     modified=mac_timestamp(2009 if version == 1 else 2010, 10 if version == 1 else 4, 1))
        fb.setupCFF(f"{FAMILY}-W3", {"FullName": f"{FAMILY} W3", "FamilyName": FAMILY},
                    char_strings, {})
        fb.setupHorizontalMetrics(h_metrics)
        fb.setupHorizontalHeader(ascent=ASCENT, descent=DESCENT)
        fb.setupVerticalMetrics(v_metrics)
        fb.setupVerticalHeader(ascent=UNITS_PER_EM // 2, descent=-UNITS_PER_EM // 2)
        fb.setupVerticalOrigins({g: VERTICAL_ORIGIN for g in names}, VERTICAL_ORIGIN)
        set_names(fb, "W3", version_text, "TRV-W3-2010-000001",
                  "Copyright (c) 2009 Torivane Type Works. All rights reserved.")
        fb.setupOS2(achVendID="TRVN", fsType=0, version=4, ulUnicodeRange1=0,
                    ulUnicodeRange2=0x08000000, ulUnicodeRange3=0, ulUnicodeRange4=0,
                    xAvgCharWidth=UNITS_PER_EM)
        fb.setupPost()
        fb.addOpenTypeFeatures(features(version, ("cid00001", "cid00002"),
                                        ["cid00003 cid00004 -40", "cid00005 cid00006 -30"]))
        fb.font.recalcTimestamp = False
        fb.save(os.path.join(out_dir, "large-old.otf" if version == 1 else "large-new.otf"))


def main(argv):
    if len(argv) >= 2 and argv[1] == "--large":
        if len(argv) not in (3, 5) or (len(argv) == 5 and argv[3] != "--glyphs"):
            sys.exit(__doc__)
        make_large(argv[2], int(argv[4]) if len(argv) == 5 else 24000)
    elif len(argv) <= 2:
        make_bundled(argv[1] if len(argv) == 2 else os.path.dirname(os.path.abspath(__file__)))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
