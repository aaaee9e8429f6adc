#pragma once
// The click area that opens the desktop's file chooser for an impulse file: a left click flashes it,
// asks for a WAV or AIFF file starting in the folder of the last one chosen ("LastImpulse"), and hands
// the chosen path to the effect, which loads it on this thread while the audio keeps playing the
// previous response until the new one is swapped in.
// Thread contract: main thread only; the click blocks in the chooser.

#include "gui/view/CView.h"

class IImpulseEditorInterface;

namespace Pavo
{

class CImpulsePicker : public CView
{
public:
    static constexpr const char* kLastImpulseKey = "LastImpulse";
    static constexpr int kFlashStart = 275;

    CImpulsePicker(const CRect& size, IImpulseEditorInterface* effect, CBitmap* background, long value);

    void draw(CDrawContext* context) override;
    long onMouseDown(const CPoint& where, long buttons) override;
    const char* getClassName() const override { return "CImpulsePicker"; }

    int getFlashLevel() const { return flash; }

private:
    IImpulseEditorInterface* effect;
    int flash = 0;
    [[maybe_unused]] long value; // given by the creator, not used
};

} // namespace Pavo
