#!/usr/bin/env python3
"""Converts Hershey fonts (Debian's hershey-fonts-data, .jhf) into the stroke
character-set files of ZORVA (.chr).

  scripts/hershey2chr.py [SOURCE_DIR] [OUTPUT_DIR]

SOURCE_DIR defaults to /usr/share/hershey-fonts, OUTPUT_DIR to data/.  Writes
the plot fonts simplexr.chr (Roman simplex), simplexg.chr (Greek simplex),
duplexr.chr (Roman duplex) and complexg.chr (Roman triplex: the plot lettering
font the start-up selects, so it must draw Latin letters), and the fonts
that graphics start-up probes: swiss.chr, swissbld.chr (sans serif), roman.chr,
romanbld.chr (serif), fixed.chr and fixedbld.chr (simplex and duplex).

.chr layout (little-endian): NLOW int32; grid width, grid height float32; 95
int32 index entries (1-based positions of the glyphs of codes 33..127); NLOW
bytes of stroke data; cell width, cell height float32.  No upper half.
Stroke data: points as two characters of the 56-letter alphabet below (x, then
y upwards), "u" between strokes.

Hershey co-ordinates (x right, y down, baseline at 9, capitals from -12) map to
gx = x + 16, gy = 16 - y: capitals stand from 7 to 28 on a 32-unit-high cell;
the grid is 24 units wide and the cell 32, so the glyph centre (gx 16) lies in
the middle of the character advance.
"""
import struct
import sys
from pathlib import Path

ALPHABET = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrst"
FONTS = {
    # the four plot fonts
    "simplexr.chr": "rowmans.jhf",
    "simplexg.chr": "greeks.jhf",
    "duplexr.chr": "rowmand.jhf",
    "complexg.chr": "rowmant.jhf",
    # the six fonts graphics start-up looks for; "fixed" and "fixedbld" stand
    # in for hardware characters a device cannot show
    "swiss.chr": "futural.jhf",
    "swissbld.chr": "futuram.jhf",
    "roman.chr": "timesr.jhf",
    "romanbld.chr": "timesrb.jhf",
    "fixed.chr": "rowmans.jhf",
    "fixedbld.chr": "rowmand.jhf",
}
GRID_W, GRID_H, CELL_W, CELL_H = 24.0, 32.0, 32.0, 32.0
LIMIT = 17000


def read_glyphs(path):
    """Returns the glyphs of a .jhf file in file order: lists of strokes."""
    text = path.read_text(encoding="ascii")
    glyphs = []
    i = 0
    n = len(text)
    while i < n:
        while i < n and text[i] in "\r\n":
            i += 1
        if i >= n:
            break
        count = int(text[i + 5:i + 8])
        i += 8
        chars = []
        while len(chars) < 2 * count:
            if text[i] not in "\r\n":
                chars.append(text[i])
            i += 1
        pairs = [(chars[k], chars[k + 1]) for k in range(0, len(chars), 2)]
        strokes, cur = [], []
        for a, b in pairs[1:]:  # the first pair holds the margins
            if a == " " and b == "R":
                if cur:
                    strokes.append(cur)
                cur = []
                continue
            cur.append((ord(a) - ord("R"), ord(b) - ord("R")))
        if cur:
            strokes.append(cur)
        glyphs.append(strokes)
    return glyphs


def encode(strokes):
    out = []
    for s, stroke in enumerate(strokes):
        if s:
            out.append("u")
        for x, y in stroke:
            gx, gy = x + 16, 16 - y
            if not (0 <= gx < 56 and 0 <= gy < 56):
                raise ValueError(f"point ({x}, {y}) outside the grid")
            out.append(ALPHABET[gx] + ALPHABET[gy])
    return "".join(out)


def convert(src, dst):
    glyphs = read_glyphs(src)
    if len(glyphs) < 95:
        raise ValueError(f"{src}: {len(glyphs)} glyphs, need 95 (codes 32-126)")
    data = ""
    index = []
    for code in range(33, 128):
        index.append(len(data) + 1)
        if code <= 126:
            data += encode(glyphs[code - 32])
    # Every glyph begins with a point; a "u" in the data marks a stroke set.
    if "u" not in data:
        data += "u"
    if len(data) > LIMIT:
        raise ValueError(f"{src}: {len(data)} characters of stroke data, limit {LIMIT}")
    blob = struct.pack("<iff", len(data), GRID_W, GRID_H)
    blob += struct.pack("<95i", *index)
    blob += data.encode("ascii")
    blob += struct.pack("<ff", CELL_W, CELL_H)
    dst.write_bytes(blob)
    return len(data)


def main():
    src = Path(sys.argv[1]) if len(sys.argv) > 1 else Path("/usr/share/hershey-fonts")
    out = Path(sys.argv[2]) if len(sys.argv) > 2 else Path(__file__).resolve().parent.parent / "data"
    out.mkdir(parents=True, exist_ok=True)
    for name, jhf in FONTS.items():
        n = convert(src / jhf, out / name)
        print(f"{name}: {n} characters of stroke data from {jhf}")


if __name__ == "__main__":
    main()
