"""Closed forms of the oscillator shapes (numpy), and the random generator, for the LFO tests.

usage: lfo_reference.py SHAPE FREQ RATE COUNT START_PHASE OUT
Writes COUNT doubles: the values of samples 1..COUNT after a reset at the start phase.
"""
import sys
import numpy as np

shape, f, fs, count, p, out = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4]), \
    float(sys.argv[5]), sys.argv[6]
n = np.arange(1, count + 1, dtype=np.float64)
phase = p + n * f / fs  # cycles

def random_values(k):
    x = 0xCAC6701F
    vals = []
    for _ in range(k):
        vals.append((((x >> 16) % 32000) - 16000) / 16000.0)
        x = (0x2E687B5B * x + 1) & 0xFFFFFFFF
    return np.array(vals)

if shape == "sine":
    y = np.sin(2 * np.pi * phase)
elif shape == "triangle":
    y = (2 / np.pi) * np.arcsin(np.sin(2 * np.pi * phase))
elif shape == "saw":
    y = 1 - 2 * np.mod(phase, 1.0)
elif shape == "doublesine":
    y = 0.5 * (np.sin(2 * np.pi * phase) + np.sin(4 * np.pi * phase))
elif shape == "absdoublesine":
    s = np.sin(2 * np.pi * phase)
    y = np.where(s >= 0, s, -0.5 * s)
elif shape == "square":
    # The accumulator is single precision: follow it step by step.
    acc = np.float32(p)
    step = np.float32(f / fs)
    y = np.empty(count)
    for i in range(count):
        acc = np.float32(acc + step)
        if acc >= 1:
            acc = np.float32(acc - np.floor(acc))
        y[i] = 1.0 if acc < 0.5 else -1.0
elif shape in ("randomsquare", "randomtriangle"):
    # Four draws per period: draw k happens at the sample where 4 f n / fs first reaches k.
    step = 4 * f / fs
    acc = 0.0
    draws = random_values(count // 2 + 8)
    k = 0
    value = 0.0
    diff = 0.0
    y = np.empty(count)
    for i in range(count):
        acc += step
        if acc >= 1:
            acc -= np.floor(acc)
            v = draws[k]
            k += 1
            diff = v - value
            value = v
        y[i] = value if shape == "randomsquare" else value - diff * (1 - acc)
else:
    sys.exit("unknown shape " + shape)
y.astype("<f8").tofile(out)
