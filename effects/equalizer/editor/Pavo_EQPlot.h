#pragma once
// The summed magnitude response of a set of biquad bands, drawn as one curve over a logarithmic
// frequency axis and a symmetric dB axis. Not a view: the curve display owns its plots, feeds them
// band values and draws them inside its own drawing. A band's response is recomputed only when one of
// its values changed, the summed curve only when a band or the geometry changed.
// Thread contract: main thread only (the display hands it values on the GUI thread).

#include "graphics/base/CPoint.h"
#include "graphics/base/CRect.h"

#include <cstdint>
#include <vector>

namespace Pavo
{

class CDrawContext;

// The frequencies the display labels on its grid, ending with 0.
extern const float freqTableSmall[12];

class IPlotFunctionCallback
{
public:
    virtual ~IPlotFunctionCallback() = default;
    // The frequency of pixel column x of a plot width pixels wide.
    virtual float x2Freq(float x, float width) = 0;
    virtual float convertQ(float q) = 0;
};

class Pavo_EQPlot : public IPlotFunctionCallback
{
public:
    // The biquads' response is evaluated at this rate, whatever the host runs at.
    static constexpr double kPlotSampleRate = 96000.0;

    struct CEQData
    {
        float frequency = 0.0f;
        float q = 0.0f; // already converted by the caller
        float gain = 0.0f;
        bool dirty = true;
        bool enabled = true;
        int type = 0;
        std::vector<float> response; // dB per computed column
    };

    Pavo_EQPlot();
    // A copy computes its columns through itself unless the original had another callback.
    Pavo_EQPlot(const Pavo_EQPlot& other);
    Pavo_EQPlot& operator=(const Pavo_EQPlot& other);

    void setNumBands(int n);
    int getNumBands() const { return bandCount; }
    // Out-of-range bands are ignored.
    void setBandType(int band, int type);
    void setBandFreq(int band, float frequency);
    void setBandGain(int band, float gain);
    void setBandQ(int band, float q);
    void setBandEnabled(int band, bool enabled);
    void setMaxDB(float db);
    void setMinFreq(float f) { lowest = f; }
    void setMaxFreq(float f);
    void setClosePlot(bool close);

    float x2Freq(float x, float width) override;
    float convertQ(float) override { return 0.0f; }

    void draw(CDrawContext* context, const CRect& area);

    // Set by the owner: fill the curve with a vertical three-colour gradient of its line colour.
    bool gradient = false;

    // What the last draw computed, for the display and the tests.
    const std::vector<CPoint>& getPoints() const { return points; }
    int getColumnCount() const { return columns; }
    const CEQData* getBand(int band) const;
    float getMaxDB() const { return maxDB; }

private:
    CEQData* band(int b);
    void computeResponse(CEQData& data, double width, int count);

    int bandCount = 0;
    std::vector<CEQData> bands;
    float highestSteps;
    std::vector<CPoint> points;
    bool pointsDirty = true;
    int step = 1;
    int columns = 0;
    float maxDB = 20.0f;
    bool closePlot = true;
    float lowest = 22.0f;
    float highest = 18000.0f;
    IPlotFunctionCallback* callback = this;
};

} // namespace Pavo
