#pragma once
// The control that shows one line of text in a box: its value turned into text, or a text a
// subclass gives. It owns the look every text-bearing control shares: font, size, face, four
// colours, alignment and the style bits below. Subclasses draw through drawText.
// Thread contract: main thread only.

#include "graphics/base/CColor.h"
#include "graphics/context/CDrawContext.h"
#include "gui/control/CControl.h"

#include <cstdint>

namespace Pavo
{

class CFontDesc;

using CTxtFace = int32_t;

// Style bits.
constexpr long kShadowText = 0x4;
constexpr long k3DIn = 0x80;
constexpr long k3DOut = 0x100;
constexpr long kNoTextStyle = 0x800;
constexpr long kNoDrawStyle = 0x1000;
constexpr long kNoFrame = 0x4000;

class CParamDisplay : public CControl
{
public:
    using StringConvert = void (*)(float value, char* text);
    using StringConvertWithData = void (*)(float value, char* text, void* userData);
    using String2FloatConvert = void (*)(char* text, float& value);

    // Texts the converters write hold this many bytes.
    static constexpr size_t kTextSize = 256;
    static constexpr int32_t kDefaultFontSize = 10;

    CParamDisplay(const CRect& size, CBitmap* background = nullptr, long style = 0);
    CParamDisplay(const CParamDisplay& other);

    virtual void setFont(CFontDesc* font, int32_t size);
    virtual void setFontColor(CColor color);
    virtual void setBackColor(CColor color);
    virtual void setFrameColor(CColor color);
    virtual void setShadowColor(CColor color);
    virtual void setAntialias(bool flag) { antialias = flag; }
    virtual void setHoriAlign(CHoriTxtAlign align);
    virtual void setStringConvert(StringConvert convert) { stringConvert = convert; }
    virtual void setStringConvert(StringConvertWithData convert, void* data);
    virtual void setString2FloatConvert(String2FloatConvert convert) { string2FloatConvert = convert; }
    virtual void setStyle(long bits);
    virtual void setTxtFace(CTxtFace face);
    virtual void setTextTransparency(bool flag) { textTransparency = flag; }

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CParamDisplay(*this); }
    const char* getClassName() const override { return "CParamDisplay"; }

    CFontDesc* getFont() const { return font; }
    int32_t getFontSize() const { return fontSize; }
    CColor getFontColor() const { return fontColor; }
    CColor getBackColor() const { return backColor; }
    CColor getFrameColor() const { return frameColor; }
    CColor getShadowColor() const { return shadowColor; }
    CHoriTxtAlign getHoriAlign() const { return horiAlign; }
    long getStyle() const { return style; }
    CTxtFace getTxtFace() const { return txtFace; }
    bool getTextTransparency() const { return textTransparency; }
    bool getAntialias() const { return antialias; }

protected:
    // Draws the box and the given text; a bitmap passed here takes the place of the background.
    void drawText(CDrawContext* context, const char* text, CBitmap* bitmap = nullptr);
    void drawTextBody(CDrawContext* context, const char* text, CBitmap* bitmap);
    void changeColor(CColor& field, CColor color);

    StringConvert stringConvert = nullptr;
    StringConvertWithData stringConvertWithData = nullptr;
    String2FloatConvert string2FloatConvert = nullptr;
    void* userData = nullptr;
    CHoriTxtAlign horiAlign = kCenterText;
    long style;
    CFontDesc* font;
    CTxtFace txtFace = 0;
    CColor fontColor;
    CColor backColor;
    CColor frameColor;
    CColor shadowColor;
    bool textTransparency = true;
    bool antialias = true;
    int32_t fontSize = kDefaultFontSize;
};

} // namespace Pavo
