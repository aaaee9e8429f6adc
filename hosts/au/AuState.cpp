// The plug-in state in the host's class-info dictionary.
#include "hosts/au/ArvoAU.h"

#include "core/threads/ThreadRole.h"

namespace
{
// Creates and releases its own key and number, so the dictionary must hold its own references. The
// result lets SaveState chain calls with && and stop at the first failure.
bool addNumber(CFMutableDictionaryRef d, const char* key, std::int32_t value)
{
    CFStringRef k = CFStringCreateWithCString(key, kCFStringEncodingUTF8);
    CFNumberRef n = CFNumberCreate(kCFNumberSInt32Type, &value);
    const bool ok = k != nullptr && n != nullptr && CFDictionarySetValue(d, k, n);
    CFRelease(k);
    CFRelease(n);
    return ok;
}

// Releases only the key it made; the value stays the caller's. A null value counts as failure, so
// SaveState cannot succeed without a preset name.
bool addValue(CFMutableDictionaryRef d, const char* key, CFTypeRef value)
{
    CFStringRef k = CFStringCreateWithCString(key, kCFStringEncodingUTF8);
    const bool ok = k != nullptr && value != nullptr && CFDictionarySetValue(d, k, value);
    CFRelease(k);
    return ok;
}

// A 32-bit number under the key, or false when missing, of another type or out of range.
bool readNumber(CFDictionaryRef d, const char* key, std::int32_t& out)
{
    CFTypeRef v = CFDictionaryGetValueForText(d, key);
    if (CFGetTypeID(v) != kCFNumberTypeID) return false;
    return CFNumberGetValue(static_cast<CFNumberRef>(v), kCFNumberSInt32Type, &out);
}

// Returns 0 for a kind without a matching component type; SaveState then leaves out the "type"
// entry, which RestoreState does not read.
std::int32_t componentType(std::int64_t kind)
{
    switch (kind)
    {
    case Arvo::kKindEffect:
        return static_cast<std::int32_t>(kAudioUnitType_Effect);
    case Arvo::kKindMusicEffect:
        return static_cast<std::int32_t>(kAudioUnitType_MusicEffect);
    case Arvo::kKindInstrument:
        return static_cast<std::int32_t>(kAudioUnitType_MusicDevice);
    default:
        return 0;
    }
}
} // namespace

// On success the caller receives the dictionary and must release it. Once out has been checked,
// every failure leaves it null.
OSStatus ArvoAU::SaveState(CFPropertyListRef* out)
{
    ZH_ASSERT_MAIN_THREAD();
    if (out == nullptr) return kAudioUnitErr_InvalidParameter;
    *out = nullptr;
    if (instance == nullptr) return -1;
    const int program = instance->getCurrentProgram();
    char* chunk = nullptr;
    const long size = instance->getBankDataChunk(&chunk);
    // A negative size is an error, and so is a positive size without a pointer. Zero is valid and
    // produces a dictionary without a "data" entry.
    if (size < 0 || (size > 0 && chunk == nullptr)) return -1;
    CFDataRef data = nullptr;
    if (size > 0)
    {
        // Core Foundation copies the bytes, so the dictionary does not depend on the chunk buffer
        // afterwards. That buffer is not freed here.
        data = CFDataCreate(reinterpret_cast<const std::uint8_t*>(chunk), size);
        if (data == nullptr) return -1;
    }
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(0);
    bool ok = d != nullptr && addNumber(d, "version", kStateVersion);
    const std::int32_t type = componentType(description.kind);
    if (ok && type != 0) ok = addNumber(d, "type", type);
    // ok also carries a failed dictionary creation, so nothing is added to a null dictionary and a
    // single test below handles every failure.
    ok = ok && addNumber(d, "subtype", static_cast<std::int32_t>(description.pluginID)) &&
         addNumber(d, "manufacturer", static_cast<std::int32_t>(kManufacturer)) && addValue(d, "name", presetName);
    if (ok && data != nullptr) ok = addValue(d, "data", data);
    ok = ok && addNumber(d, "program", program);
    CFRelease(data);
    if (!ok)
    {
        CFRelease(d);
        return -1;
    }
    *out = d;
    return noErr;
}

// Applies the state in a fixed order: bank, preset name, notifications, program, then the
// parameter links. A refused bank returns before any of the later steps.
OSStatus ArvoAU::RestoreState(CFPropertyListRef state)
{
    ZH_ASSERT_MAIN_THREAD();
    if (state == nullptr) return kAudioUnitErr_InvalidParameter;
    if (CFGetTypeID(state) != kCFDictionaryTypeID) return kAudioUnitErr_InvalidPropertyValue;
    if (instance == nullptr) return kAudioUnitErr_Uninitialized;
    const auto d = static_cast<CFDictionaryRef>(state);
    std::int32_t version = -1, subtype = 0, manufacturer = 0, program = 0;
    // The -1 start value is never compared when the key cannot be read, because the failed read
    // already ends the test. Two version numbers are accepted, though SaveState writes only one.
    if (!readNumber(d, "version", version) || (version != kStateVersion && version != kStateVersionAlso))
        return kAudioUnitErr_InvalidPropertyValue;
    if (!readNumber(d, "subtype", subtype) || subtype != static_cast<std::int32_t>(description.pluginID))
        return kAudioUnitErr_InvalidPropertyValue;
    if (!readNumber(d, "manufacturer", manufacturer) || manufacturer != static_cast<std::int32_t>(kManufacturer))
        return kAudioUnitErr_InvalidPropertyValue;

    // Everything is checked before anything is applied, so a bad dictionary changes nothing.
    CFTypeRef name = CFDictionaryGetValueForText(d, "name");
    // A name of the wrong type is treated like a missing one and becomes "untitled"; it does not
    // make the restore fail.
    if (name != nullptr && CFGetTypeID(name) != kCFStringTypeID) name = nullptr;
    CFTypeRef data = CFDictionaryGetValueForText(d, "data");
    // Missing data is allowed, since SaveState omits it for an empty bank, but data of another
    // type is refused.
    if (data != nullptr && CFGetTypeID(data) != kCFDataTypeID) return -1;
    // Read before the bank is loaded, although it is used only at the end, so that a missing
    // program number cannot leave a half-applied state.
    if (!readNumber(d, "program", program)) return kAudioUnitErr_InvalidPropertyValue;
    const auto bytes = static_cast<CFDataRef>(data);
    // Missing or empty data skips the bank call and still counts as success; only a chunk the
    // instance turns down is an error.
    if (data != nullptr && CFDataGetLength(bytes) > 0 && CFDataGetBytePtr(bytes) != nullptr &&
        !instance->setBankDataChunk(const_cast<char*>(reinterpret_cast<const char*>(CFDataGetBytePtr(bytes))),
                                    CFDataGetLength(bytes)))
        return kAudioUnitErr_InvalidPropertyValue;

    // A looked-up value belongs to the dictionary and needs a retain, while a created string is
    // already owned. Either way presetName ends up holding a reference of its own.
    CFStringRef newName = name != nullptr ? static_cast<CFStringRef>(CFRetain(name))
                                          : CFStringCreateWithCString("untitled", kCFStringEncodingUTF8);
    // Released only after the new reference is taken: SaveState stores presetName itself, so both
    // may be the same string object.
    CFRelease(presetName);
    presetName = newName;
    // Sent after the swap, so a host that asks for the preset from within the notification gets
    // the new name.
    PropertyChanged(kAudioUnitProperty_CurrentPreset, kAudioUnitScope_Global, 0);
    PropertyChanged(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0);
    // Selected after the bank is loaded, so the number picks from the restored programs and not
    // the old ones.
    instance->setProgram(program);
    // The host reads parameters from the copies: after its own restore they show what it restored.
    for (int i = 0; i < linkCount; ++i)
        links[static_cast<std::size_t>(i)].followsProperty.store(true, std::memory_order_relaxed);
    return noErr;
}
