#pragma once
// The segmented LED meters of the window: lit LEDs blended additively from an LED picture over the
// background, which holds the unlit ones. The level meter lights from the bottom up (the knee fraction
// covers the range below 0 dB, the rest the headroom) and holds its peak for a second; the
// gain-reduction meter lights from the top down and holds its deepest reduction.
// Thread contract: setVUValue runs on the audio thread and only publishes through atomics (the
// loudest value since the last draw and an update count); the smoothing, the peaks and drawing run on
// the main thread, which takes what was published when it draws. Everything else: main thread.

#include "gui/view/CView.h"

#include <atomic>
#include <cstdint>

namespace Pavo
{

class CBitmap;

class CLEDVUMeter : public CView
{
public:
    static constexpr int kMaxChannels = 2;
    static constexpr float kReleaseFactor = 0.3f;
    static constexpr long kPeakHoldMs = 1000;

    struct VU_INFO
    {
        float level = 0;
        float peak = 0;
        float value = 0;
        int64_t peakTime = 0;
        CRect rect;
        int litHeight = 0;
        int partialFirst = 0, partialLast = 0, partialAlpha = 0;
        bool peakShown = false;
        int peakFirst = 0, peakLast = 0;
        CBitmap* bitmap = nullptr;
    };

    CLEDVUMeter(const CRect& size, int channels, int ledPitch, int bottomMargin, int topMargin, CBitmap* left,
                CBitmap* right = nullptr);
    CLEDVUMeter(const CLEDVUMeter& other);
    ~CLEDVUMeter() override;

    // Audio thread: the channels' linear magnitudes (gain factors for the gain-reduction meter).
    void setVUValue(const float* values, int count);
    // Main thread: applies what the audio thread published since the last call; true when it did.
    bool consume();

    void draw(CDrawContext* context) override;
    bool isDirty() const override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CLEDVUMeter(*this); }
    const char* getClassName() const override { return "CLEDVUMeter"; }

    void setRange(float dB) { range = dB; }
    void setHeadroom(float dB) { headroom = dB; }
    void setKnee(float k) { knee = k; }
    float getRange() const { return range; }
    int getSegmentCount() const { return segments; }
    const VU_INFO& channel(int i) const { return info[i]; }
    // The LED position of a display value (-1: nothing lit).
    virtual float ledPosition(float displayValue) const;

protected:
    // One update of the meter's level rule: the fall of held peaks over the time since the last one.
    float fallSince(int64_t now) const;
    virtual void update(const float* values, int count, int64_t now);
    // Instant attack, release by the release factor of the gap per update.
    static void smoothLevel(VU_INFO& channel, float x);
    virtual void drawChannel(CDrawContext* context, VU_INFO& channel);
    void computeRows(VU_INFO& channel) const;

    CBitmap* leftBitmap = nullptr;
    CBitmap* rightBitmap = nullptr;
    VU_INFO info[kMaxChannels];
    int segments = 0;
    int channels = 1;
    int64_t updateStamp = 0;
    int bottomMargin = 0, topMargin = 0;
    float range = 90.0f;
    float headroom = 6.0f;
    float ledPitch = 1.0f;
    float knee = 0.857f;

private:
    // The audio thread's side: the loudest (or, for gain reduction, the lowest) value per channel
    // since the GUI last took them, and how many updates arrived.
    std::atomic<float> published[kMaxChannels];
    std::atomic<uint32_t> publishedCount{0};
    uint32_t consumedCount = 0;
    bool reduction = false;

    friend class CLimiterGainReductionVU;
};

// The loudest (lowest: the deepest reduction) value since the slot was last taken, lock-free, for
// values that cross from the audio thread.
void storeExtreme(std::atomic<float>& slot, float value, bool lowest = false);

class CLimiterGainReductionVU : public CLEDVUMeter
{
public:
    CLimiterGainReductionVU(const CRect& size, int channels, int ledPitch, int bottomMargin, int topMargin,
                            CBitmap* left, CBitmap* right = nullptr);
    float ledPosition(float displayValue) const override;

protected:
    void update(const float* values, int count, int64_t now) override;
    void drawChannel(CDrawContext* context, VU_INFO& channel) override;
};

} // namespace Pavo
