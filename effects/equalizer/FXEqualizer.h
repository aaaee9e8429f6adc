#pragma once
// The four-band parametric equalizer of Tonalis. Bands filter in series; while the analyser is shown,
// the mono sum of the output goes to the spectrum feed in 1024-sample buffers.

#include "core/plugin/InsertFX.h"
#include "effects/equalizer/EQParams.h"
#include "effects/equalizer/SpectrumFeed.h"

#include <atomic>

class CFXEQ_Band;

namespace Pavo
{
class CFXEqEditor;
}

class CFXEqualizer : public CInsertFX
{
public:
    static constexpr int kAnalyserSize = 1024;

    CFXEqualizer();
    ~CFXEqualizer() override;

    // Audio thread; filters the shell's copy of the input in place.
    void process(float** in, float** out, Arvo::CHostTimeInfo& time, long frames) override;
    bool isActive() const override { return tailCounter_ < tailLength_; }
    // Main thread.
    void setSampleRate(float fs) override;
    void getDataChunk(char** out, long& size) override;
    bool setDataChunk(char* data, long size) override;
    // Main thread: the effect's own editor view, made with the effect and owned by it (callers take no
    // reference).
    Pavo::CFXGenericEditor* getEditor() override;
    // Audio thread at the start of a block: the shell passes its "Bypass" on there (or the set-up
    // thread while no block runs).
    void setBypass(bool bypass) override;
    // Any thread: true when every band's Enable is off.
    bool getBypass() const override;
    void reset() override;
    int getParameterCount() const override { return kEQParamCount; }
    const char* getEffectName() override { return "Equalizer"; }
    Arvo::ParameterProperty* getParameterProperty(int position) override;
    float* getModValuePRT(int row) override;
    void updateParameter(long row, Arvo::ParameterProperty* property) override;
    const Arvo::ParameterPropertySetup* getPPSetup(int row) override;

    // Audio thread (from process): the analyser buffer and its length.
    float* getFFTData(int& n)
    {
        n = kAnalyserSize;
        return analyser_;
    }
    // Main thread: the editor switches the analyser feed with its view's visibility.
    void setAnalyserVisible(bool visible) { analyserVisible_.store(visible, std::memory_order_relaxed); }
    bool isAnalyserVisible() const { return analyserVisible_.load(std::memory_order_relaxed); }
    // The analyser's side of the hand-over: the GUI thread takes snapshots from it.
    CSpectrumFeed& getSpectrumFeed() { return feed_; }
    int getAnalyserWritePosition() const { return writePosition_; }

    // Any thread: a band's Enable changed after construction; the whole editor redraws.
    void bandEnableChanged();
    const CFXEQ_Band* getBand(int b) const { return bands_[b]; }
    bool getRememberedEnable(int b) const { return rememberedEnable_[b]; }
    long getSilentSampleCount() const { return tailCounter_; }
    long getTailLength() const { return tailLength_; }

private:
    // Audio thread: hands the full analyser buffer to the feed.
    void updateFFT();
    Arvo::ParameterProperty* enableProperty(int b) const;

    Pavo::CFXEqEditor* editor_ = nullptr;
    float* modTable_[kEQParamCount] = {};
    CFXEQ_Band* bands_[kEQBands] = {};
    // Written on the audio thread (bypass) and by state loads on the main thread.
    std::atomic<bool> rememberedEnable_[kEQBands] = {true, true, true, true};
    float analyser_[kAnalyserSize] = {};
    int writePosition_ = 0;
    std::atomic<bool> analyserVisible_{false};
    CSpectrumFeed feed_;
};
