#pragma once
// The Squeezel effect: seven parameters on the look-ahead compressor, with a side-chain input for its
// detector and an input meter for the editor, which the effect makes on first request and keeps.

#include "core/params/ParameterChangeListener.h"
#include "core/plugin/InsertFX.h"
#include "dsp/Gain.h"
#include "effects/compressor/FXCompressor.h"

namespace Arvo
{
struct ParameterPropertySetup;
}

extern const Arvo::ParameterPropertySetup gCompressorParams[7];

// Text of the release row: "Auto" below 25 ms, else the time with two decimals.
void render_autorelease(float value, char* text, bool withUnit);

class CFXCompressor : public CInsertFX, public Arvo::ParameterChangeListener
{
public:
    enum Row
    {
        kThreshold = 0,
        kAttack,
        kRelease,
        kRatio,
        kAutoGain,
        kMix,
        kSidechain,
        kNumRows
    };

    // Main thread.
    CFXCompressor();
    ~CFXCompressor() override;

    // Audio thread; no allocation. The input serves as the dry signal and is delayed in place (the shell
    // hands its own work buffers). The plain form detects on the input itself.
    void process(float** in, float** out, Arvo::CHostTimeInfo& time, long frames) override;
    void process(float** in, float** sideChain, float** out, Arvo::CHostTimeInfo& time, long frames) override;
    bool isActive() const override { return true; }
    // Main thread, not while processing (they allocate).
    void setSampleRate(float rate) override;
    void setBlockSize(long frames) override;
    // Main thread: made on the first call, deleted with the effect.
    Pavo::CFXGenericEditor* getEditor() override;
    // Main thread, not while processing.
    void reset() override;
    int getParameterCount() const override { return kNumRows; }
    const char* getEffectName() override { return "Compressor"; }
    float* getModValuePRT(int row) override;
    void updateParameter(long, Arvo::ParameterProperty* property) override { parameterChanged(property); }
    const Arvo::ParameterPropertySetup* getPPSetup(int row) override;
    long getLatencySamples() const override;
    // Any thread that sets a property.
    void parameterChanged(Arvo::ParameterProperty* property) override;

    // Editor timer (main thread), without a lock: input peaks since the previous call, then cleared.
    void getInputLevel(float& left, float& right);
    FXCompressor& getEngine() { return engine_; }

private:
    Pavo::CFXGenericEditor* editor_ = nullptr;
    float modValues_[kNumRows] = {};
    DSP::CGain inputMeter_;
    FXCompressor engine_;
    bool useSidechain_ = false;
};
