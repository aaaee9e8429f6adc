// The few CoreFoundation types the Audio Unit interface carries: string, number, data, dictionary and
// URL. An object made by one module (a bundle or the host) is read by another, so the layout below is
// the binary contract: a header with the object's own class table, whose finalizer is the maker's code,
// and a reference count; the fields of each type follow it. Every module reads the fields directly and
// frees nothing it did not make. Threads: an object is made and filled on one thread; retain and release
// may come from any.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

using CFIndex = long;
using CFTypeID = unsigned long;
using CFTypeRef = const void*;
struct CFObjectHeader;
using CFStringRef = const struct CFStringObject*;
using CFNumberRef = const struct CFNumberObject*;
using CFDataRef = const struct CFDataObject*;
using CFDictionaryRef = const struct CFDictionaryObject*;
using CFMutableDictionaryRef = struct CFDictionaryObject*;
using CFURLRef = const struct CFURLObject*;
using CFPropertyListRef = CFTypeRef;

// Our type ids (fixed, unlike the platform's run-time ones).
enum : CFTypeID
{
    kCFStringTypeID = 7,
    kCFNumberTypeID = 22,
    kCFDataTypeID = 20,
    kCFDictionaryTypeID = 18,
    kCFURLTypeID = 29,
};

enum CFNumberType : std::int32_t
{
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberFloat32Type = 5,
    kCFNumberFloat64Type = 6,
};

enum CFStringEncoding : std::uint32_t
{
    kCFStringEncodingISOLatin1 = 0x0201,
    kCFStringEncodingUTF8 = 0x08000100,
};

constexpr std::uint32_t kCFObjectLayoutVersion = 1;

struct CFClassTable
{
    std::uint32_t layoutVersion;
    std::uint32_t typeID;
    void (*finalize)(CFObjectHeader* object); // frees the object: the maker's code
};
static_assert(sizeof(CFClassTable) == 16);

struct CFObjectHeader
{
    const CFClassTable* cls;
    std::atomic<std::int64_t> retainCount;
};
static_assert(sizeof(CFObjectHeader) == 16);
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

struct CFStringObject
{
    CFObjectHeader header;
    CFIndex length; // bytes of UTF-8, without the terminating zero
    const char* bytes;
};
static_assert(offsetof(CFStringObject, bytes) == 24);

struct CFNumberObject
{
    CFObjectHeader header;
    std::int32_t type;
    std::int32_t reserved;
    std::int64_t integer; // the value as made, in both forms
    double real;
};
static_assert(offsetof(CFNumberObject, integer) == 24);
static_assert(offsetof(CFNumberObject, real) == 32);

struct CFDataObject
{
    CFObjectHeader header;
    CFIndex length;
    const std::uint8_t* bytes;
};
static_assert(offsetof(CFDataObject, bytes) == 24);

// Keys and values retained; keys compared with CFEqual.
struct CFDictionaryObject
{
    CFObjectHeader header;
    CFIndex count;
    CFIndex capacity;
    CFTypeRef* keys;
    CFTypeRef* values;
};
static_assert(offsetof(CFDictionaryObject, keys) == 32);
static_assert(sizeof(CFDictionaryObject) == 48);

struct CFURLObject
{
    CFObjectHeader header;
    CFStringRef string;
};
static_assert(sizeof(CFURLObject) == 24);

// Null-safe; an object of an unknown layout version reads as type 0.
CFTypeID CFGetTypeID(CFTypeRef object);
CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
bool CFEqual(CFTypeRef a, CFTypeRef b);

// Makers return a new reference, null when out of memory or the text does not convert.
CFStringRef CFStringCreateWithCString(const char* text, CFStringEncoding encoding);
// Writes a zero-terminated text of at most size - 1 bytes; false when it does not fit or convert.
bool CFStringGetCString(CFStringRef string, char* out, CFIndex size, CFStringEncoding encoding);

CFNumberRef CFNumberCreate(CFNumberType type, const void* value);
// false when the number is not exactly representable in the type asked for.
bool CFNumberGetValue(CFNumberRef number, CFNumberType type, void* out);

CFDataRef CFDataCreate(const std::uint8_t* bytes, CFIndex length);
CFIndex CFDataGetLength(CFDataRef data);
const std::uint8_t* CFDataGetBytePtr(CFDataRef data);

CFMutableDictionaryRef CFDictionaryCreateMutable(CFIndex capacity);
// Replaces an equal key's value; false when out of memory.
bool CFDictionarySetValue(CFMutableDictionaryRef dictionary, CFTypeRef key, CFTypeRef value);
// Not retained for the caller.
CFTypeRef CFDictionaryGetValue(CFDictionaryRef dictionary, CFTypeRef key);
CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary);

CFURLRef CFURLCreateWithString(CFStringRef string);
CFStringRef CFURLGetString(CFURLRef url);

// Typed reads of a dictionary value by a C-text key: null when missing or of another type.
CFTypeRef CFDictionaryGetValueForText(CFDictionaryRef dictionary, const char* key);
