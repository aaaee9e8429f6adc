#pragma once
// A value box in milliseconds whose right click offers the note values of the effect's tempo that
// fall inside the property's range: plain, dotted ("D") and triplet ("T") groups.
// Thread contract: main thread only.

#include "gui/text/Pavo_TextEdit.h"

namespace Pavo
{

class COptionMenu;

class Pavo_BeatTimeEdit : public Pavo_TextEdit
{
public:
    // Tags of the menu entries: the note index, plus these for the dotted and triplet groups.
    static constexpr long kDottedTag = 100;
    static constexpr long kTripletTag = 200;

    Pavo_BeatTimeEdit(const CRect& size, CControlListener* listener, long tag, const char* text,
                      Arvo::ParameterProperty* property);
    ~Pavo_BeatTimeEdit() override;

    long onMouseDown(const CPoint& where, long buttons) override;
    // A copy with a menu of its own.
    CView* newCopy() const override;

    COptionMenu* getMenu() const { return menu; }
    // The milliseconds an entry's tag stands for at this tempo (1 for an unknown tag).
    static float beatTimeForTag(float tempo, long tag);

private:
    void fillMenu(float tempo, float minimum, float maximum);

    COptionMenu* menu;
};

} // namespace Pavo
