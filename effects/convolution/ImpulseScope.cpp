/*
 * Reduces a two-channel buffer to one low/high pair per pixel column and paints each pair as a
 * vertical line. The number of columns is fixed in the constructor from the view's width.
 * sampleDataChanged refills the pairs and marks the view dirty, and draw works from the pairs
 * alone, so the buffer is needed just for the length of that call.
 */
#include "effects/convolution/ImpulseScope.h"

#include "graphics/base/DisplayColors.h"
#include "graphics/context/CDrawContext.h"

#include <algorithm>

namespace Pavo
{

namespace
{
constexpr double kScopeLineWidth = 0.75;
} // namespace

CFXImpulseScope::CFXImpulseScope(const CRect& r) : CView(r)
{
    const int width = std::max(0, int(r.right - r.left));
    columns.assign(size_t(width) * 2, 0.0f);
}

void CFXImpulseScope::sampleDataChanged(float** data, int length)
{
    const int W = getColumnCount();
    std::fill(columns.begin(), columns.end(), 0.0f);
    if (length >= 1 && W > 0 && data && data[0] && data[1])
    {
        const float* left = data[0];
        const float* right = data[1];
        const double r = double(length) / double(W);
        if (W < length)
        {
            // Several samples per column: the extremes of both channels over the column's block.
            const int block = int(r);
            // With 10 samples and 4 columns, r is 2.5 and block is 2, so the columns start at
            // samples 0, 2, 5 and 7 and read two samples each.
            double position = 0;
            for (int i = 0; i < W; ++i, position += r)
            {
                const int start = int(position);
                // left[start] is read before the inner loop's bound applies, so a start at or past
                // the end must be skipped; that column keeps its zero pair.
                if (start >= length) continue;
                const int end = std::min(length, start + std::max(block, 1));
                float lo = std::min(left[start], right[start]);
                float hi = std::max(left[start], right[start]);
                for (int k = start + 1; k < end; ++k)
                {
                    lo = std::min(lo, std::min(left[k], right[k]));
                    hi = std::max(hi, std::max(left[k], right[k]));
                }
                columns[size_t(2 * i)] = lo;
                columns[size_t(2 * i + 1)] = hi;
            }
        }
        else
        {
            // Fewer samples than columns: each channel interpolated at the column's position.
            for (int i = 0; i < W; ++i)
            {
                const double position = i * r;
                const int k = int(position);
                const float f = float(position - k);
                // At the last sample there is no right neighbour, so it stands in for itself. With
                // 2 samples on 4 columns the positions are 0, 0.5, 1 and 1.5, and the last one
                // simply holds sample 1.
                const int next = std::min(k + 1, length - 1);
                const float l = left[k] + (left[next] - left[k]) * f;
                const float rr = right[k] + (right[next] - right[k]) * f;
                columns[size_t(2 * i)] = std::min(l, rr);
                columns[size_t(2 * i + 1)] = std::max(l, rr);
            }
        }
    }
    setDirty(true);
}

void CFXImpulseScope::draw(CDrawContext* context)
{
    context->setFrameColor(kDisplayColor5);
    context->setLineWidth(kScopeLineWidth);
    const double half = (size.bottom - size.top) * 0.5;
    const double centre = size.top + half;
    const int W = getColumnCount();
    for (int i = 0; i < W && i < size.right - size.left; ++i)
    {
        const double x = size.left + i;
        // Positive samples lie below the centre line.
        context->line(x, centre + columnMin(i) * half, x, centre + 0.5 + columnMax(i) * half);
    }
    setDirty(false);
}

} // namespace Pavo
