#pragma once
// The whole vector and FFT layer in one include.

#include "platform/ipp/IppTypes.h"
#include "platform/ipp/IppsFFT.h"
#include "platform/ipp/IppsMemory.h"
#include "platform/ipp/IppsVector.h"
