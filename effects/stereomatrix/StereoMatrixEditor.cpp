/*
 * Builds the effect's dials and captions when the view enters a window and drops them when it
 * leaves. attached() runs build() before the base class attaches, so the views exist by then;
 * removed() lets the base class go first, then clears the views and resets built, so the next
 * window gets a fresh set.
 */
#include "effects/stereomatrix/StereoMatrixEditor.h"

#include "effects/stereomatrix/StereoMatrixEffect.h"
#include "widgets/editor/PanelLabel.h"

namespace Pavo
{

CFXStereoMatrixEditor::CFXStereoMatrixEditor(CFXStereoMatrix* fx) : CFXGenericEditor(fx), matrix(fx)
{
    setMouseEnabled(true);
}

// A copy over the same effect builds views of its own when it goes into a window.
CFXStereoMatrixEditor::CFXStereoMatrixEditor(const CFXStereoMatrixEditor& other)
    : CFXGenericEditor(other), matrix(other.matrix)
{
    // built is not taken over from the other editor: it starts false here, so the copy's own
    // attached() builds.
    removeAll(true);
}

CFXStereoMatrixEditor::~CFXStereoMatrixEditor()
{
    removeAll(true);
}

bool CFXStereoMatrixEditor::attached(CView* parent)
{
    if (!built) build();
    return CFXGenericEditor::attached(parent);
}

bool CFXStereoMatrixEditor::removed(CView* parent)
{
    const bool answer = CFXGenericEditor::removed(parent);
    removeAll(true);
    built = false;
    return answer;
}

void CFXStereoMatrixEditor::build()
{
    // Set before the null check: an editor without an effect stays empty and is not tried again
    // until it has been removed.
    built = true;
    if (!matrix) return;
    auto row = [this](int r) { return matrix->getParameterProperty(r); };
    createDial(193, 111, 238, 155, row(CFXStereoMatrix::kDelayLeft), false, false);
    createDial(465, 111, 402, 155, row(CFXStereoMatrix::kDelayRight), false, false);
    createDial(166, 273, 218, 257, row(CFXStereoMatrix::kMonoLevel), false, false);
    createDial(492, 273, 422, 257, row(CFXStereoMatrix::kStereoLevel), false, false);
    createBIGDial(280, 152, 320, 277, row(CFXStereoMatrix::kMatrixMix), false);

    addPanelLabel(this, CRect(163, 96, 263, 108), "LEFT DELAY");
    addPanelLabel(this, CRect(435, 96, 535, 108), "RIGHT DELAY");
    addPanelLabel(this, CRect(136, 258, 216, 270), "MONO LEVEL");
    addPanelLabel(this, CRect(482, 258, 562, 270), "STEREO LEVEL");
    addPanelLabel(this, CRect(300, 293, 400, 305), "MATRIX MIX");
}

bool CFXStereoMatrixEditor::isTypeOf(const char* name) const
{
    return sameName(name, "CFXStereoMatrixEditor") || CFXGenericEditor::isTypeOf(name);
}

} // namespace Pavo
