// The GUI object of one instance as the host calls it, and the records and host interfaces it meets: the
// view size and draw rectangle, and the host's view container that the GUI's view lives in.
// Main thread for every call; every call checks its pointers and answers an AAX result code.
#pragma once

#include "platform/aax/AAX.h"

#include <cstddef>

class IACFUnknown;

// Vertical first, as hosts lay the record out.
struct AAX_Point
{
    float vert;
    float horz;
};
static_assert(sizeof(AAX_Point) == 8);
static_assert(offsetof(AAX_Point, horz) == 4);

struct AAX_Rect
{
    float top;
    float left;
    float width;
    float height;
};
static_assert(sizeof(AAX_Rect) == 16);
static_assert(offsetof(AAX_Rect, width) == 8);

// What the container's pointer is. The platform's native view is type 1; on this platform it is the
// host's X11 window id, cast to a pointer.
enum AAX_EViewContainer_Type : int32_t
{
    AAX_eViewContainer_Type_NULL = 0,
    AAX_eViewContainer_Type_NSView = 1,
    AAX_eViewContainer_Type_UIView = 2,
    AAX_eViewContainer_Type_HWND = 3
};

// The host's window for the plug-in's view.
class AAX_IViewContainer
{
public:
    virtual int32_t GetType() = 0;
    virtual void* GetPtr() = 0;
    // The host sizes its window to the view.
    virtual AAX_Result SetViewSize(const AAX_Point& size) = 0;

protected:
    ~AAX_IViewContainer() = default;
};

// Service names the host interface handed to Initialize answers (IACFUnknown::QueryInterface): the
// instance's controller and its effect-parameters object.
constexpr const char* kAAXControllerIID = "AAX_IController";
constexpr const char* kAAXEffectParametersIID = "AAX_IEffectParameters";

class AAX_IEffectGUI
{
public:
    // Once, after creation: the host interface and what it gives outlive the object.
    virtual AAX_Result Initialize(IACFUnknown* host) = 0;
    // The host's window for the view, or null when the host takes it away; any number of times.
    virtual AAX_Result SetViewContainer(AAX_IViewContainer* container) = 0;
    virtual AAX_Result GetViewSize(AAX_Point* size) const = 0;
    virtual AAX_Result Draw(AAX_Rect* area) = 0;
    // The host's periodic GUI timer.
    virtual AAX_Result TimerWakeup() = 0;

    // The host deletes the object when the plug-in window goes for good.
    virtual ~AAX_IEffectGUI() = default;
};
