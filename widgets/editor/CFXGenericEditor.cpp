/*
 * Gives effect editors a common base: a container that owns the preset name property and builds
 * knobs with matching value boxes. The two dial strips are globals shared by the editors through
 * reference counts, taken in the constructors and given back in the destructor. The create
 * functions read those globals, so they belong after construction, and the views they add stay
 * with the container until removeAll. The preset name lives in the preset store's buffer, and the
 * property only points at it.
 */
#include "widgets/editor/CFXGenericEditor.h"

#include "core/plugin/InsertFX.h"
#include "graphics/base/DisplayColors.h"
#include "graphics/fonts/CFontDesc.h"
#include "graphics/png/CBitmap.h"
#include "graphics/resources/ResourceBlobs.h"
#include "graphics/resources/Resources.h"
#include "gui/text/Pavo_BeatTimeEdit.h"
#include "gui/text/Pavo_TextEdit.h"
#include "widgets/knobs/Pavo_AnimKnob.h"

#include <algorithm>
#include <cstring>


namespace Pavo
{

CBitmap* gNormalDial = nullptr;
CBitmap* gBigDial = nullptr;

namespace
{
constexpr int kValueFontSize = 12;
constexpr float kBigSnapSize = 0.1f;
constexpr float kSnapPoint = 0.5f;
constexpr float kZoom = 10.0f;
constexpr float kBigHitRadius = 60.0f;
constexpr int32_t kValueBoxMaxChars = 200;
} // namespace

CFXGenericEditor::CFXGenericEditor(CInsertFX* fx)
    : CViewContainer(CRect(0, 0, 0, 0), nullptr, nullptr), effect(fx), presetStore(fx, &presetNameProperty)
{
    setTransparency(true);
    presetNameProperty.setUnitType(Arvo::kUnitText);
    // The property works directly on the store's buffer; the size includes the terminating zero.
    presetNameProperty.setDataPointer(presetStore.presetFile().presetName(), kPresetNameChars + 1);
    if (fx && fx->getEffectName())
    {
        std::strncpy(effectName, fx->getEffectName(), kEffectNameSize - 1);
        // strncpy writes no terminator when the name fills the space, so the last byte is set by
        // hand.
        effectName[kEffectNameSize - 1] = 0;
    }
    openResources();
    // The strips are looked up by name in the bundle, so loading has to happen between
    // openResources and closeResources.
    shareGlobalBitmap(&gNormalDial, "NormalDial.png");
    shareGlobalBitmap(&gBigDial, "BigDial.png");
    closeResources();
}

CFXGenericEditor::CFXGenericEditor(const CFXGenericEditor& o)
    : CViewContainer(o), effect(o.effect), presetStore(o.effect, &presetNameProperty)
{
    std::memcpy(effectName, o.effectName, sizeof effectName);
    presetNameProperty.setUnitType(Arvo::kUnitText);
    // Must point at this copy's own store; sharing the source's buffer would leave the property
    // dangling once the source is gone.
    presetNameProperty.setDataPointer(presetStore.presetFile().presetName(), kPresetNameChars + 1);
    if (gNormalDial) gNormalDial->remember();
    if (gBigDial) gBigDial->remember();
}

CFXGenericEditor::~CFXGenericEditor()
{
    // Children go first: a bitmap reference still held by a knob would keep the count above 1, and
    // releaseGlobalBitmap would then not clear the global.
    removeAll(true);
    releaseGlobalBitmap(&gNormalDial);
    releaseGlobalBitmap(&gBigDial);
}

void CFXGenericEditor::setViewSize(const CRect& rect, bool invalidate)
{
    CViewContainer::setViewSize(rect, invalidate);
    // The editor is built with an empty rectangle, so the area that takes the mouse has to follow
    // each resize.
    setMouseableArea(rect);
}

bool CFXGenericEditor::isTypeOf(const char* name) const
{
    return sameName(name, "CFXGenericEditor") || CViewContainer::isTypeOf(name);
}

void CFXGenericEditor::openResources()
{
    SetResourcePtr(bundleResource(), bundleResourceSize());
}

void CFXGenericEditor::closeResources()
{
    FreeResources();
}

void CFXGenericEditor::releaseGlobalBitmap(CBitmap** bitmap)
{
    if (!bitmap || !*bitmap) return;
    CBitmap* b = *bitmap;
    // With two editors the count is 2: the first release leaves the global in place, the second
    // finds 1 and clears it before the bitmap goes. The next editor then loads the strip afresh
    // instead of using a dead pointer.
    if (b->getNbReference() == 1) *bitmap = nullptr;
    b->forget();
}

void CFXGenericEditor::shareGlobalBitmap(CBitmap** global, const char* name)
{
    // Either way the caller ends up with one reference, which it must return through
    // releaseGlobalBitmap.
    if (*global) (*global)->remember();
    else *global = getCBitmap(name);
}

const char* CFXGenericEditor::getPresetName()
{
    return presetStore.presetFile().presetName();
}

void CFXGenericEditor::setPresetName(const char* name)
{
    char* field = presetStore.presetFile().presetName();
    // Longer names are cut to kPresetNameChars, leaving room for the terminator; null gives an
    // empty name.
    const size_t n = name ? strnlen(name, kPresetNameChars) : 0;
    if (n) std::memcpy(field, name, n);
    field[n] = 0;
    // The buffer was written behind the property's back, so its listeners have to be told
    // explicitly, unless notification is switched off.
    if (presetNameProperty.getNotifySwitch()) presetNameProperty.notifyListeners();
}

namespace
{
void fillKnobInfo(Pavo_AnimKnob::CInfo& info, int x, int y, Arvo::ParameterProperty* property, CBitmap* strip,
                  int frames)
{
    const double w = strip ? strip->getWidth() : 0;
    // The strip stacks its frames vertically: 64 by 6400 with 100 frames gives a 64 by 64 knob, so
    // at (10, 20) the rectangle ends at (74, 84). Without a strip it collapses to the point
    // itself.
    const double f = strip ? strip->getHeight() / frames : 0;
    info.rect = CRect(std::min(x, int(x + w)), std::min(y, int(y + f)), std::max(double(x), x + w),
                      std::max(double(y), y + f));
    info.property = property;
    info.frames = frames;
    info.frameHeight = f;
    info.bitmap = strip;
    info.zoomFactor = kZoom;
    info.circularHitTest = true;
    info.easeDisplay = true;
    if (property->getUnitType() == Arvo::kUnitInteger)
    {
        info.useSteps = true;
        // Both ends count as positions: a range of 0 to 4 has 5 steps.
        info.numSteps = int(property->getMax() - property->getMin() + 1);
    }
}

CRect valueBoxAt(int x, int y)
{
    return CRect(x, y, x + CFXGenericEditor::kValueBoxWidth, y + CFXGenericEditor::kValueBoxHeight);
}
} // namespace

void CFXGenericEditor::createBIGDial(int x, int y, int lx, int ly, Arvo::ParameterProperty* property, bool snap)
{
    if (!property) return;
    Pavo_AnimKnob::CInfo info;
    fillKnobInfo(info, x, y, property, gBigDial, kBigDialFrames);
    info.useSnap = snap;
    info.snapSize = kBigSnapSize;
    info.snapPoint = kSnapPoint;
    info.hitRadius = kBigHitRadius;
    addView(info.createObject());
    Pavo_TextEdit::CInfo box;
    box.rect = valueBoxAt(lx, ly);
    box.valueProperty = property;
    box.fontColor = kDisplayTextColor;
    box.backColor = kBlackCColor;
    box.font = kNormalFont;
    box.fontSize = kValueFontSize;
    box.horiAlign = kCenterText;
    box.maxChars = kValueBoxMaxChars;
    box.editFontSize = kValueFontSize;
    box.draggable = false;
    CView* edit = box.createObject();
    // The box paints its black background; createDial does the opposite and lets the editor's
    // picture show through.
    edit->setTransparency(false);
    addView(edit);
}

// Returns the knob for further setup, or null without a property. The container holds it, so the
// caller must not release it.
Pavo_AnimKnob* CFXGenericEditor::createDialKnob(int x, int y, Arvo::ParameterProperty* property, bool snap)
{
    if (!property) return nullptr;
    Pavo_AnimKnob::CInfo info;
    fillKnobInfo(info, x, y, property, gNormalDial, kNormalDialFrames);
    info.useSnap = snap;
    info.snapSize = kBigSnapSize;
    info.snapPoint = kSnapPoint;
    info.hitRadius = 0;
    Pavo_AnimKnob* knob = info.createObject();
    addView(knob);
    return knob;
}

void CFXGenericEditor::createDial(int x, int y, int lx, int ly, Arvo::ParameterProperty* property, bool snap,
                                  bool beatTime)
{
    // Without a property there is no knob, and then no orphaned value box is added either.
    if (!createDialKnob(x, y, property, snap)) return;
    // Both kinds follow the same property and share the setup below; note that their constructors
    // take the arguments in a different order.
    Pavo_TextEdit* box = beatTime ? new Pavo_BeatTimeEdit(valueBoxAt(lx, ly), nullptr, 0, "", property)
                                  : new Pavo_TextEdit(valueBoxAt(lx, ly), 0, "", nullptr, 0, property);
    box->setFont(kNormalFont, kValueFontSize);
    box->setFontColor(kDisplayTextColor);
    box->setRenderDigits(true);
    box->setTransparency(true);
    box->setTextTransparency(true);
    addView(box);
}

} // namespace Pavo
