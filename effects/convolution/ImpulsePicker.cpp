/*
 * A clickable area that lets the user choose an impulse file and hands its path to the effect. A
 * click starts a flash and runs the file selector; a chosen path is stored in the preferences and
 * then loaded through the effect interface. Without a background bitmap, draw paints the flash
 * itself and fades it a step per redraw.
 */
#include "effects/convolution/ImpulsePicker.h"

#include "core/files/Paths.h"
#include "core/prefs/Preferences.h"
#include "effects/convolution/ImpulseEditorInterface.h"
#include "graphics/base/DisplayColors.h"
#include "graphics/context/CDrawContext.h"
#include "gui/file/CFileSelector.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Pavo
{

namespace
{
constexpr int kFlashStep = 30;
constexpr int kFlashMaxAlpha = 180;
constexpr float kCornerRadius = 3;
constexpr size_t kPreferenceSize = 260;
} // namespace

CImpulsePicker::CImpulsePicker(const CRect& r, IImpulseEditorInterface* fx, CBitmap* bitmap, long v)
    : CView(r), effect(fx), value(v)
{
    if (bitmap) setBackground(bitmap);
}

// With a bitmap the base class draws everything and the flash is not painted.
void CImpulsePicker::draw(CDrawContext* context)
{
    if (getBackground())
    {
        CView::draw(context);
        return;
    }
    context->setLineWidth(1);
    context->setFrameColor(kDisplayTextColorDARK);
    // The step comes off before painting, so a flash of 100 shows as 70, 40, 10 and 0; values
    // above 180 are painted at 180.
    flash = std::max(flash - kFlashStep, 0);
    CColor fill = kDisplayColor4;
    fill.alpha = uint8_t(std::min(flash, kFlashMaxAlpha));
    context->setFillColor(fill);
    // Half-pixel insets put the edges on pixel centres: 10 to 50 becomes 10.5 to 49.5.
    const CRect snapped(std::floor(size.left) + 0.5, std::floor(size.top) + 0.5, std::floor(size.right) - 0.5,
                        std::floor(size.bottom) - 0.5);
    context->drawRoundRect(snapped, kCornerRadius, kDrawFilled);
    // The flash fades out over the following redraws.
    setDirty(flash > 0);
}

long CImpulsePicker::onMouseDown(const CPoint&, long buttons)
{
    if (!(buttons & kMouseLeft)) return kMouseNotHandled;
    flash = kFlashStart;
    setDirty(true);

    CFileSelector selector(getFrame());
    selector.setTitle("Select Impulse");
    selector.addFileType(CPavoraFileType("Impulse Samples", 3, "wav", "aif", "aiff"));
    selector.addFileType(CPavoraFileType("all Files", "*", "*"));
    char last[kPreferenceSize] = {};
    gRegistryHandler.getString(kLastImpulseKey, last, "");
    // A folder the selector remembers from this session wins over the stored one.
    selector.setInitialPath(getFilePath(last), false);
    // Cancelling or an empty choice leaves both the stored path and the current response as they
    // were.
    if (!selector.run(CFileSelector::kOpenMode)) return kMouseNotHandled;
    const bAudio::StringList chosen = selector.getSelectedFiles();
    if (chosen.empty() || chosen.front().empty()) return kMouseNotHandled;
    // Copied first: the path outlives anything the load may change.
    const std::string path = chosen.front().str();
    // Stored before the load, so the next selector can start in this folder even when the file is
    // refused.
    gRegistryHandler.setString(kLastImpulseKey, path.c_str());
    if (effect) effect->loadImpulseFromFile(path.c_str());
    return kMouseNotHandled;
}

} // namespace Pavo
