#!/usr/bin/python3
"""Independent check of the FFT layer against numpy.fft.

manifest lines:
  rfwd LAYOUT N FLAG IN OUT     forward real transform of IN (N floats)
  rinv LAYOUT N FLAG IN OUT     inverse real transform of the packed spectrum IN
  cfwd N FLAG IN OUT            forward complex transform (interleaved)
  cinv N FLAG IN OUT
  mul  LAYOUT N A B OUT         product of two packed spectra
  mulconj LAYOUT N A B OUT      B x conj(A) (the in-place conjugate form)
FLAG: 1 forward / n, 2 inverse / n, 4 both / sqrt n, 8 none.
"""
import os
import sys

import numpy as np


def load(d, name):
    return np.fromfile(os.path.join(d, name), dtype="<f4").astype(np.float64)


def unpack(layout, v, n):
    """Packed real spectrum -> n//2 + 1 complex bins."""
    h = n // 2 + 1
    z = np.zeros(h, dtype=np.complex128)
    if layout == "CCS":
        z = v[0::2][:h] + 1j * v[1::2][:h]
        z[0] = v[0]
        if n % 2 == 0:
            z[-1] = v[n]
        return z
    z[0] = v[0]
    if layout == "Pack":
        pairs = v[1:]
    else:  # Perm
        if n % 2 == 0 and n > 1:
            z[-1] = v[1]
            pairs = v[2:]
        else:
            pairs = v[1:]
    m = (n - 1) // 2
    z[1:1 + m] = pairs[0:2 * m:2] + 1j * pairs[1:2 * m:2]
    if layout == "Pack" and n % 2 == 0 and n > 1:
        z[-1] = v[n - 1]
    return z


def pack(layout, z, n):
    if layout == "CCS":
        out = np.zeros(2 * (n // 2 + 1))
        out[0::2] = z.real
        out[1::2] = z.imag
        out[1] = 0.0
        if n % 2 == 0:
            out[n + 1] = 0.0
        return out
    out = np.zeros(n)
    out[0] = z[0].real
    m = (n - 1) // 2
    base = 1
    if layout == "Perm" and n % 2 == 0 and n > 1:
        out[1] = z[-1].real
        base = 2
    out[base:base + 2 * m:2] = z[1:1 + m].real
    out[base + 1:base + 2 * m:2] = z[1:1 + m].imag
    if layout == "Pack" and n % 2 == 0 and n > 1:
        out[n - 1] = z[-1].real
    return out


def scales(flag, n):
    if flag == 1:
        return 1.0 / n, 1.0
    if flag == 2:
        return 1.0, 1.0 / n
    if flag == 4:
        return 1.0 / np.sqrt(n), 1.0 / np.sqrt(n)
    return 1.0, 1.0


def close(got, want, n, what):
    peak = max(1e-30, np.max(np.abs(want)))
    err = np.max(np.abs(got - want)) if got.size else 0.0
    # Single-precision FFT error grows with log2 n; 4e-7 per stage relative to the peak.
    tol = 4e-7 * max(1.0, np.log2(max(n, 2))) * max(1.0, np.sqrt(n) / 8)
    if got.shape != want.shape or not err <= tol * peak:
        print(f"MISMATCH {what}: max error {err:.3g}, peak {peak:.3g}, tolerance {tol * peak:.3g}")
        return False
    return True


def main(d):
    ok = True
    count = 0
    for raw in open(os.path.join(d, "manifest.txt")):
        f = raw.split()
        if not f:
            continue
        kind = f[0]
        count += 1
        if kind in ("rfwd", "rinv"):
            layout, n, flag = f[1], int(f[2]), int(f[3])
            x, got = load(d, f[4]), load(d, f[5])
            fwd, inv = scales(flag, n)
            if kind == "rfwd":
                want = pack(layout, np.fft.rfft(x) * fwd, n)
            else:
                want = np.fft.irfft(unpack(layout, x, n), n) * n * inv
            ok &= close(got, want, n, raw.strip())
        elif kind in ("cfwd", "cinv"):
            n, flag = int(f[1]), int(f[2])
            x, got = load(d, f[3]), load(d, f[4])
            z = x[0::2] + 1j * x[1::2]
            fwd, inv = scales(flag, n)
            w = np.fft.fft(z) * fwd if kind == "cfwd" else np.fft.ifft(z) * n * inv
            want = np.empty(2 * n)
            want[0::2], want[1::2] = w.real, w.imag
            ok &= close(got, want, n, raw.strip())
        elif kind in ("mul", "mulconj"):
            layout, n = f[1], int(f[2])
            a, b, got = load(d, f[3]), load(d, f[4]), load(d, f[5])
            za, zb = unpack(layout, a, n), unpack(layout, b, n)
            prod = zb * np.conj(za) if kind == "mulconj" else za * zb
            want = pack(layout, prod, n)[: got.size]
            ok &= close(got, want, 4, raw.strip())
        else:
            print("unknown case", raw.strip())
            ok = False
    if count == 0:
        print("no cases")
        ok = False
    print(f"{count} cases checked")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
