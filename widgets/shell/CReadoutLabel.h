#pragma once
// The readout line at the bottom of the window: a one-line text box that shows whatever the frame
// was last told (the name and value of the control under the mouse or being dragged).
// Thread contract: main thread.

#include "gui/frame/CFrame.h"
#include "gui/text/CParamDisplay.h"

namespace Pavo
{

class CReadoutLabel : public CParamDisplay
{
public:
    static constexpr size_t kTextSize = 256;

    CReadoutLabel(const CRect& size, const char* text = "");
    void setText(const char* text);
    const char* getText() const { return text; }
    void draw(CDrawContext* context) override;
    const char* getClassName() const override { return "CReadoutLabel"; }

private:
    char text[kTextSize] = {};
};

// The frame of the plug-in window: it sends the controls' readout text into the shell's label.
class CReadoutFrame : public CFrame
{
public:
    CReadoutFrame(const CRect& size, void* parentView, CPavoraEditor* editor, CReadoutLabel* label);
    void draw(CDrawContext* context) override;
    void setDataReadOutText(const char* text) override;

private:
    CReadoutLabel* label;
};

} // namespace Pavo
