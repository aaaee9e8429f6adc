/*
 * Keeps the factory pointer that decides which platform view a new frame gets, and gives views
 * without native text edits or option menus a default that returns null, so callers must test the
 * result.
 */
#include "gui/frame/IFrame.h"

#include "gui/editor/TimerService.h"

namespace Pavo
{

namespace
{
// One per bundle: hidden visibility keeps each bundle's choice its own.
IFrame::Factory gFactory = nullptr;
} // namespace

IPlatformTextEdit* IFrame::createPlatformTextEdit(CFrame*, IPlatformTextEditCallback*, CView*)
{
    return nullptr;
}

IPlatformOptionMenu* IFrame::createOptionMenu(CFrame*)
{
    return nullptr;
}

IFrame* IFrame::createPlatformFrame(CFrame* frame, const CRect& size, void* parentView)
{
    return gFactory ? gFactory(frame, size, parentView) : nullptr;
}

void IFrame::setPlatformFactory(Factory factory)
{
    gFactory = factory;
}

IFrame::Factory IFrame::getPlatformFactory()
{
    return gFactory;
}

long IFrame::getTicks()
{
    return Pavo_getTicks();
}

} // namespace Pavo
