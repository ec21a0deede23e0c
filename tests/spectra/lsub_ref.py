#!/usr/bin/python3
"""Reference of the line subtraction arithmetic.

Input: n p w b_pct f, then baseline area, then n values Y and n noise values.
The unit-area Lorentzian dip of full width w at channel p (periodic over 2n
channels, as a zero-padded convolution of length 2n sees it), scaled so that
its n values sum to -1, on the offset b = |baseline/area| * b_pct / 100;
the line (L - b) * f + b; output: the first area-fraction estimate
round(Y[p] * 1e4 / L1[p]) / 1e4, then D = Y - L and the noise, n each."""
import sys
import numpy as np


def main(inp, out):
    t = open(inp).read().split()
    n = int(t[0])
    p, w, bp, f = map(float, t[1:5])
    base, area = float(t[5]), float(t[6])
    y = np.array(t[7:7 + n], dtype=np.float64)
    sig = np.array(t[7 + n:7 + 2 * n], dtype=np.float64)
    b = abs(base / area) * bp * 0.01
    x = np.arange(1, n + 1) - p
    gam = w / 2
    a = 2 * np.pi * gam / (2 * n)
    prof = np.sinh(a) / (np.cosh(a) - np.cos(2 * np.pi * x / (2 * n)))
    prof = prof / prof.sum()
    L1 = b - prof
    j = int(np.floor(p + 0.5))
    f0 = np.round(y[j - 1] * 1e4 / L1[j - 1]) / 1e4
    L = (L1 - b) * f + b
    d = y - L
    with open(out, 'w') as fo:
        fo.write('%.9g\n' % f0)
        fo.write('\n'.join('%.9g' % v for v in d) + '\n')
        fo.write('\n'.join('%.9g' % v for v in sig) + '\n')


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
