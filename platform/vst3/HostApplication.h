// Host-side services: the application, messages, attributes and interface support.
#pragma once

#include "platform/vst3/FUnknown.h"

namespace Steinberg::Vst
{
// Values are stored under an id and read back with the getter of the same type. Each getter
// returns its value through a parameter, so look at the result code first.
class IAttributeList : public FUnknown
{
public:
    static constexpr InterfaceId iid = makeIid(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);
    virtual tresult setInt(AttrID id, int64 value) = 0;
    virtual tresult getInt(AttrID id, int64& value) = 0;
    virtual tresult setFloat(AttrID id, double value) = 0;
    virtual tresult getFloat(AttrID id, double& value) = 0;
    virtual tresult setString(AttrID id, const TChar* string) = 0;
    // The size is in bytes, not characters: a buffer of 128 TChar is passed as 256.
    virtual tresult getString(AttrID id, TChar* string, uint32 sizeInBytes) = 0;
    virtual tresult setBinary(AttrID id, const void* data, uint32 sizeInBytes) = 0;
    // Unlike getString, this sets the caller's pointer to the data and fills no buffer of the
    // caller's.
    virtual tresult getBinary(AttrID id, const void*& data, uint32& sizeInBytes) = 0;
};

// The id names the kind of message and the attribute list carries its contents.
class IMessage : public FUnknown
{
public:
    static constexpr InterfaceId iid = makeIid(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);
    virtual FIDString getMessageID() = 0;
    virtual void setMessageID(FIDString id) = 0;
    virtual IAttributeList* getAttributes() = 0;
};

// Two connected objects exchange messages through notify, so neither needs a direct pointer to the
// other's class.
class IConnectionPoint : public FUnknown
{
public:
    static constexpr InterfaceId iid = makeIid(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
    virtual tresult connect(IConnectionPoint* other) = 0;
    virtual tresult disconnect(IConnectionPoint* other) = 0;
    virtual tresult notify(IMessage* message) = 0;
};

class IStreamAttributes : public FUnknown
{
public:
    static constexpr InterfaceId iid = makeIid(0xD6CE2FFC, 0xEFAF4B8C, 0x9E74F1BB, 0x12DA44B4);
    virtual tresult getFileName(String128 name) = 0;
    virtual IAttributeList* getAttributes() = 0;
};

class IHostApplication : public FUnknown
{
public:
    static constexpr InterfaceId iid = makeIid(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
    virtual tresult getName(String128 name) = 0;
    // Takes two ids: cid selects the class to create and iid the interface returned in obj. The
    // parameter iid hides the static member of that name.
    virtual tresult createInstance(TUID cid, TUID iid, void** obj) = 0;
};

// Lets a plug-in ask about an interface by id before relying on it.
class IPlugInterfaceSupport : public FUnknown
{
public:
    static constexpr InterfaceId iid = makeIid(0x4FB58B9E, 0x9EAA4E0F, 0xAB361C1C, 0xCCB56FEA);
    virtual tresult isPlugInterfaceSupported(const TUID iid) = 0;
};
} // namespace Steinberg::Vst
