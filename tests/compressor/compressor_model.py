"""Reference model of the look-ahead compressor, written from its description, in double precision.

Reads manifest.txt in the folder given as the only argument. Each line:
  case NAME fs=RATE W=LOOKAHEAD block=MAX blocks=N1,N2,.. inL=F inR=F scL=F scR=F outL=F outR=F ev=B:ID:V,..
Events are applied before block B; ids 0 threshold, 1 ratio, 2 attack, 3 release, 6 mix,
100 auto-gain, 101 auto-release, 102 side-chain. Exits non-zero on a mismatch.
"""
import math
import os
import sys

import numpy as np


def coeff(ms, fs):
    n = ms * fs * 0.001
    return 0.0 if n <= 0 else 0.01 ** (1.0 / n)


class Model:
    def __init__(self, fs, w, block):
        self.fs = fs
        self.w = w
        self.block = block
        self.ar_time = 0.0
        self.ar_rise = 1.0
        self.ar_fall = coeff(50.0, fs)
        self.env = 0.0
        self.att_ms, self.rel_ms = 5.0, 50.0
        self.coeffs()
        self.g = 1.0  # unity after a reset
        self.thr_t = self.thr = 1.0
        self.slope_t = self.slope = 2.0
        self.mix_t = self.mix = 0.0
        self.K = 1.0
        self.A = 1.0
        self.window = [0.0] * w
        self.pos = 0
        self.held = 0.0
        self.count = -1
        self.autogain = self.autorelease = self.sidechain = False
        self.dl = [0.0] * w
        self.dr = [0.0] * w
        self.ddl = [0.0] * w
        self.ddr = [0.0] * w

    def coeffs(self):
        self.att = coeff(self.att_ms, self.fs)
        self.rel = coeff(self.rel_ms, self.fs)
        self.gatt, self.grel = self.att, self.rel

    def static(self):
        self.K = self.thr ** (1.0 - self.slope)
        self.A = max(1.0, (1.0 / self.K + 0.9) * 0.5263158 * 0.75) if self.autogain else 1.0

    def set(self, pid, v):
        if pid == 0:
            self.thr_t = v
            self.static()
        elif pid == 1:
            self.slope_t = 1.0 / 10000.0 if v == 10.0 else 1.0 / v
            self.static()
        elif pid == 2:
            self.att_ms = v
            self.coeffs()
        elif pid == 3:
            self.rel_ms = v
            self.coeffs()
        elif pid == 6:
            self.mix_t = v
        elif pid == 100:
            self.autogain = v > 0.5
            self.static()
        elif pid == 101:
            self.autorelease = v > 0.5
        elif pid == 102:
            self.sidechain = v > 0.5

    @staticmethod
    def delay(x, line):
        joined = line + list(x)
        n = len(x)
        line[:] = joined[n:]
        return joined[:n]

    def block_run(self, ol, orr, sl, sr, dl, dr):
        n = len(ol)
        smooth = True
        if abs(self.thr - self.thr_t) <= 0.001:
            self.thr = self.thr_t
            if abs(self.slope - self.slope_t) <= 0.0001:
                self.slope = self.slope_t
                if abs(self.mix - self.mix_t) <= 0.001:
                    self.mix = self.mix_t
                    smooth = False
        if not smooth:
            self.static()
        srcl, srcr = (sl, sr) if self.sidechain else (ol, orr)
        det = [0.0] * n
        peaks = [max(abs(a), abs(b)) for a, b in zip(srcl, srcr)]
        if not (max(peaks) < 1e-12 and max(self.window) < 1e-12):
            for i, p in enumerate(peaks):
                self.window[self.pos] = p
                self.pos = (self.pos + 1) % self.w
                self.count -= 1
                if self.count <= 0:
                    self.held = max(self.window)
                    self.count = self.w
                det[i] = self.held
                if p > self.held:
                    self.held = p
                    self.count = self.w
        ol = self.delay(ol, self.dl)
        orr = self.delay(orr, self.dr)
        dl = self.delay(dl, self.ddl)
        dr = self.delay(dr, self.ddr)
        out_l, out_r = [], []
        for i in range(n):
            if smooth:
                self.thr += (self.thr_t - self.thr) * 0.005
                self.slope += (self.slope_t - self.slope) * 0.005
                self.mix += (self.mix_t - self.mix) * 0.005
                self.static()
            x = det[i]
            self.env = x + (self.env - x) * (self.att if x > self.env else self.rel)
            g = self.env ** (self.slope - 1.0) * self.K if self.env > self.thr else 1.0
            self.g = g + (self.g - g) * (self.gatt if self.g > g else self.grel)
            if self.autorelease and self.g != 0.0:
                r = 8.685889638065037 * math.log(self.g)
                m = 1.0 - min(max(r / -48.0, 0.0), 1.0)
                t = (1.0 - 6.0 * m / (5.0 * m + 1.0)) * 200.0 + 1.1
                self.ar_time += (t - self.ar_time) * (self.ar_rise if t > self.ar_time else self.ar_fall)
                self.rel = self.grel = coeff(self.ar_time, self.fs)
            wl = ol[i] * self.A * self.g
            wr = orr[i] * self.A * self.g
            out_l.append(dl[i] + (wl - dl[i]) * self.mix)
            out_r.append(dr[i] + (wr - dr[i]) * self.mix)
        return out_l, out_r


def main(folder):
    failures = 0
    with open(os.path.join(folder, "manifest.txt")) as f:
        lines = [l.split() for l in f if l.strip()]
    load = lambda name: np.fromfile(os.path.join(folder, name), dtype=np.float32).astype(np.float64)
    for parts in lines:
        name = parts[1]
        kv = dict(p.split("=", 1) for p in parts[2:])
        m = Model(float(kv["fs"]), int(kv["W"]), int(kv["block"]))
        events = {}
        for e in filter(None, kv.get("ev", "").split(",")):
            b, pid, v = e.split(":")
            events.setdefault(int(b), []).append((int(pid), float(v)))
        sig = {k: load(kv[k]) for k in ("inL", "inR", "scL", "scR")}
        got_l, got_r = load(kv["outL"]), load(kv["outR"])
        exp_l, exp_r = [], []
        start = 0
        for b, n in enumerate(int(x) for x in kv["blocks"].split(",")):
            for pid, v in events.get(b, []):
                m.set(pid, v)
            s = slice(start, start + n)
            # Blocks above the block size run in pieces, as in the engine.
            for p0 in range(s.start, s.stop, m.block):
                q = slice(p0, min(p0 + m.block, s.stop))
                l, r = m.block_run(list(sig["inL"][q]), list(sig["inR"][q]), list(sig["scL"][q]),
                                   list(sig["scR"][q]), list(sig["inL"][q]), list(sig["inR"][q]))
                exp_l += l
                exp_r += r
            start += n
        exp = np.array([exp_l, exp_r])
        got = np.array([got_l[: len(exp_l)], got_r[: len(exp_r)]])
        err = np.max(np.abs(exp - got))
        scale = max(1.0, np.max(np.abs(exp)))
        tol = float(kv.get("tol", "2e-4"))
        if not (err <= tol * scale) or len(got_l) != len(exp_l):
            i = int(np.argmax(np.max(np.abs(exp - got), axis=0)))
            print(f"{name}: max error {err:.3g} at {i}: expected {exp[:, i]}, got {got[:, i]}")
            failures += 1
        else:
            print(f"{name}: ok (max error {err:.3g})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
