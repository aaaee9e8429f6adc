#pragma once
// A text control with conversion hooks: the base of the value box. Its text holds at most 255
// bytes, cut on a character boundary.
// Thread contract: main thread only.

#include "gui/text/CParamDisplay.h"

namespace Pavo
{

// Style bit: editing begins on a double click only.
constexpr long kDoubleClickStyle = 0x2000;

class CTextEdit : public CParamDisplay
{
public:
    using TextEditConvert = void (*)(char* in, char* out);
    using TextEditConvertWithData = void (*)(char* in, char* out, void* userData);

    static constexpr int32_t kMaxTextLen = 254;

    CTextEdit(const CRect& size, CControlListener* listener = nullptr, long tag = 0, const char* text = nullptr,
              CBitmap* background = nullptr, long style = 0);
    CTextEdit(const CTextEdit& other);

    virtual void setText(const char* text);
    virtual void getText(char* buffer) const;
    virtual const char* getText() const { return text; }
    virtual void setTextEditConvert(TextEditConvert convert) { textEditConvert = convert; }
    virtual void setTextEditConvert(TextEditConvertWithData convert, void* data);
    virtual void setMaxTextLen(int32_t length);

    void draw(CDrawContext* context) override;
    long onMouseDown(const CPoint& where, long buttons) override;
    void looseFocus() override {}
    void takeFocus() override {}
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CTextEdit(*this); }
    const char* getClassName() const override { return "CTextEdit"; }

    int32_t getMaxTextLen() const { return maxTextLen; }

protected:
    // Copies into the text, cut on a character boundary to 255 bytes.
    void storeText(const char* value);

    char text[kTextSize] = {};
    TextEditConvert textEditConvert = nullptr;
    TextEditConvertWithData textEditConvertWithData = nullptr;
    int32_t maxTextLen = 255;
};

} // namespace Pavo
