/*
 * Builds the delay effect's controls when the editor goes into a window and drops them when it
 * leaves. The controls are bound directly to the effect's parameters; the editor itself listens
 * just to the type parameter, which decides which of two overlapping time menus is visible.
 * parameterChanged stores the wanted menu in patternWanted, and the main thread compares that with
 * patternShown before drawing or handling a click and swaps the menus if they differ. The pictures
 * are shared by all editors and are held from construction to destruction, so they outlast the
 * views that use them.
 */
#include "effects/delay/DelayEditor.h"

#include "core/params/ParameterProperty.h"
#include "effects/delay/DelayEngine.h"
#include "effects/delay/FXDelay.h"
#include "graphics/base/DisplayColors.h"
#include "graphics/fonts/CFontDesc.h"
#include "graphics/png/CBitmap.h"
#include "gui/frame/CFrame.h"
#include "gui/menu/COptionMenu.h"
#include "gui/text/Pavo_BeatTimeEdit.h"
#include "widgets/buttons/Pavo_ActionButton.h"
#include "widgets/editor/PanelLabel.h"
#include "widgets/knobs/Pavo_AnimKnob.h"
#include "widgets/sliders/CDualSlider.h"

#include <cmath>

namespace Pavo
{

// "Pattern" sits at index 7, which has to stay equal to kPatternType, because isPatternType
// compares the parameter's value with that constant.
const char* const CFXDelayEditor::kTypeTexts[kTypeEntries] = {"Mono L+R", "Stereo", "CrossOver", "PingPong",
                                                              "Mono L",   "Mono R", "PngPng LR", "Pattern"};
// Three groups of six: plain, D and T. With kTimeRowsPerColumn at 6, each group fills one column
// of the menu.
const char* const CFXDelayEditor::kTimeTexts[kTimeEntries] = {
    "1/32",  "1/16",  "1/8",  "1/4",  "1/2",  "1/1",  "1/32D", "1/16D", "1/8D",
    "1/4D",  "1/2D",  "1/1D", "1/32T", "1/16T", "1/8T", "1/4T", "1/2T", "1/1T"};

namespace
{
// The bundle's shared pictures of this editor; the first editor loads each, later ones add a reference.
CBitmap* gOnOffButton = nullptr;
CBitmap* gLedSlider = nullptr;
CBitmap* gSliderHandle = nullptr;
CBitmap* gMiniDial = nullptr;

using Param = libFX::libFXDelay;


constexpr int kMiniDialFrames = 65;
constexpr double kMiniDialFrameHeight = 15;
constexpr int kSwitchFrameHeight = 29;
constexpr float kSwitchFadeSpeed = 1.0f;
constexpr int kMenuFontSize = 12;
constexpr long kTypeRowsPerColumn = 4;
constexpr long kTimeRowsPerColumn = 6;
constexpr int kLedSegmentWidth = 4;
constexpr int kLedMargin = 3;
// A value that is a whole number stored as a float lands on it despite rounding.
constexpr float kIndexRounding = 0.02f;

void styleMenu(COptionMenu* menu, long rowsPerColumn)
{
    menu->setNbItemsPerColumn(rowsPerColumn);
    menu->setTransparency(true);
    menu->setFont(kNormalFont, kMenuFontSize);
    menu->setFontColor(kDisplayTextColor);
}

// Each call takes one share of every picture, which the destructor gives back, so both
// constructors must call this exactly once.
void acquireBitmaps()
{
    CFXGenericEditor::openResources();
    CFXGenericEditor::shareGlobalBitmap(&gOnOffButton, "OnOff_Button.png");
    CFXGenericEditor::shareGlobalBitmap(&gLedSlider, "LEDSlider.png");
    CFXGenericEditor::shareGlobalBitmap(&gSliderHandle, "Slider.png");
    CFXGenericEditor::shareGlobalBitmap(&gMiniDial, "MiniDial.png");
    CFXGenericEditor::closeResources();
}

bool isPatternType(const Arvo::ParameterProperty* type)
{
    // The small offset goes on before rounding down: 6.99 becomes 7.01 and counts as 7, while 6.9
    // becomes 6.92 and stays 6.
    return type && int(std::floor(type->getCurrentValue() + kIndexRounding)) == CFXDelayEditor::kPatternType;
}
} // namespace

CFXDelayEditor::CFXDelayEditor(CFXDelay* fx) : CFXGenericEditor(fx), delay(fx)
{
    acquireBitmaps();
}

// A copy over the same effect builds views of its own when it goes into a window.
CFXDelayEditor::CFXDelayEditor(const CFXDelayEditor& other) : CFXGenericEditor(other), delay(other.delay)
{
    // Drops any child views the base class copy brought along. The view pointers and built keep
    // their defaults here, so attached makes a fresh set for the copy.
    removeAll(true);
    acquireBitmaps();
}

CFXDelayEditor::~CFXDelayEditor()
{
    // The views go before the pictures are released, since the knob, slider and button were handed
    // those bitmaps.
    unbuild();
    for (CBitmap** b : {&gOnOffButton, &gLedSlider, &gSliderHandle, &gMiniDial}) releaseGlobalBitmap(b);
}

bool CFXDelayEditor::attached(CView* parent)
{
    // Building comes before the base call so that the children are already in place when the base
    // class attaches. The flag keeps a repeated attach from adding a second set.
    if (!built) build();
    return CFXGenericEditor::attached(parent);
}

bool CFXDelayEditor::removed(CView* parent)
{
    // The reverse order of attached: the base class detaches while the children still exist, and
    // only then are they dropped.
    const bool answer = CFXGenericEditor::removed(parent);
    unbuild();
    return answer;
}

void CFXDelayEditor::unbuild()
{
    // Waits for a notification in flight on another thread before the views go.
    if (typeProperty) typeProperty->ForgetListener(this);
    typeProperty = nullptr;
    removeAll(true);
    // These pointers refer to views that have just been removed, so they are cleared along with
    // them; applyTimeMenu and the getters then see null.
    typeMenu = timeMenu = patternMenu = nullptr;
    filterSlider = nullptr;
    resetButton = nullptr;
    freeTimeBox = nullptr;
    built = false;
}

void CFXDelayEditor::build()
{
    // Set even when there is no effect, so such an editor stays empty and attached does not try
    // again until unbuild has run.
    built = true;
    if (!delay) return;
    auto row = [this](int r) { return delay->getParameterProperty(r); };

    if (Arvo::ParameterProperty* shift = row(Param::kShift))
        addView(new Pavo_AnimKnob(CRect(357, 96, 357 + 15, 96 + 15), nullptr, Param::kShift, kMiniDialFrames,
                                  kMiniDialFrameHeight, gMiniDial, CPoint(0, 0), shift));

    typeMenu = new COptionMenu(CRect(285, 117, 285 + 60, 117 + 14), row(Param::kType), const_cast<const char**>(kTypeTexts),
                               kTypeEntries);
    styleMenu(typeMenu, kTypeRowsPerColumn);
    addView(typeMenu);

    timeMenu = new COptionMenu(CRect(355, 117, 355 + 60, 117 + 14), row(Param::kDelayTimeSynced), const_cast<const char**>(kTimeTexts),
                               kTimeEntries);
    styleMenu(timeMenu, kTimeRowsPerColumn);
    addView(timeMenu);

    const char* const* patterns = delay->getDelayPatternDescr();
    // Counting stops at a null entry or at kPatternEntries, and gives 0 if the effect has no
    // table, so the menu is never told of more texts than were found.
    int patternCount = 0;
    while (patterns && patternCount < kPatternEntries && patterns[patternCount]) ++patternCount;
    // Same box and same parameter as timeMenu: a choice in either menu writes the synced time, and
    // the type decides how its index is read. It starts hidden until applyTimeMenu picks one of
    // the two.
    patternMenu = new COptionMenu(CRect(355, 117, 355 + 60, 117 + 14), row(Param::kDelayTimeSynced), const_cast<const char**>(patterns),
                                  patternCount);
    styleMenu(patternMenu, kTimeRowsPerColumn);
    patternMenu->setVisible(false);
    addView(patternMenu);

    createDial(193, 129, 243, 166, row(Param::kFeedback), false, false);
    createDial(465, 129, 397, 166, row(Param::kLofi), true, false);
    createDial(166, 291, 218, 282, row(Param::kModulation), false, false);
    createDial(492, 291, 422, 282, row(Param::kGhostQ), false, false);
    createBIGDial(280, 180, 320, 305, row(Param::kMix), false);

    // The slider cannot draw without its handle picture (a binary without the bundle's pictures).
    if (gSliderHandle && row(Param::kHighPass) && row(Param::kLowPass))
    {
        filterSlider = new CDualSlider(CRect(196, 375, 196 + 311, 375 + 39), CRect(201, 375, 201 + 297, 375 + 18),
                                       CRect(208, 379, 208 + 288, 379 + 35), kLedSegmentWidth, kLedMargin, kLedMargin,
                                       row(Param::kHighPass), row(Param::kLowPass), gLedSlider, gSliderHandle);
        addView(filterSlider);
    }

    if (Arvo::ParameterProperty* kill = row(Param::kKill))
    {
        resetButton = new Pavo_ActionButton(CRect(334, 140, 334 + 32, 140 + 29), kill, gOnOffButton,
                                            kSwitchFrameHeight, true, kSwitchFadeSpeed);
        resetButton->setKnobActionStyle(Pavo_ActionButton::kMomentary);
        addView(resetButton);
    }

    // The free time in milliseconds: typed, dragged, or a note value of the host's tempo (right click).
    if (Arvo::ParameterProperty* time = row(Param::kDelayTime))
    {
        freeTimeBox = new Pavo_BeatTimeEdit(CRect(215, 117, 215 + kValueBoxWidth, 117 + kValueBoxHeight), nullptr,
                                            Param::kDelayTime, "", time);
        freeTimeBox->setFont(kNormalFont, kMenuFontSize);
        freeTimeBox->setFontColor(kDisplayTextColor);
        freeTimeBox->setRenderDigits(true);
        freeTimeBox->setTransparency(true);
        freeTimeBox->setTextTransparency(true);
        addView(freeTimeBox);
    }

    addPanelLabel(this, CRect(215, 103, 275, 115), "TIME");
    addPanelLabel(this, CRect(285, 103, 345, 115), "TYPE");
    addPanelLabel(this, CRect(375, 97, 425, 110), "SHIFT", PanelLabelAlign::kLeft);
    addPanelLabel(this, CRect(272, 148, 330, 160), "RESET", PanelLabelAlign::kRight);
    addPanelLabel(this, CRect(173, 172, 253, 184), "FEEDBACK");
    addPanelLabel(this, CRect(445, 172, 525, 184), "LOFI");
    addPanelLabel(this, CRect(146, 334, 226, 346), "MODULATION");
    addPanelLabel(this, CRect(472, 334, 552, 346), "GHOST Q");
    addPanelLabel(this, CRect(310, 321, 390, 333), "MIX");
    addPanelLabel(this, CRect(150, 381, 194, 393), "HPF", PanelLabelAlign::kRight);
    addPanelLabel(this, CRect(509, 381, 553, 393), "LPF", PanelLabelAlign::kLeft);

    // Listening starts once all views exist. The applyTimeMenu call after it then brings the menus
    // into line with whatever patternWanted holds by that time.
    typeProperty = row(Param::kType);
    if (typeProperty) typeProperty->AddListener(this, true);
    applyTimeMenu();
}

void CFXDelayEditor::parameterChanged(Arvo::ParameterProperty* property)
{
    // No view is touched here, because this may run off the main thread. The release store pairs
    // with the acquire loads in isDirty, drawRect, onMouseDown and applyTimeMenu.
    if (!property || property != typeProperty) return;
    patternWanted.store(isPatternType(property), std::memory_order_release);
    // A whole repaint may be asked for from any thread; the swap follows in it, on the main thread.
    if (CFrame* frame = getFrame()) frame->setDirty(true);
}

void CFXDelayEditor::applyTimeMenu()
{
    if (!timeMenu || !patternMenu) return;
    const bool pattern = patternWanted.load(std::memory_order_acquire);
    patternShown = pattern;
    // Both menus are transparent and share one box: the one going hides first, then the other draws.
    (pattern ? timeMenu : patternMenu)->setVisible(false);
    (pattern ? patternMenu : timeMenu)->setVisible(true);
}

void CFXDelayEditor::setVisible(bool flag)
{
    // applyTimeMenu runs last so that, whatever the base call does to the children's visibility,
    // just one of the two overlapping menus ends up shown.
    CFXGenericEditor::setVisible(flag);
    applyTimeMenu();
}

bool CFXDelayEditor::isDirty() const
{
    // A pending menu swap counts as dirty, so a redraw is due even if no child view has changed.
    return patternWanted.load(std::memory_order_acquire) != patternShown || CFXGenericEditor::isDirty();
}

void CFXDelayEditor::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // The swap has to come before the base class draws, or this pass would still show the menu of
    // the previous type.
    if (patternWanted.load(std::memory_order_acquire) != patternShown) applyTimeMenu();
    CFXGenericEditor::drawRect(context, updateRect);
}

long CFXDelayEditor::onMouseDown(const CPoint& where, long buttons)
{
    // A click can arrive after the type has changed but before the next draw; swapping first sends
    // it to the menu that belongs to the current type.
    if (patternWanted.load(std::memory_order_acquire) != patternShown) applyTimeMenu();
    return CFXGenericEditor::onMouseDown(where, buttons);
}

bool CFXDelayEditor::isTypeOf(const char* name) const
{
    return sameName(name, "CFXDelayEditor") || CFXGenericEditor::isTypeOf(name);
}

} // namespace Pavo
