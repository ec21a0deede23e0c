# Reference minimum-norm least-squares solutions by numpy's SVD with a
# relative cut on the singular values.  Reads designs from stdin: a line
# "m ncol cut", then m lines of ncol weighted column values and the weighted
# datum.  Prints one line a design: "near kappa yscale x1 .. xncol", NEAR 1
# when a singular value lies within a factor 2 of the cut (either side),
# KAPPA the squared ratio of the largest to the smallest kept singular value,
# YSCALE the data's norm over the largest singular value (0 when it is 0).
import sys
import numpy as np

words = sys.stdin.read().split()
pos = 0
while pos < len(words):
    m, ncol, cut = int(words[pos]), int(words[pos + 1]), float(words[pos + 2])
    pos += 3
    vals = np.array([float(w) for w in words[pos:pos + m * (ncol + 1)]]).reshape(m, ncol + 1)
    pos += m * (ncol + 1)
    a, y = vals[:, :ncol], vals[:, ncol]
    u, s, vt = np.linalg.svd(a, full_matrices=False)
    smax = s.max() if s.size else 0.0
    x = np.zeros(ncol)
    near, smin = 0, smax
    for k in range(s.size):
        if smax > 0 and 0.5 * cut * smax < s[k] < 2.0 * cut * smax:
            near = 1
        if smax > 0 and s[k] > cut * smax:
            x += vt[k] * (u[:, k] @ y) / s[k]
            smin = min(smin, s[k])
    kappa = (smax / smin) ** 2 if smax > 0 else 1.0
    yscale = np.linalg.norm(y) / smax if smax > 0 else 0.0
    print(near, "%.17g" % kappa, "%.17g" % yscale, " ".join("%.17g" % v for v in x))
