#!/usr/bin/python3
"""Site subspectra of the magnetic models in double precision with numpy.

The 57Fe lines of each field come from ref_mo57.lines, the electronic states
from ref_spin (eigh of the one-spin Hamiltonian); the sticks are summed as
Lorentzians of full width W at the channel velocities v = (i - C0)·STEP,
i = 1..NCH, and the spectrum is scaled to add up to minus the summed stick
weight (every stick inside the window), as a dip.

Commands (one per line, stdin; one output row each):
  spin1 N D ED gx gy gz B T GEO NCH C0 STEP ISO W A11 A22 A33 A12 A13 A23
        V11 V22 V33 V12 V13 V23 NDIR
      followed by NDIR lines "dx dy dz wt": the slow-relaxation spectrum of
      the one-spin model, states with a population below 0.002 left out;
      per direction the field B (kG) and the beam lie along d, and the
      effective field of state j is B·d - A·<S>_j.
  static B HX HY HZ GEO NCH C0 STEP ISO W V11 V22 V33 V12 V13 V23 NDIR
      the static-field model summed over NDIR directions covering the whole
      sphere evenly (a Fibonacci lattice): field B·d + (HX, HY, HZ), beam
      along d.
"""
import sys
import numpy as np

from ref_mo57 import cg, spin
from ref_spin import boltz, expect, one_ham


def lines_many(v, b, k, geo):
    """ref_mo57.lines for many fields at once: b, k arrays (M, 3); returns
    energies and intensities (M, 8), each row's intensities adding up to 1."""
    gx, gy, gz, mg = spin(0.5)
    ex, ey, ez, me = spin(1.5)
    b = np.asarray(b, float)
    hg = -2 * 0.0059146 * (b[:, 0, None, None] * gx + b[:, 1, None, None] * gy
                           + b[:, 2, None, None] * gz)
    ops = [ex, ey, ez]
    hq = np.zeros((4, 4), complex)
    for i in range(3):
        for j in range(3):
            hq += v[i][j] * (ops[i] @ ops[j] + ops[j] @ ops[i]) / 6
    he = 0.00676207 * (b[:, 0, None, None] * ex + b[:, 1, None, None] * ey
                       + b[:, 2, None, None] * ez) + hq
    wg, vg = np.linalg.eigh(hg)
    we, ve = np.linalg.eigh(he)
    kk = np.asarray(k, float)
    kk = kk / np.linalg.norm(kk, axis=1)[:, None]
    amp = {}
    for q in (-1, 0, 1):
        c = np.array([[cg(0.5, m_g, 1, q, 1.5, m_e) for m_g in mg] for m_e in me])
        amp[q] = np.einsum("nic,ij,nja->nac", ve.conj(), c, vg)  # (M, ground a, excited c)
    M = np.stack([(amp[-1] - amp[1]) / np.sqrt(2), 1j * (amp[1] + amp[-1]) / np.sqrt(2),
                  amp[0]], axis=-1)
    m2 = (np.abs(M) ** 2).sum(axis=-1)
    km = np.abs(np.einsum("nx,nacx->nac", kk, M)) ** 2
    if geo == -2:
        t = m2
    elif geo == 0:
        t = m2 - km
    elif geo == -1:
        t = (m2 + km) / 2
    elif geo == 2:
        t = km
    else:
        raise ValueError("geometry code")
    e = we[:, None, :] - wg[:, :, None]
    e = e.reshape(len(b), 8)
    t = t.reshape(len(b), 8)
    return e, t / t.sum(axis=1)[:, None]


def spectrum(e, a, nch, c0, step, iso, w):
    v = (np.arange(1, nch + 1) - c0) * step
    e = np.ravel(e) + iso
    a = np.ravel(a)
    hw2 = (w / 2) ** 2
    y = np.zeros(nch)
    for o in range(0, len(e), 4096):
        d = v[:, None] - e[None, o:o + 4096]
        y -= (a[None, o:o + 4096] * hw2 / (d * d + hw2)).sum(axis=1)
    return y * (a.sum() / -y.sum())


def out(row):
    print(" ".join("%.9g" % x for x in row))


def tensor(t):
    return np.array([[t[0], t[3], t[4]], [t[3], t[1], t[5]], [t[4], t[5], t[2]]])


def main():
    rows = sys.stdin.read().split("\n")
    i = 0
    while i < len(rows):
        f = rows[i].split()
        i += 1
        if not f:
            continue
        cmd, a = f[0], [float(x) for x in f[1:]]
        fields, beams, weights = [], [], []
        if cmd == "spin1":
            n = int(a[0]); d, ed, gx, gy, gz, b, t = a[1:8]
            geo, nch = int(a[8]), int(a[9]); c0, step, iso, w = a[10:14]
            A, V = tensor(a[14:20]), tensor(a[20:26]); ndir = int(a[26])
            for k in range(ndir):
                dx, dy, dz, wt = map(float, rows[i].split()); i += 1
                l = np.array([dx, dy, dz])
                h, ops = one_ham(n, d, ed, gx, gy, gz, b, l)
                e, vec = np.linalg.eigh(h)
                p = boltz(e, t)
                s = np.array([expect(o, vec) for o in ops])
                for j in range(n):
                    if n > 1 and not p[j] >= 0.002:
                        continue
                    fields.append(b * l - A @ s[:, j])
                    beams.append(l)
                    weights.append((p[j] if n > 1 else 1.0) * wt)
        elif cmd == "static":
            b = a[0]; hint = np.array(a[1:4]); geo, nch = int(a[4]), int(a[5])
            c0, step, iso, w = a[6:10]; V = tensor(a[10:16]); ndir = int(a[16])
            k = np.arange(ndir) + 0.5
            z = 1 - 2 * k / ndir
            phi = np.pi * (1 + 5 ** 0.5) * k
            r = np.sqrt(1 - z * z)
            beams = np.stack([r * np.cos(phi), r * np.sin(phi), z], axis=1)
            fields = b * beams + hint[None, :]
            weights = np.full(ndir, 1.0 / ndir)
        else:
            continue
        e, t = lines_many(V, np.array(fields), np.array(beams), geo)
        out(spectrum(e, t * np.asarray(weights)[:, None], nch, c0, step, iso, w))


if __name__ == "__main__":
    main()
