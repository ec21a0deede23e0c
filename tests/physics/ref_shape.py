#!/usr/bin/python3
"""Reference line shapes by direct convolution with analytic profiles.

Input lines:
  conv N G S  c1 a1 [c2 a2 ...]
      N channels holding sticks a at channels c, convolved circularly over 2N
      channels with a Lorentzian of half width G (G > 0) or a Voigt profile
      (G <= 0: Lorentzian half width |S|, Gaussian exp(-x²/G²)); the first N
      values, scaled so that their sum has the magnitude of the sticks' sum.
  line N POS W G AREA BASE
      one Voigt line (W <= 0: Lorentzian full width G, Gaussian
      exp(-4x²/W²)) at channel POS, periodic over 2N channels, sampled at the
      channels and scaled to the area AREA (a dip for AREA > 0) on BASE.
Output: one line of N values per input line.
The Voigt profile is Re w(z) of the Faddeeva function (scipy.special.wofz).
"""
import sys
import numpy as np
from scipy.special import wofz


def lorentz_periodic(x, gam, period):
    # exact sum over all images of gam/pi/(x² + gam²)
    a = 2 * np.pi * gam / period
    return np.sinh(a) / (np.cosh(a) - np.cos(2 * np.pi * x / period)) / period


def voigt(x, gam, sig):
    if sig == 0:
        return gam / np.pi / (x * x + gam * gam)
    z = (x + 1j * gam) / (sig * np.sqrt(2))
    return np.real(wofz(z)) / (sig * np.sqrt(2 * np.pi))


def profile(x, gam, sig, period):
    if sig == 0:
        return lorentz_periodic(x, gam, period)
    images = 400
    tot = np.zeros_like(x)
    for m in range(-images, images + 1):
        tot += voigt(x + m * period, gam, sig)
    return tot


for line in sys.stdin:
    f = line.split()
    if not f:
        continue
    if f[0] == "conv":
        n = int(f[1])
        g, s = float(f[2]), float(f[3])
        sticks = [(float(f[i]), float(f[i + 1])) for i in range(4, len(f), 2)]
        gam, sig = (g, 0.0) if g > 0 else (abs(s), abs(g) / np.sqrt(2))
        ch = np.arange(1, n + 1, dtype=float)
        out = np.zeros(n)
        for c, a in sticks:
            out += a * profile(ch - c, gam, sig, 2 * n)
        sin = sum(a for _, a in sticks)
        sout = out.sum()
        out = out * abs(sin / sout) if sout != 0 else out * 0
    else:
        n = int(f[1])
        pos, w, g, area, base = map(float, f[2:7])
        ch = np.arange(1, n + 1, dtype=float)
        gam, sig = g / 2, abs(w) / (2 * np.sqrt(2))
        prof = profile(ch - pos, gam, sig, 2 * n)
        out = -area * prof / prof.sum() + base
    print(" ".join("%.9g" % v for v in out))
