#pragma once

#include "core/threads/Thread.h"
#include "effects/convolution/ImpChannelBuffer.h"
#include "platform/ipp/IppTypes.h"

#include <atomic>
#include <cstdint>

// Ring of the spectra of past input partitions. Sized on the main thread; read and written by the
// audio thread and the tail worker, which take turns through the convolver's pass state.
class CCircFFTBuffer
{
public:
    CCircFFTBuffer() = default;
    virtual ~CCircFFTBuffer();
    CCircFFTBuffer(const CCircFFTBuffer&) = delete;
    CCircFFTBuffer& operator=(const CCircFFTBuffer&) = delete;

    bool setNumFFTs(int count, int size);
    float* push_back(const float* spectrum);
    // The slot i partitions back from the newest; get(0) is the newest.
    float* get(int i) const;
    // i = 0 pushes the spectrum and returns the new slot; other i are get(i).
    float* at(const float* spectrum, int i);
    void clear();
    void free();

private:
    float* data = nullptr;
    int slotSize = 0;
    int writeIndex = 0;
    int count = 0;
};

// Uniformly partitioned overlap-add FFT convolution of a stereo signal with a stereo response.
// Zero-latency mode transforms the still incomplete partition on every call; latency mode works once
// per partition and answers two partitions late, optionally with the products on a worker thread.
class CImp_FFTConvolve
{
public:
    // Main thread: plans the FFT when given a response, may start the worker when `threaded`.
    CImp_FFTConvolve(int fftSize, float** data, int length, bool threaded);
    // Main thread: stops the worker by flag, trigger and join.
    ~CImp_FFTConvolve();
    CImp_FFTConvolve(const CImp_FFTConvolve&) = delete;
    CImp_FFTConvolve& operator=(const CImp_FFTConvolve&) = delete;

    // Main thread, before the convolver is handed to the audio thread (the engine swaps whole
    // convolvers by pointer); allocates. False when memory ran out (the convolver is then not ready and
    // does nothing). A length of 0 leaves it ready with no spectra: it passes audio through.
    bool createSliceData(int length, float** data);
    // Main thread, before the hand-over (or once the audio thread let the convolver go).
    void freeSliceData();
    // Audio thread: never allocates or locks. In latency mode with a worker it waits at a partition
    // boundary only for a worker more than a whole partition late.
    void processReplace(const float* inL, const float* inR, float* outL, float* outR, int n,
                        bool zeroLatency);
    // The convolver's owner thread (the audio thread while processing runs); never waits: silences
    // the history at once, keeps the response. What a worker pass in flight still holds is dropped at
    // the next partition boundary, so the output is the same as without the worker.
    void clearBuffer();

    // Any thread. Switching on starts the worker when there is none yet; when it cannot be started the
    // convolver stays unthreaded. Main thread only for `true`.
    void setThreaded(bool on);
    bool isThreaded() const { return threaded.load(); }
    void setOutputScale(float scale) { outputScale = scale; }
    float getOutputScale() const { return outputScale; }
    int getPartitionCount() const { return partitionCount.load(std::memory_order_acquire); }
    int getPartitionLength() const { return partitionLength; }
    bool isReady() const { return ready; }
    bool hasWorker() const { return workerStarted.load(); }
    // Worker passes the audio thread had to do itself because the worker had not started them.
    long getLatePasses() const { return latePasses.load(std::memory_order_relaxed); }
    // Tests only, before processing starts: the worker calls the hook when it wakes (claimed false)
    // and once it holds a pass (claimed true), so a test can make it late at either point.
    using WorkerHook = void (*)(void* data, bool claimed);
    void setWorkerHook(WorkerHook hook, void* data);

private:
    bool setUpTransform();
    static void* multiply_thread(void* self);
    void workerLoop();
    void wakeWorker();
    bool startWorker();
    void stopWorker();
    void releaseBuffers();
    void zeroLatencyStep(const float* const* in, float* const* out, int n);
    void latencyStep(const float* const* in, float* const* out, int n);
    void partitionBoundary();
    void clearNow();
    // The buffers only the audio thread touches, and those the worker's pass uses.
    void clearAudioSide();
    void clearWorkerSide();
    void finishWorkerPass();
    // spectrum accumulator += get(i) x response i, for i in [from, to).
    void addProducts(int from, int to);
    // The worker's share of one period: transform and push the handed-off partition, all K products,
    // the inverse transform.
    void tailPass(Ipp8u* fftWork);
    void forward(const float* src, float* dst, Ipp8u* work);
    void inverse(const float* src, float* dst, Ipp8u* work);

    enum Buffer
    {
        kSubBlock,
        kInputAccumulator,
        kResult,
        kInverseOutput,
        kInputSpectrum,
        kOverlap,
        kSpectrumAccumulator,
        kPreviousResult, // latency mode: the result before, whose upper half is the overlap
        kInputHandoff,   // latency mode: the finished partition the worker transforms
        kBufferCount
    };

    int partitionLength;                // P
    int fftSize;                        // 2P
    int spectrumFloats;                 // CCS floats of one partition spectrum: 2P + 2
    int slotFloats;                     // the same, rounded up for alignment
    std::atomic<int> partitionCount{0}; // K
    float** spectra = nullptr;          // K x 2 (left, right) packed spectra, owned
    Ipp8u* fftSpecMemory = nullptr;
    FFTSpec_R_32f* fftSpec = nullptr;
    Ipp8u* fftWorkAudio = nullptr;  // the audio thread's FFT work area
    Ipp8u* fftWorkWorker = nullptr; // the worker's, so both can transform at once
    float* scratch = nullptr;
    int position = 0;
    CImpChannelBuffer buffers[kBufferCount];
    CCircFFTBuffer* rings[2] = {nullptr, nullptr};
    int productsDone = 0;
    float outputScale;
    bool clearRequested = false;
    std::atomic<bool> stop{false};
    // The worker's pass of the handed-off partition: queued by the audio thread, claimed by the worker
    // (or taken back by the audio thread when the worker has not begun it).
    enum
    {
        kPassIdle,
        kPassQueued,
        kPassRunning
    };
    std::atomic<int> pass{kPassIdle};
    Core::Threads::ThreadHandle worker = nullptr; // main thread only
    std::atomic<bool> workerStarted{false};       // what the audio thread reads
    // The worker sleeps on this count; every partition handed to it moves it on.
    std::atomic<unsigned> wakeCount{0};
    std::atomic<bool> threaded{false};
    // Whether the products of the current partition period belong to the worker; read at each
    // boundary only, so a threading switch never mixes the two ways within one period.
    bool periodOnWorker = false;
    bool ready = true;
    std::atomic<long> latePasses{0};
    std::atomic<WorkerHook> workerHook{nullptr};
    void* workerHookData = nullptr;
    // The input spectrum already holds the whole partition (one step covered it), so the boundary
    // need not transform the accumulator again.
    bool spectrumIsWhole = false;
};
