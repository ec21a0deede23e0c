#!/usr/bin/python3
"""Site subspectra of the spin-coupled models with slow relaxation, in double
precision with numpy, at any field including zero.

The electronic states come from numpy.linalg.eigh of the one- or two-spin
Hamiltonian (ref_spin); levels that coincide to the rounding of double
precision (neighbours within TOL = 16·n·epsilon·SCALE, SCALE the size of the
Hamiltonian's terms: sum of |coefficient| times the spin powers) are one level,
whose states are the eigenvectors of the Zeeman operator (the field's
direction with the g tensors, without its size) restricted to it, ascending
(descending for a negative field): the limit of a vanishing field along the
direction.  The lines are those of ref_site (ref_mo57), states with a
population below 0.002 left out.

Commands (one per line, stdin):
  one N D ED gx gy gz B T GEO NCH C0 STEP ISO W A(6) V(6) NDIR
  two N1 N2 p1..p16 SPIN B T GEO NCH C0 STEP ISO W A(6) V(6) NDIR
each followed by NDIR lines "dx dy dz wt".  Output: the spectrum (one row),
then one row "AMBIGUOUS": 1 when the answer depends on where rounding ends
(a split within a factor 100 of TOL changes the spectrum by more than 1e-3 of
its depth, or the Zeeman operator does not split a coinciding level), else 0.
"""
import sys
import numpy as np

from ref_site import lines_many, spectrum, tensor, out
from ref_spin import boltz, expect, one_ham, two_ham, spin, MUB


def states(h, zee, b, tolf, scale):
    e, v = np.linalg.eigh(h)
    n = len(e)
    tol = tolf * 16 * n * np.finfo(float).eps * scale
    flat = False
    f = 0
    while f < n:
        g = f + 1
        while g < n and e[g] - e[g - 1] <= tol:
            g += 1
        if g - f > 1:
            q = v[:, f:g]
            m = q.conj().T @ zee @ q
            mu, y = np.linalg.eigh((m + m.conj().T) / 2)
            if b < 0:
                mu, y = mu[::-1], y[:, ::-1]
            if np.any(np.abs(np.diff(mu)) <= 1e-9 * np.abs(zee).max()):
                flat = True
            v[:, f:g] = q @ y
        f = g
    return e, v, flat


def site(kind, a, rows, i):
    if kind == "one":
        n = int(a[0]); d, ed, gx, gy, gz, b, t = a[1:8]; rest = a[8:]
        spin_no = 1
    else:
        n1, n2 = int(a[0]), int(a[1]); p = a[2:18]; spin_no = int(a[18]); b, t = a[19:21]
        rest = a[21:]
    geo, nch = int(rest[0]), int(rest[1]); c0, step, iso, w = rest[2:6]
    A, V = tensor(rest[6:12]), tensor(rest[12:18]); ndir = int(rest[18])
    dirs = [list(map(float, rows[i + k].split())) for k in range(ndir)]
    results = []
    flat_any = False
    for tolf in (1.0, 100.0, 0.01):
        fields, beams, weights = [], [], []
        for dx, dy, dz, wt in dirs:
            l = np.array([dx, dy, dz])
            if kind == "one":
                h, ops = one_ham(n, d, ed, gx, gy, gz, b, l)
                zee, _ = one_ham(n, 0.0, 0.0, gx, gy, gz, 1.0 / MUB, l)
                nst = n
            else:
                h, ops = two_ham(n1, n2, p, b, l)
                q = list(p); q[0] = q[5] = 0.0; q[13] = q[14] = q[15] = 0.0
                zee, _ = two_ham(n1, n2, q, 1.0 / MUB, l)
                ops = ops[:3] if spin_no == 1 else ops[3:]
                nst = n1 * n2
            if kind == "one":
                s1 = (n - 1) / 2
                scale = abs(d) * (1 + abs(ed)) * s1 * (s1 + 1) + abs(MUB * b) * (abs(gx) + abs(gy) + abs(gz)) * s1
            else:
                a1, a2 = (n1 - 1) / 2, (n2 - 1) / 2
                scale = abs(p[0]) * (1 + abs(p[1])) * a1 * (a1 + 1) + abs(p[5]) * (1 + abs(p[6])) * a2 * (a2 + 1) \
                    + sum(abs(x) for x in p[13:16]) * a1 * a2 \
                    + abs(MUB * b) * (sum(abs(x) for x in p[2:5]) * a1 + sum(abs(x) for x in p[7:10]) * a2)
            e, vec, flat = states(h, zee, b, tolf, scale)
            flat_any = flat_any or flat
            pop = boltz(e, t)
            s = np.array([expect(o, vec) for o in ops])
            for j in range(nst):
                if nst > 1 and not pop[j] >= 0.002:
                    continue
                fields.append(b * l - A @ s[:, j])
                beams.append(l)
                weights.append((pop[j] if nst > 1 else 1.0) * wt)
        e8, t8 = lines_many(V, np.array(fields), np.array(beams), geo)
        results.append(spectrum(e8, t8 * np.asarray(weights)[:, None], nch, c0, step, iso, w))
    depth = max(-results[0].min(), 1e-300)
    amb = flat_any or max(abs(r - results[0]).max() for r in results[1:]) > 1e-3 * depth
    return results[0], amb, ndir


def main():
    rows = sys.stdin.read().split("\n")
    i = 0
    while i < len(rows):
        f = rows[i].split()
        i += 1
        if not f or f[0] not in ("one", "two"):
            continue
        y, amb, ndir = site(f[0], [float(x) for x in f[1:]], rows, i)
        i += ndir
        out(y)
        out([1 if amb else 0])


if __name__ == "__main__":
    main()
