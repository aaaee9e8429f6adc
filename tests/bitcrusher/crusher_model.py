#!/usr/bin/env python3
"""Float32 model of the bitcrusher written from its description: levels and hold increment from the bits
and rate settings, truncation toward zero with the level step applied in double, a hold phase advanced by
the increment times 44100 / host rate, and the dry/wet mix. Also checks the closed forms: every output
(at mix 1) is a whole number of level steps, and held values last 1 / (increment * ratio) samples.

manifest lines: case NAME bits=.. rate=.. mix=.. fs=.. block=.. inL=F inR=F outL=F outR=F
"""
import sys

import numpy as np

f32 = np.float32


def model(bits, rate, mix, fs, xl, xr):
    b = f32(1) - f32(bits)
    levels = (f32(1) - f32(501) * b / (f32(500) * b + f32(1))) * f32(16000) + f32(2)
    step = f32(1) / levels
    a = f32(1) - f32(rate) / f32(44100)
    inc = (f32(1) - f32(15) * a / (f32(14) * a + f32(1))) * f32(0.99) + f32(0.01)
    ratio = f32(44100) / f32(fs)
    adv = inc * ratio
    quant = f32(bits) < f32(1)
    phase = f32(0)
    hl = hr = f32(0)
    ol = np.zeros_like(xl)
    orr = np.zeros_like(xr)
    holds = []
    since = 0
    for i in range(len(xl)):
        ql, qr = xl[i], xr[i]
        if quant:
            ql = f32(float(np.trunc(xl[i] * levels)) * float(step))
            qr = f32(float(np.trunc(xr[i] * levels)) * float(step))
        phase = phase + adv
        since += 1
        if phase >= f32(1):
            hl, hr = ql, qr
            phase = phase - f32(np.floor(phase))
            holds.append(since)
            since = 0
        ol[i] = xl[i] + (hl - xl[i]) * f32(mix)
        orr[i] = xr[i] + (hr - xr[i]) * f32(mix)
    return ol, orr, levels, float(adv), holds


def main():
    d = sys.argv[1]
    ok = True
    for line in open(f"{d}/manifest.txt"):
        parts = line.split()
        if not parts:
            continue
        name = parts[1]
        p = dict(kv.split("=", 1) for kv in parts[2:])
        xl = np.fromfile(f"{d}/{p['inL']}", dtype=np.float32)
        xr = np.fromfile(f"{d}/{p['inR']}", dtype=np.float32)
        gl = np.fromfile(f"{d}/{p['outL']}", dtype=np.float32)
        gr = np.fromfile(f"{d}/{p['outR']}", dtype=np.float32)
        bits, rate, mix, fs = (float(p[k]) for k in ("bits", "rate", "mix", "fs"))
        el, er, levels, adv, holds = model(bits, rate, mix, fs, xl, xr)
        err = max(float(np.max(np.abs(el - gl))), float(np.max(np.abs(er - gr))))
        good = err == 0.0
        # Closed forms: hold lengths are floor or ceil of 1 / advance; at mix 1 every output sits on a step.
        if len(holds) > 2:
            mean = 1.0 / adv
            inner = holds[1:]
            good &= all(int(np.floor(mean)) <= h <= int(np.ceil(mean)) for h in inner)
        if mix == 1.0 and bits < 1.0:
            steps = gl.astype(np.float64) * float(levels)
            good &= bool(np.all(np.abs(steps - np.round(steps)) < 1e-3))
        print(f"{name}: levels {float(levels):.6g}, hold {1.0 / adv:.4g} samples, max error {err:.3g}")
        ok &= good
    sys.exit(0 if ok else 1)


main()
