/*
 * Lets the base draw the value box first, then covers a disabled one with a half-transparent black
 * rectangle.
 */
#include "effects/distortion/editor/Pavo_TextEditWithDisabling.h"

#include "graphics/context/CDrawContext.h"

namespace Pavo
{

void Pavo_TextEditWithDisabling::draw(CDrawContext* context)
{
    Pavo_TextEdit::draw(context);
    if (!context || getEnabled()) return;
    context->setFillColor(CColor(0, 0, 0, kVeilAlpha));
    context->drawRect(size, kDrawFilled);
}

} // namespace Pavo
