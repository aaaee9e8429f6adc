/*
 * Builds real and complex FFT set-ups through one template; the two public functions differ only
 * in the size query and initialiser they pass. The sizes are queried first, then the blocks are
 * allocated, and the outputs are filled only once initialisation has succeeded.
 */
#include "dsp/FFTSetup.h"

#include "platform/ipp/IppsMemory.h"

namespace Core
{
namespace
{
template <typename Spec, typename GetSize, typename Init>
void initAlloc(Spec** spec, int order, int flag, IppHintAlgorithm hint, unsigned char** work, GetSize getSize,
               Init init)
{
    // With either output pointer missing, nothing is written, not even null to the other one.
    if (!spec || !work) return;
    *spec = nullptr;
    *work = nullptr;
    int specSize = 0, initSize = 0, workSize = 0;
    if (getSize(order, flag, hint, &specSize, &initSize, &workSize) != ippStsNoErr) return;
    Ipp8u* specMemory = ippsMalloc_8u(specSize);
    Ipp8u* initMemory = initSize > 0 ? ippsMalloc_8u(initSize) : nullptr;
    // A work size of 0 is valid and leaves the work pointer null on success, so only the spec
    // pointer tells success from failure.
    Ipp8u* workMemory = workSize > 0 ? ippsMalloc_8u(workSize) : nullptr;
    bool ok = specMemory && (initSize == 0 || initMemory) && (workSize == 0 || workMemory);
    if (ok)
    {
        if (workMemory) ippsZero_8u(workMemory, workSize);
        Spec* made = nullptr;
        ok = init(&made, order, flag, hint, specMemory, initMemory) == ippStsNoErr;
        // The caller frees the FFT set-up by the pointer it gets: it must be the block's start.
        ok = ok && reinterpret_cast<Ipp8u*>(made) == specMemory;
        if (ok)
        {
            *spec = made;
            *work = workMemory;
        }
    }
    // Needed only while init runs, so it is released on success and failure alike.
    ippsFree(initMemory);
    if (!ok)
    {
        ippsFree(specMemory);
        ippsFree(workMemory);
    }
}
} // namespace

void my_ippsFFTInitAlloc_R_32f(FFTSpec_R_32f** spec, int order, int flag, IppHintAlgorithm hint,
                               unsigned char** workBuffer)
{
    initAlloc(spec, order, flag, hint, workBuffer, ippsFFTGetSize_R_32f, ippsFFTInit_R_32f);
}

void my_ippsFFTInitAlloc_C_32fc(FFTSpec_C_32fc** spec, int order, int flag, IppHintAlgorithm hint,
                                unsigned char** workBuffer)
{
    initAlloc(spec, order, flag, hint, workBuffer, ippsFFTGetSize_C_32fc, ippsFFTInit_C_32fc);
}
} // namespace Core
