"""Fit-accuracy cases: synthetic spectra with Poisson noise, and an
independent reference fit (numpy model, scipy.optimize.least_squares).

usage: fitacc.py setup CASE SEED       writes acc_data_K.dat (counts, sigma per
                                       channel) and prints the set-up
       fitacc.py judge CASE SEED FILE  FILE: one line per method, "METHOD p1
                                       p2 ..." (the free nonlinear parameters
                                       in set-up order); prints per method
                                       "METHOD dchi2 descent pull1 pull2 ...
                                       fmin" (descent: dchi2 after a plain
                                       descent from our result, where dchi2
                                       is above 0.05; else dchi2), after a
                                       line "ref x1 x2 ...": the reference
                                       minimum; "desc METHOD x1 x2 ..." the
                                       descent's end where it gains over 1
       fitacc.py refsd CASE SEED       the reference's standard errors

CASE "rand" draws a new fit problem from every SEED; "NAME@L" is the case
NAME with a local evaluation limit of L.
Set-up lines: "model M", "spectrum K N Z0 D", "site S NP", "par S I VALUE KON LO
HI" (VALUE is the start value), "area S", "base K KON", "garea K VALUE KON LO
HI", "limits GLOBAL LOCAL AREA" (evaluation limits), "end".  The nonlinear free parameters are the "par" and "garea" lines
whose KON is their own position code, in order.

The model is built here from the line positions and intensities alone:
sticks shared linearly between neighbouring channels and convolved with a
Lorentzian through a zero-padded FFT of twice the channel count (models 6,
7), or Lorentzian lines summed over the channels (model 3); each site's
curve has a channel sum of -1.  The area fractions and baselines are solved
linearly inside every evaluation, so chi-squared depends on the nonlinear
parameters only.  dchi2 is chi-squared at our parameters minus the
reference minimum, both in this model; the pull is (ours - truth) / the
reference's standard error."""
import os
import sys

import numpy as np
from scipy.optimize import least_squares, minimize

KAPPA = 6.59053e-2 * 0.1033  # mm/s of excited-state splitting per kG
R = 0.1812 / 0.1033
WIDDEF = 0.19  # the program's default line width (mm/s)


def grid_size(fw, h):
    """Points of a distribution of FWHM FW sampled every H, as the program
    takes them: none (a column of zeros) where the grid would exceed its
    capacity of 200001 points."""
    m = np.float32(abs(np.float32(fw)) * np.float32(3.0) / np.float32(h))
    if not m < np.float32(200001.0):
        return 0
    m = int(m)
    return m + 1 if m % 2 == 0 else m


def sextet_sticks(p):
    """A Gaussian distribution (FWHM fw) of the splitting z about c, sampled
    every kG over about 1.5 fw each side, isomer shift d0 + s5 z, quadrupole
    shift e0 + s7 z; one sextet at c for fw = 0."""
    w, c, fw, d0, s5, e0, s7, p8, p9 = p[:9]
    h = float(np.float32(abs(np.float32(6.59053 / 100.0) * np.float32(-0.1033))))
    m = grid_size(fw, h)
    m0 = m // 2 + 1
    v, a = [], []
    for k in range(1, m + 1):
        z = (k - m0) * h + c
        g = 1.0 if m == 1 else 2.0 ** (-((2.0 * (z - c) / fw) ** 2))
        delta = z * s5 + d0
        eps = z * s7 + e0
        hz = R * z / 2.0
        v += [delta + eps / 2 - 1.5 * z - hz, delta - eps / 2 - 0.5 * z - hz,
              delta - eps / 2 + 0.5 * z - hz, delta - eps / 2 - 0.5 * z + hz,
              delta - eps / 2 + 0.5 * z + hz, delta + eps / 2 + 1.5 * z + hz]
        a += [p9 * g, p8 * g, g, g, p8 * g, p9 * g]
    return w, v, a


def qsd_sticks(p):
    w, c, fw, d0, slope, ratio = p[:6]
    h = 0.1
    m = grid_size(fw, h)
    m0 = m // 2 + 1
    v, a = [], []
    for k in range(1, m + 1):
        q = (k - m0) * h + c
        g = 1.0 if m == 1 else 0.5 ** ((2.0 * (q - c) / fw) ** 2)
        delta = q * slope + d0
        v += [delta - q / 2, delta + q / 2]
        a += [g, ratio * g]
    return w, v, a


def stick_curve(n, z0, d, width, v, a):
    hist = np.zeros(n + 2)
    for vv, aa in zip(v, a):
        x = vv / d + z0
        if not (0.0 <= x < n + 1):
            continue
        j = int(np.floor(x))
        f = x - j
        if 1 <= j <= n:
            hist[j] += (1 - f) * aa
        if 1 <= j + 1 <= n:
            hist[j + 1] += f * aa
    y = hist[1:n + 1]
    out = broaden(y, width * 0.5 / abs(d), 1.0)
    s = abs(out.sum())
    return -out / s if s != 0 else out


def broaden(y, g, s):
    """Y convolved as the program's line shape does it: a Lorentzian kernel
    of half width G channels where G > 0; where G <= 0 (a width of 0 or
    below) a Lorentzian of half width |S| times a Gaussian whose width is
    set by G, so that a negative width reads as a Gaussian share of the
    line, not as a kernel that grows."""
    n = len(y)
    k = np.arange(n + 1)
    if g > 0:
        kern = np.exp(-np.pi * g * k / n)
    else:
        kern = np.exp(-np.pi * abs(s) * k / n - (np.pi * g * k / (2.0 * n)) ** 2)
    return np.fft.irfft(np.fft.rfft(np.concatenate([y, np.zeros(n)])) * kern, 2 * n)[:n]


def lorentz_curve(n, z0, d, p):
    c, q, g1, g2 = p[:4]
    i = np.arange(1, n + 1)
    out = np.zeros(n)
    for pos, g in ((c / d + z0 - q / d / 2, g1), (c / d + z0 + q / d / 2, g2)):
        if g > 0:
            hw = g / abs(d) / 2
            line = -1.0 / (hw * hw + (i - pos) ** 2)
        else:
            # a width of 0 or below: the line of the default width with a
            # Gaussian share, made on a grid four times finer than the
            # channels from a stick at the position
            nf = 4 * n
            fine = np.zeros(nf)
            x = 4.0 * pos - 3.0
            if 0.0 <= x < nf + 1:
                j = int(np.floor(x))
                fr = x - j
                if 1 <= j <= nf:
                    fine[j - 1] = -(1.0 - fr)
                if 1 <= j + 1 <= nf:
                    fine[j] = -fr
            line = broaden(fine, 2.0 * g / abs(d), 2.0 * WIDDEF / abs(d))[0::4]
        t = abs(line.sum())
        out += 0.5 * line / t if t != 0 else 0.0 * line
    return out


class Case:
    def __init__(self, name, seed=1):
        self.name = name
        self.specs = [(1, 512, 256.5, 0.04)]
        self.tied_base = {}
        self.garea = {}  # k: [value, free, lo, hi]
        self.limits = None  # evaluation limits (global, local, area) or the defaults
        lim = None
        if "@" in name:
            # NAME@L: the named case with a local evaluation limit of L
            name, lim = name.split("@")
        mods = []
        if "+" in name:
            # NAME+MOD+...: the named case altered (see alter)
            name, *mods = name.split("+")
        if name == "rand":
            self.draw(seed)
        elif name == "fe":
            self.model = 7
            self.sites = [self.sextet(0.25, 330, 0.0, 0.0, 6.0e5, start=(0.3, 325, 0.0, 0.0))]
        elif name == "hem":
            self.model = 7
            self.sites = [self.sextet(0.3, 515, 0.37, -0.2, 6.0e5, start=(0.35, 510, 0.3, -0.1))]
        elif name == "fehem":
            self.model = 7
            self.sites = [self.sextet(0.25, 330, 0.0, 0.0, 4.0e5, start=(0.3, 325, 0.0, 0.0)),
                          self.sextet(0.3, 515, 0.37, -0.2, 4.0e5, start=(0.35, 510, 0.3, -0.1))]
        elif name == "dbl2":
            self.model = 3
            self.specs = [(1, 512, 256.5, 0.04), (2, 400, 180.5, -0.05)]
            # centre, splitting, width (the second width tied to the first)
            self.sites = [dict(truth=[0.3, 1.2, 0.3, 0.3], start=[0.2, 1.3, 0.35, 0.35],
                               free=[1, 1, 1, 0], tie={4: 103},
                               lo=[-0.5, 0.5, 0.15, 0.15], hi=[1.0, 2.0, 0.8, 0.8], area=3.0e5)]
            self.tied_base = {2: 101}
            self.garea = {2: [0.7, True, 0.3, 1.5, 1.0]}
        elif name == "qsd":
            self.model = 6
            self.sites = [dict(truth=[0.25, 0.8, 0.45, 0.35, 0.0, 1.0],
                               start=[0.3, 0.7, 0.55, 0.3, 0.0, 1.0], free=[1, 1, 1, 1, 0, 0],
                               tie={}, lo=[0.1, 0.2, 0.2, -0.5, -1, 0], hi=[0.6, 2.0, 1.2, 1.0, 1, 3],
                               area=3.0e5)]
        elif name == "dbledge":
            # centre and splitting in mid-box, the width starting on its
            # lower bound
            self.model = 3
            self.sites = [dict(truth=[0.4, 0.85, 0.26, 0.26], start=[0.4, 0.85, 0.2, 0.2],
                               free=[1, 1, 1, 0], tie={4: 103},
                               lo=[0.3, 0.75, 0.2, 0.2], hi=[0.5, 0.95, 0.6, 0.6], area=3.0e5)]
        elif name == "lowstat":
            # 2e4 counts per channel
            self.model = 7
            self.sites = [self.sextet(0.3, 515, 0.37, -0.2, 1.2e5, start=(0.35, 510, 0.3, -0.1))]
            self.base = 2.0e4
        elif name == "mag":
            # magnetite-like: two sextets whose lines overlap
            self.model = 7
            self.sites = [self.sextet(0.3, 491, 0.27, 0.0, 2.0e5, start=(0.33, 495, 0.3, 0.02)),
                          self.sextet(0.38, 460, 0.66, 0.0, 4.0e5, start=(0.33, 455, 0.6, -0.02))]
        elif name == "ch1024":
            self.model = 7
            self.specs = [(1, 1024, 512.5, 0.02)]
            self.sites = [self.sextet(0.3, 515, 0.37, -0.2, 6.0e5, start=(0.35, 510, 0.3, -0.1))]
        elif name == "far":
            # every free nonlinear parameter started 20 % from the truth
            self.model = 7
            self.sites = [self.sextet(0.3, 515, 0.37, -0.2, 6.0e5,
                                      start=(0.36, 412, 0.296, -0.24), p8=(2.0, 1.6),
                                      p9=(3.0, 2.4))]
            z = 515 * KAPPA
            self.sites[0]["lo"][1], self.sites[0]["hi"][1] = 0.7 * z, 1.3 * z
        elif name == "fdist":
            # a field distribution: its width and the linear shift-field
            # correlation free (the shift and the correlation correlated
            # about -0.9999)
            self.model = 7
            st = self.sextet(0.28, 330, 0.05, 0.0, 6.0e5, start=(0.3, 327, 0.1, 0.0))
            z = 330 * KAPPA
            st["truth"][2], st["start"][2] = 0.2, 0.1
            st["truth"][4], st["start"][4] = -0.002, 0.0
            st["free"] = [1, 1, 1, 1, 1, 1, 0, 1, 1]
            st["lo"][2], st["hi"][2] = 0.0, 0.6
            st["lo"][4], st["hi"][4] = -0.05, 0.05
            self.sites = [st]
        elif name == "qsd3":
            # a broad quadrupole-splitting distribution (FWHM 1.2 mm/s)
            # fitted by three doublets, each with its own centre, splitting
            # and width (their lines overlap: a long, narrow valley)
            self.model = 3
            self.gen = dict(model=6, site=[0.25, 1.1, 1.2, 0.3, 0.0, 1.0], area=3.0e5)
            self.sites = [dict(truth=[0.3, q, 0.45, 0.45], start=[0.25, q0, 0.5, 0.5],
                               free=[1, 1, 1, 0], tie={4: 100 * s + 3},
                               lo=[-0.5, 0.05, 0.15, 0.15], hi=[1.0, 3.0, 1.5, 1.5], area=1.0e5)
                          for s, (q, q0) in enumerate(((0.6, 0.5), (1.1, 1.0), (1.6, 1.7)), 1)]
        elif name == "sexdbl":
            # a strong sextet beside a weak doublet (a sextet site with no
            # field, line areas 2:1:1:1:1:2)
            self.model = 7
            dbl = dict(truth=[0.3, 0.0, 0.0, 0.4, 0.0, 0.8, 0.0, 1.0, 2.0],
                       start=[0.35, 0.0, 0.0, 0.35, 0.0, 0.7, 0.0, 1.0, 2.0],
                       free=[1, 0, 0, 1, 0, 1, 0, 0, 0], tie={},
                       lo=[0.1, 0, 0, -1.0, 0, 0.0, 0, 1.0, 2.0],
                       hi=[0.8, 0, 0, 1.5, 0, 2.5, 0, 1.0, 2.0], area=1.2e4)
            self.sites = [self.sextet(0.28, 330, 0.0, 0.0, 8.0e5, start=(0.3, 328, 0.02, 0.01)),
                          dbl]
        elif name == "tri":
            # three spectra fitted together: two doublets sharing a line
            # (the second's lower line on the first's upper one), one
            # baseline for the last two, a global area free, the widths of
            # both sites tied to the first
            self.model = 3
            self.specs = [(1, 256, 128.5, 0.04), (2, 256, 120.5, 0.045), (3, 256, 136.5, 0.035)]
            self.sites = [dict(truth=[0.2, 0.8, 0.3, 0.3], start=[0.15, 0.9, 0.35, 0.35],
                               free=[1, 1, 1, 0], tie={4: 103},
                               lo=[-0.5, 0.1, 0.15, 0.15], hi=[1.0, 2.0, 0.8, 0.8], area=2.0e5),
                          dict(truth=[0.9, 0.6, 0.3, 0.3], start=[0.95, 0.5, 0.35, 0.35],
                               free=[1, 1, 0, 0], tie={3: 103, 4: 103},
                               lo=[-0.5, 0.1, 0.15, 0.15], hi=[1.5, 2.0, 0.8, 0.8], area=1.5e5)]
            self.tied_base = {3: 201}
            self.garea = {2: [0.8, True, 0.3, 1.5, 1.0]}
        elif name in ("swap2", "swap2c", "sym2"):
            # two doublets symmetric about one centre (splittings 0.6 and
            # 1.4, widths 0.25 and 0.4), started swapped ("swap2": each
            # site's splitting the other's; "swap2c": centres 0.1 and 0.5
            # at one splitting, started swapped) or both started alike
            # ("sym2": the pair a saddle of chi-squared by symmetry)
            self.model = 3
            if name == "swap2c":
                tr = [[0.1, 0.8, 0.25], [0.5, 0.8, 0.4]]
                st = [[0.5, 0.8, 0.25], [0.1, 0.8, 0.4]]
            elif name == "swap2":
                tr = [[0.3, 0.6, 0.25], [0.3, 1.4, 0.4]]
                st = [[0.3, 1.4, 0.25], [0.3, 0.6, 0.4]]
            else:
                tr = [[0.3, 0.6, 0.25], [0.3, 1.4, 0.4]]
                st = [[0.3, 1.0, 0.32], [0.3, 1.0, 0.32]]
            self.sites = [dict(truth=t + [t[2]], start=a + [a[2]], free=[1, 1, 1, 0],
                               tie={4: 100 * s + 3}, lo=[-0.5, 0.05, 0.15, 0.15],
                               hi=[1.0, 3.0, 1.0, 1.0], area=2.0e5)
                          for s, (t, a) in enumerate(zip(tr, st), 1)]
        elif name in ("sex0", "sex0b", "sex0c"):
            # a sextet started at field 0, where chi-squared is even in the
            # field: "sex0" the field's box about 0 (truth 25 kG), "sex0b"
            # the box from 0 (truth 25 kG: a saddle on a bound), "sex0c"
            # the truth at 0 on the bound (the field not felt at the end)
            self.model = 7
            f = 0.0 if name == "sex0c" else 25.0
            st = self.sextet(0.3, f, 0.2, 0.1, 5.0e5, start=(0.3, 0.0, 0.25, 0.05))
            st["lo"][1] = -40 * KAPPA if name == "sex0" else 0.0
            st["hi"][1] = 60 * KAPPA
            self.sites = [st]
        elif name in ("dq0", "dq0b"):
            # a doublet started at splitting 0, where chi-squared is even in
            # the splitting ("dq0" its box about 0, "dq0b" from 0), beside a
            # singlet
            self.model = 3
            self.sites = [dict(truth=[0.3, 0.35, 0.3, 0.3], start=[0.25, 0.0, 0.3, 0.3],
                               free=[1, 1, 1, 0], tie={4: 103},
                               lo=[-0.5, -2.0 if name == "dq0" else 0.0, 0.15, 0.15],
                               hi=[1.0, 2.0, 1.0, 1.0], area=3.0e5),
                          dict(truth=[1.2, 0.0, 0.3, 0.3], start=[1.1, 0.0, 0.35, 0.35],
                               free=[1, 0, 1, 0], tie={4: 203},
                               lo=[0.5, 0.0, 0.15, 0.15], hi=[2.0, 0.0, 1.0, 1.0], area=1.0e5)]
        else:
            raise SystemExit("unknown case " + name)
        if not hasattr(self, "base"):
            self.base = 1.0e5
        if lim is not None:  # over the case's own limits (a drawn case has some)
            self.limits = (10, int(lim), 10)
        for mod in mods:
            self.alter(mod, seed)

    def alter(self, mod, seed):
        """MOD "onb": every free nonlinear parameter started on one of its
        bounds (drawn from SEED); "huge": the first free local parameter's
        bounds a million spans wide about the old box; "gaL": the
        global-area level's evaluation limit L (with the local level's);
        "globL", "passN", "mcN": see below."""
        rng = np.random.default_rng(7000003 + seed)
        if mod == "onb":
            for st in self.sites:
                for i, f in enumerate(st["free"]):
                    if f:
                        st["start"][i] = st["lo"][i] if rng.random() < 0.5 else st["hi"][i]
                for i, kon in st["tie"].items():
                    src = self.sites[kon // 100 - 1]
                    st["start"][i - 1] = src["start"][(kon % 100) - 1]
            for g in self.garea.values():
                if g[1]:
                    g[4] = g[2] if rng.random() < 0.5 else g[3]
        elif mod == "huge":
            for st in self.sites:
                for i, f in enumerate(st["free"]):
                    if f:
                        span = st["hi"][i] - st["lo"][i]
                        st["lo"][i] -= 1.0e6 * span
                        st["hi"][i] += 1.0e6 * span
                        return
        elif mod in ("hugeall", "hugelo", "hugehi") or (mod.startswith("wide") and mod[4:].replace(".", "").isdigit()):
            # "hugeall": every free local parameter's bounds a million spans
            # wide about the old box; "hugelo" / "hugehi": the first free
            # local parameter's lower / upper bound alone moved a million
            # spans out; "wideK": the first one's box K spans wider on
            # either side
            k = float(mod[4:]) if mod.startswith("wide") else 1.0e6
            for st in self.sites:
                for i, f in enumerate(st["free"]):
                    if f:
                        span = st["hi"][i] - st["lo"][i]
                        if mod != "hugehi":
                            st["lo"][i] -= k * span
                        if mod != "hugelo":
                            st["hi"][i] += k * span
                        if mod != "hugeall":
                            return
        elif mod.startswith("glob"):
            # a free global parameter the model does not use (lines and
            # distributions have none), its start drawn in its box: the
            # global level (1) runs a local fit at every evaluation;
            # "globL" gives that level an evaluation limit of L
            self.glob = [float(rng.uniform(-1.0, 1.0)), -1.0, 1.0]
            if len(mod) > 4:
                lim = self.limits or (10, 20000, 10)
                self.limits = (int(mod[4:]), lim[1], lim[2])
        elif mod == "eq":
            # the first free local parameter between equal bounds at its
            # true value (the fit holds it fixed there)
            for st in self.sites:
                for i, f in enumerate(st["free"]):
                    if f:
                        st["lo"][i] = st["hi"][i] = st["start"][i] = st["truth"][i]
                        return
        elif mod.startswith("pass") or mod.startswith("mc"):
            # N further passes, each from a random start ("passN"), or N
            # Monte Carlo passes after the fit ("mcN")
            self.passes = (int(mod[4:]), 0) if mod.startswith("pass") else (int(mod[2:]), 1)
        elif mod.startswith("ga"):
            lim = self.limits or (10, 20000, 10)
            self.limits = (lim[0], lim[1], int(mod[2:]))
        else:
            raise SystemExit("unknown alteration " + mod)

    def draw(self, seed):
        """A fit problem drawn at random from SEED: the model kind (singlets,
        doublets, sextets, a field or splitting distribution, several spectra
        with a tied baseline and a free global area), 1-4 sites, overlapping
        lines (strongly correlated parameters), every free nonlinear
        parameter started up to 50 % off, a minimum on a bound, and an
        evaluation limit of the local level (mostly the default)."""
        rng = np.random.default_rng(1000003 + seed)
        kind = rng.choice(["singlet", "doublet", "sextet", "fdist", "qsd", "multi"],
                          p=[0.15, 0.3, 0.15, 0.1, 0.1, 0.2])
        self.kind = str(kind)
        off = float(rng.choice([0.05, 0.2, 0.5]))  # relative start offset
        close = rng.random() < 0.4  # lines overlapping: correlated parameters
        onbound = rng.random() < 0.25

        def start(v, scale, lo, hi):
            x = v + off * rng.uniform(-1, 1) * max(abs(v), scale)
            return float(np.clip(x, lo + 0.02 * (hi - lo), hi - 0.02 * (hi - lo)))

        def lorentz_site(c, q, w, area, free_q=True):
            lo = [c - 1.0, 0.0 if not free_q else 0.05, 0.15, 0.15]
            hi = [c + 1.0, 3.0, 1.0, 1.0]
            if onbound and rng.random() < 0.5:
                # the width's minimum on its lower bound
                lo[2] = lo[3] = round(w + rng.uniform(0.0, 0.06), 3)
            elif onbound and free_q:
                hi[1] = round(max(q - rng.uniform(0.0, 0.1), 0.2), 3)  # the splitting on its upper bound
            st = [start(c, 0.3, lo[0], hi[0]), start(q, 0.5, lo[1], hi[1]) if free_q else 0.0,
                  start(w, 0.2, lo[2], hi[2]), 0.0]
            st[3] = st[2]
            return dict(truth=[c, q, w, w], start=st, free=[1, 1 if free_q else 0, 1, 0],
                        tie={}, lo=lo, hi=hi, area=area)

        nsite = int(rng.integers(1, 5))
        if kind in ("singlet", "doublet", "multi"):
            self.model = 3
            if kind == "multi":
                nsite = int(rng.integers(1, 3))
            c0 = rng.uniform(-0.3, 0.8)
            sites = []
            for s in range(nsite):
                if kind == "singlet":
                    c = c0 + (s * rng.uniform(0.15, 0.4) if close else rng.uniform(-1.2, 1.2))
                    sites.append(lorentz_site(c, 0.0, rng.uniform(0.22, 0.45),
                                              rng.uniform(0.5e5, 3e5), free_q=False))
                else:
                    c = c0 + (rng.uniform(-0.1, 0.1) if close else rng.uniform(-0.4, 0.6))
                    q = (0.5 + 0.5 * s + rng.uniform(0, 0.2)) if close else rng.uniform(0.3, 2.5)
                    sites.append(lorentz_site(c, q, rng.uniform(0.22, 0.45),
                                              rng.uniform(0.5e5, 3e5)))
            for s, st in enumerate(sites, 1):
                st["tie"] = {4: 100 * s + 3}
            if kind == "multi" or (kind == "doublet" and rng.random() < 0.2):
                ns = int(rng.integers(2, 4))
                self.specs = [(k, 256, 128.5 + rng.integers(-10, 10), 0.04 + 0.005 * (k - 2))
                              for k in range(1, ns + 1)]
                self.tied_base = {k: 201 for k in range(3, ns + 1)}
                g = rng.uniform(0.6, 1.2)
                self.garea = {2: [g, True, 0.3, 1.5, start(g, 0.3, 0.3, 1.5)]}
                if len(sites) == 2 and rng.random() < 0.5:
                    # the second site's width tied to the first's
                    sites[1]["tie"] = {3: 103, 4: 103}
                    sites[1]["free"][2] = 0
            self.sites = sites
        elif kind == "sextet":
            self.model = 7
            nsite = min(nsite, 2)
            sites = []
            f0 = rng.uniform(300, 520)
            for s in range(nsite):
                f = f0 - s * (rng.uniform(15, 40) if close else rng.uniform(100, 200))
                w, isom, qs = rng.uniform(0.25, 0.4), rng.uniform(-0.1, 0.7), rng.uniform(-0.2, 0.2)
                st = self.sextet(w, f, isom, qs, rng.uniform(2e5, 6e5),
                                 start=(w, f, isom, qs))
                z = f * KAPPA
                for i, (v, sc) in enumerate(((w, 0.2), (z, 0.1 * z), (0, 0), (isom, 0.3), (0, 0),
                                             (qs, 0.2)), 1):
                    if st["free"][i - 1]:
                        st["start"][i - 1] = start(v, sc, st["lo"][i - 1], st["hi"][i - 1])
                if onbound:
                    st["lo"][0] = round(w + rng.uniform(0.0, 0.05), 3)
                    st["start"][0] = max(st["start"][0], st["lo"][0] + 0.01)
                st["start"][7], st["start"][8] = 2.0, 3.0
                sites.append(st)
            self.sites = sites
        elif kind == "fdist":
            self.model = 7
            f = rng.uniform(250, 480)
            fw = rng.uniform(0.1, 0.4)
            st = self.sextet(rng.uniform(0.25, 0.32), f, rng.uniform(0.0, 0.5), 0.0, 6.0e5,
                             start=(0.3, f, 0.1, 0.0))
            st["truth"][2] = fw
            st["truth"][4] = rng.uniform(-0.004, 0.004)
            st["free"] = [1, 1, 1, 1, 1, 1, 0, 1, 1]
            st["lo"][2], st["hi"][2] = 0.0, 0.6
            st["lo"][4], st["hi"][4] = -0.05, 0.05
            for i, sc in ((1, 0.2), (2, 0.1 * st["truth"][1]), (3, 0.2), (4, 0.3), (5, 0.01),
                          (6, 0.2)):
                st["start"][i - 1] = start(st["truth"][i - 1], sc, st["lo"][i - 1],
                                           st["hi"][i - 1])
            self.sites = [st]
        else:  # qsd
            self.model = 6
            tr = [rng.uniform(0.22, 0.35), rng.uniform(0.4, 1.5), rng.uniform(0.2, 1.0),
                  rng.uniform(-0.1, 0.6), 0.0, 1.0]
            lo, hi = [0.1, 0.1, 0.1, -0.5, -1, 0], [0.6, 2.5, 1.5, 1.0, 1, 3]
            if onbound:
                lo[0] = round(tr[0] + rng.uniform(0.0, 0.05), 3)
            st = [start(tr[0], 0.2, lo[0], hi[0]), start(tr[1], 0.5, lo[1], hi[1]),
                  start(tr[2], 0.4, lo[2], hi[2]), start(tr[3], 0.3, lo[3], hi[3]), 0.0, 1.0]
            self.sites = [dict(truth=tr, start=st, free=[1, 1, 1, 1, 0, 0], tie={}, lo=lo, hi=hi,
                               area=3.0e5)]
        # the local level's evaluation limit: mostly the default
        u = rng.random()
        loc = 20000 if u < 0.7 else int(rng.choice([2, 10, 50, 200]))
        self.limits = (10, loc, 10)

    @staticmethod
    def sextet(w, field, isom, qs, area, start, p8=(2.0, 2.0), p9=(3.0, 3.0)):
        z = field * KAPPA
        return dict(truth=[w, z, 0.0, isom, 0.0, qs, 0.0, p8[0], p9[0]],
                    start=[start[0], start[1] * KAPPA, 0.0, start[2], 0.0, start[3], 0.0, p8[1],
                           p9[1]],
                    free=[1, 1, 0, 1, 0, 1, 0, 1, 1], tie={},
                    lo=[0.1, z - 40 * KAPPA, 0, -1.0, 0, -1.0, 0, 1.0, 2.0],
                    hi=[0.6, z + 40 * KAPPA, 0, 1.0, 0, 1.0, 0, 3.0, 4.0], area=area)

    # Free nonlinear parameters: (kind, site or spectrum, index).
    def free(self):
        out = []
        for s, st in enumerate(self.sites, 1):
            out += [("par", s, i) for i, f in enumerate(st["free"], 1)
                    if f and st["lo"][i - 1] < st["hi"][i - 1]]
        out += [("garea", k, 1) for k, g in sorted(self.garea.items()) if g[1]]
        return out

    def truth(self):
        vals = []
        for kind, s, i in self.free():
            vals.append(self.sites[s - 1]["truth"][i - 1] if kind == "par" else self.garea[s][0])
        return np.array(vals)

    def start(self):
        vals = []
        for kind, s, i in self.free():
            vals.append(self.sites[s - 1]["start"][i - 1] if kind == "par" else self.garea[s][4])
        return np.array(vals)

    def bounds(self):
        lo, hi = [], []
        for kind, s, i in self.free():
            if kind == "par":
                lo.append(self.sites[s - 1]["lo"][i - 1])
                hi.append(self.sites[s - 1]["hi"][i - 1])
            else:
                lo.append(self.garea[s][2])
                hi.append(self.garea[s][3])
        return np.array(lo), np.array(hi)

    def params(self, x, which="truth"):
        """Site parameter lists and global areas with the free ones from x."""
        sites = [list(st[which]) for st in self.sites]
        garea = {k: g[0] if which == "truth" else g[4] for k, g in self.garea.items()}
        for (kind, s, i), v in zip(self.free(), x):
            if kind == "par":
                sites[s - 1][i - 1] = v
            else:
                garea[s] = v
        for s, st in enumerate(self.sites, 1):
            for i, kon in st["tie"].items():
                sites[s - 1][i - 1] = sites[kon // 100 - 1][(kon % 100) - 1]
        return sites, garea

    def curves(self, x, which="truth"):
        """Per spectrum: the site curves (columns) times the global area."""
        sites, garea = self.params(x, which)
        out = []
        for k, n, z0, d in self.specs:
            cols = []
            for p in sites:
                if self.model == 3:
                    cols.append(lorentz_curve(n, z0, d, p))
                else:
                    w, v, a = sextet_sticks(p) if self.model == 7 else qsd_sticks(p)
                    cols.append(stick_curve(n, z0, d, w, v, a))
            out.append(np.array(cols).T * garea.get(k, 1.0))
        return out

    def design(self, x, which="truth"):
        """Design matrix of the linear parameters (site areas, free baselines)."""
        cur = self.curves(x, which)
        nbase = [k for k, *_ in self.specs if k not in self.tied_base]
        rows = []
        for (k, n, *_), c in zip(self.specs, cur):
            b = np.zeros((n, len(nbase)))
            kb = self.tied_base.get(k, 100 * k + 1) // 100
            b[:, nbase.index(kb)] = 1.0
            rows.append(np.hstack([c, b]))
        return np.vstack(rows)

    def truth_linear(self):
        nbase = [k for k, *_ in self.specs if k not in self.tied_base]
        return np.array([st["area"] for st in self.sites] + [self.base] * len(nbase))


def data_files(case, seed):
    rng = np.random.default_rng(seed)
    if hasattr(case, "gen"):
        # data of another model than the one fitted (one spectrum)
        k, n, z0, d = case.specs[0]
        w, v, a = qsd_sticks(case.gen["site"])
        y = case.gen["area"] * stick_curve(n, z0, d, w, v, a) + case.base
    else:
        y = case.design(case.truth()) @ case.truth_linear()
    ys, sig = [], []
    o = 0
    for k, n, *_ in case.specs:
        c = rng.poisson(y[o:o + n]).astype(float)
        o += n
        ys.append(c)
        sig.append(np.sqrt(np.maximum(c, 1.0)))
    return ys, sig


def residual_fn(case, y, s):
    def res(x):
        a = case.design(x) / s[:, None]
        b = y / s
        coef, *_ = np.linalg.lstsq(a, b, rcond=None)
        return b - a @ coef
    return res


def reference(case, seed, extra_starts=()):
    ys, sig = data_files(case, seed)
    y, s = np.concatenate(ys), np.concatenate(sig)
    res = residual_fn(case, y, s)
    lo, hi = case.bounds()
    best = None
    for x0 in [case.truth(), case.start()] + list(extra_starts):
        x0 = np.clip(x0, lo + 1e-9 * (hi - lo), hi - 1e-9 * (hi - lo))
        r = least_squares(res, x0, bounds=(lo, hi), x_scale="jac", xtol=1e-12, ftol=1e-12,
                          gtol=1e-12, diff_step=1e-6, max_nfev=2000)
        if best is None or r.cost < best.cost:
            best = r
    j = best.jac
    cov = np.linalg.pinv(j.T @ j)
    return res, best, np.sqrt(np.diag(cov))


def main():
    cmd, name, seed = sys.argv[1], sys.argv[2], int(sys.argv[3])
    case = Case(name, seed)
    if cmd == "setup":
        ys, sig = data_files(case, seed)
        print("model", case.model)
        for (k, n, z0, d), y, s in zip(case.specs, ys, sig):
            np.savetxt("acc_data_%d.dat" % k, np.column_stack([y, s]), fmt="%.9g")
            print("spectrum", k, n, z0, d)
        for s, st in enumerate(case.sites, 1):
            print("site", s, len(st["truth"]))
            for i, v in enumerate(st["start"], 1):
                kon = st["tie"].get(i, 100 * s + i if st["free"][i - 1] else 0)
                print("par", s, i, repr(float(v)), kon, st["lo"][i - 1], st["hi"][i - 1])
            print("area", s)
        for k, *_ in case.specs:
            print("base", k, case.tied_base.get(k, 100 * k + 1))
        for k, g in sorted(case.garea.items()):
            print("garea", k, g[4], 100 * k + 1 if g[1] else 0, g[2], g[3])
        if hasattr(case, "glob"):
            print("gpar 1", case.glob[0], 101, case.glob[1], case.glob[2])
        if hasattr(case, "passes"):
            print("passes", *case.passes)
        if case.limits:
            print("limits", *case.limits)
        print("end")
    elif cmd == "judge":
        rows = [l.split() for l in open(sys.argv[4]) if l.strip()]
        ours = [(r[0], np.array([float(v) for v in r[1:]])) for r in rows]
        res, best, err = reference(case, seed, [x for _, x in ours])
        fmin = 2 * best.cost
        truth = case.truth()
        lo, hi = case.bounds()
        print("ref", *best.x)
        for m, x in ours:
            r = res(x)
            d = float(r @ r) - fmin
            # a plain descent from our end point, bounded like the method
            # and the program's end check (METHOD -2 keeps no bounds: the
            # box holding the bounds and the end is widened by a hundred
            # times its span, or the end's size, on either side), where our
            # end is more than 0.05 above the minimum: it tells an end short
            # of its minimum (the descent gains) from another local minimum
            # (it does not); for METHOD -2 wherever it ends (the reference
            # minimum is bounded, so an end below it may still be short)
            dd = d
            if d > 0.05 or m == "-2":
                blo, bhi = lo, hi
                if m == "-2":
                    a, b = np.minimum(lo, x), np.maximum(hi, x)
                    wide = 100.0 * np.maximum(b - a, np.maximum(np.abs(x), 1.0))
                    blo, bhi = a - wide, b + wide
                x0 = np.clip(x, blo, bhi)
                try:
                    e = least_squares(res, x0, bounds=(blo, bhi), x_scale="jac", xtol=1e-12,
                                      ftol=1e-12, gtol=1e-12, diff_step=1e-6, max_nfev=2000)
                    if os.environ.get("FITACC_DEEP"):
                        # The least-squares descent steers by J'J alone; far
                        # from the data (chi-squared tens of thousands) the
                        # residuals' own curvature bends chi-squared away
                        # from that model and it stops on its step test where
                        # chi-squared still falls along a parameter by
                        # hundreds per unit.  A descent on chi-squared itself
                        # (L-BFGS-B) goes on from its end, in boxes of 2 % of
                        # the span (at most 0.1) about its point, moved while
                        # it gains, so that its steps stay local (unboxed, its
                        # first steps crossed the whole box into other basins).
                        chi = lambda z: float(res(z) @ res(z))
                        z, fz, nf = e.x.copy(), 2 * e.cost, 0
                        half = 0.02 * np.minimum(bhi - blo, 5.0)
                        while nf < 6000:
                            bl, bh = np.maximum(blo, z - half), np.minimum(bhi, z + half)
                            r = minimize(chi, z, method="L-BFGS-B", bounds=list(zip(bl, bh)),
                                         options=dict(maxfun=500, ftol=1e-15, gtol=1e-10,
                                                      eps=1e-7))
                            nf += r.nfev
                            if not r.fun < fz - 1e-9:
                                break
                            z, fz = r.x, r.fun
                        # Then a compass search: each parameter alone moved
                        # by a step (1e-3 of the span at most 0.1, halved to
                        # 1e-9 of it) where chi-squared falls along it.  It
                        # needs no gradient: where chi-squared has kinks (the
                        # grid of a distribution changes its number of points
                        # with the width) both descents above stop at a kink
                        # while a parameter alone still falls by 1464 per
                        # unit.
                        step = 1e-3 * np.minimum(bhi - blo, 100.0)
                        while nf < 8000 and np.any(step > 1e-9 * np.minimum(bhi - blo, 100.0)):
                            moved = False
                            for i in range(len(z)):
                                for sgn in (1.0, -1.0):
                                    zt = z.copy()
                                    zt[i] = np.clip(z[i] + sgn * step[i], blo[i], bhi[i])
                                    if zt[i] == z[i]:
                                        continue
                                    ft = chi(zt)
                                    nf += 1
                                    if ft < fz - 1e-9:
                                        z, fz, moved = zt, ft, True
                                        break
                            if not moved:
                                step = 0.5 * step
                        if fz < 2 * e.cost:
                            e.x, e.cost = z, 0.5 * fz
                    dd = min(d, 2 * e.cost - fmin)
                    if os.environ.get("FITACC_KICK"):
                        # descents from points a thousandth of the box
                        # away (a saddle stands a plain descent)
                        kr = np.random.default_rng(99)
                        sp = np.maximum(np.minimum(bhi - blo, 10 * (hi - lo)), 1e-9)
                        for _ in range(4):
                            xk = np.clip(x + 1e-3 * sp * kr.standard_normal(len(x)), blo, bhi)
                            ek = least_squares(res, xk, bounds=(blo, bhi), x_scale="jac",
                                               xtol=1e-12, ftol=1e-12, gtol=1e-12,
                                               diff_step=1e-6, max_nfev=2000)
                            if 2 * ek.cost - fmin < dd:
                                dd, e = 2 * ek.cost - fmin, ek
                    if d - dd > 1.0:
                        print("desc", m, *e.x)
                except ValueError:
                    pass
                if os.environ.get("FITACC_ENDS") and d > 1.0:
                    print("end", name, seed, m, d, dd, "x", *x, "ref", *best.x, file=sys.stderr)
            pulls = (x - truth) / err
            print(m, d, dd, *pulls, fmin)
    elif cmd == "chi":
        # chi-squared of the reference's model at each point of FILE (one
        # point a line: the free nonlinear parameters), the linear ones
        # solved as in the judge
        ys, sig = data_files(case, seed)
        res = residual_fn(case, np.concatenate(ys), np.concatenate(sig))
        for l in open(sys.argv[4]):
            if l.strip():
                r = res(np.array([float(v) for v in l.split()]))
                print(repr(float(r @ r)))
    elif cmd == "refsd":
        _, best, err = reference(case, seed)
        print(*err)


main()
