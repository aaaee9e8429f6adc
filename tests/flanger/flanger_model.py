"""The flanger's two modulated lines simulated from their description (numpy), independently of the code.

manifest.txt lines: case NAME then segments, each starting at "rate=":
  rate= time= fb= depth= speed= q= spread= mix= gain= pfb= pout= inL=F inR=F outL=F outR=F
The lines run on across segments; the sine oscillator restarts at its start phase q in each segment
(a rate change restarts it). Delay arithmetic is single precision, as in the description.
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fxcommon"))
from segments import split_segments  # noqa: E402

f = np.float32
L = 44100


def hermite(line, w, d):
    r = w - float(d)
    if r < 0:
        r += L
    i = int(r)
    t = r - i
    ym1, y0, y1, y2 = line[(i - 1) % L], line[i], line[(i + 1) % L], line[(i + 2) % L]
    c1 = 0.5 * (y1 - ym1)
    c2 = ym1 - 2.5 * y0 + 2.0 * y1 - 0.5 * y2
    c3 = 1.5 * (y0 - y1) + 0.5 * (y2 - ym1)
    return y0 + t * (c1 + t * (c2 + t * c3))


def main(folder):
    load = lambda name: np.fromfile(os.path.join(folder, name), dtype=np.float32).astype(np.float64)
    bad = 0
    for text in open(os.path.join(folder, "manifest.txt")):
        parts = text.split()
        if not parts:
            continue
        name, segments = parts[1], split_segments(parts[2:])
        left, right = np.zeros(L), np.zeros(L)
        w = 0
        for s, kv in enumerate(segments):
            fs = float(kv["rate"])
            fb, depth, spread = float(kv["fb"]), f(kv["depth"]), f(kv["spread"])
            mix, gain = float(kv["mix"]), float(kv["gain"])
            fb_r = -fb if kv["pfb"] == "1" else fb
            sign = -1.0 if kv["pout"] == "1" else 1.0
            wet, dry = min(max(2 * mix, 0), 1), min(max(2 * (1 - mix), 0), 1)
            base = f(min(max(fs * 0.001 * (float(kv["time"]) + 10.0), 1.0), 22050.0))
            xl, xr = load(kv["inL"]), load(kv["inR"])
            n = np.arange(1, len(xl) + 1)
            # The start phase's jump state is rounded to single precision; the rotation then runs on from
            # it: s_n = s0 cos(n w) - c0 sin(n w), with s0 = sin(2 pi q), c0 = -cos(2 pi q).
            q, w_lfo = float(kv["q"]), 2 * np.pi * float(kv["speed"]) / fs
            s0, c0 = float(f(np.sin(2 * np.pi * q))), float(f(-np.cos(2 * np.pi * q)))
            lfo = s0 * np.cos(n * w_lfo) - c0 * np.sin(n * w_lfo)
            el, er = np.empty(len(xl)), np.empty(len(xl))
            for i in range(len(xl)):
                m = f(float(depth) * lfo[i])
                dl = min(max(f(base * m + base), f(1)), f(22050))
                yl = hermite(left, w, dl)
                dr = min(max(f(spread * base * (f(1) - m) + (f(1) - spread) * dl), f(1)), f(22050))
                yr = hermite(right, w, dr)
                left[w] = xl[i] + fb * yl
                right[w] = xr[i] + fb_r * yr
                w = (w + 1) % L
                el[i] = (xl[i] * dry + sign * yl * wet) * gain
                er[i] = (xr[i] * dry + sign * yr * wet) * gain
            gl, gr = load(kv["outL"]), load(kv["outR"])
            err = max(np.max(np.abs(el - gl)), np.max(np.abs(er - gr)))
            rms = np.sqrt(np.mean((el - gl) ** 2 + (er - gr) ** 2) / np.mean(el ** 2 + er ** 2 + 1e-30))
            print(f"{name}[{s}] at {fs:g} Hz, base {float(base):g} samples: max error {err:.3g}, relative rms {rms:.3g}")
            if not (err < 1e-5 and rms < 1e-5):
                i = int(np.argmax(np.abs(el - gl)))
                print(f"  left at {i}: expected {el[i]}, got {gl[i]}")
                bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
