/*
 * Lays out the effect's controls on a fixed 700 by 450 panel and binds each one to a property
 * fetched from the effect by row number. Both constructors take a reference on one mini dial
 * bitmap that the editors share, and the destructor gives it back. buildControls hands that bitmap
 * to the offset knob, so it relies on a constructor having loaded it. Menus go through addMenu,
 * which skips a row without a property. The effect is held by plain pointer and is not deleted
 * here.
 */
#include "effects/modulation/FXModMasterEditor.h"

#include "effects/modulation/FXModMaster.h"
#include "graphics/base/DisplayColors.h"
#include "graphics/fonts/CFontDesc.h"
#include "graphics/png/CBitmap.h"
#include "gui/menu/COptionMenu.h"
#include "widgets/knobs/Pavo_AnimKnob.h"

namespace Pavo
{
namespace
{
// Shared by every editor of the bundle through its reference count.
CBitmap* gMiniDial = nullptr;
// The panel with the controls' names covers the whole window.
const CRect kPanelRect(0, 0, 700, 450);

constexpr long kMiniDialFrames = 65;
constexpr double kMiniDialSize = 15;
constexpr double kMenuWidth = 60, kMenuHeight = 14;
constexpr int kMenuFontSize = 12;
constexpr long kItemsPerColumn = 5;
constexpr long kSyncItemsPerColumn = 4;
} // namespace

CFXModMasterEditor::CFXModMasterEditor(CFXModMaster* effect)
    : CFXWindowedEditor(effect, kPanelName, kPanelRect), fx(effect)
{
    shareBitmaps();
}

// A copy edits the same effect and takes its own bitmap reference, because its destructor will
// release one.
CFXModMasterEditor::CFXModMasterEditor(const CFXModMasterEditor& o) : CFXWindowedEditor(o), fx(o.fx)
{
    shareBitmaps();
}

CFXModMasterEditor::~CFXModMasterEditor()
{
    // The controls go first: the offset knob was built on the shared bitmap, which may vanish with
    // the last reference.
    removeAll(true);
    releaseGlobalBitmap(&gMiniDial);
}

void CFXModMasterEditor::shareBitmaps()
{
    openResources();
    shareGlobalBitmap(&gMiniDial, "MiniDial.png");
    closeResources();
}

bool CFXModMasterEditor::isTypeOf(const char* name) const
{
    return sameName(name, "CFXModMasterEditor") || CFXWindowedEditor::isTypeOf(name);
}

void CFXModMasterEditor::addMenu(double x, double y, int row, const char* const* texts, int count, long perColumn)
{
    Arvo::ParameterProperty* property = fx->getParameterProperty(row);
    if (!property) return;
    // The menu only reads the texts, which live as long as the bundle.
    auto* menu = new COptionMenu(CRect(x, y, x + kMenuWidth, y + kMenuHeight), property,
                                 const_cast<const char**>(texts), count);
    menu->setNbItemsPerColumn(perColumn);
    menu->setTransparency(true);
    menu->setFont(kNormalFont, kMenuFontSize);
    menu->setFontColor(kDisplayTextColor);
    addView(menu);
}

void CFXModMasterEditor::buildControls()
{
    // Without an effect there are no properties to bind, so the panel stays empty.
    if (!fx) return;
    auto param = [this](int row) { return fx->getParameterProperty(row); };
    addMenu(320, 120, CFXModMaster::kMode, mode_items, 4, kItemsPerColumn);
    createDial(193, 119, 243, 156, param(CFXModMaster::kFrequency), false, false);
    createDial(465, 119, 397, 156, param(CFXModMaster::kStrength), false, false);
    createDial(156, 219, 213, 233, param(CFXModMaster::kLfoToRate), false, false);
    createDial(502, 219, 427, 233, param(CFXModMaster::kLfoToStrength), false, false);
    createDial(193, 319, 238, 304, param(CFXModMaster::kLfoRate), false, false);
    createDial(465, 319, 402, 304, param(CFXModMaster::kLfoPhase), false, false);
    // With a size of 15 the knob spans 342 to 357 across and 384 to 399 down.
    addView(new Pavo_AnimKnob(CRect(342, 384, 342 + kMiniDialSize, 384 + kMiniDialSize), nullptr, 0, kMiniDialFrames,
                              kMiniDialSize, gMiniDial, CPoint(0, 0), param(CFXModMaster::kLfoOffset)));
    addMenu(355, 347, CFXModMaster::kLfoShape, shape_items, 6, kItemsPerColumn);
    addMenu(285, 347, CFXModMaster::kLfoSync, sync_items, 2, kSyncItemsPerColumn);
    createBIGDial(280, 170, 320, 295, param(CFXModMaster::kMix), false);
}

} // namespace Pavo
