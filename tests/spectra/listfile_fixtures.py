"""Writes binary list files and text spectrum files for the reader tests,
independently of the program's own writer: headers and records are packed
with struct, values computed with numpy float32.

usage: listfile_fixtures.py DIR
For every binary fixture F it writes F and F.expect: the float32 values the
reader must give, channels 1..N of each entry in order.

Entry e (counted from 1) of a fixture has
  comment line j:  "fixture e line j" (line 6 as the fixture says)
  integer header:  N, 100+e, -1 (e odd) or 0, e % 3, version, 6, 7, 8, 9, 10*e
  real header:     1.5*e, 4.25, 1000+e, 2.5e5, -6, 512.5, 0.0375, 0.001, 3600, 0
  values (plain):  1000*e + 0.5*i (channel i)
"""
import os
import struct
import sys

import numpy as np

REC = 512


def comments(e, line6=None):
    lines = ['fixture %d line %d' % (e, j) for j in range(1, 7)]
    if line6 is not None:
        lines[5] = line6
    return lines


def ihdr(e, n, version=1):
    return [n, 100 + e, -1 if e % 2 else 0, e % 3, version, 6, 7, 8, 9, 10 * e]


def rhdr(e):
    return [1.5 * e, 4.25, 1000.0 + e, 2.5e5, -6.0, 512.5, 0.0375, 0.001, 3600.0, 0.0]


def header(lines, ih, rh):
    text = b''.join(l.ljust(72)[:72].encode('latin-1') for l in lines)
    rec = text + struct.pack('<10i', *ih) + struct.pack('<10f', *rh)
    assert len(rec) == REC
    return rec


def plain_values(e, n):
    return (np.float32(1000 * e) + np.float32(0.5) * np.arange(1, n + 1, dtype=np.float32)).astype(np.float32)


def plain_entry(e, n, line6=None, version=1):
    vals = plain_values(e, n)
    out = header(comments(e, line6), ihdr(e, n, version), rhdr(e))
    m = (n - 1) // 128 + 1 if n > 0 else 1
    for j in range(m):
        rec = []
        for i in range(1, 129):
            ch = 128 * j + i
            rec.append(float(vals[ch - 1]) if ch <= n else float(i))
        out += struct.pack('<128f', *rec)
    return out, vals


def packed_entry(e, n, mn, rng, version=1):
    codes = [((37 * i + 11 * e) % 32001) - 16000 for i in range(1, n + 1)]
    if n >= 2:
        codes[0], codes[1] = -16000, 16000
    rh = rhdr(e)
    rh[8], rh[9] = mn, rng
    out = header(comments(e), ihdr(e, n, version), rh)
    m = (n - 1) // 256 + 1 if n > 0 else 1
    for j in range(m):
        rec = []
        for i in range(1, 257):
            ch = 256 * j + i
            rec.append(codes[ch - 1] if ch <= n else i)
        out += struct.pack('<256h', *rec)
    f32 = np.float32
    p = np.array(codes, dtype=np.float32)
    vals = ((p / f32(16000) + f32(1)) * f32(rng) / f32(2) + f32(mn)).astype(np.float32)
    return out, vals


def write(d, name, parts, expect):
    with open(os.path.join(d, name), 'wb') as f:
        f.write(b''.join(parts))
    with open(os.path.join(d, name + '.expect'), 'wb') as f:
        f.write(b''.join(v.astype('<f4').tobytes() for v in expect))


def junk_header(n):
    return header(['junk'] * 6, [n] + [0] * 9, [0.0] * 10)


def main():
    d = sys.argv[1]
    e1, v1 = plain_entry(1, 1024)
    write(d, 'plain1.b', [e1], [v1])
    parts, vals = [], []
    for e, n, l6, ver in [(1, 300, 'listname = alpha.dat', 9), (2, 128, 'listname = beta', 4),
                          (3, 5, 'other', 5)]:
        b, v = plain_entry(e, n, l6, ver)
        parts.append(b)
        vals.append(v)
    write(d, 'plain3.b', parts, vals)
    a, va = plain_entry(1, 0)
    b, vb = plain_entry(2, 10)
    write(d, 'plainn0.b', [a, b], [va, vb])
    write(d, 'plainjunk.b', [e1, b'\x07junk after the last entry' * 4], [v1])
    write(d, 'plainbad2.b', [e1, junk_header(5000), b'\0' * 512], [v1])
    b2, v2 = plain_entry(2, 17)
    write(d, 'plainbad3.b', [e1, b2, junk_header(5000)], [v1, v2])
    parts, vals = [], []
    for e, n, l6 in [(1, 20, 'listname = alpha.dat'), (2, 30, None), (3, 40, 'listname = gamma')]:
        b, v = plain_entry(e, n, l6)
        parts.append(b)
        vals.append(v)
    write(d, 'plainbad4.b', parts + [junk_header(5000)], vals)
    t1, vt1 = plain_entry(1, 20)
    t2, _ = plain_entry(2, 300)
    write(d, 'plaintrunc.b', [t1, t2[:REC + 512]], [vt1])
    z, vz = plain_entry(1, 64, version=0)
    write(d, 'version0.b', [z], [vz])
    z2, vz2 = plain_entry(2, 32, 'listname = second')
    write(d, 'version0two.b', [z, z2], [vz, vz2])
    p1, vp1 = packed_entry(1, 1024, -350.25, 7000.5)
    write(d, 'packed1.b', [p1], [vp1])
    parts, vals = [], []
    for e, n, mn, rg in [(1, 256, 0.0, 1.0), (2, 257, 123456.0, 987.0), (3, 0, 5.0, 0.0)]:
        b, v = packed_entry(e, n, mn, rg)
        parts.append(b)
        vals.append(v)
    write(d, 'packed3.b', parts, vals)
    write(d, 'packedjunk.b', [p1, b'junk' * 30], [vp1])
    pz, vpz = packed_entry(1, 40, 10.0, 20.0, version=0)
    write(d, 'packedv0.b', [pz], [vpz])

    # Text files of the program's own format (input format 3).
    com = ''.join('text comment %d%s\n' % (j, ' ' * 70) for j in range(1, 7))
    with open(os.path.join(d, 'text1.dat'), 'w') as f:
        f.write(com)
        f.write('  5 2 -1 1 0\n 0 0 0 0 0\n')
        f.write(' 1.5, 4.25 , 1000.5 2.5E5 -6\n 512.5 0.0375 1.0D-3 3600 0.\n')
        f.write('0.125\n-1.5E-02\n 3,4\n5.0e0\n')
    with open(os.path.join(d, 'text1line.dat'), 'wb') as f:
        f.write(com.replace('\n', '\r\n').encode())
        f.write(b'5 2 -1 1 0 0 0 0 0 0\r\n1.5 4.25 1000.5 2.5E5 -6 512.5 0.0375 0.001 3600 0\r\n')
        f.write(b'0.125 -0.015 3 4 5')
    with open(os.path.join(d, 'text2000.dat'), 'w') as f:
        f.write(com + '2000 0 0 0 0 0 0 0 0 0\n' + '0 ' * 10 + '\n1 2 3\n')
    with open(os.path.join(d, 'textshort.dat'), 'w') as f:
        f.write(com + '5 0 0 0 0 0 0 0 0 0\n' + '0 ' * 10 + '\n1 2 3\n')
    with open(os.path.join(d, 'textnan.dat'), 'w') as f:
        f.write(com + '3 0 0 0 0 0 0 0 0 0\n' + '0 ' * 10 + '\n1 nan 3\n')


main()
