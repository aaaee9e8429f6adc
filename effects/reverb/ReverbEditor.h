#pragma once
// The Grimehall editor: the mix on the big dial in the middle, ringed by six small dials: decay time
// and width above, pre-delay and damping either side, colour and modulation below.
// Thread contract: main thread.

#include "widgets/editor/CFXWindowedEditor.h"

class CFXReverb;

namespace Pavo
{

class CFXReverbEditor : public CFXWindowedEditor
{
public:
    // One small dial: its row, the knob's top-left and the value box's, in the 700-pixel-wide editor area.
    struct DialPlace
    {
        int row;
        int x, y;
        int valueX, valueY;
    };
    static const DialPlace kDials[6];
    static constexpr int kMixX = 280, kMixY = 175, kMixValueX = 320, kMixValueY = 300;
    // The editor's own picture behind the controls, between the window's meter columns.
    static constexpr const char* kPanelName = "Grimehall_Panel.png";
    static constexpr int kPanelLeft = 104, kPanelTop = 48, kPanelWidth = 492, kPanelHeight = 360;

    explicit CFXReverbEditor(CFXReverb* effect);
    CFXReverbEditor(const CFXReverbEditor& other) = default;
    ~CFXReverbEditor() override;

    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CFXReverbEditor(*this); }
    const char* getClassName() const override { return "CFXReverbEditor"; }

protected:
    void buildControls() override;

private:
    CFXReverb* reverb;
};

} // namespace Pavo
