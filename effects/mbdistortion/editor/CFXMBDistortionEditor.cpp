/*
 * Lays out the band editor's controls at fixed pixel positions and binds them to rows of the
 * effect's parameter table. The solo and mute pictures are globals with counted references, taken
 * on construction or copying and given back on destruction. The controls are made in buildControls
 * and their pointers dropped in removed, so the pointers are to be used only between those two
 * calls.
 */
#include "effects/mbdistortion/editor/CFXMBDistortionEditor.h"

#include "effects/mbdistortion/FXMBDistortion.h"
#include "effects/mbdistortion/editor/CMBDisplay.h"
#include "effects/mbdistortion/editor/CSoloMuteControl.h"
#include "graphics/png/CBitmap.h"

namespace Pavo
{

CBitmap* gSoloBtn = nullptr;
CBitmap* gMuteBtn = nullptr;

namespace
{
// Where the controls sit, in the editor's pixels.
const CRect kPanelRect(0, 0, 700, 450);
const CRect kDisplayRect(196, 293, 196 + 308, 293 + 88);
constexpr int kSoloMuteTop = 387, kSoloMuteWidth = 55, kSoloMuteHeight = 20;
constexpr int kSoloMuteLeft[CFXMBDistortionEditor::kBands] = {201, 324, 446};

struct DialPlace
{
    int row, x, y, valueX, valueY;
};
constexpr DialPlace kLevelDials[CFXMBDistortionEditor::kBands] = {
    {kMBLevel1, 166, 216, 218, 207},
    {kMBLevel2, 299, 239, 350, 252},
    {kMBLevel3, 492, 216, 422, 207},
};
constexpr DialPlace kMixDial = {kMBMix, 280, 90, 320, 215};
} // namespace

CFXMBDistortionEditor::CFXMBDistortionEditor(CFXMBDistortion* fx)
    : CFXWindowedEditor(fx, kPanelName, kPanelRect), mbEffect(fx)
{
    openResources();
    shareGlobalBitmap(&gSoloBtn, "Solo.png");
    shareGlobalBitmap(&gMuteBtn, "Mute.png");
    closeResources();
}

// The copy shares the pictures; its controls are made when it joins a window.
CFXMBDistortionEditor::CFXMBDistortionEditor(const CFXMBDistortionEditor& other)
    : CFXWindowedEditor(other), mbEffect(other.mbEffect)
{
    // The destructor gives back one reference per picture, so a copy has to take its own here.
    // Otherwise the first of the two editors to go would give back a reference the other still
    // counts on.
    if (gSoloBtn) gSoloBtn->remember();
    if (gMuteBtn) gMuteBtn->remember();
}

CFXMBDistortionEditor::~CFXMBDistortionEditor()
{
    // The switches hold their own references on the pictures: they go first.
    removeAll(true);
    releaseGlobalBitmap(&gSoloBtn);
    releaseGlobalBitmap(&gMuteBtn);
}

bool CFXMBDistortionEditor::removed(CView* parent)
{
    // The pointers are cleared once the base has finished, so that getBandDisplay and getSoloMute
    // answer null from then on.
    const bool answer = CFXWindowedEditor::removed(parent);
    display = nullptr;
    for (CSoloMuteControl*& c : soloMute) c = nullptr;
    return answer;
}

bool CFXMBDistortionEditor::isTypeOf(const char* name) const
{
    return sameName(name, "CFXMBDistortionEditor") || CFXGenericEditor::isTypeOf(name);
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
    for (int b = 0; b < kBands; ++b)
    {
        const CRect r(kSoloMuteLeft[b], kSoloMuteTop, kSoloMuteLeft[b] + kSoloMuteWidth, kSoloMuteTop + kSoloMuteHeight);
        // Solo rows start at 12 and mute rows at 9: the middle band (b = 1) gets rows 13 and 10,
        // in the rectangle from 324, 387 to 379, 407.
        soloMute[b] = new CSoloMuteControl(r, gSoloBtn, gMuteBtn, row(kMBSolo1 + b), row(kMBMute1 + b));
        addView(soloMute[b]);
    }
}

} // namespace Pavo
