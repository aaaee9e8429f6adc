#pragma once
// The loaded response (both channels at 44100 Hz, before pitch and envelope) drawn as one vertical
// min-to-max line per pixel column. It keeps only its columns, never the samples it was shown.
// Thread contract: main thread only (the editor hands it the engine's data after a load or restore).

#include "gui/view/CView.h"

#include <cstddef>
#include <vector>

namespace Pavo
{

class CFXImpulseScope : public CView
{
public:
    explicit CFXImpulseScope(const CRect& size);

    // data holds two channel pointers of length samples; null data or length < 1 draws a flat line.
    void sampleDataChanged(float** data, int length);
    void draw(CDrawContext* context) override;
    const char* getClassName() const override { return "CFXImpulseScope"; }

    int getColumnCount() const { return int(columns.size() / 2); }
    float columnMin(int i) const { return columns[size_t(2 * i)]; }
    float columnMax(int i) const { return columns[size_t(2 * i + 1)]; }

private:
    // min, max per column
    std::vector<float> columns;
};

} // namespace Pavo
