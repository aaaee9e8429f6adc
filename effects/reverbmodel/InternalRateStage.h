#pragma once
// Runs an engine at the fixed 44100 Hz of the reverb model whatever the host rate: two converters take
// the host block to 44100 Hz, the engine works on the stage's own buses, two converters bring the result
// back as exactly the host's frame count.

#include "core/plugin/AudioBus.h"
#include "dsp/BlockPieces.h"
#include "dsp/SampleRateConvert.h"
#include "dsp/SampleRates.h"

#include <algorithm>
#include <cmath>
#include <cstring>

class CInternalRateStage
{
public:
    static constexpr float kInternalRate = DSP::kEngineRate;
    // A host sample beyond +40 dBFS is no signal but something the shell clamped (it passes up to
    // +-1000): a room would ring with it for many seconds. Such samples, and non-finite ones, enter as 0.
    static constexpr float kMaxSignal = 100.0f;

    // Set-up thread: both sides at 44100 Hz, no buffers until setBlockSize.
    CInternalRateStage();
    CInternalRateStage(const CInternalRateStage&) = delete;
    CInternalRateStage& operator=(const CInternalRateStage&) = delete;

    // Set-up thread, not while processing. A rate that cannot be one is refused (false); the caller then
    // sizes the buffers again with setBlockSize.
    bool setHostRate(float rate);
    // Set-up thread, not while processing (allocates): buffers for host blocks of up to hostBlock frames.
    // false when memory is short; the stage then passes its input through untouched.
    bool setBlockSize(long hostBlock);
    // Audio thread allowed: clears the converters' filters, histories and queues.
    void suspend();

    float getHostRate() const { return hostRate; }
    long getHostBlock() const { return hostBlock; }
    long getInternalBlock() const { return internalBlock; }
    bool isReady() const { return ready; }

    // Audio thread; no allocation. engine(in, out, m) processes m frames at 44100 Hz between the two
    // channel pairs. Longer host blocks than set-up allowed are served in pieces; in and out may alias.
    // Samples that are no signal (see kMaxSignal) go in as 0, for the engine's dry path too.
    template <class Engine> void process(float** in, float** out, long frames, Engine&& engine)
    {
        if (!in || !out || !in[0] || !in[1] || !out[0] || !out[1] || frames <= 0) return;
        if (!ready)
        {
            passThrough(in, out, frames);
            return;
        }
        DSP::forEachPiece(frames, hostBlock,
                          [&](long done, long n)
                          {
                              float* inPart[2] = {in[0] + done, in[1] + done};
                              float* outPart[2] = {out[0] + done, out[1] + done};
                              const long m = convertIn(inPart, n);
                              engine(inputBus.channels(), outputBus.channels(), m);
                              convertOut(outPart, m, n);
                          });
    }

private:
    enum
    {
        kInLeft,
        kInRight,
        kOutLeft,
        kOutRight,
        kNumConverters
    };

    static void passThrough(float** in, float** out, long n);
    long convertIn(float** in, long n);
    void convertOut(float** out, long m, long n);

    CSampleRateConvert_32 converters[kNumConverters];
    Arvo::AudioStereoBus hostBus;
    Arvo::AudioStereoBus inputBus;
    Arvo::AudioStereoBus outputBus;
    float hostRate = kInternalRate;
    long hostBlock = 0;
    long internalBlock = 0;
    bool ready = false;
};
