# Writes a Monte Carlo result file in the fit driver's layout and prints the
# histograms the plot must make, computed independently.
#   argv: output file, samples written, samples announced, parameters, seed
# Layout: free-format counts; the parameter-file name; (2X,21(A10,3X)) a
# heading and the names; per sample (1X,20(E12.5,1X)) chi-squared and values.
# Output on stdout: per parameter "xmin xmax h1 .. h50" of the values as
# written (rounded to E12.5), bins INT((x - xmin) / width) + 1 (truncated) held to 1..50.
import math
import sys

import numpy as np


def e12_5(x):
    if x == 0.0:
        s = "0.00000E+00"
    else:
        e = math.floor(math.log10(abs(x))) + 1
        m = round(abs(x) / 10.0**e, 5)
        if m >= 1.0:
            m /= 10.0
            e += 1
        s = ("-" if x < 0 else "") + "0.%05dE%s%02d" % (round(m * 1e5), "+" if e >= 0 else "-", abs(e))
    return s.rjust(12)


def records(items, width, first_prefix, per_first, per_next, sep):
    out, i, line = [], 0, first_prefix
    n = per_first
    while i < len(items):
        chunk = items[i:i + n]
        out.append(line + "".join(c + sep for c in chunk))
        i += n
        n, line = per_next, ""
    return out


path, nwritten, nannounced, npar, seed = sys.argv[1], *map(int, sys.argv[2:6])
rng = np.random.default_rng(seed)
names = ["P%02d" % (j + 1) for j in range(npar)]
names[0] = "DEQ"
centre = rng.normal(0.0, 3.0, npar)
scale = rng.uniform(0.01, 2.0, npar)
data = centre + scale * rng.standard_normal((nwritten, npar))
data[:, 1 % npar] = 0.5 * data[:, 0] + 0.1 * rng.standard_normal(nwritten)  # correlated
if npar > 3:
    data[:, 3] = 1.25  # a constant parameter
lines = [" %d %d" % (nannounced, npar), " femetl6.spi"]
head = ["MC samples"[:10].ljust(10)] + [n.ljust(10)[:10] for n in names]
lines += records(head, 10, "  ", 21, 21, "   ")
written = np.zeros_like(data)
for k in range(nwritten):
    vals = [e12_5(rng.uniform(0.9, 1.1))] + [e12_5(float(v)) for v in data[k]]
    written[k] = [float(v) for v in vals[1:]]
    lines += records(vals, 12, " ", 20, 20, " ")
open(path, "w").write("\n".join(lines) + "\n")

ns = nwritten if nwritten <= nannounced else nannounced
w32 = written[:ns].astype(np.float32)
for j in range(npar):
    x = w32[:, j]
    lo, hi = x.min(), x.max()
    if lo == hi:
        lo, hi = np.float32(lo - np.float32(0.01)), np.float32(hi + np.float32(0.01))
    width = (np.float32(hi) - np.float32(lo)) / np.float32(50)
    pos = (x - np.float32(lo)) / np.float32(width)
    b = np.clip(np.floor(pos.astype(np.float64)).astype(int) + 1, 1, 50)
    h = np.bincount(b, minlength=51)[1:] / ns
    print(float(lo), float(hi), *h)
