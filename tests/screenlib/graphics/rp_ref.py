"""Independent checks of the raster printer driver (numpy).

  rp_ref.py shapes <bitmap file> <shapes file>
      Rasterises the listed filled shapes at pixel centres and compares the
      union with plane 0 of the page bitmap, leaving out the pixels on a
      shape's boundary (the test at the centre differs from one at a corner
      or half a pixel beyond it).
      Prints "<inked pixels of the reference> <mismatches off the boundary>".

  rp_ref.py decode <list file>
      Each line of the list, fields separated by tabs (file names may hold
      blanks): a plot file, its page bitmap file, the printer class, pins,
      colour coding, left margin in dots.  Decodes the printer's
      byte stream (dot-matrix bit images, the 720-dpi row commands, PCL raster
      rows with compression 0, 1 or 2) back into the printed page and compares
      it with the page the bitmap should give.  Prints one line per file:
      "<name> <inked dots> <mismatches>" or "<name> ERROR <reason>".

  rp_ref.py page <plot> <class> <pins> <coding> <left> <W> <H> <planes> <rotated> <boxes file> [<ppm>]
      Decodes the plot file alone into the printed page of a bitmap W wide
      and H high, turns it back to the drawing's orientation and prints, for
      each line "x0 y0 x1 y1" of the boxes file (fractions of the page, y from
      the bottom), the fraction of inked dots inside the box: "<fraction>",
      or "ERROR <reason>" once when the stream does not decode.  With a
      ppm name the decoded page is also written there (ink black on white,
      in the drawing's orientation).

Page bitmap file: one text line "width height planes words_per_row
plane_size rotated", then the 32-bit little-endian words.  Bitmap pixel
(x, y), y from the bottom, is bit x % 32 of word y * wpr + x // 32 + plane *
plane_size.  Printed column a of printed row b (row 0 at the top) is bitmap
pixel (a, H - 1 - b), or (W - 1 - b, H - 1 - a) when rotated.
"""
import sys
import numpy as np


def read_bitmap(path):
    data = open(path, "rb").read()
    nl = data.index(b"\n")
    w, h, planes, wpr, psize, rot = map(int, data[:nl].split())
    words = np.frombuffer(data[nl + 1:], dtype="<u4")
    pix = np.zeros((planes, h, w), dtype=bool)
    xs = np.arange(w)
    for p in range(planes):
        for y in range(h):
            row = words[p * psize + y * wpr + xs // 32]
            pix[p, y] = (row >> (xs % 32).astype(np.uint32)) & 1
    return pix, rot


def printed(pix, rot):
    """Planes in printed orientation: out[p, b, a]."""
    if rot:
        # a = H-1-y, b = W-1-x
        return pix[:, ::-1, ::-1].transpose(0, 2, 1)
    return pix[:, ::-1, :]


def polygon_inside(xs, ys, px, py):
    inside = np.zeros(px.shape, dtype=bool)
    n = len(xs)
    for i in range(n):
        x1, y1, x2, y2 = xs[i], ys[i], xs[(i + 1) % n], ys[(i + 1) % n]
        if y1 == y2:
            continue
        cond = (y1 > py) != (y2 > py)
        xc = x1 + (py - y1) * (x2 - x1) / (y2 - y1)
        inside ^= cond & (px < xc)
    return inside


def shapes(bitmap_path, shapes_path):
    pix, _ = read_bitmap(bitmap_path)
    h, w = pix.shape[1:]
    yy, xx = np.mgrid[0:h, 0:w].astype(float)
    ref = np.zeros((h, w), dtype=bool)
    boundary = np.zeros((h, w), dtype=bool)
    for line in open(shapes_path):
        f = line.split()
        if not f:
            continue
        kind, v = f[0], list(map(float, f[1:]))

        def test(px, py):
            if kind == "poly":
                n = int(v[0])
                return polygon_inside(v[1:1 + 2 * n:2], v[2:2 + 2 * n:2], px, py)
            cx, cy, rx, ry = v  # ellipse
            return ((px - cx) / rx) ** 2 + ((py - cy) / ry) ** 2 <= 1

        c = test(xx + 0.5, yy + 0.5)
        ref |= c
        # the pixel's own corners and half a pixel around them: the driver
        # works on truncated vertices and spans, which move an edge by up to
        # one pixel
        for dx in (-0.5, 0, 0.5, 1, 1.5):
            for dy in (-0.5, 0, 0.5, 1, 1.5):
                boundary |= test(xx + dx, yy + dy) != c
    bad = (ref != pix[0]) & ~boundary
    print(int(ref.sum()), int(bad.sum()))


def unpack_runs(data, i, need):
    """PackBits: runs (1 - n as a signed byte) and literals (n - 1)."""
    out = bytearray()
    while len(out) < need:
        c = data[i]
        i += 1
        if c < 128:
            out += data[i:i + c + 1]
            i += c + 1
        elif c > 128:
            out += bytes([data[i]]) * (257 - c)
            i += 1
        else:
            raise ValueError("no-op byte in packed data")
    if len(out) != need:
        raise ValueError("packed run overshoots the row")
    return bytes(out), i


def bits_of(row_bytes, width):
    a = np.unpackbits(np.frombuffer(bytes(row_bytes), dtype=np.uint8)) if row_bytes else np.zeros(0, bool)
    out = np.zeros(width, dtype=bool)
    n = min(width, len(a))
    out[:n] = a[:n].astype(bool)
    return out, a[width:].astype(bool) if len(a) > width else np.zeros(0, bool)


def expected_pass(out, planes, sel):
    """Dots of a colour pass: plane p without black, or black (all three)."""
    if planes == 1:
        return out[0]
    allp = out[0] & out[1] & out[2]
    if sel < 0:
        return allp
    return out[sel] & ~allp


def decode_pcl(data, out, coding):
    planes, H, W = out.shape
    got = np.zeros_like(out)
    i, row, plane, method = 0, 0, 0, 0
    seen_end = False
    while i < len(data):
        if data[i] != 27:
            raise ValueError("stray byte %d at %d" % (data[i], i))
        i += 1
        group = data[i:i + 2]
        i += 2
        if group == b"*b":
            j = i
            while chr(data[j]) in "0123456789-":
                j += 1
            n = int(data[i:j])
            final = chr(data[j])
            i = j + 1
            if final == "M":
                method = n
                continue
            payload = data[i:i + n]
            i += n
            nbytes = (W + 7) // 8
            if method == 0:
                rowb = payload
            elif method == 1:
                rowb = bytearray()
                for k in range(0, len(payload), 2):
                    rowb += bytes([payload[k + 1]]) * (payload[k] + 1)
            else:
                rowb, used = unpack_runs(payload, 0, nbytes) if n else (b"", 0)
                if n and used != n:
                    raise ValueError("packed row longer than its count")
            if len(rowb) > nbytes:
                raise ValueError("row longer than the page")
            bits, spare = bits_of(rowb, W)
            if planes == 3 and coding == 1 and len(rowb) == nbytes and not spare.all():
                raise ValueError("spare bits of a white row end not set")
            got[plane, row] = bits
            if final == "W":
                if plane != planes - 1:
                    raise ValueError("row ended after plane %d" % plane)
                row += 1
                plane = 0
            else:
                plane += 1
        elif group in (b"&a", b"*t", b"*r", b"&l"):
            j = i
            while not (65 <= data[j] <= 90):
                j += 1
            if group == b"*r" and data[j] == ord("B"):
                seen_end = True
            i = j + 1
        elif group[:1] == b"E":
            i -= 1
        else:
            raise ValueError("unknown escape %r" % group)
    if row != H:
        raise ValueError("%d rows for a page of %d" % (row, H))
    if not seen_end:
        raise ValueError("no end of raster graphics")
    return got


def decode_dotmatrix(data, out, cls, pins, left):
    planes, H, W = out.shape
    got = np.zeros((4 if planes == 3 else 1, H, W), dtype=bool)
    i, passno, sel, passes, spacing = 0, 0, -1, 1, None
    sel_of = {4: 2, 1: 1, 2: 0, 0: -1}
    spacings = []
    while i < len(data):
        c = data[i]
        if c == 13:
            i += 1
            if i < len(data) and data[i] == 10:
                i += 1
                passno += 1
            continue
        if c == 12:
            i += 1
            continue
        if c != 27:
            raise ValueError("stray byte %d at %d" % (c, i))
        op = chr(data[i + 1])
        if op == "U" or op == "J":
            i += 3
            continue
        if op == "2":
            i += 2
            continue
        if op == "3":
            spacings.append(data[i + 2])
            i += 3
            continue
        if op == "r":
            sel = sel_of[data[i + 2]]
            i += 3
            continue
        if op in "KLZ":
            n = data[i + 2] + 256 * data[i + 3]
            i += 4
            nbytes = n
        elif op == "*":
            m = data[i + 2]
            n = data[i + 3] + 256 * data[i + 4]
            i += 5
            nbytes = 3 * n if pins == 24 else n
        elif op == "[":
            n = data[i + 3] + 256 * data[i + 4]
            i += 6
            nbytes = n - 1
        else:
            raise ValueError("unknown escape %r" % op)
        payload = data[i:i + nbytes]
        i += nbytes
        # which rows this pass covers
        # two interleaved passes announce themselves by a spacing of 1/216
        # inch before the first pass and the rest of the step before the second
        npass = 2 if spacings and spacings[0] == 1 else 1
        k = 0 if npass == 1 or spacings[-1] == 1 else 1
        per = 3 if pins == 24 else 1
        margin = left * per
        band = passno // npass
        rows = [band * pins * npass + k + j * npass for j in range(pins)]
        plane_index = 0 if planes == 1 else (3 if sel < 0 else sel)
        for col in range(W):
            for g in range(per):
                idx = margin + col * per + g
                byte = payload[idx] if idx < len(payload) else 0
                for j in range(8):
                    if byte & (0x80 >> j):
                        r = rows[g * 8 + j]
                        if r >= H:
                            raise ValueError("dot below the page")
                        got[plane_index, r, col] = True
        if margin and any(payload[:margin]):
            raise ValueError("ink in the left margin")
    return got


def decode_row720(data, out):
    planes, H, W = out.shape
    got = np.zeros((4 if planes == 3 else 1, H, W), dtype=bool)
    i, row, sel = 0, 0, -1
    sel_of = {4: 2, 1: 1, 2: 0, 0: -1}
    while i < len(data):
        c = data[i]
        if c in (13, 12):
            i += 1
            continue
        if c != 27:
            raise ValueError("stray byte %d at %d" % (c, i))
        op = chr(data[i + 1])
        if op == "@":
            i += 2
        elif op == "(":
            sub = chr(data[i + 2])
            n = data[i + 3] + 256 * data[i + 4]
            if sub == "v":
                row += 1
            i += 5 + n
        elif op == "r":
            sel = sel_of[data[i + 2]]
            i += 3
        elif op == "\\":
            i += 4
        elif op == ".":
            comp = data[i + 2]
            dots = data[i + 6] + 256 * data[i + 7]
            i += 8
            nbytes = dots // 8
            if comp:
                rowb, i = unpack_runs(data, i, nbytes)
            else:
                rowb = data[i:i + nbytes]
                i += nbytes
            bits, _ = bits_of(rowb, W)
            got[0 if planes == 1 else (3 if sel < 0 else sel), row] = bits
        else:
            raise ValueError("unknown escape %r" % op)
    if row != H:
        raise ValueError("%d line feeds for %d rows" % (row, H))
    return got


def decode(list_path):
    for line in open(list_path):
        if not line.strip():
            continue
        f = line.rstrip("\n").split("\t")
        plot, bitmap, cls, pins, coding, left = f[0], f[1], int(f[2]), int(f[3]), int(f[4]), int(f[5])
        name = plot.rsplit("/", 1)[-1]
        try:
            pix, rot = read_bitmap(bitmap)
            out = printed(pix, rot)
            data = open(plot, "rb").read()
            planes = out.shape[0]
            if cls >= 7:
                got = decode_pcl(data, out, coding)
                want = out
            else:
                got = decode_dotmatrix(data, out, cls, pins, left) if cls <= 5 else decode_row720(data, out)
                sels = [0, 1, 2, -1] if planes == 3 else [-1]
                want = np.array([expected_pass(out, planes, s) for s in sels])
            print(name, int(want.sum()), int((got != want).sum()))
        except Exception as e:  # noqa: BLE001 - reported to the test
            print(name, "ERROR", str(e).replace(" ", "_"))


def page(args):
    image = args[10] if len(args) > 10 else None
    plot, cls, pins, coding, left, w, h, planes, rot, boxes = args[:10]
    cls, pins, coding, left = int(cls), int(pins), int(coding), int(left)
    w, h, planes, rot = int(w), int(h), int(planes), int(rot)
    try:
        out = printed(np.zeros((planes, h, w), dtype=bool), rot)
        data = open(plot, "rb").read()
        if cls >= 7:
            got = decode_pcl(data, out, coding)
        elif cls <= 5:
            got = decode_dotmatrix(data, out, cls, pins, left)
        else:
            got = decode_row720(data, out)
    except Exception as e:  # noqa: BLE001 - reported to the test
        print("ERROR", str(e).replace(" ", "_"))
        return
    ink = got.any(axis=0)  # printed rows b, columns a
    # back to bitmap pixels (x, y), y from the bottom
    pix = ink[::-1, ::-1].T if rot else ink[::-1, :]
    if image:
        rows = np.where(pix[::-1, :], 0, 255).astype(np.uint8)
        with open(image, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (rows.shape[1], rows.shape[0]))
            f.write(np.repeat(rows[:, :, None], 3, axis=2).tobytes())
    for line in open(boxes):
        f = line.split()
        if len(f) != 4:
            continue
        x0, y0, x1, y1 = (float(v) for v in f)
        xa, xb = int(round(x0 * w)), int(round(x1 * w))
        ya, yb = int(round(y0 * h)), int(round(y1 * h))
        box = pix[ya:yb, xa:xb]
        print("%.6f" % (box.mean() if box.size else -1.0))


if __name__ == "__main__":
    if sys.argv[1] == "page":
        page(sys.argv[2:])
    elif sys.argv[1] == "shapes":
        shapes(sys.argv[2], sys.argv[3])
    else:
        decode(sys.argv[2])
