#!/usr/bin/python3
"""Independent reference for parameter value texts, written from the rendering rules with Python's own
% formatting. Reads one case per line: unit, minimum, maximum, value (hex floats), flags, then the long
name as the rest of the line; prints one text per line."""
import math
import struct
import sys

NOTE_NAMES = ["C ", "C#", "D ", "D#", "E ", "F ", "F#", "G ", "G#", "A ", "A#", "B "]
UNIT_TEXTS = {0: "ms", 1: "%", 2: "%", 3: "dB", 4: "dB", 5: "Hz"}


def f32(x):
    """Rounds to single precision, as the plug-in computes in floats."""
    return struct.unpack("<f", struct.pack("<f", x))[0]


def percent_of(v, end, scale):
    return 0.0 if end == 0 else f32(f32(v / end) * scale)


def value_text(unit, lo, hi, v, decimals):
    if unit == 1:
        if v >= 0:
            p = percent_of(v, hi, 100)
            sign = "+" if lo < 0 else ""
            return (sign + ("%.2f" if decimals else "%.0f")) % p
        return ("-%.2f" if decimals else "-%.0f") % percent_of(v, lo, 100)
    if unit == 3:
        g = f32(20 * math.log10(v)) if v > 0 else -math.inf
        if g >= 0:
            return ("+%2.2f" if decimals else "+%2.0f") % g
        if g >= -99:
            return ("%2.2f" if decimals else "%2.0f") % g
        return "-oo"
    if unit == 6:
        if v > 0:
            return ("+%2.2f%%" if decimals else "+%2.0f%%") % percent_of(v, hi, 100)
        return ("%2.2f%%" if decimals else "%.0f%%") % percent_of(v, lo, -100)
    if unit == 7:
        whole = math.floor(v) if v > 0 else math.ceil(v)
        cents = int(f32(f32(v - whole) * 100))
        return ("+%i +%i cent" if v > 0 else "%i %i cent") % (whole, cents)
    if unit == 8:
        return "On" if v >= 0.5 else "Off"
    if unit == 9:
        if v > 0:
            return "Right %2.0f" % percent_of(v, hi, 100)
        if v == 0:
            return "Center"
        return "Left %2.0f" % percent_of(v, hi, -100)
    if unit == 12:
        n = math.floor(v)
        return "%s%i" % (NOTE_NAMES[n % 12], n // 12 - 2)
    if unit == 13:
        return "%i" % int(v + 0.02 if v >= 0 else v - 0.02)
    if unit == 14:
        return " 1 : %.2f" % v if v < 10 else " 1 : inf"
    return ("%.1f" if decimals else "%.0f") % v


def main():
    for line in sys.stdin:
        fields = line.rstrip("\n").split(" ", 5)
        unit = int(fields[0])
        lo, hi, v = (float.fromhex(x) for x in fields[1:4])
        flags = int(fields[4])
        name = fields[5] if len(fields) > 5 else ""
        text = value_text(unit, lo, hi, v, not flags & 4)
        if flags & 2:
            text = name + ": " + text
        if flags & 1:
            text += UNIT_TEXTS.get(unit, "")
        print(text)


if __name__ == "__main__":
    main()
