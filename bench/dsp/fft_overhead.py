#!/usr/bin/python3
"""Prints the FFT layer's overhead table from `ipp_fft_bench --benchmark_format=csv` output."""
import csv
import sys

for row in csv.DictReader(open(sys.argv[1])):
    if row["name"].startswith("Overhead_") and row.get("fftw_ns"):
        name = row["name"].split("/iterations")[0].replace("Overhead_", "")
        print(f"{name:12s} FFTW {float(row['fftw_ns']):9.0f} ns  layer {float(row['layer_ns']):9.0f} ns  "
              f"{float(row['overhead_pct']):+6.1f}%")
