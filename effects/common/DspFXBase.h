#pragma once
// The base of per-sample processors that take numbered parameters (the ring modulator).

#include "dsp/DspBaseObject.h"

namespace DSP
{
namespace FX
{

class CFXBase : public CDspBaseObject
{
public:
    // Parameter thread; each processor defines its ids.
    virtual void setParameter(int id, float value) = 0;
    virtual float getParameter(int) { return 0.0f; }
    virtual ~CFXBase() = default;
};

} // namespace FX
} // namespace DSP
