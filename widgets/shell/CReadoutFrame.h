#pragma once
// The frame of the plug-in window: it sends the controls' readout text into the shell's readout
// label at the bottom of the window.
// Thread contract: main thread.

#include "gui/frame/CFrame.h"

namespace Pavo
{

class CTextLabel;

class CReadoutFrame : public CFrame
{
public:
    // label is the shell's and outlives the frame; null: the readout goes nowhere.
    CReadoutFrame(const CRect& size, void* parentView, CPavoraEditor* editor, CTextLabel* label);
    void draw(CDrawContext* context) override;
    void setDataReadOutText(const char* text) override;

private:
    CTextLabel* label;
};

} // namespace Pavo
