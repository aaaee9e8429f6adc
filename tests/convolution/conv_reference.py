#!/usr/bin/env python3
"""Direct convolution reference: scipy.signal.fftconvolve of a stereo signal with a stereo response.

Usage: conv_reference.py RESPONSE SIGNAL OUT SCALE
All files are float32 little-endian, interleaved left/right; OUT has the signal's length.
"""
import sys

import numpy as np
from scipy.signal import fftconvolve


def main():
    h = np.fromfile(sys.argv[1], dtype='<f4').reshape(-1, 2).astype(np.float64)
    x = np.fromfile(sys.argv[2], dtype='<f4').reshape(-1, 2).astype(np.float64)
    scale = float(sys.argv[4])
    y = np.stack([fftconvolve(x[:, c], h[:, c])[:len(x)] for c in range(2)], axis=1) * scale
    y.astype('<f4').tofile(sys.argv[3])


if __name__ == '__main__':
    main()
