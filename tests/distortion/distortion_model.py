"""Reference for the distortion effect, written from its description: the shaping table against numpy's
closed form, and the three algorithms in double precision.

manifest.txt lines:
  table FILE
  case NAME level=. gain=dB mix=. tone=Hz algo=. sym=. clip=Hz inL=F inR=F outL=F outR=F
"""
import os
import sys

import numpy as np


def table():
    x = np.arange(32001, dtype=np.float64) / 32001.0
    ax = np.abs(x)
    return 0.28 * (160.0 + ax) * x / (x * x + 1.0 + 159.0 * ax)


T = table()


def lookup(h):
    i = int(32000.0 * h)  # truncation towards zero
    return T[min(i, 32000)] if i >= 0 else -T[min(-i, 32000)]


def coeff(hz):
    return max(20.0, hz) / 22050.0 + 1e-12


def clamp(v, lo, hi):
    return min(max(v, lo), hi)


def run(p, x_l, x_r):
    level, mix, s = p["level"], p["mix"], p["sym"]
    gain = 10.0 ** (0.05 * p["gain"])
    tone, clipc = coeff(p["tone"]), coeff(p["clip"])
    a = abs(s)
    algo = int(p["algo"] + 0.02)
    algo = algo if algo in (1, 2) else 0
    drive = level * level * 125.892586 + 1.0
    scale = 1.0 + 2.981072 * (1.0 - a)
    if s >= 0:
        upper_l, lower_l = 0.063095726 + 0.93690425 * a, -0.063095726 * (1.0 - a)
    else:
        upper_l, lower_l = 0.063095726 * (1.0 - a), -(0.063095726 + 0.93690425 * a)
    out = []
    for x_c in (x_l, x_r):
        ts = cs = 0.0
        y_c = np.empty(len(x_c))
        for n, x in enumerate(x_c):
            x = float(x)
            ts += (x - ts) * tone
            h = x - ts
            if algo == 0:
                w = clamp(level / 0.1, 0.0, 1.0)
                d = h + (lookup(h) - h) * level
                if s > 0:
                    b = a * x + d if x >= 0 else clamp(d + 0.25 * a, -1.0, 0.0)
                else:
                    b = a * x + d if x <= 0 else clamp(d - 0.25 * a, 0.0, 1.0)
                dd = d + (x - d) * (1.0 - w)
                u = (dd + (b - dd) * a) * gain
                cs += (u - cs) * clipc
                y = x + (cs - x) * mix
            elif algo == 1:
                e = 1.0 - 0.875 * level
                f = (19.0 * level + 1.0) * e
                if s > 0:
                    upper, lower = (e * (1 + 3 * a), -e) if h >= 0 else (e, -e * (1 - a))
                else:
                    upper, lower = (e, -e * (1 + 3 * a)) if h <= 0 else (e * (1 - a), -e)
                v = h * f
                v = upper if v > upper else max(v, lower)
                cs += (v * gain - cs) * clipc
                y = x + (cs - x) * mix
            else:
                q = clamp(level / 0.1, -1.0, 1.0) * mix
                v = h * drive
                v = upper_l if v > upper_l else max(v, lower_l)
                cs += (v * scale - cs) * clipc
                y = x + (cs * gain - x) * q
            y_c[n] = y
        out.append(y_c)
    return out


def main(folder):
    bad = 0
    load = lambda f: np.fromfile(os.path.join(folder, f), dtype=np.float32).astype(np.float64)
    for line in open(os.path.join(folder, "manifest.txt")):
        parts = line.split()
        if not parts:
            continue
        if parts[0] == "table":
            got = load(parts[1])
            err = np.max(np.abs(got - T))
            ok = len(got) == 32001 and err < 1e-7
            print(f"table: max error {err:.3g}, T[32000] = {got[-1]:.6f}")
            bad += 0 if ok else 1
            continue
        name = parts[1]
        kv = dict(p.split("=", 1) for p in parts[2:])
        p = {k: float(kv[k]) for k in ("level", "gain", "mix", "tone", "algo", "sym", "clip")}
        exp_l, exp_r = run(p, load(kv["inL"]), load(kv["inR"]))
        got_l, got_r = load(kv["outL"]), load(kv["outR"])
        err = max(np.max(np.abs(exp_l - got_l)), np.max(np.abs(exp_r - got_r)))
        tol = float(kv.get("tol", "5e-5"))
        print(f"{name}: max error {err:.3g}")
        if not err <= tol:
            i = int(np.argmax(np.abs(exp_l - got_l)))
            print(f"  left at {i}: expected {exp_l[i]}, got {got_l[i]}")
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
