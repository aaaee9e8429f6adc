#!/usr/bin/python3
"""Checks the equalizer editor's drawing and mouse mapping against references built here.

manifest lines:
  plot LOW HIGH W N (TYPE FREQ Q GAIN ENABLED)xN FILE
      FILE holds (column, dB) pairs the plot drew; the reference is the product of scipy.signal.freqz
      responses of the same cookbook biquads at 96 kHz, at the column frequency of the axis.
  drag LEFT TOP W H FILE
      FILE holds (pointer x, pointer y, frequency, gain) after a handle was dragged there from its centre.
  levels N FILE_IN FILE_LEVELS
      the analyser's dB levels of one snapshot against numpy's FFT of the same samples.
  column LOW HIGH N W FILE_VALUES FILE_ROWS
      FILE_ROWS holds (column, value) pairs the analyser drew from FILE_VALUES: the bin the axis puts
      under that column, blended with the next by a raised cosine.
"""
import math
import os
import sys

import numpy as np
from scipy import signal

failures = []
f32 = np.float32


def load(d, name):
    return np.fromfile(os.path.join(d, name), dtype="<f4").astype(np.float64)


# The axis divides by ln of 1.02 in single precision.
LN_STEP = math.log(float(f32(1.02)))


def steps(f):
    """Position on the axis in 2 % steps above 10 Hz, in single precision as the axis keeps it."""
    return float(f32(math.log(0.1 * f) / LN_STEP))


def axis(lowest, s):
    return float(f32(lowest * float(f32(1.02)) ** s))


def cookbook(kind, freq, q, gain, fs):
    w0 = 2 * math.pi * max(freq, 10.0) / fs
    cw, sw = math.cos(w0), math.sin(w0)
    A = 10.0 ** (gain / 40.0)
    if kind == 0:
        alpha = sw * math.sinh(math.log(2) / 2 * q * w0 / sw)
        b = [1 + alpha * A, -2 * cw, 1 - alpha * A]
        a = [1 + alpha / A, -2 * cw, 1 - alpha / A]
    elif kind in (1, 2):
        s = math.sqrt(A) * sw / q
        c = cw if kind == 1 else -cw
        sign = 1 if kind == 1 else -1
        b = [A * ((A + 1) - (A - 1) * c + s), sign * 2 * A * ((A - 1) - (A + 1) * c), A * ((A + 1) - (A - 1) * c - s)]
        a = [(A + 1) + (A - 1) * c + s, -sign * 2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - s]
    elif kind in (3, 4):
        alpha = sw / (2 * q)
        if kind == 3:
            b = [(1 - cw) / 2, 1 - cw, (1 - cw) / 2]
        else:
            b = [(1 + cw) / 2, -(1 + cw), (1 + cw) / 2]
        a = [1 + alpha, -2 * cw, 1 - alpha]
    else:
        return [1.0, 0, 0], [1.0, 0, 0]
    return b, a


def check_plot(d, f):
    lowest, highest, width, n = float(f[1]), float(f[2]), float(f[3]), int(f[4])
    bands = [f[5 + 5 * i:10 + 5 * i] for i in range(n)]
    rows = load(d, f[5 + 5 * n]).reshape(-1, 2)
    span = steps(highest) - steps(lowest)
    worst = 0.0
    for x, drawn in rows:
        freq = axis(lowest, float(f32(x * span / width)))
        total = 0.0
        for kind, fr, q, gain, on in bands:
            if int(on) == 0:
                continue
            b, a = cookbook(int(kind), float(fr), float(q), float(gain), 96000.0)
            h = signal.freqz(b, a, worN=[freq], fs=96000.0)[1][0]
            db = 20 * math.log10(abs(h))
            total += 0.0 if abs(db) < 0.01 else db
        worst = max(worst, abs(total - drawn))
        if abs(total - drawn) > 0.03:
            failures.append("plot column %d (%.2f Hz): drawn %.4f dB, freqz %.4f dB" % (x, freq, drawn, total))
            return
    print("plot: %d columns, worst %.5f dB" % (len(rows), worst))


def check_drag(f, d):
    left, top, width, height = (float(v) for v in f[1:5])
    rows = load(d, f[5]).reshape(-1, 4)
    half = height / 2
    for px, py, freq, gain in rows:
        dx = px - left
        dy = py - top
        dy = math.trunc(dy - 0.5 if dy > half else dy + 0.5)
        dist = half - dy
        want_gain = 0.0 if abs(dist) < 2 else 20.0 * dist / half
        want_gain = min(max(want_gain, -15.0), 15.0)
        want_freq = 16.0 * float(f32(1.02)) ** (dx * (388.76105 - 23.73443) / width)
        want_freq = min(max(want_freq, 20.0), 18000.0)
        if abs(gain - want_gain) > 1e-3 or abs(freq - want_freq) > 1e-3 * want_freq:
            failures.append("drag to (%g, %g): %g Hz %g dB, mapping %g Hz %g dB" % (px, py, freq, gain, want_freq,
                                                                                   want_gain))


def check_levels(f, d):
    n = int(f[1])
    x = load(d, f[2])
    got = load(d, f[3])
    k = np.arange(n)
    window = 0.42 - 0.5 * np.cos(2 * np.pi * k / (n - 1)) + 0.08 * np.cos(4 * np.pi * k / (n - 1))
    spectrum = np.fft.fft(window * x) / n
    power = np.abs(spectrum) ** 2
    with np.errstate(divide="ignore"):
        want = np.clip(20 * np.log10(power) + 40, -90, 100)
    # Single precision moves levels near the floor; compare where the power stands clear of it.
    clear = want > -60
    err = np.max(np.abs(got[clear] - want[clear]))
    if err > 0.01:
        failures.append("levels differ by %.4f dB" % err)
    peak = int(np.argmax(got[: n // 2]))
    if peak != int(np.argmax(want[: n // 2])):
        failures.append("peak bin %d, numpy %d" % (peak, int(np.argmax(want[: n // 2]))))
    print("levels: worst %.5f dB, peak bin %d at %.2f dB" % (err, peak, got[peak]))


def check_column(f, d):
    lowest, highest, n, width = float(f[1]), float(f[2]), int(f[3]), int(f[4])
    values = load(d, f[5])
    rows = load(d, f[6]).reshape(-1, 2)
    valid = n // 2
    bin_width = float(f32(44100.0 / n))
    s = float(f32((steps(highest) - steps(lowest)) / width))
    for x, drawn in rows:
        freq = axis(lowest, x * s)
        p = float(f32(freq / bin_width))
        i = int(p)
        va = values[i] if 0 <= i < valid else -90.0
        vb = values[i + 1] if i + 1 < valid else va
        t = (1 - math.cos(math.pi * (int((p - i) * 65535) % 65535) / 65535)) / 2
        want = va + (vb - va) * t
        if abs(want - drawn) > 1e-3:
            failures.append("analyser column %d (%.1f Hz, bin %.3f): %.4f, mapping %.4f" % (x, freq, p, drawn, want))
            return


def main():
    d = sys.argv[1]
    with open(os.path.join(d, "manifest.txt")) as m:
        for line in m:
            f = line.split()
            if not f:
                continue
            if f[0] == "plot":
                check_plot(d, f)
            elif f[0] == "drag":
                check_drag(f, d)
            elif f[0] == "levels":
                check_levels(f, d)
            elif f[0] == "column":
                check_column(f, d)
    for msg in failures:
        print(msg)
    sys.exit(1 if failures else 0)


main()
