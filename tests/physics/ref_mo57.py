#!/usr/bin/python3
"""Independent 57Fe line positions and intensities, in double precision.

Each input line: Vxx Vyy Vzz Vxy Vxz Vyz Bx By Bz Kx Ky Kz GEO
Each output line: the eight line energies (mm/s, ascending) followed by their
intensities, each set normalised to a sum of 1.

The nuclear Hamiltonians are written from spin operators: ground (I = 1/2)
H = -2·0.0059146·B·I, excited (I = 3/2) H = 0.00676207·B·I + (1/6)·Σ V_ij {I_i, I_j}
(for a traceless V this puts +Vzz/2 on m = ±3/2 of an axial gradient).  The
magnetic-dipole amplitudes come from Clebsch-Gordan coefficients of a rank-1
operator; an unpolarised beam along k sees |M|² - |k·M|².
"""
import sys
import numpy as np


def spin(j):
    m = np.arange(j, -j - 1, -1)  # +j first
    n = len(m)
    jp = np.zeros((n, n))
    for a in range(1, n):
        jp[a - 1, a] = np.sqrt(j * (j + 1) - m[a] * (m[a] + 1))
    jm = jp.T
    return (jp + jm) / 2, (jp - jm) / 2j, np.diag(m), m


def cg(j1, m1, j2, m2, j, m):
    # only the couplings 1/2 x 1 -> 3/2 are needed
    if abs(m1 + m2 - m) > 1e-9:
        return 0.0
    table = {(0.5, 1): 1.0, (0.5, 0): np.sqrt(2 / 3), (-0.5, 1): np.sqrt(1 / 3),
             (0.5, -1): np.sqrt(1 / 3), (-0.5, 0): np.sqrt(2 / 3), (-0.5, -1): 1.0}
    return table.get((m1, m2), 0.0)


def lines(v, b, k, geo):
    gx, gy, gz, mg = spin(0.5)
    ex, ey, ez, me = spin(1.5)
    hg = -2 * 0.0059146 * (b[0] * gx + b[1] * gy + b[2] * gz)
    ops = [ex, ey, ez]
    hq = np.zeros((4, 4), complex)
    for i in range(3):
        for j in range(3):
            hq += v[i][j] * (ops[i] @ ops[j] + ops[j] @ ops[i]) / 6
    he = 0.00676207 * (b[0] * ex + b[1] * ey + b[2] * ez) + hq
    wg, vg = np.linalg.eigh(hg)
    we, ve = np.linalg.eigh(he)
    kk = np.array(k, float)
    kk = kk / np.linalg.norm(kk)
    out = []
    for a in range(2):
        for c in range(4):
            amp = {}
            for q in (-1, 0, 1):
                s = 0j
                for ie, m_e in enumerate(me):
                    for ig, m_g in enumerate(mg):
                        s += np.conj(ve[ie, c]) * vg[ig, a] * cg(0.5, m_g, 1, q, 1.5, m_e)
                amp[q] = s
            mx = (amp[-1] - amp[1]) / np.sqrt(2)
            my = 1j * (amp[1] + amp[-1]) / np.sqrt(2)
            mz = amp[0]
            M = np.array([mx, my, mz])
            m2 = np.vdot(M, M).real
            km = abs(np.dot(kk, M)) ** 2
            if geo == -2:
                t = m2
            elif geo == 0:
                t = m2 - km
            elif geo == -1:
                t = (m2 + km) / 2  # mean over beams perpendicular to k
            elif geo == 2:
                t = km
            elif geo == 1:
                # one circular polarisation about k: e1 x e2 = k
                e1 = np.cross(kk, [1.0, 0.0, 0.0])
                if np.linalg.norm(e1) < 0.5:
                    e1 = np.cross(kk, [0.0, 1.0, 0.0])
                e1 /= np.linalg.norm(e1)
                e2 = np.cross(kk, e1)
                eps = (e1 + 1j * e2) / np.sqrt(2)
                t = abs(np.dot(eps, M)) ** 2
            out.append((we[c] - wg[a], t))
    out.sort()
    e = np.array([o[0] for o in out])
    t = np.array([o[1] for o in out])
    t = t / t.sum()
    return e, t


def main():
    for line in sys.stdin:
        f = line.split()
        if not f:
            continue
        vxx, vyy, vzz, vxy, vxz, vyz, bx, by, bz, kx, ky, kz = map(float, f[:12])
        geo = int(f[12])
        v = [[vxx, vxy, vxz], [vxy, vyy, vyz], [vxz, vyz, vzz]]
        e, t = lines(v, [bx, by, bz], [kx, ky, kz], geo)
        print(" ".join("%.9g" % x for x in np.concatenate([e, t])))


if __name__ == "__main__":
    main()
