#pragma once
// Squeezel's editor: ratio, attack, release and mix knobs, the auto-gain and side-chain switches, the
// transfer curve, the threshold slider over the input level meter with its clip lamp, and the
// gain-reduction bar. A 30 ms timer hands the meters what the audio thread published.
// Thread contract: main thread only (construction, the window, the timer).

#include "widgets/editor/CFXTimedEditor.h"

class CFXCompressor;

namespace Pavo
{

class CMySlider;
class CRatioDisplay;
class Pavo_ActionButton;
class Pavo_ClipLED;
class Pavo_SimpleLED_VU2;

class CFXCompressorEditor : public CFXTimedEditor
{
public:
    static constexpr int kTimerMs = 30;
    // Gains this close to unity show as no reduction at all.
    static constexpr float kNoReduction = 0.999f;
    static constexpr float kReductionRangeDb = 24.0f;
    // The level meter under the threshold slider spans the slider's -48 dB to 0 dB.
    static constexpr float kLevelRangeDb = 48.0f;

    explicit CFXCompressorEditor(CFXCompressor* effect);
    ~CFXCompressorEditor() override;

    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    const char* getClassName() const override { return "CFXCompressorEditor"; }

    // The controls, while the editor is in a window (null otherwise).
    Pavo_SimpleLED_VU2* getGainReductionMeter() const { return grMeter; }
    Pavo_SimpleLED_VU2* getThresholdMeter() const { return thresholdMeter; }
    Pavo_ClipLED* getClipLED() const { return clipLED; }
    CMySlider* getThresholdSlider() const { return thresholdSlider; }
    CRatioDisplay* getRatioDisplay() const { return ratioDisplay; }
    Pavo_ActionButton* getAutoGainButton() const { return autoGainButton; }
    Pavo_ActionButton* getSidechainButton() const { return sidechainButton; }

protected:
    void buildControls() override;
    void controlsReleased() override;
    void refreshMeters() override;

private:
    CFXCompressor* compressor;
    Pavo_SimpleLED_VU2* grMeter = nullptr;
    Pavo_SimpleLED_VU2* thresholdMeter = nullptr;
    Pavo_ClipLED* clipLED = nullptr;
    CMySlider* thresholdSlider = nullptr;
    CRatioDisplay* ratioDisplay = nullptr;
    Pavo_ActionButton* autoGainButton = nullptr;
    Pavo_ActionButton* sidechainButton = nullptr;
};

} // namespace Pavo
