#pragma once
// Runs a block with the floating-point control word 0x1F80 (all exceptions masked, round to nearest,
// no flush-to-zero, no denormals-are-zero) and gives the caller its own word back afterwards, so the
// block's arithmetic does not depend on the host's settings.

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define ZH_HAVE_MXCSR 1
#endif

namespace Arvo
{

constexpr unsigned kBlockControlWord = 0x1F80;

class ScopedBlockFloatEnvironment
{
public:
    ScopedBlockFloatEnvironment()
    {
#ifdef ZH_HAVE_MXCSR
        saved_ = _mm_getcsr();
        // The six exception flags are status, not control.
        if ((saved_ & ~0x3Fu) != kBlockControlWord)
        {
            _mm_setcsr(kBlockControlWord);
            changed_ = true;
        }
#endif
    }
    ~ScopedBlockFloatEnvironment()
    {
#ifdef ZH_HAVE_MXCSR
        if (changed_) _mm_setcsr(saved_ | (_mm_getcsr() & 0x3Fu));
#endif
    }
    ScopedBlockFloatEnvironment(const ScopedBlockFloatEnvironment&) = delete;
    ScopedBlockFloatEnvironment& operator=(const ScopedBlockFloatEnvironment&) = delete;

private:
    unsigned saved_ = 0;
    bool changed_ = false;
};

} // namespace Arvo
