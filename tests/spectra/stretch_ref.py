#!/usr/bin/python3
"""Reference counts of a stretched spectrum with numpy.

Input file (whitespace separated): ns cs ds, the ns source counts, then any
number of target scales "nt ct dt".  Output file: one line per target, its
nt counts: the source counts at each target channel's velocity (np.interp,
the end channels beyond the ends) times dt / ds, the source channels one
target channel spans.

usage: stretch_ref.py INFILE OUTFILE
"""
import sys

import numpy as np

tok = open(sys.argv[1]).read().split()
ns, cs, ds = int(tok[0]), float(tok[1]), float(tok[2])
counts = np.array([float(t) for t in tok[3:3 + ns]])
rest = tok[3 + ns:]
i = np.arange(1, ns + 1, dtype=np.float64)
out = []
for k in range(0, len(rest), 3):
    nt, ct, dt = int(rest[k]), float(rest[k + 1]), float(rest[k + 2])
    x = (np.arange(1, nt + 1) - ct) * dt / ds + cs
    out.append(" ".join(repr(float(c)) for c in np.interp(x, i, counts) * dt / ds))
with open(sys.argv[2], "w") as fh:
    fh.write("\n".join(out) + "\n")
