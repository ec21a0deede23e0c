#!/usr/bin/python3
"""Site subspectra of the spin-coupled models with slow relaxation, the
electronic states computed in 40-digit arithmetic (mpmath) at the applied
field; at zero field, at a field of 1e-30 kG along the direction (the limit
B -> 0+, which no rounding of double precision reaches).  Nothing is merged:
the states are those of the Hamiltonian as given.  The lines come from
ref_site.  Same input as ref_weak.py ("one ..."/"two ..." and NDIR direction
lines).  Output per command: the spectrum (one row), then one row with the
smallest gap between neighbouring levels relative to the size of the
Hamiltonian's terms, and the Zeeman energy of the applied field on the same
scale (the caller judges which draws double precision can decide).
"""
import sys
import mpmath as mp
import numpy as np

from ref_site import lines_many, spectrum, tensor, out

mp.mp.dps = 40
MUB = mp.mpf("0.0466872")
KB = 0.695028


def smat(n):
    s = mp.mpf(n - 1) / 2
    sp = mp.zeros(n, n)
    for k in range(1, n):
        m = s - k
        sp[k - 1, k] = mp.sqrt(s * (s + 1) - m * (m + 1))
    sm = sp.T
    return (sp + sm) / 2, (sp - sm) / mp.mpc(0, 2), mp.diag([s - k for k in range(n)])


def kron(a, b):
    r = mp.zeros(a.rows * b.rows, a.cols * b.cols)
    for i in range(a.rows):
        for j in range(a.cols):
            if a[i, j] == 0:
                continue
            for k in range(b.rows):
                for l in range(b.cols):
                    r[i * b.rows + k, j * b.cols + l] = a[i, j] * b[k, l]
    return r


def rot(a, b, g):
    a, b, g = (mp.radians(mp.mpf(x)) for x in (a, b, g))
    rz = lambda t: mp.matrix([[mp.cos(t), -mp.sin(t), 0], [mp.sin(t), mp.cos(t), 0], [0, 0, 1]])
    rx = mp.matrix([[1, 0, 0], [0, mp.cos(b), -mp.sin(b)], [0, mp.sin(b), mp.cos(b)]])
    return rz(a) * rx * rz(g)


def single(n, d, ed, g, b, l, r=None):
    """Zero-field and Zeeman terms of one spin (g the three principal values,
    R the frame's rotation or None); with the spin operators and the size of its terms."""
    sx, sy, sz = smat(n)
    s = mp.mpf(n - 1) / 2
    ops = [sx, sy, sz]
    if r is None:
        t = [[0] * 3 for _ in range(3)]
        t[0][0] = d * (ed - mp.mpf(1) / 3); t[1][1] = d * (-ed - mp.mpf(1) / 3); t[2][2] = d * 2 / 3
        gg = [[g[0], 0, 0], [0, g[1], 0], [0, 0, g[2]]]
    else:
        dg = mp.diag([d * (ed - mp.mpf(1) / 3), d * (-ed - mp.mpf(1) / 3), d * 2 / 3])
        tm = r * dg * r.T
        gm = r * mp.diag(g) * r.T
        t = [[tm[i, j] for j in range(3)] for i in range(3)]
        gg = [[gm[i, j] for j in range(3)] for i in range(3)]
    h = mp.zeros(n, n)
    for i in range(3):
        for j in range(3):
            if t[i][j] != 0:
                h += t[i][j] * ops[i] * ops[j]
    for i in range(3):
        c = sum(gg[j][i] * l[j] for j in range(3))
        if c != 0:
            h += MUB * b * c * ops[i]
    scale = abs(d) * (1 + abs(ed)) * s * (s + 1) + abs(MUB * b) * sum(abs(x) for x in g) * s
    return h, ops, scale


def states(h):
    e, v = mp.eighe(h) if hasattr(mp, "eighe") else mp.eigh(h)
    idx = sorted(range(len(e)), key=lambda k: e[k])
    return [e[k] for k in idx], [v[:, k] for k in idx]


def site(kind, a, rows, i):
    if kind == "one":
        n = int(a[0]); d, ed, gx, gy, gz, b, t = a[1:8]; rest = a[8:]; spin_no = 1
    else:
        n1, n2 = int(a[0]), int(a[1]); p = a[2:18]; spin_no = int(a[18]); b, t = a[19:21]; rest = a[21:]
    geo, nch = int(rest[0]), int(rest[1]); c0, step, iso, w = rest[2:6]
    A, V = tensor(rest[6:12]), tensor(rest[12:18]); ndir = int(rest[18])
    dirs = [list(map(float, rows[i + k].split())) for k in range(ndir)]
    bf = mp.mpf(b) if b != 0 else mp.mpf("1e-30")
    fields, beams, weights = [], [], []
    gapmin, zee = mp.inf, mp.mpf(0)
    for dx, dy, dz, wt in dirs:
        l = [mp.mpf(dx), mp.mpf(dy), mp.mpf(dz)]
        if kind == "one":
            h, ops, scale = single(n, mp.mpf(d), mp.mpf(ed), [mp.mpf(gx), mp.mpf(gy), mp.mpf(gz)], bf, l)
            zs = abs(MUB * b) * max(gx, gy, gz) * (n - 1) / 2
        else:
            P = [mp.mpf(x) for x in p]
            h1, o1, sc1 = single(n1, P[0], P[1], P[2:5], bf, l)
            h2, o2, sc2 = single(n2, P[5], P[6], P[7:10], bf, l, rot(*P[10:13]))
            i1, i2 = mp.eye(n1), mp.eye(n2)
            h = kron(i2, h1) + kron(h2, i1)
            for k in range(3):
                if P[13 + k] != 0:
                    h += P[13 + k] * kron(o2[k], o1[k])
            ops = [kron(i2, o) for o in o1] if spin_no == 1 else [kron(o, i1) for o in o2]
            scale = sc1 + sc2 + sum(abs(x) for x in P[13:16]) * mp.mpf(n1 - 1) / 2 * mp.mpf(n2 - 1) / 2
            zs = abs(MUB * b) * (max(p[2:5]) * (n1 - 1) / 2 + max(p[7:10]) * (n2 - 1) / 2)
        e, v = states(h)
        nst = len(e)
        if scale > 0:
            for k in range(1, nst):
                gapmin = min(gapmin, (e[k] - e[k - 1]) / scale)
            zee = max(zee, zs / scale)
        ef = np.array([float(x - e[0]) for x in e])
        if t == 0:
            pop = np.zeros(nst); pop[0] = 1
        else:
            x = ef / (KB * t); wv = np.exp(-x); wv[x > 10] = 0; pop = wv / wv.sum()
        for j in range(nst):
            if nst > 1 and not pop[j] >= 0.002:
                continue
            sv = [float(mp.re((v[j].H * o * v[j])[0])) for o in ops]
            fields.append(b * np.array([dx, dy, dz]) - A @ np.array(sv))
            beams.append([dx, dy, dz])
            weights.append((pop[j] if nst > 1 else 1.0) * wt)
    e8, t8 = lines_many(V, np.array(fields), np.array(beams), geo)
    y = spectrum(e8, t8 * np.asarray(weights)[:, None], nch, c0, step, iso, w)
    return y, [float(gapmin) if gapmin != mp.inf else 1.0, float(zee)], ndir


def main():
    rows = sys.stdin.read().split("\n")
    i = 0
    while i < len(rows):
        f = rows[i].split()
        i += 1
        if not f or f[0] not in ("one", "two"):
            continue
        y, info, ndir = site(f[0], [float(x) for x in f[1:]], rows, i)
        i += ndir
        out(y)
        out(info)


if __name__ == "__main__":
    main()
