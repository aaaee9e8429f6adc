/*
 * Offers note lengths on a right click over the value box. The click places the menu over the box,
 * refills it for the frame's tempo and the property's range, and runs it. An entry carries only a
 * tag, and beatTimeForTag turns tags into milliseconds both for the range test and for the chosen
 * entry.
 */
#include "gui/text/Pavo_BeatTimeEdit.h"

#include "core/params/ParameterProperty.h"
#include "dsp/BeatTime.h"
#include "gui/frame/CFrame.h"
#include "gui/menu/COptionMenu.h"

#include <string>

namespace Pavo
{

namespace
{
// Note values from 1/256 (11) up to 4/1 (1).
constexpr int kShortestNote = 11;
constexpr int kLongestNote = 1;
constexpr float kDotted = 1.5f;
constexpr long kGroupSpan = 100;
} // namespace

Pavo_BeatTimeEdit::Pavo_BeatTimeEdit(const CRect& rect, CControlListener* l, long t, const char* initial,
                                     Arvo::ParameterProperty* property)
    : Pavo_TextEdit(rect, t, initial, nullptr, 0, property),
      menu(new COptionMenu(rect, nullptr, 0, nullptr, nullptr, 0))
{
    // The base constructor used here takes no listener and passes on null, so it is stored
    // afterwards.
    listener = l;
}

Pavo_BeatTimeEdit::~Pavo_BeatTimeEdit()
{
    menu->forget();
}

CView* Pavo_BeatTimeEdit::newCopy() const
{
    return new Pavo_BeatTimeEdit(size, listener, tag, text, getValueProperty());
}

float Pavo_BeatTimeEdit::beatTimeForTag(float tempo, long tag)
{
    // The ranges are half open: tag 5 is a plain note, 105 lasts 1.5 times as long and 205 two
    // thirds as long. Negative tags and those from 300 up fall through to 1.
    if (tag >= 0 && tag < kDottedTag) return DSP::Math::getBeatTime_ms(tempo, static_cast<int>(tag));
    if (tag >= kDottedTag && tag < kDottedTag + kGroupSpan)
        return kDotted * DSP::Math::getBeatTime_ms(tempo, static_cast<int>(tag - kDottedTag));
    if (tag >= kTripletTag && tag < kTripletTag + kGroupSpan)
        return 2.f * DSP::Math::getBeatTime_ms(tempo, static_cast<int>(tag - kTripletTag)) / 3.f;
    return 1.f;
}

void Pavo_BeatTimeEdit::fillMenu(float tempo, float minimum, float maximum)
{
    menu->removeAllEntry();
    struct Group
    {
        long tagOffset;
        const char* suffix;
    };
    static constexpr Group kGroups[] = {{0, ""}, {kDottedTag, "D"}, {kTripletTag, "T"}};
    for (const Group& group : kGroups)
    {
        if (group.tagOffset) menu->addSeparator();
        for (int d = kShortestNote; d >= kLongestNote; --d)
        {
            const float t = beatTimeForTag(tempo, d + group.tagOffset);
            // Without a property both limits are 0, so no positive time gets an entry.
            if (t < minimum || t > maximum) continue;
            std::string title(DSP::Math::getBeatTimeString(d));
            title += group.suffix;
            menu->addEntry(title.c_str())->setTag(d + group.tagOffset);
        }
    }
}

long Pavo_BeatTimeEdit::onMouseDown(const CPoint& where, long buttons)
{
    if (buttons != kMouseRight) return Pavo_TextEdit::onMouseDown(where, buttons);
    CFrame* frame = getFrame();
    Arvo::ParameterProperty* property = getAttachedProperty();
    if (!frame) return kMouseNotHandled;
    menu->setFrame(frame);
    // The menu is not in the view tree: its box is this box in frame coordinates.
    menu->setViewSize(frame->localRectToFrameRect(this, size), false);
    // Read once for filling and for converting the choice, so a tempo change while the menu is
    // open cannot yield a value other than the one tested against the range.
    const float tempo = static_cast<float>(frame->getEffectTempo());
    fillMenu(tempo, property ? property->getMin() : 0.f, property ? property->getMax() : 0.f);
    const bool chosenSomething = menu->popUp();
    // The menu holds no reference on the frame between pop-ups.
    menu->setFrame(nullptr);
    if (!chosenSomething) return kMouseNotHandled;
    long index = -1;
    COptionMenu* chosen = menu->getLastItemMenu(index);
    const CMenuItem* item = chosen ? chosen->getEntry(index) : nullptr;
    if (!item) return kMouseNotHandled;
    const float ms = beatTimeForTag(tempo, item->getTag());
    if (property) property->setValue(ms);
    return kMouseHandledNoTrack;
}

} // namespace Pavo
