#!/usr/bin/python3
"""Independent checks of the DSP library against scipy.signal and numpy.

manifest lines:
  eq TYPE FREQ Q GAIN_DB BW RATE COEFFS IN OUT   cookbook biquad: coefficients c0..c4, filtered noise
  tp2 RATE CUTOFF DAMPING COEFFS IN OUT          anti-alias low-pass: a0 a1 a2 b1 b2, filtered noise
  src RATE_IN RATE_OUT FREQ AMP MIN_SNR_DB GAIN_TOL_DB IN OUT  converter output of a sine, against
      resample_poly; the gain must be the anti-alias filter's within the tolerance
  realfft N IN OUT                               own real FFT, interleaved, spectrum / n
  limiter RATE RELEASE_MS OUT_GAIN BLOCK INL INR OUTL OUTR   the look-ahead limiter, simulated here
      step by step from its written description (2 ms look-ahead, blocks of BLOCK frames)
"""
import math
import os
import sys

import numpy as np
from scipy import signal


def load(d, name):
    return np.fromfile(os.path.join(d, name), dtype="<f4").astype(np.float64)


def prototype(kind, q, a_lin):
    """Analog prototype (numerator, denominator) in s normalised to the centre frequency."""
    den = [1.0, 1.0 / q, 1.0]
    if kind == 0:
        return [0.0, 0.0, 1.0], den
    if kind == 1:
        return [1.0, 0.0, 0.0], den
    if kind == 2:
        return [0.0, 1.0, 0.0], den
    if kind == 3:
        return [0.0, 1.0 / q, 0.0], den
    if kind == 4:
        return [1.0, 0.0, 1.0], den
    if kind == 5:
        return [1.0, -1.0 / q, 1.0], den
    if kind == 6:
        return [1.0, a_lin / q, 1.0], [1.0, 1.0 / (a_lin * q), 1.0]
    r = math.sqrt(a_lin) / q
    if kind == 7:
        return [a_lin, a_lin * r, a_lin * a_lin], [a_lin, r, 1.0]
    return [a_lin * a_lin, a_lin * r, a_lin], [1.0, r, a_lin]


def warped(poly, wa):
    # b2 (s/wa)^2 + b1 (s/wa) + b0
    return [poly[0] / wa ** 2, poly[1] / wa, poly[2]]


def check_eq(d, f):
    kind, freq, q, gain, bw, rate = int(f[1]), float(f[2]), float(f[3]), float(f[4]), int(f[5]), float(f[6])
    coeffs, x, y = load(d, f[7]), load(d, f[8]), load(d, f[9])
    fc = min(max(freq, 5.0), 22000.0)
    w0 = 2 * math.pi * fc / rate
    q_eff = q
    if bw and kind <= 6:
        # Digital bandwidth in octaves between the -3 dB (midpoint gain) frequencies.
        q_eff = 1.0 / (2.0 * math.sinh(math.log(2) / 2 * q * w0 / math.sin(w0)))
    num, den = prototype(kind, q_eff, 10 ** (gain / 40.0))
    wa = 2 * rate * math.tan(w0 / 2)
    bz, az = signal.bilinear(warped(num, wa), warped(den, wa), fs=rate)
    bz, az = bz / az[0], az / az[0]
    want = np.array([bz[0], bz[1], bz[2], az[1], az[2]])
    ok = True
    if not np.allclose(coeffs, want, rtol=2e-6, atol=2e-7):
        print(f"MISMATCH coefficients {' '.join(f[:7])}: got {coeffs}, want {want}")
        ok = False
    # Response of the float coefficients against the analog prototype at the warped frequencies.
    w, h = signal.freqz(coeffs[:3], [1.0, coeffs[3], coeffs[4]], worN=np.linspace(20, min(20000, 0.45 * rate), 400),
                        fs=rate)
    _, ha = signal.freqs(warped(num, wa), warped(den, wa), worN=2 * rate * np.tan(math.pi * w / rate))
    mask = np.abs(ha) > 1e-2
    err_db = np.max(np.abs(20 * np.log10(np.abs(h[mask]) / np.abs(ha[mask])))) if mask.any() else 0.0
    if err_db > 0.03:
        print(f"MISMATCH response {' '.join(f[:7])}: {err_db:.4f} dB off the prototype")
        ok = False
    # Single-precision recursion: its rounding noise grows as the poles near the unit circle.
    ref = signal.lfilter(coeffs[:3], [1.0, coeffs[3], coeffs[4]], x)
    tol = 5e-4 * max(1.0, np.max(np.abs(ref)))
    if np.max(np.abs(ref - y)) > tol:
        print(f"MISMATCH lfilter {' '.join(f[:7])}: error {np.max(np.abs(ref - y)):.3g}")
        ok = False
    return ok


def check_tp2(d, f):
    rate, cutoff, damp = float(f[1]), float(f[2]), float(f[3])
    coeffs, x, y = load(d, f[4]), load(d, f[5]), load(d, f[6])
    fc = min(cutoff, 0.499 * rate)
    wa = 2 * rate * math.tan(math.pi * fc / rate)
    bz, az = signal.bilinear([1.0], warped([1.0, damp, 1.0], wa), fs=rate)
    bz, az = bz / az[0], az / az[0]
    got_b = coeffs[:3]
    got_a = np.array([1.0, -coeffs[3], -coeffs[4]])
    ok = True
    if not (np.allclose(got_b, bz, rtol=2e-6, atol=1e-7) and np.allclose(got_a, az, rtol=2e-6, atol=1e-7)):
        print(f"MISMATCH tp2 coefficients {' '.join(f[:4])}: got {got_b} {got_a}, want {bz} {az}")
        ok = False
    ref = signal.lfilter(got_b, got_a, x)
    if np.max(np.abs(ref - y)) > 1e-3 * max(1.0, np.max(np.abs(ref))):
        print(f"MISMATCH tp2 lfilter {' '.join(f[:4])}: error {np.max(np.abs(ref - y)):.3g}")
        ok = False
    return ok


def check_src(d, f):
    rin, rout, freq, amp, min_snr, gain_tol = (float(v) for v in f[1:7])
    x, y = load(d, f[7]), load(d, f[8])
    g = math.gcd(int(rin), int(rout))
    up, down = int(rout) // g, int(rin) // g
    t = np.arange(x.size) / rin
    if np.max(np.abs(x - amp * np.sin(2 * math.pi * freq * t))) > 1e-5:
        print("src input is not the stated sine")
        return False
    ys = signal.resample_poly(np.sin(2 * math.pi * freq * t), up, down)
    yc = signal.resample_poly(np.cos(2 * math.pi * freq * t), up, down)
    n = min(y.size, ys.size)
    lo, hi = int(0.1 * n), int(0.9 * n)  # away from start-up and the reference's edges
    basis = np.column_stack([ys[lo:hi], yc[lo:hi]])
    coef, *_ = np.linalg.lstsq(basis, y[lo:hi], rcond=None)
    fit = basis @ coef
    noise = y[lo:hi] - fit
    snr = 10 * math.log10(np.sum(fit ** 2) / max(np.sum(noise ** 2), 1e-30))
    gain_db = 20 * math.log10(math.hypot(*coef) / amp)
    filter_db = 0.0
    if rin > rout:
        # The two-pole anti-alias low-pass: cut-off half the lower rate, damping 0.8, at the input rate.
        wa = 2 * rin * math.tan(math.pi * 0.5 * rout / rin)
        bz, az = signal.bilinear([1.0], warped([1.0, 0.8, 1.0], wa), fs=rin)
        _, h = signal.freqz(bz, az, worN=[freq], fs=rin)
        filter_db = 20 * math.log10(abs(h[0]))
    expected = x.size * rout / rin
    print(f"src {rin:.0f} -> {rout:.0f} Hz, {freq:.0f} Hz sine: SNR {snr:.1f} dB (bound {min_snr:.0f}), "
          f"gain {gain_db:+.3f} dB (filter {filter_db:+.3f}), {y.size} outputs for {expected:.1f} expected")
    ok = snr >= min_snr and abs(gain_db - filter_db) <= gain_tol and abs(y.size - expected) <= 3
    if not ok:
        print("MISMATCH src")
    return ok


def check_realfft(d, f):
    n = int(f[1])
    x, y = load(d, f[2]), load(d, f[3])
    s = np.fft.rfft(x) / n
    want = np.zeros(n)
    want[0] = s[0].real
    if n > 1:
        want[1] = s[n // 2].real
    # Imaginary parts with the forward sign e^(-2 pi i k t / n), as the header documents.
    want[2::2] = s[1:n // 2].real
    want[3::2] = s[1:n // 2].imag
    err = np.max(np.abs(y - want))
    if err > 2e-6 * max(1.0, math.log2(n)):
        print(f"MISMATCH realfft {n}: max error {err:.3g}")
        return False
    return True


def f32(v):
    return float(np.float32(v))


def limiter_reference(rate, release_ms, out_gain, block, left, right):
    """The limiter as described: peak window and held peak, attack/release envelope, near-infinite
    ratio, optional automatic release, safety followers, output gain; single-precision stores."""
    ln2 = math.log(2.0)
    n = int(2.0 * 0.001 * rate + 1.0)
    window = [0.0] * n
    ring_l, ring_r = [0.0] * n, [0.0] * n
    ring_pos = 0
    w_index, held, countdown = 0, 0.0, 0
    env = 1.0  # after reset
    attack = f32(1.0 - math.exp(-ln2 / (1.0 * 0.001 * rate)))
    rel_coeff = f32(math.exp(-ln2 / (release_ms * 0.001 * rate))) if release_ms > 0 else 1.0
    fall = f32(min(1.0, 1.0 - 0.01 ** (1.0 / (0.05 * 44100.0))))
    smoothed = 0.0
    fol_l = fol_r = 0.0
    k = f32(out_gain * 1.0)
    out_l, out_r = [], []
    for start in range(0, len(left), block):
        bl, br = left[start:start + block], right[start:start + block]
        frames = len(bl)
        env_in = [0.0] * frames
        if not (max(abs(v) for v in bl) < 1e-12 and max(abs(v) for v in br) < 1e-12 and max(window) < 1e-12):
            for i in range(frames):
                x = max(abs(bl[i]), abs(br[i]))
                window[w_index] = x
                w_index = (w_index + 1) % n
                countdown -= 1
                if countdown <= 0:
                    held = max(window)
                    countdown = n
                env_in[i] = held
                if x > held:
                    held, countdown = x, n
        for i in range(frames):
            e = env_in[i]
            if e > env:
                env = f32(env + f32((e - env) * attack) + 1e-19)
            else:
                env = f32(e + f32((env - e) * rel_coeff) + 1e-19)
            g = 1.0 if env <= 1.0 else f32(f32(env) ** f32(0.0001 - 1.0))
            l, r = ring_l[ring_pos], ring_r[ring_pos]
            ring_l[ring_pos], ring_r[ring_pos] = bl[i], br[i]
            ring_pos = (ring_pos + 1) % n
            if release_ms <= 1.0 and g != 0.0:
                d = f32(20.0 * math.log10(g))
                t = min(max(d / -24.0, 0.0), 1.0)
                u = f32(1.0 - t)
                target = f32(f32(650.0 * f32(1.0 - f32(7.0 * u / (6.0 * u + 1.0)))) + 0.1 + 1.0)
                smoothed = f32(smoothed + f32((target - smoothed) * (1.0 if target > smoothed else fall)) + 1e-19)
                rel_coeff = f32(math.exp(-ln2 / (smoothed * 0.001 * rate)))
            l, r = f32(l * g), f32(r * g)
            a = abs(l)
            fol_l = a if a > fol_l else f32(fol_l + 1e-24 + (a - fol_l) * 0.0001)
            if fol_l > 1.0:
                l = f32(l / fol_l)
            a = abs(r)
            fol_r = a if a > fol_r else f32(fol_r + 1e-24 + (a - fol_r) * 0.0001)
            if fol_r > 1.0:
                r = f32(r / fol_r)
            out_l.append(l * k)
            out_r.append(r * k)
    return np.array(out_l), np.array(out_r)


def check_limiter(d, f):
    rate, release, gain, block = float(f[1]), float(f[2]), float(f[3]), int(f[4])
    il, ir, ol, orr = (load(d, name) for name in f[5:9])
    want_l, want_r = limiter_reference(rate, release, gain, block, list(il), list(ir))
    err = max(np.max(np.abs(want_l - ol)), np.max(np.abs(want_r - orr)))
    if err > 2e-5:
        worst = int(np.argmax(np.abs(want_l - ol)))
        print(f"MISMATCH limiter {' '.join(f[1:5])}: max error {err:.3g} (left frame {worst}: "
              f"got {ol[worst]:.7g}, want {want_l[worst]:.7g})")
        return False
    return True


def main(d):
    ok = True
    count = 0
    for raw in open(os.path.join(d, "manifest.txt")):
        f = raw.split()
        if not f:
            continue
        count += 1
        check = {"eq": check_eq, "tp2": check_tp2, "src": check_src, "realfft": check_realfft,
                 "limiter": check_limiter}.get(f[0])
        if check is None:
            print("unknown case", raw.strip())
            ok = False
        else:
            ok &= check(d, f)
    print(f"{count} cases checked")
    return 0 if ok and count else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
