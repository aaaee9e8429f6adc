#pragma once
// Value types, status codes and flags of the vector and FFT layer (our stand-in for the
// platform signal library, built on FFTW3f).

#include <cstdint>

using Ipp8u = unsigned char;
using Ipp32f = float;
using Ipp64f = double;
using IppStatus = int;

struct Ipp32fc
{
    Ipp32f re;
    Ipp32f im;
};

enum : IppStatus
{
    ippStsNoErr = 0,
    ippStsSizeErr = -6,
    ippStsNullPtrErr = -8,
    ippStsMemAllocErr = -9,
    ippStsFftOrderErr = -15,
    ippStsFftFlagErr = -16,
    ippStsContextMatchErr = -17,
};

enum IppHintAlgorithm
{
    ippAlgHintNone = 0,
    ippAlgHintFast = 1,
    ippAlgHintAccurate = 2,
};

// Normalisation flags of the FFT set-ups: exactly one of them.
enum : int
{
    IPP_FFT_DIV_FWD_BY_N = 1,
    IPP_FFT_DIV_INV_BY_N = 2,
    IPP_FFT_DIV_BY_SQRTN = 4,
    IPP_FFT_NODIV_BY_ANY = 8,
};

// Opaque FFT set-ups; they live in memory the caller allocates (see ippsFFTGetSize_*).
struct FFTSpec_R_32f;
struct FFTSpec_C_32fc;
using IppsFFTSpec_R_32f = FFTSpec_R_32f;
using IppsFFTSpec_C_32fc = FFTSpec_C_32fc;
