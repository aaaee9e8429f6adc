/*
 * Builds the effect's editor view and carries messages both ways between its controls and the
 * effect. buildControls binds the controls to the effect's parameter properties; when a gesture
 * ends, controlEndEdit turns the control into a parameter row and hands it to the effect's
 * endEdit. In the other direction the effect's side pushes samples, a name or an error text, which
 * go to the scope, the label or a message box. The pictures are static and shared by all editors,
 * so each editor takes its own references and gives them back when destroyed.
 */
#include "effects/convolution/ImpulseEditor.h"

#include "core/alerts/MessageBox.h"
#include "core/files/Paths.h"
#include "effects/convolution/FXImpulse.h"
#include "effects/convolution/ImpulseEnvelope.h"
#include "effects/convolution/ImpulsePicker.h"
#include "effects/convolution/ImpulseScope.h"
#include "effects/convolution/MTOptionView.h"
#include "graphics/base/DisplayColors.h"
#include "graphics/fonts/CFontDesc.h"
#include "graphics/png/CBitmap.h"
#include "gui/text/CTextLabel.h"
#include "gui/text/Pavo_TextEdit.h"
#include "widgets/knobs/Pavo_AnimKnob.h"
#include "widgets/sliders/CDualSlider.h"

#include <string>
#include <sys/stat.h>

namespace Pavo
{

CBitmap* CFXImpulseEditor::gLedSlider = nullptr;
CBitmap* CFXImpulseEditor::gSlider = nullptr;
CBitmap* CFXImpulseEditor::gMiniDial = nullptr;
CBitmap* CFXImpulseEditor::gPanel = nullptr;

namespace
{
constexpr int kMiniDialFrames = 65;
constexpr int kNameFontSize = 9;
constexpr int kSliderSegment = 4;
constexpr int kSliderMargin = 3;
constexpr uint32_t kStopAlert = 0x10000;
// The row every envelope gesture reports: it rebuilds the response (attack and release times too).
constexpr int kEnvelopeEndRow = kImpEnvAttackLevel;

// Takes a corner and a size where CRect takes edges: box(174, 174, 351, 9) spans 174 to 525 across
// and 174 to 183 down.
CRect box(double x, double y, double w, double h)
{
    return CRect(x, y, x + w, y + h);
}
} // namespace

CFXImpulseEditor::CFXImpulseEditor(CFXImpulse* effect) : CFXGenericEditor(effect), fx(effect)
{
    // The pictures are loaded between opening and closing the resources, and before buildControls,
    // which reads their sizes and hands them to the views.
    openResources();
    shareGlobalBitmap(&gLedSlider, "LEDSlider.png");
    shareGlobalBitmap(&gSlider, "Slider.png");
    shareGlobalBitmap(&gMiniDial, "MiniDial.png");
    shareGlobalBitmap(&gPanel, "ConvolvaPanel.png");
    closeResources();
    setMouseEnabled(true);
    buildControls();
}

CFXImpulseEditor::CFXImpulseEditor(const CFXImpulseEditor& o) : CFXGenericEditor(o), CControlListener(o), fx(o.fx)
{
    // The copy holds views of its own, so its references are its own too.
    for (CBitmap* b : {gLedSlider, gSlider, gMiniDial, gPanel})
        if (b) b->remember();
    // Whatever views the base copy brought along are dropped first, so that scope, envelope and
    // nameLabel end up pointing at views built for this editor.
    removeAll(true);
    buildControls();
}

CFXImpulseEditor::~CFXImpulseEditor()
{
    // The views go first, since they draw with the bitmaps released below.
    removeAll(true);
    releaseGlobalBitmap(&gLedSlider);
    releaseGlobalBitmap(&gSlider);
    releaseGlobalBitmap(&gMiniDial);
    releaseGlobalBitmap(&gPanel);
}

void CFXImpulseEditor::buildControls()
{
    // Without an effect every row gives null; createDial then adds nothing.
    auto row = [this](int r) { return fx ? fx->getParameterProperty(r) : nullptr; };

    // The names and wells under every control: a layer that takes no clicks.
    if (gPanel && gPanel->getWidth() > 0)
    {
        // Added before the other views so that it lies beneath them.
        auto* panel = new CView(box(0, 0, gPanel->getWidth(), gPanel->getHeight()));
        panel->setBackground(gPanel);
        panel->setTransparency(true);
        panel->setMouseEnabled(false);
        addView(panel);
    }

    // The scope goes in before the envelope, which covers it with a margin: the envelope spans 166
    // to 533 across, the scope 172 to 527, leaving 6 on each side.
    scope = new CFXImpulseScope(box(172, 82, 355, 91));
    addView(scope);
    envelope = new CFXImpulseEnvelope(box(166, 76, 367, 113), row(kImpEnvStartLevel), row(kImpEnvAttackLevel),
                                      row(kImpEnvAttackCurve), row(kImpEnvAttackTime), row(kImpEnvReleaseLevel),
                                      row(kImpEnvReleaseCurve), row(kImpEnvReleaseTime));
    // Makes the end of an envelope gesture arrive in controlEndEdit.
    envelope->setListener(this);
    addView(envelope);
    nameLabel = new CTextLabel(box(174, 174, 351, 9), "No File", nullptr, 0);
    nameLabel->setTransparency(true);
    nameLabel->setFont(kNormalFont, kNameFontSize);
    nameLabel->setFontColor(kDisplayTextColor);
    nameLabel->setHoriAlign(kLeftText);
    addView(nameLabel);
    addView(new CImpulsePicker(box(314, 56, 71, 18), fx, nullptr, 0));
    // The height of one frame in a vertical strip of 65; a picture 975 high would give 15, the
    // size of the knob's box.
    const double miniHeight = gMiniDial ? gMiniDial->getHeight() / kMiniDialFrames : 0;
    addView(new Pavo_AnimKnob(box(421, 59, 15, 15), nullptr, 0, kMiniDialFrames, miniHeight, gMiniDial, CPoint(0, 0),
                              row(kImpImpulseGain)));

    createDial(200, 221, 231, 195, row(kImpPitch), false);
    createDial(458, 221, 409, 195, row(kImpMonoLevel), false);
    createDial(156, 285, 205, 279, row(kImpPreDelay), false);
    createDial(503, 285, 435, 279, row(kImpStereoWidth), false);
    createBIGDial(280, 187, 320, 312, row(kImpDryWet), false);
    createDial(213, 320, 268, 338, row(kImpMidBoost), false);
    createDial(446, 320, 373, 338, row(kImpHighBoost), false);
    // The handle picture is the slider's own; without it there is nothing to drag.
    if (gSlider && gSlider->getWidth() > 0)
        addView(new CDualSlider(box(196, 377, 311, 39), box(201, 378, 297, 18), box(208, 382, 288, 35), kSliderSegment,
                                kSliderMargin, kSliderMargin, row(kImpHighPass), row(kImpLowPass), gLedSlider,
                                gSlider));
}

// Lets the base class create the knob and its value box, then adjusts both. A null property adds
// no views, so the lookups below must not run for it: they would find an earlier control's pair.
void CFXImpulseEditor::createDial(int x, int y, int lx, int ly, Arvo::ParameterProperty* property, bool snap)
{
    if (!property) return;
    CFXGenericEditor::createDial(x, y, lx, ly, property, snap, false);
    // The generic pair, with this editor as the knob's listener and an opaque value box.
    const long n = getNbViews();
    // Relies on the base class adding the knob and then the value box as the last two views. The
    // casts skip a view of another type, so a change to that order would silently lose these
    // settings.
    if (auto* knob = dynamic_cast<Pavo_AnimKnob*>(getView(n - 2)))
    {
        knob->setCircularHitTest(false);
        knob->setListener(this);
    }
    if (auto* value = dynamic_cast<Pavo_TextEdit*>(getView(n - 1)))
    {
        value->setTransparency(false);
        value->setTextTransparency(false);
        value->setBackColor(kBlackCColor);
        value->setHoriAlign(kCenterText);
    }
}

bool CFXImpulseEditor::isTypeOf(const char* name) const
{
    return sameName(name, "CFXImpulseEditor") || CFXGenericEditor::isTypeOf(name);
}

CView* CFXImpulseEditor::getSyspageView(int index)
{
    if (index != 0) return nullptr;
    // Each request for page 0 creates a new view; this editor keeps no pointer to it.
    return new CMTOptionView(box(175, 146, 300, 22), fx);
}

void CFXImpulseEditor::controlEndEdit(CControl* control)
{
    if (!control || !fx) return;
    // The envelope edits seven properties in one view, so it is recognised by its tag and reports
    // one fixed row. Other controls report the row of their attached property, and one without a
    // property reports nothing.
    if (control->getTag() == CFXImpulseEnvelope::kTag)
        fx->endEdit(kEnvelopeEndRow);
    else if (Arvo::ParameterProperty* p = control->getAttachedProperty())
        fx->endEdit(int(p->getNumericID()));
}

void CFXImpulseEditor::sampleDataChanged(float** data, int length)
{
    if (scope) scope->sampleDataChanged(data, length);
}

void CFXImpulseEditor::sampleNameChanged(const char* name)
{
    // A null name empties the label; the "No File" text is only its initial content.
    if (nameLabel) nameLabel->setText(name ? name : "");
}

void CFXImpulseEditor::displayLoadError(const char* reason)
{
    // The reason is passed as an argument, not as part of the format, so a percent sign in it is
    // shown as it is.
    if (reason && *reason)
        bAudio::MessageBoxModal(kStopAlert, "OK", "Error", "Error while loading impulse-data\n\n%s", reason);
    else
        bAudio::MessageBoxModal(kStopAlert, "OK", "Error", "Error while loading impulse-data");
}

// Works out a reason from the path alone, without parsing the file. The order matters: existence
// and file type come before the extension, so a folder named "hall.wav" is reported as one that
// cannot be opened. The last text is what remains when both checks pass, which is why it names two
// possible causes.
const char* CFXImpulseEditor::refusalReason(const char* path)
{
    struct stat info = {};
    if (!path || !*path || stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return "The file cannot be opened.";
    const std::string ext = getFileExt(path);
    if (ext != ".wav" && ext != ".aif" && ext != ".aiff")
        return "Only files ending in .wav, .aif or .aiff can be loaded.";
    return "The file is not a WAV or AIFF file the effect can read, or its response is too long.";
}

} // namespace Pavo
