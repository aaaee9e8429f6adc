#pragma once
// Real-time mono rate converter: 4-point cubic (Catmull-Rom) interpolation, an anti-alias low-pass
// when the input rate is the higher one, and an output FIFO for callers that need fixed output blocks.

#include "dsp/BiQuad32.h"
#include "dsp/SampleRates.h"

class CSampleRateConvert_32
{
public:
    CSampleRateConvert_32();
    virtual ~CSampleRateConvert_32();
    CSampleRateConvert_32(const CSampleRateConvert_32&) = delete;
    CSampleRateConvert_32& operator=(const CSampleRateConvert_32&) = delete;

    // Set-up thread: stores the rate and stops conversion until StartWorking.
    void set_SampleRateIn(float rate);
    void set_SampleRateOut(float rate);
    // Set-up thread: sizes history and FIFO for at most maxInput samples per call and a fixed output
    // block; false when memory is short (the converter must then not be started).
    bool set_BlockSize(int maxInput, int outputBlock);
    void StartWorking() { working = 1; }
    bool isWorking() const { return working != 0; }
    // Audio thread: clears filter, history and FIFO.
    void suspend();
    // Audio thread: converts n input samples; returns how many outputs it wrote. Longer inputs than
    // set_BlockSize allowed are converted in pieces; the output must hold n / step + 2 samples.
    int DoConvertInput(float* in, float* out, int n);
    // Audio thread: converts n inputs into the FIFO and takes exactly outCount samples from it.
    void DoConvertOutput(float* in, float* out, int n, int outCount);

    int getPreRoll() const { return preRoll; }
    int getFifoLength() const { return fifoLength; }

private:
    void retune();
    void freeBuffers();
    int convertPiece(float* in, float* out, int n, bool toFifo);

    float rateIn = DSP::kDefaultSampleRate;
    float rateOut = DSP::kDefaultSampleRate;
    double step = 1.0;
    double position = 2.0;
    float* history = nullptr;
    float* fifo = nullptr;
    int fifoLength = 0;
    float* fifoWrite = nullptr;
    float* fifoRead = nullptr;
    float* fifoEnd = nullptr;
    int historyLength = 0;
    int outputBlock = 0;
    int preRoll = 0;
    CBiQuad_32* filter;
    unsigned char working = 0;
};
