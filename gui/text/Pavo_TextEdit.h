#pragma once
// The value box of every editor: shows a parameter's value text, changes the value while the user
// drags vertically over it, and on a double click opens a platform text field in which the user
// types a new value. Return applies the typed text, Escape, a focus change or the box's end
// discard it.
// Thread contract: main thread, except parameterChanged (see CControl).

#include "gui/control/ObjectConstructorInfo.h"
#include "gui/text/CTextEdit.h"
#include "gui/text/IPlatformTextEdit.h"

namespace Pavo
{

class Pavo_TextEdit : public CTextEdit, private IPlatformTextEditCallback
{
public:
    // Pixels of vertical drag for the full range, and the fine factor of Shift or the right button.
    static constexpr float kDragPixels = 200.f;
    static constexpr float kFineFactor = 10.f;

    class CInfo : public Pavo_ObjectConstructorInfoBase
    {
    public:
        CView* createObject() override;

        CRect rect;
        Arvo::ParameterProperty* valueProperty = nullptr;
        Arvo::ParameterProperty* visibleProperty = nullptr;
        bool typingAllowed = true;
        CColor fontColor = kWhiteCColor;
        CColor backColor = kBlackCColor;
        CFontDesc* font = nullptr;
        int32_t fontSize = kDefaultFontSize;
        CHoriTxtAlign horiAlign = kCenterText;
        bool renderUnits = true;
        bool unitsInSecondLine = false;
        bool renderDigits = true;
        int32_t maxChars = kMaxTextLen;
        int32_t editFontSize = 9;
        bool draggable = false;
    };

    explicit Pavo_TextEdit(const CInfo& info);
    Pavo_TextEdit(const CRect& size, long tag, const char* text, CBitmap* background, long style,
                  Arvo::ParameterProperty* property);
    Pavo_TextEdit(const Pavo_TextEdit& other);
    ~Pavo_TextEdit() override;

    virtual void setEditable(bool flag);
    void setRenderDigits(bool flag);

    void draw(CDrawContext* context) override;
    long onMouseDown(const CPoint& where, long buttons) override;
    long onMouseUp(const CPoint& where, long buttons) override;
    long onMouseMoved(const CPoint& where, long buttons) override;
    long onMouseExited(const CPoint& where, long buttons) override;
    long onKeyDown(PavoKeyCode& key) override;
    long onKeyUp(PavoKeyCode& key) override;
    void looseFocus() override;
    void takeFocus() override;
    void setAttachedProperty(Arvo::ParameterProperty* property) override;
    void parameterChanged(Arvo::ParameterProperty* property) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new Pavo_TextEdit(*this); }
    const char* getClassName() const override { return "Pavo_TextEdit"; }

    Arvo::ParameterProperty* getValueProperty() const { return valueProperty; }
    bool isFieldOpen() const { return platformEdit != nullptr; }
    bool isDraggable() const { return draggable; }
    int32_t getEditFontSize() const { return editFontSize; }

private:
    // The platform field's questions.
    CColor textEditGetBackColor() const override { return backColor; }
    CColor textEditGetFontColor() const override;
    double textEditGetEditFontSize() const override { return editFontSize; }
    CHoriTxtAlign textEditGetHoriTxtAlign() const override { return horiAlign; }
    const char* textEditGetText() const override { return text; }
    CRect textEditGetSize() const override;
    CRect textEditGetVisibleSize() const override;
    CPoint textEditGetTextInset() const override { return CPoint(0, 0); }
    void textEditLooseFocus(bool commit) override;
    bool textEditOnKeyDown(PavoKeyCode& key) override;
    void convertPluginToWorld(CRect& rect) override;

    long moveStep(const CPoint& where, long buttons);
    // A text property's string becomes the text, cut to maxTextLen on a character boundary.
    void takeTextOfProperty();
    // Deletes an open field without applying anything (the box is going away).
    void dropField();

    int32_t editFontSize = 9;
    bool editCommitted = false;
    IPlatformTextEdit* platformEdit = nullptr;
    Arvo::ParameterProperty* valueProperty = nullptr;
    bool draggable = false;
    bool renderUnits = true;
    bool unitsInSecondLine = false;
    bool renderDigits = true;
    bool showName = false;

    CPoint startPoint;
    CPoint lastPoint{-1, -1};
    float startValue = 0;
    float pixelsForRange = kDragPixels;
    float valuePerPixel = 0;
    float fineFactor = kFineFactor;
    long dragButtons = 0;
    bool dragging = false;
};

} // namespace Pavo
