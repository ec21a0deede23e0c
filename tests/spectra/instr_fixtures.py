#!/usr/bin/python3
"""Writes instrument and laboratory spectrum files from their published
column layouts, independently of the readers, with the values each reader
must deliver (<file>.expect: the count, then one value per line).

usage: instr_fixtures.py OUTDIR
"""
import struct
import sys
from pathlib import Path

import numpy as np

out = Path(sys.argv[1])
rng = np.random.default_rng(20261212)


def counts(n, lo=20000, hi=90000):
    return [int(v) for v in rng.integers(lo, hi, n)]


def expect(name, values):
    with open(out / (name + ".expect"), "w") as f:
        f.write(f"{len(values)}\n")
        for v in values:
            f.write(repr(float(np.float32(v))) + "\n")


def text(name, lines, crlf=False):
    end = "\r\n" if crlf else "\n"
    with open(out / name, "w", newline="") as f:
        f.write(end.join(lines) + end)


# Format 4: counts, free format, mixed separators and line lengths.
c = counts(256)
lines, i = [], 0
while i < len(c):
    k = 1 + (i % 7)
    lines.append(", ".join(str(v) for v in c[i:i + k]) if i % 2 else "  ".join(str(v) for v in c[i:i + k]))
    i += k
text("f4.txt", lines)
expect("f4.txt", c)

# Format 5: channel and count pairs (the channel numbers in the file are ignored).
c = counts(128)
text("f5.txt", [f"{99 - i} {v}" for i, v in enumerate(c)], crlf=True)
expect("f5.txt", c)

# Format 6: velocity and absorption pairs.
vel = np.linspace(-4.0, 4.0, 100).astype(np.float32)
ab = (-2.5 * np.exp(-vel.astype(np.float64) ** 2)).astype(np.float32)
text("f6.txt", [f"{v:.4f} {a:.5f}" for v, a in zip(vel, ab)])
expect("f6.txt", [float(f"{a:.5f}") for a in ab])
expect("f6.vel", [float(f"{v:.4f}") for v in vel])

# Format 8: FMS card, 1024 channels: header lines without ':' in column 6,
# 204 records "label:" + 5 counts (I11, 2 columns between), two tail records.
def can_records(c, nrec):
    recs = []
    for r in range(nrec):
        five = c[5 * r:5 * r + 5]
        recs.append(f"{5 * r:05d}:" + "  ".join(f"{v:11d}" for v in five))
    return recs


c = counts(1024)
lines = ["SPECTRUM FILE", "  DATE 12-DEC", "ID:  run 7 (colon elsewhere)"]
lines += can_records(c, 204)
lines.insert(60, "")  # a blank line between data records is passed over
lines += [f"01020:{c[1020]:11d}  {c[1021]:13d}", f"01022:{c[1022]:11d}  {c[1023]:13d}"]
text("f8.can", lines)
e = list(c)
e[0] = e[1]
expect("f8.can", e)
text("f8short.can", lines[:lines.index(can_records(c, 205)[204 - 1]) + 1] if False else
     ["SPECTRUM FILE"] + can_records(c, 204)[:204] + [f"01020:{c[1020]:11d}  {c[1021]:13d}"])

# A header line with ":" in column 6 is taken as a data record (a record of
# the layout's width; the file then holds one data record less).
c8 = counts(1024)
text("f8colon.can", ["TIME :" + "  ".join(f"{v:11d}" for v in (11, 12, 13, 14, 15))] +
     can_records(c8, 203) + [f"01020:{c8[1020]:11d}  {c8[1021]:13d}", f"01022:{c8[1022]:11d}  {c8[1023]:13d}"])
expect("f8colon.can", [12, 12, 13, 14, 15] + c8[:1015] + [c8[1020], c8[1021], c8[1022], c8[1023]])

# Format 9: FMS card, 512 channels.
c = counts(512)
lines = ["HEADER"] + can_records(c, 102) + [f"00510:{c[510]:11d}  {c[511]:13d}"]
text("f9.can", lines)
e = list(c)
e[0] = e[1]
expect("f9.can", e)

# Format 10: Series 30/35: 5 lines, 64 records, label in columns 2-6.
def s35_records(c, first_label=0):
    widths = [11, 8, 9, 8, 9, 8, 9, 8]
    recs = []
    for r in range(len(c) // 8):
        lab = first_label if r == 0 else 8 * r
        recs.append(" " + f"{lab:5d}" + "".join(f"{v:{w}d}" for v, w in zip(c[8 * r:8 * r + 8], widths)))
    return recs


c = counts(512)
text("f10.txt", ["Canberra", "x", "y", "z", "w"] + s35_records(c))
e = list(c)
e[0] = e[2]
e[1] = e[2]
expect("f10.txt", e)
expect("f10ov35.txt", [v + 3 * 1048576 for v in e])
text("f10bad.txt", ["Canberra", "x", "y", "z", "w"] + s35_records(c, first_label=1))
text("f10early.txt", ["Canberra", "x", "y", "z", "w"] + s35_records(c)[:40])
e2 = list(c[:320]) + [0] * 192
e2[0] = e2[2]
e2[1] = e2[2]
expect("f10early.txt", e2)

# Format 11: Ranger: 12 lines, records "   0" + 8 I8 to the end of the file.
def rgr_records(c, first_label=0):
    recs = []
    for r in range(len(c) // 8):
        lab = first_label if r == 0 else 8 * r
        recs.append(f"{lab:4d}" + "".join(f"{v:8d}" for v in c[8 * r:8 * r + 8]))
    return recs


c = counts(1040)  # 130 records
text("f11.txt", [f"hdr {k}" for k in range(12)] + rgr_records(c))
e = list(c)
e[0] = e[1]
e[-1] = e[-2]
expect("f11.txt", e)
text("f11big.txt", [f"hdr {k}" for k in range(12)] + rgr_records(counts(2056)))
text("f11bad.txt", [f"hdr {k}" for k in range(12)] + rgr_records(counts(64), first_label=8))

# Format 12: Elscint: 16 lines, 64 records (7X, 8I9).
c = counts(512)
text("f12.txt", [f"line {k}" for k in range(16)] +
     [f"{8 * r:7d}" + "".join(f"{v:9d}" for v in c[8 * r:8 * r + 8]) for r in range(64)])
e = list(c)
e[0] = e[1]
expect("f12.txt", e)

# Format 13: 8 reals of 9 columns.
def f9(values):
    return ["".join(f"{v:9.1f}" if isinstance(v, float) else f"{v:9d}" for v in values[8 * r:8 * r + 8])
            for r in range(len(values) // 8)]


c = counts(512)
text("f13r.txt", ["raw one", "raw two", "raw three", "raw four"] + f9(c))
expect("f13r.txt", c)
vals = [float(v) + 0.5 for v in counts(256)]
text("f13p.txt", ["fold 1", "fold 2", "fold 3", "fold 4", "fold 5"] + f9(vals))
expect("f13p.txt", vals)
vals = counts(256)
text("f13f.txt", ["cal 1", "cal 2", "   512", "256.75 255.5  0.0421"] + f9(vals))
expect("f13f.txt", vals)

# Format 14: 3 header lines and 256 values in free format.
vals = [0.001 * v for v in counts(256)]
text("f14.txt", ["first header", "second header", "third header"] +
     [" ".join(f"{v:.3f}" for v in vals[10 * r:10 * r + 10]) for r in range(26)])
expect("f14.txt", vals)

# Format 15: 2 lines, A B C, 32 records (I6, 8I7) of a counter wrapping at 10^6.
true = [999000 + 7 * i for i in range(256)]  # crosses 10^6 at channel 144
true[1] = 999500
rec = [t % 1000000 for t in true]
text("f15.txt", ["vermont a", "vermont b", "128.5 45.0 1.0"] +
     [f"{8 * r:6d}" + "".join(f"{v:7d}" for v in rec[8 * r:8 * r + 8]) for r in range(32)])
e = list(true)
e[0] = e[1]
e[255] = e[254]
expect("f15.txt", [v + 1000000 for v in e])
# The counter example: 999980, 999990 and 5 in channels 2, 3 and 4, K = 0.
edge = [999980, 999980, 999990, 5] + [10 + i for i in range(252)]
text("f15edge.txt", ["a", "b", "1 1000 0"] +
     [f"{8 * r:6d}" + "".join(f"{v:7d}" for v in edge[8 * r:8 * r + 8]) for r in range(32)])
e = list(edge)
e[255] = e[254]
expect("f15edge.txt", [999980, 999980, 999990, 1000005] + [1000000 + v for v in e[4:]])
text("f15bad.txt", ["vermont a", "vermont b", "128.5 45.0 1.0"] +
     [f"{8 * r + 1:6d}" + "".join(f"{v:7d}" for v in rec[8 * r:8 * r + 8]) for r in range(32)])

text("empty.txt", [])
(out / "empty.txt").write_bytes(b"")

# Format 16: 4 lines, channel count, 2 lines, counts 8 a line and the rest.
c = counts(100)
text("f16.txt", ["m1", "m2", "m3", "m4", "  100", "m5", "m6"] +
     [" ".join(str(v) for v in c[8 * r:8 * r + 8]) for r in range(13)])
expect("f16.txt", c)
for bad in (0, 1025):
    text(f"f16n{bad}.txt", ["m1", "m2", "m3", "m4", f"{bad}", "m5", "m6", "1 2 3"])

# Format 17: pulse-height spectrum: a line, "Maestro ..." and a second line,
# the acquisition time, 170 records of 12 counts and one of 8 (7X, I10 each).
c = [int(v) for v in rng.integers(0, 5000, 2048)]
c[0], c[1] = 3, 5
def maa(time_line):
    return (["$SPEC_ID:", "Maestro output of run 3", "second", time_line] +
            [f"{12 * r:7d}" + "".join(f"{v:10d}" for v in c[12 * r:12 * r + 12]) for r in range(171)])
text("f17.txt", maa("2"))
expect("f17.txt", [np.float32(c[2 * i] + c[2 * i + 1]) / np.float32(2) for i in range(1024)])
text("f17notime.txt", maa("live time unknown"))
text("f17zero.txt", maa("0"))
expect("f17notime.txt", [np.float32(c[2 * i] + c[2 * i + 1]) for i in range(1024)])
text("f17bad.txt", ["$SPEC_ID:", "Other program", "second", "2"])

# Format 7: scaler binary file.
def mcs(n, tag=b"MCSp-001", desc=b"Iron foil 25 um, 10 mm/s", length=None, cts=None, extra=0):
    h = bytearray(256)
    h[10:12] = struct.pack("<h", n)
    h[20:28] = b"12:34:56"
    h[28:36] = b"12/12/26"
    h[128:129] = struct.pack("<b", len(desc) if length is None else length)
    h[129:129 + len(desc)] = desc
    h[248:256] = tag
    body = b"".join(struct.pack("<i", v) for v in cts)
    return bytes(h) + body + bytes(extra)


c = counts(1024)
(out / "f7.mcs").write_bytes(mcs(1024, cts=c))
e = list(c)
e[0] = e[1]
expect("f7.mcs", e)
(out / "f7len100.mcs").write_bytes(mcs(1024, desc=bytes(range(65, 65 + 63)), length=100, cts=c))
(out / "f7len12.mcs").write_bytes(mcs(1024, cts=c, length=12))
(out / "f7tag.mcs").write_bytes(mcs(1024, tag=b"ABCD-001", cts=c))
(out / "f7long.mcs").write_bytes(mcs(2049, cts=c))
(out / "f7neg.mcs").write_bytes(mcs(-5, cts=c))
(out / "f7short.mcs").write_bytes(mcs(1024, cts=c[:1000]))
(out / "f7old.mcs").write_bytes(mcs(512, tag=b"0923-000", cts=c[:512], extra=1000))
e = list(c[:512])
e[0] = e[1]
expect("f7old.mcs", e)
(out / "f7head.mcs").write_bytes(mcs(1024, cts=[])[:200])
