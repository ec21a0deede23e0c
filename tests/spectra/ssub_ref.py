#!/usr/bin/python3
"""Reference of the stored difference of the spectrum subtraction.

Input: n a A, then n values each of Y1, SIG1, y2, e2 (spectrum #2 on the
channels of spectrum #1).  Output: n differences Y1 - (a/A) y2 and n noise
values sqrt(SIG1^2 + ((a/A) e2)^2), computed in float32 as numpy does."""
import sys
import numpy as np


def main(inp, out):
    t = open(inp).read().split()
    n = int(t[0])
    a, A = np.float32(t[1]), np.float32(t[2])
    v = np.array(t[3:3 + 4 * n], dtype=np.float32).reshape(4, n)
    y1, s1, y2, e2 = v
    k = np.float32(a / A)
    d = y1 - k * y2
    s = np.sqrt(s1 * s1 + (k * e2) ** 2)
    with open(out, 'w') as fo:
        fo.write('\n'.join('%.9g' % x for x in np.concatenate([d, s])) + '\n')


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
