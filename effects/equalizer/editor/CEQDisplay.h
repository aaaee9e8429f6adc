#pragma once
// The equalizer's interactive curve: a grid with frequency and dB labels, the summed response of the
// enabled bands over a faint response of all bands, and one handle per band at its frequency and gain
// with a ring that shows its Q. Dragging a handle sets frequency and gain, dragging or turning the
// wheel over a ring sets Q, a middle click resets a band's gain; every change goes through the band's
// properties inside begin/perform/end edit gestures, so hosts record automation.
// Thread contract: main thread, except parameterChanged (any thread, the audio thread included): it
// only stores the value in the band's atomic mirror and flags it; the GUI thread moves flagged values
// into the plots (syncBands) before it draws or handles the mouse.

#include "effects/equalizer/editor/Pavo_EQPlot.h"
#include "gui/control/CControl.h"
#include "gui/control/ObjectConstructorInfo.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Pavo
{

class CBitmap;

class CEQDisplay : public CControl
{
public:
    // Axis ends: S(16) on the left edge, S(22050) on the right edge.
    static constexpr float kLowestHz = 16.0f;
    static constexpr float kHighestHz = 22050.0f;
    static constexpr float kStepsLeft = 23.73443f;
    static constexpr float kStepsRight = 388.76105f;
    // The half height of the view stands for this many dB.
    static constexpr float kHalfRangeDb = 20.0f;
    static constexpr float kQPerPixel = 0.005f;
    static constexpr float kWheelQStep = 0.05f;
    static constexpr float kFineWheelQStep = 0.005f;
    static constexpr double kHandleSize = 10.0;
    static constexpr double kRingGrowth = 9.0;
    // Within this many pixels of the centre line a dragged handle snaps to 0 dB.
    static constexpr double kSnapPixels = 2.0;

    enum HoverKind
    {
        kHoverNone = 0,
        kHoverRing = 1,
        kHoverHandle = 2
    };

    struct BandRecord
    {
        // Freq, Gain, Q, Type, Enable.
        Arvo::ParameterProperty* properties[5] = {};
        // The modulation values of Freq, Gain, Q and Type.
        float* modulation[4] = {};
    };

    class CInfo : public Pavo_ObjectConstructorInfoBase
    {
    public:
        CView* createObject() override;

        CRect rect;
        CFrame* frame = nullptr;
        std::vector<BandRecord> bands;
    };

    explicit CEQDisplay(const CInfo& info);
    ~CEQDisplay() override;
    CEQDisplay(const CEQDisplay&) = delete;
    CEQDisplay& operator=(const CEQDisplay&) = delete;

    // Main thread: listens to the first n band records (new bands have no properties until a copy or
    // the constructor gives them some).
    virtual void setBandCount(int n);

    void draw(CDrawContext* context) override;
    long onMouseDown(const CPoint& where, long buttons) override;
    long onMouseUp(const CPoint& where, long buttons) override;
    long onMouseMoved(const CPoint& where, long buttons) override;
    long onMouseExited(const CPoint& where, long buttons) override;
    bool onWheel(const CPoint& where, float distance, long buttons) override;
    void setFrame(CFrame* frame) override { CView::setFrame(frame); }
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    const char* getClassName() const override { return "CEQDisplay"; }
    void beginEdit(Arvo::ParameterProperty* property) override;
    void endEdit(Arvo::ParameterProperty* property) override;
    void parameterChanged(Arvo::ParameterProperty* property) override;
    using CControl::beginEdit;
    using CControl::endEdit;

    // The editor's menu: every band's gain negated, and frequency, gain, Q and type back to their
    // defaults (the Enables stay).
    void flipEQGain();
    void resetEQ();

    // GUI thread: moves values that changed on any thread into the plots; true (and the view marked
    // dirty) when there were any.
    bool syncBands();

    // The axes, in the view's parent coordinates.
    double freqToX(float frequency) const;
    float xToFreq(double dx) const;
    double gainToY(float gain) const;

    int getBandCount() const { return bandCount; }
    const CRect& getHandleRect(int band) const { return bands[size_t(band)].handle; }
    const Pavo_EQPlot& getMainPlot() const { return mainPlot; }
    const Pavo_EQPlot& getFaintPlot() const { return faintPlot; }
    int getSelectedBand() const { return selected; }
    int getHoveredBand() const { return hoverBand; }
    int getHoverKind() const { return hoverKind; }

private:
    struct Mirror
    {
        std::atomic<float> freq{0}, gain{0}, q{0}, freqMod{0}, gainMod{0}, qMod{0};
        std::atomic<int> type{0};
        std::atomic<bool> enabled{true};
    };
    struct Band
    {
        BandRecord record;
        CRect handle;
        CRect label;
        // What the plots were last given, on the GUI thread.
        float freq = 0, gain = 0, q = 0;
        int type = -1;
        bool enabled = true;
    };

    bool handleHit(int band, const CPoint& where) const;
    bool ringHit(int band, const CPoint& where) const;
    void handleMouseOver(const CPoint& where, long buttons);
    // The frame's readout line: the edited properties' names and values.
    void showReadout();
    void clearHover();
    void stopListening();
    void applyMove(const CPoint& where);
    void renderGrid();
    void drawHandles(CDrawContext* context);
    void drawInfo(CDrawContext* context);
    Arvo::ParameterProperty* property(int band, int role) const;
    float modulation(int band, int role) const;

    int bandCount = 0;
    std::vector<Band> bands;
    std::unique_ptr<Mirror[]> mirrors;
    std::atomic<bool> pending{true};
    Pavo_EQPlot mainPlot;
    Pavo_EQPlot faintPlot;
    CBitmap* grid = nullptr;
    bool gridDirty = true;

    // Mouse state.
    enum DragMode
    {
        kDragNone,
        kDragFreqGain,
        kDragQ
    };
    int selected = -1;
    DragMode dragMode = kDragNone;
    CPoint clickOffset;
    CPoint startPoint;
    CPoint lastApplied{-1e9, -1e9};
    float startFreq = 0, startGain = 0;
    float qStart = 0;

    // Hover state: the properties under the pointer (those being edited during a gesture).
    Arvo::ParameterProperty* edited[2] = {};
    int hoverBand = -1;
    int hoverKind = kHoverNone;
    Arvo::ParameterProperty* infoProperties[3] = {}; // Q, Freq, Gain
};

} // namespace Pavo
