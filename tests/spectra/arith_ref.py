#!/usr/bin/python3
"""Reference resampling with numpy: a source spectrum of normalised values and
noise, and for several target scales the values np.interp gives at the target
velocities, normalised as the list normalises counts (baseline the mean of the
first and last ten channels, area the |sum| of the rest) and scaled by the
|sum| of the source values; the noise of two neighbours added in quadrature.

usage: arith_ref.py OUTFILE
"""
import sys

import numpy as np

rng = np.random.default_rng(3)
ns, cs, ds = 256, 128.5, 0.05
i = np.arange(1, ns + 1, dtype=np.float64)
v = (i - cs) * ds
y = (-0.01 / (1 + ((v - 1.0) / 0.3) ** 2) - 0.02 / (1 + ((v + 2.0) / 0.25) ** 2)).astype(np.float32)
e = (0.001 + 0.0001 * rng.random(ns)).astype(np.float32)
lines = ["src %d %r %r %s" % (ns, cs, ds, " ".join(repr(float(a)) for a in np.concatenate([y, e])))]
for nt, ct, dt in ((256, 130.25, 0.05), (256, 128.5, 0.1), (200, 100.0, 0.037), (300, 150.5, 0.05)):
    it = np.arange(1, nt + 1, dtype=np.float64)
    x = (it - ct) * dt / ds + cs
    yr = np.interp(x, i, y.astype(np.float64))
    j = np.clip(np.floor(x).astype(int), 1, ns - 1)
    f = np.clip(x - j, 0.0, 1.0)
    f = np.where(x < 1, 0.0, np.where(x >= ns, 1.0, f))
    er = np.sqrt((f * e[j]) ** 2 + ((1 - f) * e[j - 1]) ** 2)
    b = (yr[:10].sum() + yr[-10:].sum()) / 20.0
    a = abs((yr - b).sum())
    out = (yr - b) / a * abs(float(y.astype(np.float64).sum()))
    lines.append("tgt %d %r %r %s" % (nt, ct, dt, " ".join(repr(float(q)) for q in np.concatenate([out, er]))))
with open(sys.argv[1], "w") as fh:
    fh.write("\n".join(lines) + "\n")
