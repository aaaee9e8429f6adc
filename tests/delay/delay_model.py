"""The eight-type delay line written from its description, in double precision.

usage: delay_model.py CONFIG IN OUT
CONFIG: key=value lines: type, n, feedback, lpf, hpf, rate, qgain, qwidth, depth, speed, lofi, tapA,
tapB, block, bufsize. IN: left then right input doubles; OUT: left then right output doubles.
"""
import sys
import math
import numpy as np

cfg = {}
for line in open(sys.argv[1]):
    if "=" in line:
        k, v = line.strip().split("=")
        cfg[k] = float(v)
x = np.fromfile(sys.argv[2], dtype="<f8")
frames = len(x) // 2
xl, xr = x[:frames], x[frames:]

fs = cfg["rate"]
n = int(cfg["n"])
fb = cfg["feedback"]
typ = int(cfg["type"])
block = int(cfg["block"])
size = int(cfg["bufsize"])


class Vibrato:
    """Mono step; the sine oscillator in closed form from its reset."""

    def __init__(self, speed, depth):
        self.line = np.zeros(65538)
        self.w = 1
        self.cur = 0.0
        self.sm = 0.0
        self.gain = 1.0
        self.gt = 0.0 if speed <= 0.0101 else 1.0
        d = min(max(depth, 0.0), 1.0)
        self.target = min(65526.0, 0.5 * int(0.05 * fs * d * d))
        self.speed = speed
        self.k = 0

    def step(self, v):
        self.sm += 0.01 * (self.target - self.sm)
        self.gain += 0.00011 * (self.gt - self.gain)
        self.k += 1
        l = math.sin(2 * math.pi * self.speed * self.k / fs)
        self.cur += 0.01 * (self.sm * (1 + l) * self.gain - self.cur)
        self.cur = min(max(self.cur, 0.0), 65536.0)
        h = self.w - self.cur
        if h < 1:
            h += 65535
        k = int(h)
        y = self.line[k - 1] + (h - k) * (self.line[k] - self.line[k - 1])
        self.line[self.w] = v
        self.w += 1
        if self.w == 65536:
            self.line[0] = v
            self.w = 1
        return y


class Peak:
    """Cookbook peaking biquad, direct form I."""

    def __init__(self, f, gain_db, q):
        f = min(max(f, 5.0), 22000.0)
        A = 10 ** (gain_db / 40)
        w0 = 2 * np.pi * f / fs
        alpha = np.sin(w0) / (2 * q)
        c = np.cos(w0)
        a0 = 1 + alpha / A
        self.b = [(1 + alpha * A) / a0, -2 * c / a0, (1 - alpha * A) / a0]
        self.a = [-2 * c / a0, (1 - alpha / A) / a0]
        self.s = [0.0, 0.0, 0.0, 0.0]

    def step(self, v):
        s = self.s
        y = self.b[0] * v + self.b[1] * s[0] + self.b[2] * s[1] - self.a[0] * s[2] - self.a[1] * s[3]
        self.s = [v, s[0], y, s[2]]
        return y


class Reducer:
    def __init__(self, lofi):
        if lofi > 0:
            rate, bits = 1 - lofi, 1.0
        else:
            rate, bits = 1.0, 1 + lofi
        a = 1 - bits
        self.bits = bits
        self.levels = (1 - 501 * a / (500 * a + 1)) * 16000 + 2
        ra = np.float32(0.97 * rate + 0.03)
        b = 1 - ra
        self.step_ = np.float32((1 - 15 * b / (14 * b + 1)) * 0.99 + 0.01)
        self.phase = np.float32(0)
        self.held = [0.0, 0.0]

    def q(self, v):
        if self.bits >= 1:
            return v
        return (np.floor(v * self.levels) if v > 0 else np.ceil(v * self.levels)) / self.levels

    def run(self, *vals):
        ys = [self.q(v) for v in vals]
        self.phase = np.float32(self.phase + self.step_)
        if self.phase >= 1:
            self.phase = np.float32(self.phase - np.floor(self.phase))
            self.held[: len(ys)] = ys
        return self.held[: len(ys)]


def scale(f):
    if f < 100:
        return (f - 10) / 90
    if f > 18000:
        return 1 - (f - 18000) / 4051
    return 1.0


lpf = min(cfg["lpf"], 22000.0)
hpf = min(cfg["hpf"], 22000.0)
lpc, hpc = lpf / (fs / 2), hpf / (fs / 2)
lpf_store, hpf_store = min(lpf, fs / 2), min(hpf, fs / 2)
g, qw = cfg["qgain"], cfg["qwidth"]


class Channel:
    def __init__(self):
        self.vib = Vibrato(cfg["speed"], cfg["depth"])
        self.red = Reducer(cfg["lofi"])
        self.lp_peak = Peak(lpf_store, g * scale(lpf_store) * 2.455, qw)
        self.hp_peak = Peak(hpf_store, g * scale(hpf_store), qw)
        self.lp = 0.0
        self.hp = 0.0

    def loop(self, v, clamp):
        v = self.hp_peak.step(self.lp_peak.step(v))
        if clamp:
            v = min(max(v, -2.0), 2.0)
        self.lp += (v - self.lp) * lpc
        self.hp += (self.lp - self.hp) * hpc
        return self.lp - self.hp


L, R = Channel(), Channel()
buf = np.zeros(size)
w1, w2 = 0, n
outl, outr = np.zeros(frames), np.zeros(frames)
cross = np.zeros(frames)  # right input n + 1 samples late


def run_line(ch, start, length, w, src, dst, lo, hi):
    for i in range(lo, hi):
        v = src[i] if src is not None else 0.0
        y = buf[start + w]
        dst[i] = ch.vib.step(y)
        e = ch.loop(v + fb * y, True)
        buf[start + w] = ch.red.run(e)[0]
        w = (w + 1) % length
    return w


mix = 0.5 * (xl + xr)
# The test hands blocks of uneven length: every third one full, the others half plus 7.
bounds = []
lo = 0
while lo < frames:
    size_k = block if len(bounds) % 3 == 0 else block // 2 + 7
    bounds.append((lo, min(frames, lo + size_k)))
    lo += size_k
for lo, hi in bounds:
    if typ in (0, 4, 5):
        w1 %= n
        src = {0: mix, 4: xl, 5: xr}[typ]
        w1 = run_line(L, 0, n, w1, src, outl, lo, hi)
        outr[lo:hi] = outl[lo:hi]
    elif typ == 1:
        w1 %= n
        w2 = w1
        w1 = run_line(L, 0, n, w1, xl, outl, lo, hi)
        w2 = run_line(R, n, n, w2, xr, outr, lo, hi)
    elif typ in (2, 3):
        w1 %= 2 * n
        w2 = (n + w1) % (2 * n)
        w1 = run_line(L, 0, 2 * n, w1, mix if typ == 3 else xl, outl, lo, hi)
        w2 = run_line(R, 0, 2 * n, w2, None if typ == 3 else xr, outr, lo, hi)
    else:
        if typ == 6:
            len1 = len2 = 2 * n
            w1 %= len1
            w2 = w1
            s2 = 2 * n + 10
        else:
            len1, len2 = int(cfg["tapA"]), int(cfg["tapB"])
            w1 %= len1
            w2 %= len2
            s2 = size // 2
        for i in range(lo, hi):
            y1 = buf[w1]
            y2 = buf[s2 + w2]
            if typ == 6:
                z = xr[i - n - 1] if i - n - 1 >= 0 else 0.0
                x1 = xl[i] + fb * y1
                x2 = fb * (y2 + z)
                outr[i] = z + R.vib.step(y2)
            else:
                x1 = xl[i] + fb * y1
                x2 = xr[i] + fb * y2
                outr[i] = R.vib.step(y2)
            outl[i] = L.vib.step(y1)
            e1, e2 = L.loop(x1, False), R.loop(x2, False)
            e1, e2 = L.red.run(e1, e2)
            buf[w1] = e1
            buf[s2 + w2] = e2
            w1 = (w1 + 1) % len1
            w2 = (w2 + 1) % len2
np.concatenate([outl, outr]).astype("<f8").tofile(sys.argv[3])
