#pragma once
// Real and complex FFTs over FFTW3f, in the packed layouts of the platform signal library.
//
// Set-up (GetSize, Init): main or set-up thread only; it may plan, allocate and take the planner lock.
// Transforms: any thread, the audio thread included; they never allocate, lock or plan.
// Orders 0 to 24 (1 to 16777216 points). The hint is accepted and has no effect.
//
// Real spectra of an n-point transform:
//   Pack: R0, R1, I1, ..., R(n/2-1), I(n/2-1), R(n/2)     n floats (R(n/2) only for even n)
//   Perm: R0, R(n/2), R1, I1, ..., R(n/2-1), I(n/2-1)     n floats
//   CCS:  R0, 0, R1, I1, ..., R(n/2), 0                    n + 2 floats
// The forward transform is e^(-2 pi i k t / n); scaling follows the flag given to Init.
// Source and destination may be the same buffer; any alignment works (aligned ones avoid a copy).
// pBuffer is the work buffer of the size GetSize reported; a null pBuffer uses one inside the
// set-up, which is then not to be shared between threads.

#include "platform/ipp/IppTypes.h"

IppStatus ippsFFTGetSize_R_32f(int order, int flag, IppHintAlgorithm hint, int* pSpecSize,
                               int* pSpecBufferSize, int* pBufferSize);
IppStatus ippsFFTInit_R_32f(FFTSpec_R_32f** ppFFTSpec, int order, int flag, IppHintAlgorithm hint,
                            Ipp8u* pSpec, Ipp8u* pSpecBuffer);

IppStatus ippsFFTFwd_RToPack_32f(const Ipp32f* pSrc, Ipp32f* pDst, const FFTSpec_R_32f* pFFTSpec,
                                 Ipp8u* pBuffer);
IppStatus ippsFFTInv_PackToR_32f(const Ipp32f* pSrc, Ipp32f* pDst, const FFTSpec_R_32f* pFFTSpec,
                                 Ipp8u* pBuffer);
IppStatus ippsFFTFwd_RToPerm_32f(const Ipp32f* pSrc, Ipp32f* pDst, const FFTSpec_R_32f* pFFTSpec,
                                 Ipp8u* pBuffer);
IppStatus ippsFFTInv_PermToR_32f(const Ipp32f* pSrc, Ipp32f* pDst, const FFTSpec_R_32f* pFFTSpec,
                                 Ipp8u* pBuffer);
IppStatus ippsFFTFwd_RToCCS_32f(const Ipp32f* pSrc, Ipp32f* pDst, const FFTSpec_R_32f* pFFTSpec,
                                Ipp8u* pBuffer);
IppStatus ippsFFTInv_CCSToR_32f(const Ipp32f* pSrc, Ipp32f* pDst, const FFTSpec_R_32f* pFFTSpec,
                                Ipp8u* pBuffer);
IppStatus ippsFFTFwd_RToPack_32f_I(Ipp32f* pSrcDst, const FFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer);
IppStatus ippsFFTInv_PackToR_32f_I(Ipp32f* pSrcDst, const FFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer);
IppStatus ippsFFTFwd_RToPerm_32f_I(Ipp32f* pSrcDst, const FFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer);
IppStatus ippsFFTInv_PermToR_32f_I(Ipp32f* pSrcDst, const FFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer);
IppStatus ippsFFTFwd_RToCCS_32f_I(Ipp32f* pSrcDst, const FFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer);
IppStatus ippsFFTInv_CCSToR_32f_I(Ipp32f* pSrcDst, const FFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer);

IppStatus ippsFFTGetSize_C_32fc(int order, int flag, IppHintAlgorithm hint, int* pSpecSize,
                                int* pSpecBufferSize, int* pBufferSize);
IppStatus ippsFFTInit_C_32fc(FFTSpec_C_32fc** ppFFTSpec, int order, int flag, IppHintAlgorithm hint,
                             Ipp8u* pSpec, Ipp8u* pSpecBuffer);
IppStatus ippsFFTFwd_CToC_32fc(const Ipp32fc* pSrc, Ipp32fc* pDst, const FFTSpec_C_32fc* pFFTSpec,
                               Ipp8u* pBuffer);
IppStatus ippsFFTInv_CToC_32fc(const Ipp32fc* pSrc, Ipp32fc* pDst, const FFTSpec_C_32fc* pFFTSpec,
                               Ipp8u* pBuffer);
IppStatus ippsFFTFwd_CToC_32fc_I(Ipp32fc* pSrcDst, const FFTSpec_C_32fc* pFFTSpec, Ipp8u* pBuffer);
IppStatus ippsFFTInv_CToC_32fc_I(Ipp32fc* pSrcDst, const FFTSpec_C_32fc* pFFTSpec, Ipp8u* pBuffer);

// The transform length of a set-up, 0 for null.
int ippsFFTGetLength_R_32f(const FFTSpec_R_32f* pFFTSpec);
int ippsFFTGetLength_C_32fc(const FFTSpec_C_32fc* pFFTSpec);
