"""The chorus simulated from its description (numpy), independently of the code.

manifest.txt lines: case NAME then segments, each starting at "rate=":
  rate= pairs= speed= time0= off0= depth0= tt= ot=a,b,... dt= mix0= mixt= inL=F inR=F outL=F outR=F
time0, off0, depth0 and mix0 are the smoothed values at the start of the first segment (the same for
every voice but the offsets); tt, ot, dt and mixt the targets of the segment. The voices' oscillators
restart at phase 0 in each segment; lines and smoothed values run on. Single precision where the
description stores floats.
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fxcommon"))
from segments import split_segments  # noqa: E402

f = np.float32
CAP = 19200


def main(folder):
    load = lambda name: np.fromfile(os.path.join(folder, name), dtype=np.float32).astype(np.float64)
    bad = 0
    for text in open(os.path.join(folder, "manifest.txt")):
        parts = text.split()
        if not parts:
            continue
        name, segments = parts[1], split_segments(parts[2:])
        lines = np.zeros((8, CAP + 2))
        widx = [0] * 8
        first = segments[0]
        time = [f(first["time0"])] * 8
        depth = [f(first["depth0"])] * 8
        offset = [f(v) for v in first["off0"].split(",")]
        mix = f(first["mix0"])
        for s, kv in enumerate(segments):
            fs, pairs, speed = float(kv["rate"]), int(kv["pairs"]), float(kv["speed"])
            tt, dt, mixt = f(kv["tt"]), f(kv["dt"]), f(kv["mixt"])
            ot = [f(v) for v in kv["ot"].split(",")]
            xl, xr = load(kv["inL"]), load(kv["inR"])
            n = np.arange(1, len(xl) + 1)
            lfo = np.sin(2 * np.pi * speed * n / fs).astype(np.float32)
            el, er = np.empty(len(xl)), np.empty(len(xl))
            for i in range(len(xl)):
                sums = [0.0, 0.0]
                for v in range(2 * pairs):
                    offset[v] = f(offset[v] + (ot[v] - offset[v]) * 0.0005)
                    time[v] = f(time[v] + (tt - time[v]) * 0.0005)
                    depth[v] = f(depth[v] + (dt - depth[v]) * 0.0005)
                    m = f(f((float(lfo[i]) + 1.0) * 0.5 * float(depth[v])) * time[v])
                    d = f(offset[v] + time[v] + m + f(1))
                    if d > CAP:
                        d = f(CAP - 1)
                    line = lines[v]
                    h = widx[v] - float(d)
                    if h < 1:
                        h += CAP
                    k = int(h)
                    y = line[k - 1] + (h - k) * (line[k] - line[k - 1])
                    x = xl[i] if v % 2 == 0 else xr[i]
                    line[widx[v]] = x
                    if widx[v] + 1 > CAP:
                        widx[v] = 1
                        line[0] = line[CAP]
                    else:
                        widx[v] += 1
                    sums[v % 2] += y
                mix = f(mix + (mixt - mix) * 0.001)
                wet, dry = min(max(float(mix), 0.0), 1.0), min(max(1.0 - float(mix), 0.0), 1.0)
                el[i] = sums[0] * wet + xl[i] * dry
                er[i] = sums[1] * wet + xr[i] * dry
            gl, gr = load(kv["outL"]), load(kv["outR"])
            err = max(np.max(np.abs(el - gl)), np.max(np.abs(er - gr)))
            print(f"{name}[{s}] at {fs:g} Hz, {pairs} pairs: max error {err:.3g}")
            if not err < 1e-5:
                i = int(np.argmax(np.abs(el - gl)))
                print(f"  left at {i}: expected {el[i]}, got {gl[i]}")
                bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
