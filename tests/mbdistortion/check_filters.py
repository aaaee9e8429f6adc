#!/usr/bin/python3
"""Checks our filter designs and crossovers against scipy.signal.

manifest lines (numbers in text, %.17g):
  design MODE METHOD ORDER FREQ FS GAIN_DB STAGES b0 b1 b2 a1 a2 ...
      modes 1-4 against butter / cheby1 / cheby2 (low, high, band-pass, band-stop; one-octave band);
      modes 5-7 (shelves, peak) against the gains the shelf must reach at DC, Nyquist and its edges
  lr FS FREQ ORDER LOW HIGH AP       impulse responses of one split: low must be butter(ORDER)^2,
      high the matching high-pass^2 (sign (-1)^ORDER), low + high the all-pass, flat in magnitude
  three FS F_LOW F_HIGH B1 B2 B3      impulse responses of the three-band split: each band the product
      of its Linkwitz-Riley factors, the sum flat in magnitude
"""
import math
import os
import sys

import numpy as np
from scipy import optimize, signal

failures = []


def fail(msg):
    failures.append(msg)


def load(d, name):
    return np.fromfile(os.path.join(d, name), dtype="<f4").astype(np.float64)


def grid(fs):
    return np.geomspace(10.0, 0.49 * fs, 400)


def response(sos, f, fs):
    return signal.sosfreqz(sos, worN=f, fs=fs)[1]


def reference(mode, method, order, freq, fs):
    btype = {1: "lowpass", 2: "highpass", 3: "bandpass", 4: "bandstop"}[mode]
    if mode in (3, 4):
        lo = freq / math.sqrt(2.0)
        hi = lo * 2.0
        wn = [min(0.999 * min(0.4995 * fs, hi), lo), min(0.4995 * fs, hi)]
    else:
        wn = min(0.4995 * fs, freq)
    if method == 1:
        return signal.butter(order, wn, btype, fs=fs, output="sos")
    if method == 2:
        return signal.cheby1(order, 10 * math.log10(2.0), wn, btype, fs=fs, output="sos")
    # Inverse Chebychev: ours puts -3 dB at the frequency; find scipy's stop-band edge that does.
    # The stop band lies above the frequency for a low-pass, below it for a high-pass.
    def at3db(edge):
        sos = signal.cheby2(order, 60.0, edge, btype, fs=fs, output="sos")
        return 20 * np.log10(abs(response(sos, [wn], fs)[0])) + 10 * math.log10(2.0)

    span = (wn * 1.0001, 0.49999 * fs) if mode == 1 else (wn * 1e-4, wn * 0.9999)
    edge = optimize.brentq(at3db, *span)
    return signal.cheby2(order, 60.0, edge, btype, fs=fs, output="sos")


def check_design(f):
    mode, method, order = int(f[1]), int(f[2]), int(f[3])
    freq, fs, gain, stages = float(f[4]), float(f[5]), float(f[6]), int(f[7])
    c = np.array([float(v) for v in f[8:8 + 5 * stages]]).reshape(stages, 5)
    sos = np.column_stack([c[:, 0], c[:, 1], c[:, 2], np.ones(stages), c[:, 3], c[:, 4]])
    tag = " ".join(f[:7])
    w = grid(fs)
    ours = response(sos, w, fs)
    if mode in (1, 2, 3, 4):
        ref = response(reference(mode, method, order, freq, fs), w, fs)
        mag_ref = np.abs(ref)
        keep = mag_ref > 1e-5  # above -100 dB
        err = np.abs(np.abs(ours[keep]) - mag_ref[keep])
        if np.max(err) > 1e-6 + 0:
            fail("%s: magnitude differs from scipy by %.3g" % (tag, np.max(err)))
        if mode in (1, 2) and method == 1:
            cerr = np.max(np.abs(ours[keep] - ref[keep]))
            if cerr > 1e-6:
                fail("%s: complex response differs from scipy by %.3g" % (tag, cerr))
        return
    # Shelves and peak (Butterworth): the gain far from the shelf is 0 dB, inside it GAIN, and the
    # band edge lies half-way in dB.
    db = lambda fr: 20 * np.log10(abs(response(sos, [fr], fs)[0]))
    expect = []
    if mode == 5:
        expect = [(1e-3, gain), (0.5 * fs * 0.99999, 0.0), (freq, gain / 2)]
    elif mode == 6:
        expect = [(1e-3, 0.0), (0.5 * fs * 0.99999, gain), (freq, gain / 2)]
    elif mode == 7:
        lo = freq / math.sqrt(2.0)
        expect = [(1e-3, 0.0), (math.sqrt(lo * 2 * lo), gain), (lo, gain / 2), (2 * lo, gain / 2)]
    tol = 0.01 if method == 1 else 0.05 * abs(gain) + 0.01
    for fr, want in expect:
        if method != 1 and fr in (freq, freq / math.sqrt(2.0), 2 * freq / math.sqrt(2.0)):
            continue  # the Chebychev kinds place other edge gains
        got = db(fr)
        if abs(got - want) > tol:
            fail("%s: %.1f Hz is %.4f dB, want %.4f" % (tag, fr, got, want))


def spectrum(x, n=1 << 16):
    return np.fft.rfft(x, n)


def check_lr(d, f):
    fs, freq, order = float(f[1]), float(f[2]), int(f[3])
    low, high, ap = load(d, f[4]), load(d, f[5]), load(d, f[6])
    n = 1 << 16
    L, H, A = spectrum(low, n), spectrum(high, n), spectrum(ap, n)
    w = np.fft.rfftfreq(n, 1 / fs)
    b, a = signal.butter(order, freq, "lowpass", fs=fs)
    bh, ah = signal.butter(order, freq, "highpass", fs=fs)
    lp = signal.freqz(b, a, worN=w, fs=fs)[1]
    hp = signal.freqz(bh, ah, worN=w, fs=fs)[1]
    tag = "lr fs=%g f=%g order=%d" % (fs, freq, order)
    tol = 2e-5
    if np.max(np.abs(L - lp * lp)) > tol:
        fail("%s: low is not butter^2 (%.3g)" % (tag, np.max(np.abs(L - lp * lp))))
    sign = -1.0 if order % 2 else 1.0
    if np.max(np.abs(H - sign * hp * hp)) > tol:
        fail("%s: high is not the high-pass^2 (%.3g)" % (tag, np.max(np.abs(H - sign * hp * hp))))
    if np.max(np.abs(np.abs(L + H) - 1.0)) > tol:
        fail("%s: low + high is not flat (%.3g)" % (tag, np.max(np.abs(np.abs(L + H) - 1.0))))
    if np.max(np.abs((L + H) - A)) > tol:
        fail("%s: low + high is not the all-pass output" % tag)


def check_three(d, f):
    fs, f_low, f_high = float(f[1]), float(f[2]), float(f[3])
    bands = [load(d, name) for name in f[4:7]]
    n = 1 << 16
    B = [spectrum(x, n) for x in bands]
    w = np.fft.rfftfreq(n, 1 / fs)
    def lr(freq):
        b, a = signal.butter(1, freq, fs=fs)
        bh, ah = signal.butter(1, freq, "highpass", fs=fs)
        lp = signal.freqz(b, a, worN=w, fs=fs)[1]
        hp = signal.freqz(bh, ah, worN=w, fs=fs)[1]
        return lp * lp, -hp * hp
    lt, ht = lr(f_high)
    ll, hl = lr(f_low)
    want = [lt * ll, lt * hl, ht * (ll + hl)]
    tag = "three fs=%g %g/%g" % (fs, f_low, f_high)
    for i in range(3):
        e = np.max(np.abs(B[i] - want[i]))
        if e > 2e-5:
            fail("%s: band %d differs from its Linkwitz-Riley factors by %.3g" % (tag, i + 1, e))
    total = np.abs(B[0] + B[1] + B[2])
    if np.max(np.abs(total - 1.0)) > 2e-5:
        fail("%s: the band sum is not flat (%.3g)" % (tag, np.max(np.abs(total - 1.0))))


def main():
    d = sys.argv[1]
    with open(os.path.join(d, "manifest.txt")) as m:
        for line in m:
            f = line.split()
            if not f:
                continue
            if f[0] == "design":
                check_design(f)
            elif f[0] == "lr":
                check_lr(d, f)
            elif f[0] == "three":
                check_three(d, f)
            else:
                fail("unknown line " + f[0])
    for msg in failures:
        print(msg)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
