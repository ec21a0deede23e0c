#!/usr/bin/env python3
"""Reference of the iron-calibration arithmetic.

Input file (whitespace separated): parts n nl, 12 line positions, n values.
Output file: c1 c2 step fp zero (straight-line fits by numpy.polyfit in
double precision), then the n resampled values (float32 interpolation of the
measured position of each channel's ideal velocity)."""
import sys
import numpy as np

VEL = [-5.33, -3.085, -0.84, 0.84, 3.085, 5.33, 5.33, 3.085, 0.84, -0.84, -3.085, -5.33]


def main(inp, out):
    tok = open(inp).read().split()
    parts, n, nl = int(tok[0]), int(tok[1]), int(tok[2])
    lines = np.array([float(t) for t in tok[3:15]])
    y = np.array([float(t) for t in tok[15:15 + n]], dtype=np.float32)
    off = 1 if nl == 4 else 0
    x1 = lines[0:nl]
    v1 = np.array(VEL[off:off + nl])
    a1, b1 = np.polyfit(x1, v1, 1)
    c1 = -b1 / a1
    step = abs(a1)
    c2 = 0.0
    fp = 0.0
    if parts == 2:
        x2 = lines[6:6 + nl]
        v2 = np.array(VEL[6 + off:6 + off + nl])
        a2, b2 = np.polyfit(x2, v2, 1)
        c2 = -b2 / a2
        step = (abs(a1) + abs(a2)) / 2
        fp = (c1 + c2) / 2
    zero = (n + 1) / 2 + c1 - fp if parts == 2 else c1
    # resampling, float32, with the fitted values
    res = y.copy()
    m = n if parts == 1 else int(np.floor(fp))
    for p in range(1, parts + 1):
        ks = range(1, m + 1) if p == 1 else range(m + 1, n + 1)
        centre = c1 if p == 1 else c2
        sstep = step if p == 1 else -step
        base = 0 if p == 1 else 6
        v = np.array(VEL[base + off:base + off + nl], dtype=np.float32)
        x = np.array(lines[base:base + nl], dtype=np.float32)
        for k in ks:
            u = np.float32((k - centre) * sstep)
            if p == 1:
                idx = np.searchsorted(v, u, side='right') - 1  # v[a] <= u < v[a+1]
            else:
                idx = np.searchsorted(-v, -u, side='left') - 1  # v[a+1] < u <= v[a]
            a = min(max(idx, 0), nl - 2)
            X = x[a] + (x[a + 1] - x[a]) * (u - v[a]) / (v[a + 1] - v[a])
            X = ((X - 1) % n) + 1
            i = min(max(int(np.floor(X)), 1), n)
            f = X - i
            j = 1 if i == n else i + 1
            res[k - 1] = f * y[j - 1] + (1 - f) * y[i - 1]
    with open(out, 'w') as fo:
        fo.write('%.9g %.9g %.9g %.9g %.9g\n' % (c1, c2, step, fp, zero))
        fo.write('\n'.join('%.9g' % r for r in res) + '\n')


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
