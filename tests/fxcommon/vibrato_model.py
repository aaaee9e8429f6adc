"""The vibrato's mono step written from its description, with the sine oscillator in closed form.

usage: vibrato_model.py RATE SPEED DEPTH IN OUT
IN holds the input doubles; OUT receives the output doubles.
"""
import sys
import numpy as np

fs, speed, depth = float(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
x = np.fromfile(sys.argv[4], dtype="<f8")
line = np.zeros(65538)
w = 1
current = 0.0
smoothed = 0.0
gain = 1.0
gain_target = 0.0 if speed <= 0.0101 else 1.0
target = min(65526.0, 0.5 * int(0.05 * fs * min(max(depth, 0), 1) ** 2))
y = np.empty(len(x))
for i, v in enumerate(x):
    smoothed += 0.01 * (target - smoothed)
    gain += 0.00011 * (gain_target - gain)
    l = np.sin(2 * np.pi * speed * (i + 1) / fs)
    current += 0.01 * (smoothed * (1 + l) * gain - current)
    current = min(max(current, 0.0), 65536.0)
    h = w - current
    if h < 1:
        h += 65535
    k = int(h)
    y[i] = line[k - 1] + (h - k) * (line[k] - line[k - 1])
    line[w] = v
    w += 1
    if w == 65536:
        line[0] = v
        w = 1
y.astype("<f8").tofile(sys.argv[5])
