/*
 * Places the distortion's knobs, value boxes and algorithm menu from small position tables. The
 * constructor only fetches the algorithm property and registers with it; buildControls creates the
 * controls and binds the knobs to properties fetched from the effect by row. The menu is the one
 * control kept by pointer, and removed clears that pointer again.
 */
#include "effects/distortion/editor/CFXDistortionEditor.h"

#include "core/params/ParameterProperty.h"
#include "effects/distortion/DistortionEffect.h"
#include "effects/distortion/editor/Pavo_TextEditWithDisabling.h"
#include "graphics/base/DisplayColors.h"
#include "graphics/fonts/CFontDesc.h"
#include "gui/menu/COptionMenu.h"
#include "widgets/knobs/Pavo_AnimKnob.h"

namespace Pavo
{

namespace
{
constexpr int kTextSize = 12;
// The algorithm menu's box, in the editor's pixels.
const CRect kMenuRect(277, 100, 277 + 142, 100 + 18);
const CRect kPanelRect(0, 0, 700, 450);

// A knob's position and the top left corner of its value box; row picks the parameter and also
// serves as the tag index.
struct DialPlace
{
    int row, x, y, valueX, valueY;
};
// In the order they are built; the big mix knob comes between tone and symmetry.
constexpr DialPlace kFirstDials[] = {
    {CFXDistortion::kLevel, 155, 243, 210, 237},
    {CFXDistortion::kTone, 501, 243, 428, 237},
};
constexpr DialPlace kMixDial = {CFXDistortion::kMix, 279, 132, 319, 257};
constexpr DialPlace kLaterDials[] = {
    {CFXDistortion::kSymmetry, 175, 108, 227, 147},
    {CFXDistortion::kClipFilter, 480, 108, 412, 147},
    {CFXDistortion::kPostGain, 282, 288, 348, 304},
};
} // namespace

CFXDistortionEditor::CFXDistortionEditor(CFXDistortion* fx)
    : CFXWindowedEditor(fx, kPanelName, kPanelRect), distortion(fx)
{
    // With a null effect the property stays null too, and buildControls later adds nothing.
    if (fx) algorithmProperty = fx->getParameterProperty(CFXDistortion::kAlgorithm);
    if (algorithmProperty) algorithmProperty->AddListener(this, true);
}

// The copy shows the same effect; it listens to nothing.
CFXDistortionEditor::CFXDistortionEditor(const CFXDistortionEditor& other)
    : CFXWindowedEditor(other), Arvo::ParameterChangeListener(), distortion(other.distortion)
{
}

CFXDistortionEditor::~CFXDistortionEditor()
{
    // The child views go first, while this class's members still exist. The property is null
    // unless the constructor found one, so ForgetListener runs only where AddListener did.
    removeAll(true);
    if (algorithmProperty) algorithmProperty->ForgetListener(this);
}

bool CFXDistortionEditor::removed(CView* parent)
{
    // The base does its removal first; the menu pointer is then cleared so that getAlgorithmMenu
    // cannot return a control that has gone.
    const bool answer = CFXWindowedEditor::removed(parent);
    algorithmMenu = nullptr;
    return answer;
}

bool CFXDistortionEditor::isTypeOf(const char* name) const
{
    return sameName(name, "CFXDistortionEditor") || CFXGenericEditor::isTypeOf(name);
}

void CFXDistortionEditor::createDial(int x, int y, int lx, int ly, Arvo::ParameterProperty* property, bool snap,
                                     int tagIndex)
{
    Pavo_AnimKnob* knob = createDialKnob(x, y, property, snap);
    if (!knob) return;
    // Knob and value box get the same tag, so a tag identifies the parameter and not a single
    // view: tone, row 3, puts kTagBase + 3 on both.
    knob->setTag(kTagBase + tagIndex);
    Pavo_TextEdit::CInfo info;
    info.rect = CRect(lx, ly, lx + kValueBoxWidth, ly + kValueBoxHeight);
    info.valueProperty = property;
    info.font = kNormalFont;
    info.fontSize = kTextSize;
    info.fontColor = kDisplayTextColor;
    info.renderDigits = true;
    info.editFontSize = kTextSize;
    auto* box = new Pavo_TextEditWithDisabling(info);
    box->setTransparency(true);
    box->setTextTransparency(true);
    box->setTag(kTagBase + tagIndex);
    addView(box);
}

void CFXDistortionEditor::buildControls()
{
    if (!distortion) return;
    auto row = [this](int r) { return distortion->getParameterProperty(r); };
    for (const DialPlace& d : kFirstDials)
        createDial(d.x, d.y, d.valueX, d.valueY, row(d.row), false, d.row);
    // The mix knob has its own creation call and does not pass through createDial, so it gets no
    // tag here.
    createBIGDial(kMixDial.x, kMixDial.y, kMixDial.valueX, kMixDial.valueY, row(kMixDial.row), false);
    for (const DialPlace& d : kLaterDials)
        createDial(d.x, d.y, d.valueX, d.valueY, row(d.row), false, d.row);

    // The menu only reads the texts; its constructor's form predates const.
    auto* menu = new COptionMenu(kMenuRect, algorithmProperty, const_cast<const char**>(gAlgorithmMenuItems), 3);
    menu->setTransparency(true);
    menu->setFont(kNormalFont, kTextSize);
    menu->setFontColor(kDisplayTextColor);
    addView(menu);
    // Set only after the menu has been added to the view.
    algorithmMenu = menu;
}

} // namespace Pavo
