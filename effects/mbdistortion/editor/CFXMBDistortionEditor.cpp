#include "effects/mbdistortion/editor/CFXMBDistortionEditor.h"

#include "effects/mbdistortion/FXMBDistortion.h"
#include "effects/mbdistortion/editor/CMBDisplay.h"
#include "effects/mbdistortion/editor/CSoloMuteControl.h"
#include "graphics/png/CBitmap.h"

namespace Pavo
{

CBitmap* gSoloBtn = nullptr;
CBitmap* gMuteBtn = nullptr;
CBitmap* gBandgritPanel = nullptr;

namespace
{
// Where the controls sit, in the editor's pixels.
const CRect kDisplayRect(196, 293, 196 + 308, 293 + 88);
constexpr int kSoloMuteTop = 387, kSoloMuteWidth = 55, kSoloMuteHeight = 20;
constexpr int kSoloMuteLeft[3] = {201, 324, 446};

struct DialPlace
{
    int row, x, y, valueX, valueY;
};
constexpr DialPlace kLevelDials[3] = {
    {kMBLevel1, 166, 216, 218, 207},
    {kMBLevel2, 299, 239, 350, 252},
    {kMBLevel3, 492, 216, 422, 207},
};
constexpr DialPlace kMixDial = {kMBMix, 280, 90, 320, 215};
} // namespace

CFXMBDistortionEditor::CFXMBDistortionEditor(CFXMBDistortion* fx) : CFXGenericEditor(fx), mbEffect(fx)
{
    openResources();
    shareGlobalBitmap(&gSoloBtn, "Solo.png");
    shareGlobalBitmap(&gMuteBtn, "Mute.png");
    shareGlobalBitmap(&gBandgritPanel, "BandgritPanel.png");
    closeResources();
    // The knobs' names, drawn over the window background.
    setBackground(gBandgritPanel);
    setMouseEnabled(true);
}

// The copy shares the pictures; its children are its own business.
CFXMBDistortionEditor::CFXMBDistortionEditor(const CFXMBDistortionEditor& other)
    : CFXGenericEditor(other), mbEffect(other.mbEffect)
{
    if (gSoloBtn) gSoloBtn->remember();
    if (gMuteBtn) gMuteBtn->remember();
    if (gBandgritPanel) gBandgritPanel->remember();
}

CFXMBDistortionEditor::~CFXMBDistortionEditor()
{
    dropControls();
    setBackground(nullptr);
    releaseGlobalBitmap(&gSoloBtn);
    releaseGlobalBitmap(&gMuteBtn);
    releaseGlobalBitmap(&gBandgritPanel);
}

bool CFXMBDistortionEditor::isTypeOf(const char* name) const
{
    return sameName(name, "CFXMBDistortionEditor") || CFXGenericEditor::isTypeOf(name);
}

bool CFXMBDistortionEditor::attached(CView* parent)
{
    if (!display) buildControls();
    return CFXGenericEditor::attached(parent);
}

bool CFXMBDistortionEditor::removed(CView* parent)
{
    const bool answer = CFXGenericEditor::removed(parent);
    dropControls();
    return answer;
}

void CFXMBDistortionEditor::dropControls()
{
    removeAll(true);
    display = nullptr;
    for (CSoloMuteControl*& c : soloMute) c = nullptr;
}

void CFXMBDistortionEditor::buildControls()
{
    if (!mbEffect) return;
    auto row = [this](int r) { return mbEffect->getParameterProperty(r); };
    display = new CMBDisplay(kDisplayRect, row(kMBSplitLow), row(kMBSplitHigh), row(kMBGain1), row(kMBGain2),
                             row(kMBGain3));
    addView(display);
    for (const DialPlace& d : kLevelDials)
        createDial(d.x, d.y, d.valueX, d.valueY, row(d.row), false, false);
    createBIGDial(kMixDial.x, kMixDial.y, kMixDial.valueX, kMixDial.valueY, row(kMixDial.row), false);
    for (int b = 0; b < 3; ++b)
    {
        const CRect r(kSoloMuteLeft[b], kSoloMuteTop, kSoloMuteLeft[b] + kSoloMuteWidth, kSoloMuteTop + kSoloMuteHeight);
        soloMute[b] = new CSoloMuteControl(r, gSoloBtn, gMuteBtn, row(kMBSolo1 + b), row(kMBMute1 + b));
        addView(soloMute[b]);
    }
}

} // namespace Pavo
