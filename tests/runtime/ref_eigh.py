# Reference eigenvalues for the Jacobi routine: numpy.linalg.eigvalsh.
# One matrix a line: "n re(0,0) im(0,0) re(1,0) im(1,0) ..." by columns;
# prints the ascending eigenvalues, one row a matrix.
import sys
import numpy as np

for line in sys.stdin:
    f = line.split()
    if not f:
        continue
    n = int(f[0])
    v = np.array([float(x) for x in f[1:]]).reshape(n * n, 2)
    a = (v[:, 0] + 1j * v[:, 1]).reshape(n, n).T
    print(" ".join("%.17g" % x for x in np.linalg.eigvalsh(a)))
