"""Closed forms for the stereo matrix: each channel read d + 1 samples late with linear interpolation
(d = rate * time in samples, single precision), then mid/side levels and the dry/wet mix.

manifest.txt lines: case NAME fs=. tl=ms tr=ms mid=% side=% mix=. inL=F inR=F outL=F outR=F
"""
import os
import sys

import numpy as np


def delayed(x, d):
    n = np.arange(len(x), dtype=np.float64)
    return np.interp(n - d - 1.0, n, x, left=0.0)


def main(folder):
    bad = 0
    load = lambda f: np.fromfile(os.path.join(folder, f), dtype=np.float32).astype(np.float64)
    for line in open(os.path.join(folder, "manifest.txt")):
        parts = line.split()
        if not parts:
            continue
        kv = dict(p.split("=", 1) for p in parts[2:])
        fs = float(kv["fs"])
        d_l = float(np.float32(fs * 0.001 * float(np.float32(kv["tl"]))))
        d_r = float(np.float32(fs * 0.001 * float(np.float32(kv["tr"]))))
        m, s, mix = float(kv["mid"]) * 0.01, float(kv["side"]) * 0.01, float(kv["mix"])
        x_l, x_r = load(kv["inL"]), load(kv["inR"])
        a, b = delayed(x_l, d_l), delayed(x_r, d_r)
        mid, side = (a + b) / 2.0, (a - b) / 2.0
        w_l, w_r = m * mid + s * side, m * mid - s * side
        e_l, e_r = x_l + (w_l - x_l) * mix, x_r + (w_r - x_r) * mix
        g_l, g_r = load(kv["outL"]), load(kv["outR"])
        err = max(np.max(np.abs(e_l - g_l)), np.max(np.abs(e_r - g_r)))
        print(f"{parts[1]}: delays {d_l:g} {d_r:g}, max error {err:.3g}")
        if not err < 2e-6:
            i = int(np.argmax(np.abs(e_l - g_l)))
            print(f"  left at {i}: expected {e_l[i]}, got {g_l[i]}")
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
