// The Component Manager's side of an Audio Unit (Linux x86_64): the entry function's parameter block,
// its selectors and result codes. On LP64 the block holds the component instance in slot 0 and the
// call's arguments after it in their declared order, one long-sized slot each.
#pragma once

#include <cstddef>
#include <cstdint>

using OSStatus = std::int32_t;
using OSType = std::uint32_t;
using ComponentResult = std::int32_t;
using Boolean = unsigned char;
using Handle = void*;
struct ComponentInstanceRecord; // the Component Manager's, never looked into
using ComponentInstance = ComponentInstanceRecord*;

struct ComponentParameters
{
    std::uint8_t flags;
    std::uint8_t paramSize; // bytes of the argument slots after the instance slot
    std::int16_t what;      // the selector
    std::uint32_t padding;
    long params[1]; // params[0] the instance, then the arguments
};
static_assert(sizeof(ComponentParameters) == 16);
static_assert(offsetof(ComponentParameters, what) == 2);
static_assert(offsetof(ComponentParameters, params) == 8);

// The entry function every bundle exports under its own name.
using ComponentEntryProc = ComponentResult (*)(ComponentParameters* params, Handle storage);

struct ComponentDescription
{
    OSType componentType;
    OSType componentSubType;
    OSType componentManufacturer;
    std::uint32_t componentFlags;
    std::uint32_t componentFlagsMask;
};
static_assert(sizeof(ComponentDescription) == 20);

enum : std::int16_t
{
    kComponentOpenSelect = -1,
    kComponentCloseSelect = -2,
    kComponentCanDoSelect = -3,
    kComponentVersionSelect = -4,
};

constexpr OSStatus noErr = 0;
constexpr OSStatus paramErr = -50;
constexpr OSStatus memFullErr = -108;
constexpr OSStatus badComponentInstance = static_cast<OSStatus>(0x80008001);
constexpr OSStatus badComponentSelector = static_cast<OSStatus>(0x80008002);

constexpr OSType fourCharCode(const char (&c)[5])
{
    return (static_cast<OSType>(static_cast<unsigned char>(c[0])) << 24) |
           (static_cast<OSType>(static_cast<unsigned char>(c[1])) << 16) |
           (static_cast<OSType>(static_cast<unsigned char>(c[2])) << 8) |
           static_cast<OSType>(static_cast<unsigned char>(c[3]));
}
