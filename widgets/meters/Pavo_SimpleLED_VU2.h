#pragma once
// The LED bar meter and the clip lamp of the dynamics editors. The bar lights horizontally from the
// left (orientation 1), from the right for gain reduction (3), or downwards for gain reduction (2);
// a linked slider drawn over it is redrawn with it. The lamp lights on an over and fades out.
// Thread contract: main thread only: the editors feed both from a toolkit timer.

#include "gui/view/CView.h"

#include <cstdint>

namespace Pavo
{

class Pavo_SimpleLED_VU2 : public CView
{
public:
    enum Orientation : long
    {
        kHorizontalLevel = 1,
        kVerticalReduction = 2,
        kHorizontalReduction = 3
    };
    struct Channel
    {
        float level = 0, peak = 0, value = 0;
        int64_t peakTime = 0;
        CRect rect;
    };
    // The LED rows a value lights: the whole ones, the partial one, the peak.
    struct Lit
    {
        int length = 0, partialFirst = 0, partialLast = 0, partialAlpha = 0;
        bool peakShown = false;
        int peakFirst = 0, peakLast = 0;
    };

    Pavo_SimpleLED_VU2(const CRect& size, int channels, long orientation, int ledPitch, int firstMargin,
                       int secondMargin, CBitmap* leds);
    ~Pavo_SimpleLED_VU2() override;

    void setVUValue(const float* values, int count);
    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return nullptr; }
    const char* getClassName() const override { return "Pavo_SimpleLED_VU2"; }

    void setRange(float dB) { range = dB; }
    void setLinkedSlider(CView* view) { linked = view; }
    const Channel& channel(int i) const { return channels[i]; }
    int getSegmentCount() const { return segments; }
    Lit litFor(const Channel& c) const;

private:
    CBitmap* leds;
    Channel channels[2];
    int segments = 0;
    int channelCount;
    int64_t updateStamp = 0;
    long orientation;
    int firstMargin, secondMargin;
    float range = 90.0f;
    float pitch;
    CView* linked = nullptr;
};

class Pavo_ClipLED : public CView
{
public:
    static constexpr float kFade = 0.9f;
    Pavo_ClipLED(const CRect& size, CBitmap* lamp);
    // Lights fully when either side went over 1, else fades by a tenth.
    void setValueLR(float left, float right);
    void draw(CDrawContext* context) override;
    int getAlpha() const { return alpha; }
    const char* getClassName() const override { return "Pavo_ClipLED"; }

private:
    int alpha = 0;
};

} // namespace Pavo
