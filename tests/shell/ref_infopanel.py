# Reference numbers of the spectrum information panel, computed with numpy in
# double precision.  Input, one spectrum per block:
#   N
#   Y(1..N)
#   MASK(1..N) as 0/1
#   RHDR(1..10)
# Output per spectrum: area centroid bl20 effect
import sys
import numpy as np

tok = sys.stdin.read().split()
pos = 0
while pos < len(tok):
    n = int(tok[pos]); pos += 1
    y = np.array(tok[pos:pos + n], dtype=np.float64); pos += n
    m = np.array(tok[pos:pos + n], dtype=np.int64).astype(bool); pos += n
    h = np.array(tok[pos:pos + 10], dtype=np.float64); pos += 10
    ch = np.arange(1, n + 1, dtype=np.float64)
    area = y[m].sum()
    cent = (ch[m] * y[m]).sum() / area if area != 0 else 0.0
    k = min(n, 10)
    ends = np.concatenate([y[:k], y[::-1][:k]])
    bl20 = ends.mean()
    effect = 0.0 if h[2] == 0 else -(y.min() * h[3] * 100.0 / h[2])
    print(f"{area:.10e} {cent:.10e} {bl20:.10e} {effect:.10e}")
