#pragma once
// What a draw context needs of the window frame it draws for: the frame's size and the offscreen
// bitmap with the renderer attached to it. The frame of the GUI toolkit implements it, so the graphics
// back-end does not depend on the toolkit.

#include "graphics/base/CRect.h"

class QuarnAGG;

namespace Pavo
{

class IOSBitmap;

class IDrawFrame
{
public:
    virtual CRect getDrawFrameSize() const = 0;
    virtual QuarnAGG* getDrawFrameRenderer() = 0;
    virtual IOSBitmap* getDrawFrameBitmap() = 0;

protected:
    ~IDrawFrame() = default;
};

} // namespace Pavo
