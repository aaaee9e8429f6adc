#!/usr/bin/env python3
"""Independent float32 simulation of the comb and all-pass reverb model, written from its description:
pre-delay glide through a fractional ring, one-pole high-pass colour, eight damped combs and four
all-passes per side (with swept lines in the modulated form), the silence count and two cookbook
peaking sections. Every operation is rounded to float32 where the model works in float, so the result
must match sample for sample. Also measures decay times (energy decay curves) of impulse responses.

manifest lines:
  sim NAME variant=plain|modulated room=.. damp=.. wet=.. dry=.. width=.. hp=.. pre=.. depth=.. offset=..
      block=.. inL=F inR=F outL=F outR=F tail=F   (tail: hasTail after each block as floats 0/1)
  decay NAME gain=G damp=D loops=L1,L2,.. tol=fraction out=F   (comb gain, damping, loop lengths in samples)
"""
import math
import sys

import numpy as np

f32 = np.float32
RATE = 44100.0
COMBS = [1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617]
ALLPASSES = [556, 441, 341, 225]
SPREAD = 23
LINE_CAP = 2000


def read(d, name):
    return np.fromfile(f"{d}/{name}", dtype=np.float32)


def peaking(freq, bw, gain_db):
    w0 = 2.0 * math.pi * freq / RATE
    s, c = math.sin(w0), math.cos(w0)
    alpha = s * math.sinh(math.log(2.0) / 2.0 * bw * w0 / s)
    a = 10.0 ** (gain_db / 40.0)
    b0, b1, b2 = 1 + alpha * a, -2 * c, 1 - alpha * a
    a0, a1, a2 = 1 + alpha / a, -2 * c, 1 - alpha / a
    return [f32(v / a0) for v in (b0, b1, b2, a1, a2)]


class Line:
    """Fractional ring of `cap` samples, vectorised over several lines; read before write."""

    def __init__(self, count, cap):
        self.cap = cap
        self.buf = np.zeros((count, cap + 2), dtype=np.float32)
        self.w = np.zeros(count, dtype=np.int64)
        self.rows = np.arange(count)

    def step(self, x, d):
        d = np.where(d > self.cap, f32(self.cap - 1), d).astype(np.float32)
        h = self.w.astype(np.float64) - d.astype(np.float64)
        h = np.where(h < 1.0, h + self.cap, h)
        h = np.maximum(h, 1.0)
        k = h.astype(np.int64)
        frac = (h - k).astype(np.float32)
        lo = self.buf[self.rows, k - 1]
        y = lo + frac * (self.buf[self.rows, k] - lo)
        self.buf[self.rows, self.w] = x
        wrap = self.w + 1 > self.cap
        self.buf[self.rows[wrap], 0] = self.buf[self.rows[wrap], self.cap]
        self.w = np.where(wrap, 1, self.w + 1)
        return y


def simulate(p, inL, inR, block):
    modulated = p["variant"] == "modulated"
    # Constructor state, then the setters in the test's order.
    room, damp, wet, dry, width = f32(0.84), f32(0.2), f32(1.0), f32(0.0), f32(1.0)
    room = f32(0.28) * f32(p["room"]) + f32(0.7)
    damp = f32(0.4) * f32(p["damp"])
    wet = f32(p["wet"])
    dry = f32(p["dry"])
    width = f32(p["width"])
    hp = f32(min(max(f32(p["hp"]) * f32(p["hp"]), 0.0), 1.0))
    target = f32(max(int(p["pre"]), 0))
    # The tail outlasts the pre-delay and the way to the first echo (shortest comb, its swept line).
    first_echo = 1 + COMBS[0] + (51 if modulated else 0)
    threshold = min(max(int(p["pre"]), 0), 44100 + (0 if modulated else 1)) + first_echo + 100
    depth = f32(p["depth"])
    offset = f32(p["offset"])
    wet1 = wet * (f32(0.5) * width + f32(0.5))
    wet2 = wet * f32(0.5) * (f32(1.0) - width)
    d1, d2, fb = damp, f32(1.0) - damp, room

    lengths = np.array(COMBS + [c + SPREAD for c in COMBS])
    starts = np.concatenate(([0], np.cumsum(lengths)[:-1]))
    cbuf = np.zeros(int(lengths.sum()), dtype=np.float32)
    cidx = np.zeros(16, dtype=np.int64)
    store = np.zeros(16, dtype=np.float32)
    ap_len = [np.array([a, a + SPREAD]) for a in ALLPASSES]
    ap_buf = [np.zeros((2, a + SPREAD), dtype=np.float32) for a in ALLPASSES]
    ap_idx = [np.zeros(2, dtype=np.int64) for _ in ALLPASSES]
    sides = np.arange(2)

    inc = f32(2.0 * math.pi * float(f32(2.33333)) / RATE)
    comb_off = np.array([int(f32(i) * offset) for i in range(8)] * 2, dtype=np.float64)
    ap_off = [int(f32(j) * offset) for j in range(4)]
    comb_line = Line(16, LINE_CAP) if modulated else None
    ap_line = [Line(2, LINE_CAP) for _ in ALLPASSES] if modulated else None
    comb_delay = np.full(16, 2.0)
    comb_counter, comb_updates = 0, 0
    ap_delay = [np.full(2, 2.0) for _ in ALLPASSES]
    ap_counter = 0

    pre_buf = np.zeros(44100 + 2 + (0 if modulated else 1), dtype=np.float32)
    pre_cap = 44100 + (0 if modulated else 1)
    pre_w = 0
    current = f32(0.0)
    h_state = f32(0.0)
    lo = peaking(float(f32(250.0)), float(f32(0.2)), -5.0)
    hi = peaking(float(f32(14000.0)), float(f32(0.6)), 5.0)
    st = [np.zeros((4, 2), dtype=np.float32), np.zeros((4, 2), dtype=np.float32)]
    silence = 0
    n = len(inL)
    outL = np.zeros(n, dtype=np.float32)
    outR = np.zeros(n, dtype=np.float32)
    tails = []
    tiny = f32(1e-19)
    for i in range(n):
        x = (inL[i] + inR[i]) * f32(0.015)
        if not abs(x) <= f32(1e6):
            x = f32(0.0)
        e = x
        if target > 0:
            current = f32(float(current) + 1e-24 + (float(target) - float(current)) * 0.005)
            d = current if current <= pre_cap else f32(pre_cap - 1)
            hpos = pre_w - float(d)
            if hpos < 1.0:
                hpos += pre_cap
            hpos = max(hpos, 1.0)
            k = int(hpos)
            e = pre_buf[k - 1] + f32(hpos - k) * (pre_buf[k] - pre_buf[k - 1])
            pre_buf[pre_w] = x
            if pre_w + 1 > pre_cap:
                pre_w = 1
                pre_buf[0] = pre_buf[pre_cap]
            else:
                pre_w += 1
        u = e
        if hp > 0:
            h_state = h_state + tiny + (e - h_state) * hp
            u = e - h_state

        pos = starts + cidx
        y = cbuf[pos]
        store = y * d2 + store * d1 + tiny
        fed = u + store * fb
        if modulated:
            comb_counter += 1
            if comb_counter > 88:
                comb_counter = 0
                phase = (comb_off + comb_updates * 89.0) * float(inc)
                comb_delay = np.maximum(10.0, (20.0 * np.sin(phase) + 20.0) * float(depth) + 10.0)
                comb_updates += 1
            fed = comb_line.step(fed, comb_delay.astype(np.float32))
        cbuf[pos] = fed
        cidx = np.where(cidx + 1 >= lengths, 0, cidx + 1)
        s = np.array([np.add.accumulate(y[:8])[-1], np.add.accumulate(y[8:])[-1]], dtype=np.float32)

        if modulated:
            ap_counter += 1
        for j in range(4):
            if modulated and ap_counter % 88 == 0:
                ph = f32(f32(ap_off[j] + ap_counter) * inc)
                ap_delay[j] = np.full(2, max(2.0, (10.0 * math.sin(float(ph)) + 10.0) * float(depth) + 2.0))
            b = ap_buf[j][sides, ap_idx[j]] + (f32(1e-18) if modulated else tiny)
            v = s + b * f32(0.5)
            if modulated:
                v = ap_line[j].step(v, ap_delay[j].astype(np.float32))
            ap_buf[j][sides, ap_idx[j]] = v
            ap_idx[j] = np.where(ap_idx[j] + 1 >= ap_len[j], 0, ap_idx[j] + 1)
            s = b - s

        if abs(float(s[0])) > 1e-10 or abs(float(s[1])) > 1e-10:
            silence = 0
        else:
            silence += 1

        for c, sec in ((lo, st[0]), (hi, st[1])):
            yv = c[0] * s + c[1] * sec[0] + c[2] * sec[1] - c[3] * sec[2] - c[4] * sec[3] + f32(1e-24)
            sec[1] = sec[0]
            sec[0] = s
            sec[3] = sec[2]
            sec[2] = yv
            s = yv
        outL[i] = wet1 * s[0] + wet2 * s[1] + inL[i] * dry
        outR[i] = wet1 * s[1] + wet2 * s[0] + inR[i] * dry
        if (i + 1) % block == 0 or i + 1 == n:
            tails.append(1.0 if silence < threshold else 0.0)
    return outL, outR, np.array(tails, dtype=np.float32)


def edc_t60(e, step=1):
    """T60 from an energy decay curve's -5 .. -35 dB span (T30 times two); e holds every step-th sample."""
    db = 10.0 * np.log10(e / e[0] + 1e-300)
    t5 = np.argmax(db <= -5.0)
    t35 = np.argmax(db <= -35.0)
    slope = np.polyfit(np.arange(t5, t35) * step / RATE, db[t5:t35], 1)[0]
    return -60.0 / slope


def main():
    d = sys.argv[1]
    ok = True
    for line in open(f"{d}/manifest.txt"):
        parts = line.split()
        if not parts:
            continue
        kind, name = parts[0], parts[1]
        p = dict(kv.split("=", 1) for kv in parts[2:])
        if kind == "sim":
            inL, inR = read(d, p["inL"]), read(d, p["inR"])
            eL, eR, eT = simulate(p, inL, inR, int(p["block"]))
            gL, gR, gT = read(d, p["outL"]), read(d, p["outR"]), read(d, p["tail"])
            peak = max(float(np.max(np.abs(eL))), float(np.max(np.abs(eR))), 1e-30)
            err = max(float(np.max(np.abs(eL - gL))), float(np.max(np.abs(eR - gR)))) / peak
            tails_ok = len(eT) == len(gT) and bool(np.all(eT == gT))
            good = err <= 1e-5 and tails_ok
            print(f"{name}: max error {err:.3g} of peak {peak:.3g}, tail flags {'match' if tails_ok else 'DIFFER'}")
            if not tails_ok:
                diff = np.nonzero(eT != gT)[0] if len(eT) == len(gT) else []
                print(f"  tail flags differ at blocks {list(diff[:10])} (expected {eT[diff[:10]]})")
            ok &= good
        elif kind == "decay":
            y = read(d, p["out"]).astype(np.float64)
            t60 = edc_t60(np.cumsum((y**2)[::-1])[::-1])
            # Each comb's energy at frequency w falls by (gain * |D(w)|)^2 per loop, D the damping low-pass
            # y (1 - d) / (1 - d z^-1); parallel combs and frequencies (weighted by the wet peaking sections)
            # add their energy envelopes, whose backward integral is the decay curve.
            g, damp = float(p["gain"]), float(p.get("damp", "0"))
            loops = [float(v) for v in p["loops"].split(",")]
            w = np.linspace(0.0, math.pi, 96)
            z = np.exp(-1j * w)
            loop_gain = g * np.abs((1.0 - damp) / (1.0 - damp * z))
            weight = np.ones_like(w)
            for c in (peaking(250.0, float(f32(0.2)), -5.0), peaking(14000.0, float(f32(0.6)), 5.0)):
                b0, b1, b2, a1, a2 = (float(v) for v in c)
                weight *= np.abs((b0 + b1 * z + b2 * z * z) / (1.0 + a1 * z + a2 * z * z)) ** 2
            step = 16  # the envelopes are smooth: every 16th sample is enough
            n = np.arange(0, len(y), step)[:, None]
            envelope = sum((weight * loop_gain ** (2.0 * n / L)).sum(axis=1) for L in loops)
            model = np.cumsum(envelope[::-1])[::-1]
            want, tol = edc_t60(model, step), float(p["tol"])
            good = abs(t60 - want) <= tol * want
            print(f"{name}: T60 {t60:.3f} s from the decay curve, {want:.3f} s from the parameters")
            ok &= good
    sys.exit(0 if ok else 1)


main()
