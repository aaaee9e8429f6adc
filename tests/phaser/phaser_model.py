"""The phaser written from its description, independently of the code under test.

manifest.txt lines:
  frozen NAME a= stages= fb= mix= gain= x=F y=F h=F
      a fixed all-pass coefficient: y must equal lfilter of the chain's rational transfer function on x,
      and the FFT of the impulse response h must equal freqz of the same function.
  swept NAME (rate= speed= depth= stages= q1= q2= fb= mix= lo= hi= offset= amount= gain= inL= inR= outL= outR=)+
      the full swept chain per segment; each segment starts from cleared chains at its own rate.
"""
import os
import sys

import numpy as np
from scipy import signal

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fxcommon"))
from segments import split_segments  # noqa: E402


def chain_transfer(a, stages, fb, mix, gain):
    # One stage: w = x + a s, y = s - a w, s <- w   =>   Y/X = (z^-1 - a) / (1 - a z^-1).
    num = np.array([1.0])
    den = np.array([1.0])
    for _ in range(stages):
        num = np.convolve(num, [-a, 1.0])
        den = np.convolve(den, [1.0, -a])
    # Feedback of the previous chain output: X = In + fb z^-1 Y.
    shifted = np.concatenate(([0.0], num))
    den_fb = np.concatenate((den, [0.0])) - fb * shifted
    # Output: gain ((1 - mix) In + mix Y).
    num_out = gain * ((1.0 - mix) * den_fb + mix * np.concatenate((num, [0.0])))
    return num_out, den_fb


def triangle(phase):
    return (2.0 / np.pi) * np.arcsin(np.sin(2.0 * np.pi * phase))


def swept_channel(x, fs, speed, depth, stages, q, fb, lo, hi, offset, amount, mix, gain):
    n = np.arange(1, len(x) + 1, dtype=np.float64)
    lfo = triangle(q + n * speed / fs)
    m = 1.0
    d = min(max(255.0 * depth, 1.0), 255.0)
    state = [0.0] * stages
    coefficient = 0.0
    last = 0.0
    counter = 0
    out = np.empty(len(x))
    for i in range(len(x)):
        v = x[i] + last * fb
        counter += 1
        if counter >= 20:
            counter = 0
            u = ((lfo[i] * amount + offset) * 0.9 + 1.0) * 0.5
            e = (np.exp(u * m) - 1.0) / (np.exp(m) - 1.0)
            coefficient = lo + (hi - lo) * (1.0 - d * e / 255.0)
        a = coefficient
        for k in range(stages):
            w = v + a * state[k]
            v = state[k] - a * w
            state[k] = w
        last = v
        out[i] = (x[i] + (v - x[i]) * mix) * gain
    return out


def main(folder):
    load = lambda f: np.fromfile(os.path.join(folder, f), dtype=np.float32).astype(np.float64)
    bad = 0
    for line in open(os.path.join(folder, "manifest.txt")):
        parts = line.split()
        if not parts:
            continue
        kind, name = parts[0], parts[1]
        if kind == "frozen":
            kv = dict(p.split("=", 1) for p in parts[2:])
            a, stages, fb = float(kv["a"]), int(kv["stages"]), float(kv["fb"])
            mix, gain = float(kv["mix"]), float(kv["gain"])
            x, y, h = load(kv["x"]), load(kv["y"]), load(kv["h"])
            measured = np.fft.rfft(h)
            wgrid = np.linspace(0.0, np.pi, len(measured))
            # The response straight from the stage equation, without expanding polynomials.
            zi = np.exp(-1j * wgrid)
            A = ((zi - a) / (1.0 - a * zi)) ** stages
            closed = gain * ((1.0 - mix) + mix * A / (1.0 - fb * zi * A))
            resp = np.max(np.abs(measured - closed)) / max(1.0, np.max(np.abs(closed)))
            text = f"frozen {name}: response max error {resp:.3g}"
            ok = resp < 1e-4
            # Expanded into one rational function only while that stays well conditioned.
            if stages <= 12:
                num, den = chain_transfer(a, stages, fb, mix, gain)
                err = np.max(np.abs(signal.lfilter(num, den, x) - y))
                _, H = signal.freqz(num, den, worN=wgrid)
                resp2 = np.max(np.abs(measured - H)) / max(1.0, np.max(np.abs(H)))
                text += f", lfilter max error {err:.3g}, freqz max error {resp2:.3g}"
                ok = ok and err < 2e-5 and resp2 < 1e-4
            print(text)
            if not ok:
                bad += 1
        else:
            segments = split_segments(parts[2:])
            for s, kv in enumerate(segments):
                fs = float(kv["rate"])
                common = dict(fs=fs, speed=float(kv["speed"]), depth=float(kv["depth"]), stages=int(kv["stages"]),
                              fb=float(kv["fb"]), lo=float(kv["lo"]), hi=float(kv["hi"]),
                              offset=float(kv["offset"]), amount=float(kv["amount"]), mix=float(kv["mix"]),
                              gain=float(kv["gain"]))
                eL = swept_channel(load(kv["inL"]), q=float(kv["q1"]), **common)
                eR = swept_channel(load(kv["inR"]), q=float(kv["q2"]), **common)
                gL, gR = load(kv["outL"]), load(kv["outR"])
                err = max(np.max(np.abs(eL - gL)), np.max(np.abs(eR - gR)))
                print(f"swept {name}[{s}] at {fs:g} Hz: max error {err:.3g}")
                if not err < 1e-4:
                    i = int(np.argmax(np.abs(eL - gL)))
                    print(f"  left at {i}: expected {eL[i]}, got {gL[i]}")
                    bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
