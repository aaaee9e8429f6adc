#pragma once
// The picture sliders of the dynamics editors: a handle moving horizontally over a background, bound
// to a property; CMySlider maps its position to a threshold gain from -48 dB to 0 dB.
// Thread contract: main thread, except parameterChanged (any thread), which only stores the value
// and marks the slider dirty.

#include "gui/control/CControl.h"

#include <memory>

namespace Pavo
{

class Pavo_HorizontalSlider : public CControl
{
public:
    struct CInfo
    {
        CRect rect;
        Pavo_HorizontalSlider* created = nullptr;
        Arvo::ParameterProperty* enabledProperty = nullptr;
        CBitmap* handle = nullptr;
        CBitmap* background = nullptr;
        CPoint handleOffset;
        int handleStart = 0;
        int handleEnd = 0;
        Arvo::ParameterProperty* property = nullptr;
        bool textBuffer = false;
        CRect mouseArea;

        Pavo_HorizontalSlider* createObject();
    };
    static constexpr size_t kTextBufferSize = 100;

    explicit Pavo_HorizontalSlider(const CInfo& info);
    ~Pavo_HorizontalSlider() override;

    void draw(CDrawContext* context) override;
    long onMouseDown(const CPoint& where, long buttons) override;
    long onMouseUp(const CPoint& where, long buttons) override;
    long onMouseMoved(const CPoint& where, long buttons) override;
    bool onWheel(const CPoint& where, float distance, long buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return nullptr; }
    const char* getClassName() const override { return "Pavo_HorizontalSlider"; }
    void beginEdit() override;
    void endEdit() override;
    void parameterChanged(Arvo::ParameterProperty* property) override;

    float getShownValue() const { return shownValue; }
    const CRect& getHandleRect() const { return handleRect; }
    // The handle's rectangle for a shown value.
    CRect handleFor(float shown) const;

protected:
    // The normalised value under a mouse x, with the grab offset taken off.
    float valueAt(double x) const;

    CBitmap* handle;
    int handleStart;
    int travel;
    CPoint handleOffset;
    CRect handleRect;
    bool dragging = false;
    float grabOffset = 0;
    std::unique_ptr<char[]> textBuffer;
    float shownValue = 0;
};

class CMySlider : public Pavo_HorizontalSlider
{
public:
    static constexpr float kRangeDb = -48.0f;
    explicit CMySlider(const CInfo& info);
    long onMouseMoved(const CPoint& where, long buttons) override;
    bool onWheel(const CPoint& where, float distance, long buttons) override;
    void parameterChanged(Arvo::ParameterProperty* property) override;
    // The threshold gain of a handle position c (0..1), and the position of a gain.
    static float gainAt(float c);
    static float positionOf(float gain);

private:
    // Moves the handle to c and sets the threshold it stands for, inside an open edit gesture.
    void moveTo(float c);
};

} // namespace Pavo
