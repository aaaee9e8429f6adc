#pragma once
// A read-only text box that follows one parameter: every change renders the value text anew and
// marks the box dirty; drawing shows a flat background and the text, the unit optionally below.
// Thread contract: drawing on the main thread; parameterChanged on the thread that set the value,
// where it only renders into the box's own buffer and marks it dirty.

#include "gui/text/CParamDisplay.h"

namespace Pavo
{

class Pavo_ParamDisplay : public CParamDisplay
{
public:
    Pavo_ParamDisplay(const CRect& size, CBitmap* background = nullptr, long style = 0);
    Pavo_ParamDisplay(const Pavo_ParamDisplay& other);
    ~Pavo_ParamDisplay() override;

    virtual void setRenderUnitsInSecondLine(bool flag) { unitsInSecondLine = flag; }
    virtual void setRenderUnits(bool flag) { renderUnits = flag; }

    void draw(CDrawContext* context) override;
    void setAttachedProperty(Arvo::ParameterProperty* property) override;
    void parameterChanged(Arvo::ParameterProperty* property) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new Pavo_ParamDisplay(*this); }
    const char* getClassName() const override { return "Pavo_ParamDisplay"; }

    const char* getText() const { return text; }
    void setRenderDigits(bool flag) { renderDigits = flag; }

private:
    char text[kTextSize] = {};
    bool renderDigits = true;
    bool unitsInSecondLine = false;
    bool renderUnits = true;
};

} // namespace Pavo
