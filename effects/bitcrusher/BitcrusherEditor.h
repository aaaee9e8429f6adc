#pragma once
// The Decimora editor: bits and rate on small dials either side, the mix on the big dial in the middle.
// Thread contract: main thread.

#include "widgets/editor/CFXWindowedEditor.h"

class CFXBitcrusher;

namespace Pavo
{

class CFXBitcrusherEditor : public CFXWindowedEditor
{
public:
    // Where the controls go in the 700-pixel-wide editor area.
    static constexpr int kBitsX = 166, kBitsY = 243, kBitsValueX = 218, kBitsValueY = 227;
    static constexpr int kRateX = 492, kRateY = 243, kRateValueX = 422, kRateValueY = 227;
    static constexpr int kMixX = 280, kMixY = 122, kMixValueX = 320, kMixValueY = 247;
    // The editor's own picture behind the controls, between the window's meter columns.
    static constexpr const char* kPanelName = "Decimora_Panel.png";
    static constexpr int kPanelLeft = 104, kPanelTop = 48, kPanelWidth = 492, kPanelHeight = 360;

    explicit CFXBitcrusherEditor(CFXBitcrusher* effect);
    CFXBitcrusherEditor(const CFXBitcrusherEditor& other) = default;
    ~CFXBitcrusherEditor() override;

    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CFXBitcrusherEditor(*this); }
    const char* getClassName() const override { return "CFXBitcrusherEditor"; }

protected:
    void buildControls() override;

private:
    CFXBitcrusher* crusher;
};

} // namespace Pavo
