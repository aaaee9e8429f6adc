// Random class-info dictionaries restored into the built test bundle through its entry function. The
// input is a list of entries: key (one byte, from the class-info keys or another), value kind (one
// byte) and the value; kind "chunk" overlays bytes on a real saved chunk so restores get deep.
#include "tests/hosts/AuHost.h"
#include "tests/hosts/Vst3Host.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace ZhTest;

namespace
{
// The entry loop picks with a byte modulo 8, so that number must follow the length of this list.
const char* const kKeys[] = {"version", "type", "subtype", "manufacturer", "name", "data", "program", "other"};

// The input byte is taken modulo kKindCount, so the order here fixes what a stored input means:
// byte 7 gives 7 % 6 = 1, kInt64. A new kind belongs before kKindCount and shifts that mapping.
enum Kind : std::uint8_t
{
    kInt32,
    kInt64,
    kFloat64,
    kText,
    kBytes,
    kChunk,
    kKindCount
};

// Setup shared by the inputs. The unit is declared after the module, so it is destroyed first,
// while the library is still loaded. Failures abort, as no input could be tested without the unit.
struct Fixture
{
    AuModule module;
    AuUnit unit;
    std::vector<std::uint8_t> chunk;
    Fixture()
    {
        std::string error;
        if (!module.open(bundlesDir() + "/Testpass.vst3", RTLD_NOW | RTLD_LOCAL, error))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        if (unit.open(module) != noErr) std::abort();
        CFPropertyListRef state = nullptr;
        if (unit.get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state) != noErr) std::abort();
        // Takes the saved bytes before the dictionary is released; makeValue copies and damages
        // them for the chunk kind.
        chunk = classInfoData(static_cast<CFDictionaryRef>(state));
        CFRelease(state);
    }
};

// Hands out the input front to back. Past the end it gives zeros instead of failing, so an entry
// cut short still makes a complete value.
class Reader
{
public:
    Reader(const std::uint8_t* d, std::size_t n) : data(d), size(n) {}
    bool more() const { return at < size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    void bytes(void* out, std::size_t n)
    {
        auto* o = static_cast<std::uint8_t*>(out);
        for (std::size_t i = 0; i < n; ++i)
            o[i] = byte();
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

// Returns a newly created object that the caller has to release. How many bytes it consumes
// depends on the kind.
CFTypeRef makeValue(Reader& r, const std::vector<std::uint8_t>& chunk)
{
    switch (r.byte() % kKindCount)
    {
    case kInt32:
    {
        std::int32_t v;
        r.bytes(&v, sizeof v);
        return CFNumberCreate(kCFNumberSInt32Type, &v);
    }
    case kInt64:
    {
        std::int64_t v;
        r.bytes(&v, sizeof v);
        return CFNumberCreate(kCFNumberSInt64Type, &v);
    }
    case kFloat64:
    {
        double v;
        r.bytes(&v, sizeof v);
        return CFNumberCreate(kCFNumberFloat64Type, &v);
    }
    case kText:
    {
        char text[64] = {};
        // The length is 0 to 63, which leaves room for the terminator: byte 200 gives 8. A zero
        // byte among the characters ends the string sooner.
        const std::size_t n = r.byte() % sizeof text;
        r.bytes(text, n);
        text[n == sizeof text ? n - 1 : n] = 0;
        // Latin-1 gives every byte value a meaning, so random bytes are not turned down as they
        // could be in UTF-8.
        return CFStringCreateWithCString(text, kCFStringEncodingISOLatin1);
    }
    case kBytes:
    {
        std::uint8_t bytes[256];
        // One byte counts to 255 at most, which fits the 256-byte buffer.
        const std::size_t n = r.byte();
        r.bytes(bytes, n);
        return CFDataCreate(bytes, static_cast<CFIndex>(n));
    }
    // Only kChunk is left after the modulo.
    default:
    {
        std::vector<std::uint8_t> c = chunk;
        // Scales the byte to a length: 255 keeps the whole chunk, 0 keeps nothing, and 51 keeps 20
        // of 100 bytes.
        const std::size_t cut = c.empty() ? 0 : (static_cast<std::size_t>(r.byte()) * c.size()) / 255;
        c.resize(cut);
        // Overwrites up to seven bytes. The empty check also protects the modulo below from
        // dividing by zero.
        for (int k = r.byte() % 8; k > 0 && !c.empty(); --k)
        {
            const std::size_t at = (static_cast<std::size_t>(r.byte()) << 8 | r.byte()) % c.size();
            c[at] = r.byte();
        }
        return CFDataCreate(c.data(), static_cast<CFIndex>(c.size()));
    }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built on the first call and kept, so each input meets the state that the previous one left
    // in the unit.
    static Fixture f;
    Reader r(data, size);
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(0);
    // An empty input skips the loop and restores an empty dictionary. A key that comes twice keeps
    // its later value.
    while (r.more())
    {
        CFStringRef key = CFStringCreateWithCString(kKeys[r.byte() % 8], kCFStringEncodingUTF8);
        CFTypeRef value = makeValue(r, f.chunk);
        if (value != nullptr) CFDictionarySetValue(d, key, value);
        CFRelease(key);
        CFRelease(value);
    }
    const CFPropertyListRef plist = d;
    const OSStatus s = f.unit.set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, plist);
    CFRelease(d);
    // Random input may be refused, but only with one of these two errors; another status counts as
    // a failure.
    if (s != noErr && s != -1 && s != kAudioUnitErr_InvalidPropertyValue) std::abort();
    // Whatever came in, the unit still saves a state it takes back.
    CFPropertyListRef state = nullptr;
    if (f.unit.get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state) != noErr) std::abort();
    // Stricter than the restore above: the unit's own state must be accepted with noErr.
    if (f.unit.set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state) != noErr) std::abort();
    CFRelease(state);
    return 0;
}
