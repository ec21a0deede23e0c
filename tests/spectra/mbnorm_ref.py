"""Reference normalisation, velocity axis and noise of a spectrum entry in
float32 with numpy, summing in the same order as the program.

usage: mbnorm_ref.py cases.bin out.bin
cases.bin: repeated (int32 N, int32 T, float32 r3, r4, r6, r7, float32 y[N]).
out.bin:   per case float32 y[N] after normalising, r3, r4, x[N], sig[N].
"""
import sys
import numpy as np

f32 = np.float32


def normalise(y, t, r3, r4):
    n = len(y)
    if t < 1000 and t != 60:
        m = min(10, n)
        b = f32(0)
        if m > 0:
            s = f32(0)
            for i in range(m):
                s = f32(s + y[i])
                s = f32(s + y[n - 1 - i])
            b = f32(s / f32(2 * m))
        s = f32(0)
        for i in range(n):
            y[i] = f32(y[i] - b)
            s = f32(s + y[i])
        a = f32(abs(s))
        r3, r4 = b, a
        if a > 0:
            y[:] = (y / a).astype(np.float32)
    elif t == 60:
        r3, r4 = f32(0), f32(1)
    elif 4000 <= t <= 4999:
        b = r3
        s = f32(0)
        for i in range(n):
            y[i] = f32(y[i] - b)
            s = f32(s + y[i])
        r4 = s
    return y, r3, r4


def axis_noise(y, t, r3, r4, r6, r7):
    n = len(y)
    x = np.zeros(n, np.float32)
    sig = np.zeros(n, np.float32)
    if t < 1000 or 4000 <= t <= 4999:
        ch = np.arange(1, n + 1, dtype=np.float32)
        x = ((ch - r6) * r7).astype(np.float32)
        if 4000 <= t <= 4999:
            sig = np.sqrt(np.maximum(y, f32(0))).astype(np.float32)
        elif t == 0 and r4 != 0:
            counts = (r4 * y + r3).astype(np.float32)
            sig = (np.sqrt(np.maximum(counts, f32(1))) / abs(r4)).astype(np.float32)
    return x, sig


def main():
    raw = open(sys.argv[1], 'rb').read()
    out = []
    pos = 0
    while pos < len(raw):
        n, t = np.frombuffer(raw, '<i4', 2, pos)
        r3, r4, r6, r7 = np.frombuffer(raw, '<f4', 4, pos + 8)
        pos += 24
        y = np.frombuffer(raw, '<f4', n, pos).copy()
        pos += 4 * int(n)
        y, r3, r4 = normalise(y, int(t), f32(r3), f32(r4))
        x, sig = axis_noise(y, int(t), r3, r4, f32(r6), f32(r7))
        out += [y.astype('<f4').tobytes(), np.array([r3, r4], '<f4').tobytes(),
                x.astype('<f4').tobytes(), sig.astype('<f4').tobytes()]
    open(sys.argv[2], 'wb').write(b''.join(out))


main()
