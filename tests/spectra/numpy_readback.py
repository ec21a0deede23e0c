"""Reads a spectrum file written by the program with numpy alone and dumps
what it holds, for the tests to compare with what was written.

usage: numpy_readback.py KIND FILE OUT
KIND plain, packed: a binary list file read with numpy.fromfile; for every
  entry OUT gets int32 ihdr[10], float32 rhdr[10], float32 values[N] (packed
  codes decoded as (p/16000 + 1) * RANGE/2 + MIN) and the 432 comment bytes.
KIND text2 .. text5: a text file of output format 2..5; OUT gets int32
  ihdr[10], float32 rhdr[10], then the columns after line 10 read with
  numpy.loadtxt, column by column, as float32, then the 6 comment lines
  (72 bytes each).
"""
import sys

import numpy as np

REC = 512
HDR = np.dtype([('comm', 'S432'), ('ihdr', '<i4', 10), ('rhdr', '<f4', 10)])


def binary(path, packed, out):
    size = len(np.fromfile(path, dtype=np.uint8))
    pos = 0
    while pos + REC <= size:
        h = np.fromfile(path, dtype=HDR, count=1, offset=pos)[0]
        n = int(h['ihdr'][0])
        assert 0 <= n <= 1024, n
        pos += REC
        per = 256 if packed else 128
        m = (n - 1) // per + 1 if n > 0 else 1
        if packed:
            p = np.fromfile(path, dtype='<i2', count=per * m, offset=pos).astype(np.float32)
            f32 = np.float32
            vals = (p / f32(16000) + f32(1)) * h['rhdr'][9] / f32(2) + h['rhdr'][8]
            # positions past N hold their position numbers
            tail = np.fromfile(path, dtype='<i2', count=per * m, offset=pos)[n:]
        else:
            vals = np.fromfile(path, dtype='<f4', count=per * m, offset=pos)
            tail = vals[n:]
        want = np.arange(n % per + 1, per + 1) if n % per or n == 0 else np.array([])
        if n == 0:
            want = np.arange(1, per + 1)
        assert np.array_equal(np.asarray(tail, dtype=np.float64), want.astype(np.float64)), 'padding'
        pos += REC * m
        out += [h['ihdr'].astype('<i4').tobytes(), h['rhdr'].astype('<f4').tobytes(),
                vals[:n].astype('<f4').tobytes(), h['comm']]
    assert pos == size, 'trailing bytes'


def text(path, kind, out):
    with open(path, 'rb') as f:
        lines = f.read().split(b'\n')
    assert all(len(lines[j]) == 72 for j in range(6)), 'comment width'
    assert b'\r' not in b''.join(lines)
    ints = [int(x) for x in b' '.join(lines[6:8]).split()]
    reals = [float(x) for x in b' '.join(lines[8:10]).split()]
    assert len(ints) == 10 and len(reals) == 10
    if kind != 'text3':
        assert lines[6].startswith(b' ') and lines[8].startswith(b' ')
        assert len(lines[6].split()) == 6 and len(lines[8].split()) == 5
    n = ints[0]
    cols = np.loadtxt(path, skiprows=10, ndmin=2, dtype=np.float64)
    assert cols.shape[0] == n, (cols.shape, n)
    out += [np.array(ints, '<i4').tobytes(), np.array(reals, '<f4').tobytes()]
    for c in range(cols.shape[1]):
        out.append(cols[:, c].astype('<f4').tobytes())
    out += [lines[j] for j in range(6)]


def main():
    kind, path, dest = sys.argv[1:4]
    out = []
    if kind in ('plain', 'packed'):
        binary(path, kind == 'packed', out)
    else:
        text(path, kind, out)
    with open(dest, 'wb') as f:
        f.write(b''.join(out))


main()
