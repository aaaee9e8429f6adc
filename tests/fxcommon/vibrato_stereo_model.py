"""The vibrato's two stereo steps written from their description, with sine oscillators in closed form
(B a tenth of a cycle ahead). The delay path runs in single precision, as described: at a write index
near 65535 a float position resolves only 1/256 of a sample.

usage: vibrato_stereo_model.py smooth|nasty RATE SPEED DEPTH FOLDER
FOLDER holds inL, inR (input doubles) and outL, outR (the code's output); exits 1 on a mismatch.
"""
import os
import sys
import numpy as np

mode, fs, speed, depth, folder = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
load = lambda f: np.fromfile(os.path.join(folder, f), dtype="<f8")
xl, xr, gl, gr = load("inL"), load("inR"), load("outL"), load("outR")
# Single precision, cancellation included: the tone coefficient is a float formula of the speed.
f = np.float32
a = f(1) - (f(1) - f(speed) / f(16000))
tone = min(max(f(0.9) * (f(1) - f(601) * a / (f(600) * a + f(1))) + f(0.1), f(0.1)), f(1))
gain_target = 0.0 if speed <= 0.0101 else 1.0
target = min(65526.0, 0.5 * int(0.05 * fs * min(max(depth, 0), 1) ** 2))
lines = np.zeros((2, 65538))
w = 1
current, smoothed, gain, target = f(0), f(0), f(1), f(target)
gain_target = f(gain_target)
n = np.arange(1, len(xl) + 1)
la = np.sin(2 * np.pi * speed * n / fs).astype(np.float32)
lb = np.sin(2 * np.pi * (0.1 + speed * n / fs)).astype(np.float32)


def read(line, d):
    h = f(f(w) - d)
    if h < 1:
        h = f(h + f(65535))
    k = int(h)
    return line[k - 1] + float(h - f(k)) * (line[k] - line[k - 1])


el, er = np.empty(len(xl)), np.empty(len(xl))
one, glide, slow = f(1), f(0.01), f(0.00011)
for i in range(len(xl)):
    smoothed = f(smoothed + glide * (target - smoothed))
    if mode == "smooth":
        gain = f(gain + slow * (gain_target - gain))
        gain = f(gain + slow * (gain_target - gain))
        current = f(current + glide * (smoothed * (one + la[i]) * gain - current))
        current = min(max(current, f(0)), f(65536))
        el[i], er[i] = read(lines[0], current), read(lines[1], current)
    else:
        gain = f(gain + slow * (gain_target - gain))
        ml = min(max(tone * smoothed * (one + la[i]) * gain, f(0)), f(65536))
        mr = min(max(tone * smoothed * (one + lb[i]) * gain, f(0)), f(65536))
        el[i], er[i] = read(lines[0], ml), read(lines[1], mr)
    lines[0][w], lines[1][w] = f(xl[i]), f(xr[i])
    w += 1
    if w == 65536:
        lines[0][0], lines[1][0] = f(xl[i]), f(xr[i])
        w = 1
err = max(np.max(np.abs(el - gl)), np.max(np.abs(er - gr)))
print(f"vibrato {mode} at {fs:g} Hz, speed {speed:g}: max error {err:.3g}")
# The unsmoothed delay passes a one-ulp difference of the oscillator straight to the read position,
# which near the end of the line resolves 1/256 of a sample: a noise input then differs by up to that
# step times its slope.
sys.exit(0 if err < (1e-4 if mode == "smooth" else 5e-3) else 1)
