#include "effects/convolution/FFTConvolve.h"

#include "platform/ipp/IppsFFT.h"
#include "platform/ipp/IppsMemory.h"
#include "platform/ipp/IppsVector.h"

#include <cmath>
#include <cstring>
#include <new>

namespace
{
// One spin of a busy wait, kind to the other hardware thread.
inline void relaxCpu()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
} // namespace

namespace
{
// 0.25 x 10^(-14/20) in single precision (0x3D4C509B).
constexpr float kOutputScale = 0.04988156f;

// acc += a x b over `pairs` interleaved complex values (the CCS layout: re, im, re, im, ...).
// The hot loop of both modes; written so the compiler vectorises it, with an AVX2 version where the
// CPU has it (no FMA: both versions give the same bits).
__attribute__((always_inline)) inline void productLoop(float* __restrict acc, const float* __restrict a,
                                                       const float* __restrict b, int pairs)
{
    for (int k = 0; k < pairs; ++k)
    {
        const float ar = a[2 * k], ai = a[2 * k + 1];
        const float br = b[2 * k], bi = b[2 * k + 1];
        acc[2 * k] += ar * br - ai * bi;
        acc[2 * k + 1] += ar * bi + ai * br;
    }
}

void addProductPlain(float* __restrict acc, const float* __restrict a, const float* __restrict b, int pairs)
{
    productLoop(acc, a, b, pairs);
}

__attribute__((target("avx2"))) void addProductAvx2(float* __restrict acc, const float* __restrict a,
                                                    const float* __restrict b, int pairs)
{
    productLoop(acc, a, b, pairs);
}

using ProductFunction = void (*)(float* __restrict, const float* __restrict, const float* __restrict, int);

// Chosen by an ordinary initialiser when the library loads, not by an ifunc resolver: those run
// before the thread sanitizer's runtime is ready and crash it.
ProductFunction chooseProduct()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? &addProductAvx2 : &addProductPlain;
}
const ProductFunction addProductCCS = chooseProduct();
} // namespace

// ---- CCircFFTBuffer ----

CCircFFTBuffer::~CCircFFTBuffer()
{
    free();
}

bool CCircFFTBuffer::setNumFFTs(int newCount, int size)
{
    free();
    if (newCount < 1 || size < 1) return false;
    const int64_t floats = int64_t(newCount) * size;
    if (floats > INT32_MAX) return false;
    data = ippsMalloc_32f(int(floats));
    if (!data) return false;
    ippsZero_32f(data, int(floats));
    count = newCount;
    slotSize = size;
    writeIndex = 0;
    return true;
}

float* CCircFFTBuffer::push_back(const float* spectrum)
{
    if (!data) return nullptr;
    writeIndex = (writeIndex + 1) % count;
    float* slot = data + int64_t(writeIndex) * slotSize;
    std::memcpy(slot, spectrum, sizeof(float) * size_t(slotSize));
    return slot;
}

float* CCircFFTBuffer::get(int i) const
{
    if (!data) return nullptr;
    const int slot = ((count + writeIndex - i) % count + count) % count;
    return data + int64_t(slot) * slotSize;
}

float* CCircFFTBuffer::at(const float* spectrum, int i)
{
    return i == 0 ? push_back(spectrum) : get(i);
}

void CCircFFTBuffer::clear()
{
    if (data) ippsZero_32f(data, count * slotSize);
}

void CCircFFTBuffer::free()
{
    ippsFree(data);
    data = nullptr;
    count = 0;
    slotSize = 0;
    writeIndex = 0;
}

// ---- CImp_FFTConvolve ----

CImp_FFTConvolve::CImp_FFTConvolve(int size, float** data, int length, bool threadedOn)
    : partitionLength(size / 2), fftSize(size), outputScale(kOutputScale)
{
    spectrumFloats = fftSize + 2;
    slotFloats = (spectrumFloats + 15) / 16 * 16;
    rings[0] = new (std::nothrow) CCircFFTBuffer();
    rings[1] = new (std::nothrow) CCircFFTBuffer();
    if (!rings[0] || !rings[1]) ready = false;
    if (threadedOn) setThreaded(true);
    if (data && length > 0) createSliceData(length, data);
}

// Planning a transform the first time on a machine measures it (over a second for the convolver's
// sizes), so a convolver with no response, the one every instance starts with and a host's scan
// creates, never plans one.
bool CImp_FFTConvolve::setUpTransform()
{
    if (fftSpec) return true;
    const int order = int(std::log(double(fftSize)) / std::log(2.0) + 1e-9);
    int specBytes = 0, initBytes = 0, workBytes = 0;
    if (ippsFFTGetSize_R_32f(order, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast, &specBytes, &initBytes,
                             &workBytes) != ippStsNoErr)
        return false;
    if (!fftSpecMemory) fftSpecMemory = ippsMalloc_8u(specBytes);
    if (!fftWorkAudio) fftWorkAudio = ippsMalloc_8u(workBytes > 0 ? workBytes : 1);
    if (!fftWorkWorker) fftWorkWorker = ippsMalloc_8u(workBytes > 0 ? workBytes : 1);
    Ipp8u* init = initBytes > 0 ? ippsMalloc_8u(initBytes) : nullptr;
    if (fftSpecMemory && fftWorkAudio && fftWorkWorker &&
        ippsFFTInit_R_32f(&fftSpec, order, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast, fftSpecMemory, init) !=
            ippStsNoErr)
        fftSpec = nullptr;
    ippsFree(init);
    return fftSpec != nullptr;
}

CImp_FFTConvolve::~CImp_FFTConvolve()
{
    stopWorker();
    releaseBuffers();
    if (spectra)
    {
        for (int i = 0; i < 2 * partitionCount.load(); ++i)
            ippsFree(spectra[i]);
        delete[] spectra;
    }
    delete rings[0];
    delete rings[1];
    ippsFree(fftSpecMemory);
    ippsFree(fftWorkAudio);
    ippsFree(fftWorkWorker);
}

void CImp_FFTConvolve::setThreaded(bool on)
{
    if (on && !worker && !startWorker())
        on = false; // no thread to be had: the audio thread does the products itself
    threaded.store(on);
}

bool CImp_FFTConvolve::startWorker()
{
    stop.store(false);
    worker = Core::Threads::createThread(&CImp_FFTConvolve::multiply_thread, this, -1);
    workerStarted.store(worker != nullptr);
    return worker != nullptr;
}

void CImp_FFTConvolve::stopWorker()
{
    if (!worker) return;
    pass.store(kPassIdle);
    stop.store(true);
    wakeWorker();
    Core::Threads::waitForThreadDone(worker);
    Core::Threads::releaseThreadHandle(worker);
    worker = nullptr;
    workerStarted.store(false);
}

void CImp_FFTConvolve::wakeWorker()
{
    // A futex wake at most: no lock, so the audio thread may call it.
    wakeCount.fetch_add(1);
    wakeCount.notify_one();
}

void* CImp_FFTConvolve::multiply_thread(void* self)
{
    static_cast<CImp_FFTConvolve*>(self)->workerLoop();
    return nullptr;
}

void CImp_FFTConvolve::setWorkerHook(WorkerHook hook, void* data)
{
    workerHookData = data;
    workerHook.store(hook);
}

void CImp_FFTConvolve::workerLoop()
{
    // From 0, not the count as it is now: a partition handed over before this thread first ran is
    // still seen.
    unsigned seen = 0;
    while (!stop.load())
    {
        wakeCount.wait(seen);
        seen = wakeCount.load();
        if (stop.load()) break;
        const WorkerHook hook = workerHook.load();
        if (hook) hook(workerHookData, false);
        // Claimed, not locked: the audio thread may have taken this pass back and done it itself.
        int queued = kPassQueued;
        if (pass.compare_exchange_strong(queued, kPassRunning))
        {
            if (hook) hook(workerHookData, true);
            tailPass(fftWorkWorker);
            pass.store(kPassIdle);
        }
    }
    stop.store(false);
}

void CImp_FFTConvolve::forward(const float* src, float* dst, Ipp8u* work)
{
    ippsFFTFwd_RToCCS_32f(src, dst, fftSpec, work);
}

void CImp_FFTConvolve::inverse(const float* src, float* dst, Ipp8u* work)
{
    ippsFFTInv_CCSToR_32f(src, dst, fftSpec, work);
}

void CImp_FFTConvolve::releaseBuffers()
{
    for (CImpChannelBuffer& b : buffers)
        b.free();
    if (rings[0]) rings[0]->free();
    if (rings[1]) rings[1]->free();
    ippsFree(scratch);
    scratch = nullptr;
}

bool CImp_FFTConvolve::createSliceData(int length, float** data)
{
    freeSliceData();
    releaseBuffers();
    pass.store(kPassIdle);
    productsDone = 0;
    spectrumIsWhole = false;
    // With a worker, the first period is already its own: no input precedes it, so there is no pass to do.
    periodOnWorker = threaded.load() && workerStarted.load();
    if (!rings[0] || !rings[1]) return ready = false;
    if (length <= 0 || !data || !data[0] || !data[1])
        return ready = true; // no response: audio passes through
    // Without a transform the convolver can do nothing.
    if (!setUpTransform()) return ready = false;
    const int P = partitionLength;
    const int K = int((int64_t(length) + P - 1) / P);
    bool ok = true;
    spectra = new (std::nothrow) float*[size_t(2) * K]();
    ok = spectra != nullptr;
    float* block = ok ? ippsMalloc_32f(fftSize) : nullptr;
    ok = ok && block;
    // The response is scaled by 1 / FFT size here, since neither transform scales.
    const float norm = 1.0f / float(fftSize);
    int remaining = length;
    for (int i = 0; ok && i < K; ++i)
    {
        const int take = remaining < P ? remaining : P;
        for (int c = 0; c < 2 && ok; ++c)
        {
            float*& spectrum = spectra[2 * i + c];
            spectrum = ippsMalloc_32f(slotFloats);
            if (!spectrum)
            {
                ok = false;
                break;
            }
            ippsZero_32f(spectrum, slotFloats);
            ippsZero_32f(block, fftSize);
            for (int s = 0; s < take; ++s)
                block[s] = data[c][int64_t(i) * P + s] * norm;
            forward(block, spectrum, fftWorkAudio);
        }
        remaining -= take;
    }
    ippsFree(block);
    if (spectra) partitionCount.store(K, std::memory_order_release);
    if (!ok)
    {
        freeSliceData();
        return ready = false;
    }
    for (int b = 0; b < kBufferCount && ok; ++b)
        ok = buffers[b].alloc(b == kOverlap ? 2 * P + 2 : slotFloats, 2);
    scratch = ok ? ippsMalloc_32f(slotFloats) : nullptr;
    ok = ok && scratch && rings[0]->setNumFFTs(K, slotFloats) && rings[1]->setNumFFTs(K, slotFloats);
    if (!ok)
    {
        releaseBuffers();
        return ready = false;
    }
    ippsZero_32f(scratch, slotFloats);
    return ready = true;
}

void CImp_FFTConvolve::freeSliceData()
{
    if (spectra)
    {
        for (int i = 0; i < 2 * partitionCount.load(); ++i)
            ippsFree(spectra[i]);
        delete[] spectra;
        spectra = nullptr;
    }
    partitionCount.store(0, std::memory_order_release);
    ippsFree(scratch);
    scratch = nullptr;
}

void CImp_FFTConvolve::clearBuffer()
{
    // A pass the worker has not begun is simply dropped. One it is running is left to finish, but the
    // history is silenced now all the same: the audio thread's buffers at once, the pass's buffers and
    // its result at the next partition boundary, before anything reads them. Clearing later, or only in
    // part, would make the output depend on how fast the worker was.
    int queued = kPassQueued;
    pass.compare_exchange_strong(queued, kPassIdle);
    if (pass.load() == kPassRunning)
    {
        clearAudioSide();
        clearRequested = true;
        return;
    }
    clearNow();
}

void CImp_FFTConvolve::finishWorkerPass()
{
    int queued = kPassQueued;
    if (pass.compare_exchange_strong(queued, kPassIdle))
    {
        // The worker never got to this pass: do it here rather than play stale output.
        tailPass(fftWorkAudio);
        latePasses.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // Only a worker more than a whole partition late is still running: its result is due now.
    while (pass.load() == kPassRunning)
        relaxCpu();
}

void CImp_FFTConvolve::clearNow()
{
    clearAudioSide();
    clearWorkerSide();
}

void CImp_FFTConvolve::clearAudioSide()
{
    for (Buffer b : {kSubBlock, kInputAccumulator, kResult, kOverlap, kPreviousResult})
        buffers[b].clear();
}

void CImp_FFTConvolve::clearWorkerSide()
{
    clearRequested = false;
    for (Buffer b : {kInverseOutput, kInputSpectrum, kSpectrumAccumulator, kInputHandoff})
        buffers[b].clear();
    if (rings[0]) rings[0]->clear();
    if (rings[1]) rings[1]->clear();
}

void CImp_FFTConvolve::processReplace(const float* inL, const float* inR, float* outL, float* outR, int n,
                                      bool zeroLatency)
{
    if (!ready || n <= 0) return;
    const int P = partitionLength;
    const bool haveSpectra = partitionCount.load(std::memory_order_relaxed) > 0 && scratch;
    const float* in[2] = {inL, inR};
    float* out[2] = {outL, outR};
    while (n > 0)
    {
        // A step never crosses a partition boundary.
        const int d = P - position;
        const int step = n < d ? n : d;
        if (!haveSpectra)
        {
            for (int c = 0; c < 2; ++c)
                if (out[c] != in[c]) std::memmove(out[c], in[c], sizeof(float) * size_t(step));
        }
        else if (zeroLatency)
            zeroLatencyStep(in, out, step);
        else
            latencyStep(in, out, step);
        for (int c = 0; c < 2; ++c)
        {
            in[c] += step;
            out[c] += step;
        }
        n -= step;
    }
}

void CImp_FFTConvolve::addProducts(int from, int to)
{
    const int pairs = spectrumFloats / 2;
    for (int c = 0; c < 2; ++c)
    {
        float* acc = buffers[kSpectrumAccumulator].channel(c);
        for (int i = from; i < to; ++i)
            addProductCCS(acc, rings[c]->get(i), spectra[2 * i + c], pairs);
    }
}

void CImp_FFTConvolve::zeroLatencyStep(const float* const* in, float* const* out, int n)
{
    const int P = partitionLength;
    const int K = partitionCount.load(std::memory_order_relaxed);
    const int pairs = spectrumFloats / 2;
    if (position == 0)
    {
        buffers[kInputAccumulator].clear();
        for (int c = 0; c < 2; ++c)
        {
            float* acc = buffers[kSpectrumAccumulator].channel(c);
            ippsZero_32f(acc, slotFloats);
            // Pushes the last complete partition's spectrum; older ones lie further back.
            rings[c]->push_back(buffers[kInputSpectrum].channel(c));
            for (int i = 1; i < K; ++i)
                addProductCCS(acc, rings[c]->get(i - 1), spectra[2 * i + c], pairs);
        }
    }
    const bool whole = position == 0 && n == P;
    for (int c = 0; c < 2; ++c)
    {
        float* accIn = buffers[kInputAccumulator].channel(c);
        float* sub = buffers[kSubBlock].channel(c);
        float* spectrum = buffers[kInputSpectrum].channel(c);
        float* acc = buffers[kSpectrumAccumulator].channel(c);
        float* result = buffers[kResult].channel(c);
        const float* overlap = buffers[kOverlap].channel(c);
        std::memcpy(accIn + position, in[c], sizeof(float) * size_t(n));
        // Only the new samples: the sub-blocks' products add up to the whole partition's.
        ippsZero_32f(sub, fftSize);
        std::memcpy(sub + position, in[c], sizeof(float) * size_t(n));
        forward(sub, spectrum, fftWorkAudio);
        addProductCCS(acc, spectrum, spectra[c], pairs);
        inverse(acc, result, fftWorkAudio);
        float* o = out[c];
        for (int s = 0; s < n; ++s)
            o[s] = (overlap[position + s] + result[position + s]) * outputScale;
    }
    spectrumIsWhole = whole;
    position += n;
    if (position == P)
    {
        for (int c = 0; c < 2; ++c)
        {
            if (!spectrumIsWhole)
                forward(buffers[kInputAccumulator].channel(c), buffers[kInputSpectrum].channel(c),
                        fftWorkAudio);
            std::memcpy(buffers[kOverlap].channel(c), buffers[kResult].channel(c) + P,
                        sizeof(float) * size_t(P));
        }
        position = 0;
    }
}

void CImp_FFTConvolve::latencyStep(const float* const* in, float* const* out, int n)
{
    const int P = partitionLength;
    const int K = partitionCount.load(std::memory_order_relaxed);
    for (int c = 0; c < 2; ++c)
    {
        float* accIn = buffers[kInputAccumulator].channel(c);
        const float* overlap = buffers[kPreviousResult].channel(c) + P;
        const float* result = buffers[kResult].channel(c);
        std::memcpy(accIn + position, in[c], sizeof(float) * size_t(n));
        float* o = out[c];
        for (int s = 0; s < n; ++s)
            o[s] = (overlap[position + s] + result[position + s]) * outputScale;
    }
    position += n;
    if (!periodOnWorker)
    {
        // The K products of a period are spread over its samples.
        int e = int(int64_t(position) * K / P);
        if (e > K) e = K;
        if (e > productsDone)
        {
            addProducts(productsDone, e);
            productsDone = e;
        }
    }
    if (position == P) partitionBoundary();
}

void CImp_FFTConvolve::tailPass(Ipp8u* fftWork)
{
    const int K = partitionCount.load(std::memory_order_relaxed);
    for (int c = 0; c < 2; ++c)
    {
        forward(buffers[kInputHandoff].channel(c), buffers[kInputSpectrum].channel(c), fftWork);
        rings[c]->push_back(buffers[kInputSpectrum].channel(c));
    }
    if (K > 0 && spectra) addProducts(0, K);
    for (int c = 0; c < 2; ++c)
    {
        float* acc = buffers[kSpectrumAccumulator].channel(c);
        inverse(acc, buffers[kInverseOutput].channel(c), fftWork);
        ippsZero_32f(acc, slotFloats);
    }
}

void CImp_FFTConvolve::partitionBoundary()
{
    const int K = partitionCount.load(std::memory_order_relaxed);
    position = 0;
    const bool endingOnWorker = periodOnWorker;
    // Threading is read once per boundary; the next period follows that reading throughout.
    const bool nextOnWorker = threaded.load() && workerStarted.load();
    if (endingOnWorker || clearRequested) finishWorkerPass();
    // The pass that ran across a reset worked on the history the reset silenced: its result goes too.
    if (clearRequested) clearWorkerSide();
    if (!endingOnWorker)
    {
        if (productsDone < K) addProducts(productsDone, K);
        for (int c = 0; c < 2; ++c)
        {
            float* acc = buffers[kSpectrumAccumulator].channel(c);
            inverse(acc, buffers[kInverseOutput].channel(c), fftWorkAudio);
            ippsZero_32f(acc, slotFloats);
        }
    }
    productsDone = 0;
    // Result becomes the previous one (its upper half the overlap), the fresh inverse output the
    // result; no copies on the audio thread.
    buffers[kPreviousResult].swap(buffers[kResult]);
    buffers[kResult].swap(buffers[kInverseOutput]);
    // The side that does the next period's products also transforms and pushes this partition.
    if (nextOnWorker)
    {
        buffers[kInputAccumulator].swap(buffers[kInputHandoff]);
        pass.store(kPassQueued);
    }
    else
        for (int c = 0; c < 2; ++c)
        {
            forward(buffers[kInputAccumulator].channel(c), buffers[kInputSpectrum].channel(c), fftWorkAudio);
            rings[c]->push_back(buffers[kInputSpectrum].channel(c));
        }
    periodOnWorker = nextOnWorker;
    if (nextOnWorker) wakeWorker();
}
