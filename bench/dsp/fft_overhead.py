#!/usr/bin/python3
"""Turns ipp_fft_bench's CSV output (--benchmark_repetitions=N --benchmark_format=csv) into the
layer's overhead against FFTW called directly, from the minimum CPU time of each case."""
import csv
import sys

times = {}
for row in csv.reader(open(sys.argv[1])):
    if row and row[0].strip('"').endswith("_min"):
        times[row[0].strip('"')[:-4]] = float(row[3])
pairs = [("Direct_R2C", "Layer_RToCCS"), ("Direct_R2C", "Layer_RToPack"), ("Direct_C2R", "Layer_PackToR"),
         ("Direct_C2C", "Layer_CToC")]
print("order | " + " | ".join(f"{b} vs {a}" for a, b in pairs))
for order in range(6, 17):
    cells = []
    for a, b in pairs:
        ta, tb = times.get(f"{a}/{order}"), times.get(f"{b}/{order}")
        cells.append(f"{ta:.0f} -> {tb:.0f} ns ({(tb / ta - 1) * 100:+.1f}%)" if ta and tb else "-")
    print(f"2^{order} | " + " | ".join(cells))
