#pragma once
// The Snaproom editor: the note value of the pre-delay as a menu of the twelve note texts, damping and
// colour on small dials either side, the mix on the big dial in the middle.
// Thread contract: main thread.

#include "widgets/editor/CFXWindowedEditor.h"

class CFXGatedReverb;

namespace Pavo
{

class CFXGatedReverbEditor : public CFXWindowedEditor
{
public:
    // Where the controls go in the 700-pixel-wide editor area.
    static constexpr int kMenuX = 320, kMenuY = 287, kMenuWidth = 60, kMenuHeight = 14;
    static constexpr int kMenuItemsPerColumn = 4;
    static constexpr int kDampX = 166, kDampY = 233, kDampValueX = 218, kDampValueY = 217;
    static constexpr int kColourX = 492, kColourY = 233, kColourValueX = 422, kColourValueY = 217;
    static constexpr int kMixX = 280, kMixY = 112, kMixValueX = 320, kMixValueY = 237;
    // The editor's own picture behind the controls, between the window's meter columns.
    static constexpr const char* kPanelName = "Snaproom_Panel.png";
    static constexpr int kPanelLeft = 104, kPanelTop = 48, kPanelWidth = 492, kPanelHeight = 360;

    explicit CFXGatedReverbEditor(CFXGatedReverb* effect);
    CFXGatedReverbEditor(const CFXGatedReverbEditor& other) = default;
    ~CFXGatedReverbEditor() override;

    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CFXGatedReverbEditor(*this); }
    const char* getClassName() const override { return "CFXGatedReverbEditor"; }

protected:
    void buildControls() override;

private:
    CFXGatedReverb* gatedReverb;
};

} // namespace Pavo
