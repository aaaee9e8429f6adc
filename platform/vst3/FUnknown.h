// The root interface: reference counting and interface queries.
#pragma once

#include "platform/vst3/Types.h"

namespace Steinberg
{
// Interfaces hold only pure virtual methods and no virtual destructor, so the slots stay in order.
class FUnknown
{
public:
    static constexpr InterfaceId iid = makeIid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
    virtual tresult queryInterface(const TUID iid, void** obj) = 0;
    virtual uint32 addRef() = 0;
    virtual uint32 release() = 0;
};

class IPluginBase : public FUnknown
{
public:
    static constexpr InterfaceId iid = makeIid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;
};
} // namespace Steinberg
