# Reference spectra of the distribution site models in double precision:
# Gaussian weights on the models' grid, analytic Lorentzian lines sampled at
# the channel velocities, scaled to a channel sum of -1.
#   dist6 N Z D P1..P6     one row of N channel values
#   dist7 N Z D P1..P9
import sys
import numpy as np


def grid(w, c, h):
    m = int(np.float32(abs(w)) * np.float32(3.0) / np.float32(h))
    if m % 2 == 0:
        m += 1
    m0 = m // 2 + 1
    x = (np.arange(1, m + 1) - m0) * h + c
    g = np.ones(m) if m == 1 else 0.5 ** ((2 * (x - c) / w) ** 2)
    return x, g


def spectrum(n, z, d, fwhm, lines):
    v = (np.arange(1, n + 1) - z) * d
    hw = fwhm / 2
    y = np.zeros(n)
    for pos, a in lines:
        y -= a * hw / np.pi / ((v - pos) ** 2 + hw ** 2)
    return y / abs(y.sum())


for line in sys.stdin:
    f = line.split()
    if not f:
        continue
    a = [float(x) for x in f[1:]]
    n, z, d = int(a[0]), a[1], a[2]
    p = [None] + a[3:]
    lines = []
    if f[0] == "dist6":
        x, g = grid(p[3], p[2], 0.1)
        for q, w in zip(x, g):
            dl = q * p[5] + p[4]
            lines += [(dl - q / 2, w), (dl + q / 2, w * p[6])]
    else:
        e = abs(6.59053e-2 * -0.1033)
        r = abs(0.1812 / -0.1033)
        x, g = grid(p[3], p[2], e)
        for zz, w in zip(x, g):
            dl = zz * p[5] + p[4]
            ep = zz * p[7] + p[6]
            h = r * zz / 2
            v = [dl + ep / 2 - 1.5 * zz - h, dl - ep / 2 - 0.5 * zz - h, dl - ep / 2 + 0.5 * zz - h,
                 dl - ep / 2 - 0.5 * zz + h, dl - ep / 2 + 0.5 * zz + h, dl + ep / 2 + 1.5 * zz + h]
            ar = [p[9], p[8], 1, 1, p[8], p[9]]
            lines += [(vv, w * aa) for vv, aa in zip(v, ar)]
    print(" ".join("%.10g" % y for y in spectrum(n, z, d, p[1], lines)))
