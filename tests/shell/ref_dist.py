# Distribution curves of Gaussian sites, computed independently in double
# precision: input "nsub" then one line "centre fwhm area" per site (the first
# line always present, for the grid of an empty model); output 256 rows
# "x total site1 .. siteN".
import sys
import numpy as np

vals = sys.stdin.read().split()
nsub = int(vals[0])
sites = np.array(vals[1:], dtype=float).reshape(-1, 3)
c1 = sites[0, 0]
lo, hi = c1 - 1.0, c1 + 1.0
for c, w, a in sites[:nsub]:
    lo = min(lo, c - 2 * w)
    hi = max(hi, c + 2 * w)
step = (hi - lo) / 255.0
x = lo + np.arange(256) * step
cols = []
for c, w, a in sites[:nsub]:
    g = np.exp(-np.log(2.0) * (2.0 * (x - c) / w) ** 2)
    cols.append(a * g / (step * g.sum()))
total = np.sum(cols, axis=0) if cols else np.zeros(256)
for j in range(256):
    print(x[j], total[j], *[col[j] for col in cols])
