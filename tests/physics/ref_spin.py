# Reference for the electronic spin models, in double precision with numpy:
# spin matrices from the textbook formulas, spin Hamiltonians diagonalised by
# numpy.linalg.eigh, Boltzmann populations and expectation values.
# Reads one command per line from stdin, prints rows of numbers.
#   ops N                      Sx, Sy, Sz: per matrix N*N rows "re im" by columns
#   one N D ED gx gy gz B T lx ly lz
#       energies (one row), populations, <Sx>, <Sy>, <Sz> (rows), averages (row)
#   two N1 N2 p1..p16 B T lx ly lz
#       energies, populations, then averages of spin 1 and spin 2 (one row)
#   twostates N1 N2 p1..p16 B T lx ly lz
#       energies, populations, then per-state <Sx1> .. <Sz2> (six rows)
#   bopop T E1 .. En           populations with the 10 kT cut-off
import sys
import numpy as np

MUB = 0.0466872
KB = 0.695028


def spin(n):
    s = (n - 1) / 2.0
    m = s - np.arange(n)
    sp = np.zeros((n, n), complex)
    for k in range(1, n):
        sp[k - 1, k] = np.sqrt(s * (s + 1) - m[k] * (m[k] + 1))
    sm = sp.conj().T
    return (sp + sm) / 2, (sp - sm) / 2j, np.diag(m).astype(complex)


def boltz(e, t, cut=True):
    e = np.asarray(e, float)
    if t == 0:
        p = np.zeros(len(e)); p[0] = 1; return p
    kt = KB * t
    x = (e - e.min()) / kt
    w = np.exp(-x)
    if cut:
        w[x > 10] = 0
    return w / w.sum()


def euler_zxz(a, b, g):
    ca, sa, cb, sb, cg, sg = np.cos(a), np.sin(a), np.cos(b), np.sin(b), np.cos(g), np.sin(g)
    rz = lambda c, s: np.array([[c, -s, 0], [s, c, 0], [0, 0, 1]])
    rx = np.array([[1, 0, 0], [0, cb, -sb], [0, sb, cb]])
    return rz(ca, sa) @ rx @ rz(cg, sg)


def out(row):
    print(" ".join("%.10g" % v for v in row))


def expect(op, v):
    return np.real(np.einsum("ik,ij,jk->k", v.conj(), op, v))


def one_ham(n, d, ed, gx, gy, gz, b, l):
    """One-spin Hamiltonian (cm^-1) in the field b (kG) along l; with Sx, Sy, Sz."""
    sx, sy, sz = spin(n)
    s = (n - 1) / 2
    h = MUB * b * (gx * l[0] * sx + gy * l[1] * sy + gz * l[2] * sz) \
        + d * (sz @ sz - s * (s + 1) / 3 * np.eye(n) + ed * (sx @ sx - sy @ sy))
    return h, (sx, sy, sz)


def two_ham(n1, n2, p, b, l):
    """Two-spin Hamiltonian on the product space; with the six spin operators."""
    s1x, s1y, s1z = spin(n1); s2 = spin(n2)
    i1, i2 = np.eye(n1), np.eye(n2)
    S1 = (n1 - 1) / 2
    h1 = p[0] * (s1z @ s1z - S1 * (S1 + 1) / 3 * i1 + p[1] * (s1x @ s1x - s1y @ s1y)) \
        + MUB * b * (p[2] * l[0] * s1x + p[3] * l[1] * s1y + p[4] * l[2] * s1z)
    r = euler_zxz(*np.radians(p[10:13]))
    g2 = r @ np.diag(p[7:10]) @ r.T
    t2 = r @ np.diag([p[5] * (p[6] - 1 / 3), p[5] * (-p[6] - 1 / 3), p[5] * 2 / 3]) @ r.T
    h2 = sum(t2[i, j] * s2[i] @ s2[j] for i in range(3) for j in range(3)) \
        + MUB * b * sum((g2.T @ l)[i] * s2[i] for i in range(3))
    # product state p = (l-1)*N1 + m: spin-1 index fastest -> kron(spin2, spin1)
    h = np.kron(i2, h1) + np.kron(h2, i1) \
        + sum(p[13 + i] * np.kron(s2[i], (s1x, s1y, s1z)[i]) for i in range(3))
    ops = [np.kron(i2, o) for o in (s1x, s1y, s1z)] + [np.kron(o, i1) for o in s2]
    return h, ops


def main():
    for line in sys.stdin:
        f = line.split()
        if not f:
            continue
        cmd, a = f[0], [float(x) for x in f[1:]]
        if cmd == "ops":
            for op in spin(int(a[0])):
                for j in range(op.shape[1]):
                    for i in range(op.shape[0]):
                        out([op[i, j].real, op[i, j].imag])
        elif cmd == "one":
            n = int(a[0]); d, ed, gx, gy, gz, b, t = a[1:8]; l = np.array(a[8:11])
            h, ops = one_ham(n, d, ed, gx, gy, gz, b, l)
            e, v = np.linalg.eigh(h)
            p = boltz(e, t)
            ev = [expect(o, v) for o in ops]
            out(e); out(p)
            for x in ev:
                out(x)
            out([p @ x for x in ev])
        elif cmd in ("two", "twostates"):
            n1, n2 = int(a[0]), int(a[1]); p = a[2:18]; b, t = a[18:20]; l = np.array(a[20:23])
            h, ops = two_ham(n1, n2, p, b, l)
            e, v = np.linalg.eigh(h)
            w = boltz(e, t)
            out(e); out(w)
            if cmd == "two":
                out([w @ expect(o, v) for o in ops])
            else:
                for o in ops:
                    out(expect(o, v))
        elif cmd == "bopop":
            out(boltz(a[1:], a[0]))


if __name__ == "__main__":
    main()
