"""The multi-modulation effect simulated from its description (numpy), independently of the code.

manifest.txt lines: case NAME mode= then segments, each starting at "rate=":
  rate= block= freq= str= l2r= l2s= q= lrate= scale= offset= mix= ringdepth= ringgate= inL=F inR=F outL=F outR=F
Every oscillator restarts in each segment (a new rate restarts them); the vibrato lines, the smoothed
depths and gains run on. The modulation oscillator is a sine from start phase q; the targets follow its
last value of each 44-sample chunk. Single precision where the description stores floats.
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fxcommon"))
from segments import split_segments  # noqa: E402

f = np.float32
CHUNK = 44


def start_pair(q):
    # A start phase jump moves each coordinate through its arcsine, in single precision.
    if q == 0:
        return 0.0, -1.0
    return float(f(np.sin(2 * np.pi * q))), float(f(-np.cos(2 * np.pi * q)))


class Vibrato:
    def __init__(self):
        self.lines = np.zeros((2, 65538))
        self.w = 1
        self.current = f(0)
        self.smoothed = f(0)
        self.gain = f(1)
        self.gain_target = f(1)
        self.target = f(0)
        self.tone = f(1)

    def set_speed(self, v):
        v = f(v)
        self.gain_target = f(0) if v <= f(0.0101) else f(1)
        a = f(1) - (f(1) - v / f(16000))
        self.tone = min(max(f(0.9) * (f(1) - f(601) * a / (f(600) * a + f(1))) + f(0.1), f(0.1)), f(1))

    def set_depth(self, v, fs):
        x = min(max(f(v), f(0)), f(1))
        n = int(f(f(0.05) * f(fs) * x * x))
        self.target = f(min(65526.0, 0.5 * n))

    def read(self, line, d):
        h = f(f(self.w) - d)
        if h < 1:
            h = f(h + f(65535))
        k = int(h)
        return line[k - 1] + float(h - f(k)) * (line[k] - line[k - 1])

    def write(self, l, r):
        self.lines[0][self.w], self.lines[1][self.w] = f(l), f(r)
        self.w += 1
        if self.w == 65536:
            self.lines[0][0], self.lines[1][0] = f(l), f(r)
            self.w = 1


def run_segment(kv, mode, vib, state):
    fs = float(kv["rate"])
    freq, strength, l2r, l2s = f(kv["freq"]), f(kv["str"]), f(kv["l2r"]), f(kv["l2s"])
    scale, offset, mix = f(kv["scale"]), f(kv["offset"]), f(kv["mix"])
    xl, xr = load(kv["inL"]), load(kv["inR"])
    n_total = len(xl)
    # The modulation oscillator, a sine from its start phase.
    s0, c0 = start_pair(float(kv["q"]))
    wm = 2 * np.pi * float(kv["lrate"]) / fs
    # Carrier, pan and vibrato oscillators restart: phases accumulate the chunk's angle per sample.
    carrier_phase, pan_phase = 0.0, 0.0
    # The vibrato's oscillator B starts a tenth of a cycle ahead of A.
    theta = 0.0
    sb0, cb0 = start_pair(0.1)
    out_l, out_r = np.empty(n_total), np.empty(n_total)
    # Chunks of 44 start afresh in every host block.
    block = int(kv["block"])
    starts = [b + c for b in range(0, n_total, block) for c in range(0, min(block, n_total - b), CHUNK)]
    for start in starts:
        end = min(start + CHUNK, (start // block) * block + block, n_total)
        k = end  # the chunk's last modulation sample, counted from 1
        m = s0 * np.cos(k * wm) - c0 * np.sin(k * wm)
        value = f(f(f(m) * scale + offset) * f(0.9))
        u = f(0.5) + f(0.5) * value
        g = min(max(f(freq + u * l2r), f(0)), f(1))
        g3 = f(f(g * g) * g)
        lvl = min(max(f(strength + u * l2s), f(0)), f(1))
        if mode == "ring":
            cf = min(float(f(f(16000) * g3 + f(0.01))), fs * 0.5 - 10)
            w_c = float(f(2 * np.pi * cf / fs))
            state["ring_target"] = float(lvl)
        elif mode == "pan":
            pf = float(f(f(100) * g3 + f(0.01)))
            state["pan_gate_target"] = 1.0 if pf > float(f(0.0101)) else 0.0
            w_p = 2 * np.pi * pf / fs
            state["pan_depth"] = lvl
        else:
            speed = float(f(f(16000) * g3 + f(0.01)))
            vib.set_speed(speed)
            vib.set_depth(lvl, fs)
            w_v = 2 * np.pi * speed / fs
        for i in range(start, end):
            x_l, x_r = xl[i], xr[i]
            if mode == "ring":
                state["ring_depth"] = float(f(state["ring_depth"] + (state["ring_target"] - state["ring_depth"]) * 0.005))
                state["ring_gate"] = float(f(state["ring_gate"] + (1.0 - state["ring_gate"]) * 0.00011))
                carrier_phase += w_c
                s = float(f(np.sin(carrier_phase)))
                mm = min(max(float(f(state["ring_depth"]) * f(state["ring_gate"])), 0.0), 1.0)
                kk = 1.0 - (s + 1.0) * 0.5 * mm
                y_l, y_r = x_l * kk, x_r * kk
            elif mode == "pan":
                state["pan_gate"] = float(f(state["pan_gate"] + (state["pan_gate_target"] - state["pan_gate"]) * 0.00011))
                q = float(f(state["pan_gate"]) * state["pan_depth"])
                pan_phase += w_p
                p = float(f(np.sin(pan_phase))) * 0.5 * q + 0.5
                y_l = min(max(2 * (1 - p), 0), 1) * x_l
                y_r = min(max(2 * p, 0), 1) * x_r
            else:
                vib.smoothed = f(vib.smoothed + f(0.01) * (vib.target - vib.smoothed))
                theta += w_v
                la = f(np.sin(theta))
                if mode == "fm":
                    for _ in range(2):
                        vib.gain = f(vib.gain + f(0.00011) * (vib.gain_target - vib.gain))
                    vib.current = f(vib.current + f(0.01) * (vib.smoothed * (f(1) + la) * vib.gain - vib.current))
                    vib.current = min(max(vib.current, f(0)), f(65536))
                    y_l, y_r = vib.read(vib.lines[0], vib.current), vib.read(vib.lines[1], vib.current)
                else:
                    vib.gain = f(vib.gain + f(0.00011) * (vib.gain_target - vib.gain))
                    lb = f(sb0 * np.cos(theta) - cb0 * np.sin(theta))
                    ml = min(max(vib.tone * vib.smoothed * (f(1) + la) * vib.gain, f(0)), f(65536))
                    mr = min(max(vib.tone * vib.smoothed * (f(1) + lb) * vib.gain, f(0)), f(65536))
                    y_l, y_r = vib.read(vib.lines[0], ml), vib.read(vib.lines[1], mr)
                vib.write(x_l, x_r)
            out_l[i] = x_l + (float(f(y_l)) - x_l) * float(mix)
            out_r[i] = x_r + (float(f(y_r)) - x_r) * float(mix)
    return out_l, out_r, load(kv["outL"]), load(kv["outR"])


def main(folder):
    global load
    load = lambda name: np.fromfile(os.path.join(folder, name), dtype=np.float32).astype(np.float64)
    bad = 0
    for text in open(os.path.join(folder, "manifest.txt")):
        parts = text.split()
        if not parts:
            continue
        name, mode = parts[1], parts[2].split("=", 1)[1]
        segments = split_segments(parts[3:])
        vib = Vibrato()
        first = segments[0]
        state = {"ring_depth": float(first.get("ringdepth", 0)), "ring_gate": float(first.get("ringgate", 1)),
                 "ring_target": 1.0, "pan_gate": 1.0, "pan_gate_target": 1.0, "pan_depth": 0.0}
        for s, kv in enumerate(segments):
            el, er, gl, gr = run_segment(kv, mode, vib, state)
            err = max(np.max(np.abs(el - gl)), np.max(np.abs(er - gr)))
            # The vibrato modes read a single-precision position (1/2048 of a sample near 6000) and round
            # their depth to whole samples: a one-ulp difference of the oscillator may land one step apart.
            limit = 2e-3 if mode in ("fm", "nasty") else 2e-5
            print(f"{name}[{s}] {mode} at {kv['rate']} Hz: max error {err:.3g}")
            if not err < limit:
                i = int(np.argmax(np.abs(el - gl)))
                print(f"  left at {i}: expected {el[i]}, got {gl[i]}")
                bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
