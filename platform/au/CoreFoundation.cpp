/*
 * Objects are allocated here with a class table and a reference count of one, and CFRelease of the
 * last reference runs that table's finalizer, which frees the object and releases whatever it
 * retained. Accessors test CFGetTypeID first, so a null pointer, an unknown layout version or a
 * wrong type ends in a null, zero or false result instead of a read of foreign fields. Text is
 * held as UTF-8 whatever encoding it came in, and numbers are held both as an integer and as a
 * double. Dictionaries are parallel key and value arrays searched from the front with CFEqual or
 * by C text.
 */
#include "platform/au/CoreFoundation.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace
{
// Declared without a body so that kTable can take its address; each object type supplies its own
// specialization below.
template <typename T> void finalizeOf(CFObjectHeader* object);

// One table per type with internal linkage, so each module has its own and finalize points at that
// module's code. Objects keep its address, so the module has to stay loaded while they live.
template <typename T, CFTypeID id> constexpr CFClassTable kTable = {kCFObjectLayoutVersion, id, &finalizeOf<T>};

template <typename T> T* allocate(const CFClassTable& table)
{
    // The braces zero all fields, so an object released before it is filled has null pointers and
    // a zero count, which its finalizer copes with.
    T* object = new (std::nothrow) T{};
    if (object == nullptr) return nullptr;
    object->header.cls = &table;
    // Relaxed is enough because no other thread can see the object yet.
    object->header.retainCount.store(1, std::memory_order_relaxed);
    return object;
}

template <> void finalizeOf<CFStringObject>(CFObjectHeader* object)
{
    // The cast back is valid because the header is the first member, so both share one address.
    auto* s = reinterpret_cast<CFStringObject*>(object);
    std::free(const_cast<char*>(s->bytes));
    delete s;
}

template <> void finalizeOf<CFNumberObject>(CFObjectHeader* object)
{
    delete reinterpret_cast<CFNumberObject*>(object);
}

template <> void finalizeOf<CFDataObject>(CFObjectHeader* object)
{
    auto* d = reinterpret_cast<CFDataObject*>(object);
    std::free(const_cast<std::uint8_t*>(d->bytes));
    delete d;
}

template <> void finalizeOf<CFDictionaryObject>(CFObjectHeader* object)
{
    auto* d = reinterpret_cast<CFDictionaryObject*>(object);
    // Keys and values may come from other modules; CFRelease reaches each one's own finalizer
    // through its header.
    for (CFIndex i = 0; i < d->count; ++i)
    {
        CFRelease(d->keys[i]);
        CFRelease(d->values[i]);
    }
    std::free(d->keys);
    std::free(d->values);
    delete d;
}

template <> void finalizeOf<CFURLObject>(CFObjectHeader* object)
{
    auto* u = reinterpret_cast<CFURLObject*>(object);
    CFRelease(u->string);
    delete u;
}

const CFObjectHeader* headerOf(CFTypeRef object)
{
    return static_cast<const CFObjectHeader*>(object);
}

// Latin-1 to UTF-8 doubles at most; UTF-8 is checked for well-formedness.
char* toUtf8(const char* text, CFStringEncoding encoding, CFIndex& length)
{
    const std::size_t n = std::strlen(text);
    if (encoding == kCFStringEncodingUTF8)
    {
        for (std::size_t i = 0; i < n;)
        {
            const auto c = static_cast<unsigned char>(text[i]);
            // The lead byte's top bits give the number of continuation bytes: 110 one, 1110 two,
            // 11110 three. The 9 marks a byte that cannot start a character, such as a stray
            // continuation byte.
            const std::size_t extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
            // Rejects a character cut off by the end: a three-byte lead at index 0 needs n of at
            // least 3, and with n = 2 the test 0 + 2 >= 2 fails the text.
            if (extra == 9 || (extra > 0 && i + extra >= n)) return nullptr;
            for (std::size_t k = 1; k <= extra; ++k)
                if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return nullptr;
            i += extra + 1;
        }
        char* out = static_cast<char*>(std::malloc(n + 1));
        if (out == nullptr) return nullptr;
        std::memcpy(out, text, n + 1);
        length = static_cast<CFIndex>(n);
        return out;
    }
    if (encoding != kCFStringEncodingISOLatin1) return nullptr;
    char* out = static_cast<char*>(std::malloc(2 * n + 1));
    if (out == nullptr) return nullptr;
    std::size_t o = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80)
            out[o++] = static_cast<char>(c);
        else
        {
            // The top two bits go into the lead byte and the low six into the continuation: 0xE9
            // becomes 0xC3 0xA9.
            out[o++] = static_cast<char>(0xC0 | (c >> 6));
            out[o++] = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out[o] = 0;
    length = static_cast<CFIndex>(o);
    return out;
}
} // namespace

CFTypeID CFGetTypeID(CFTypeRef object)
{
    if (object == nullptr) return 0;
    const CFClassTable* cls = headerOf(object)->cls;
    // The version is compared before typeID is trusted, since another layout could keep something
    // else there.
    if (cls == nullptr || cls->layoutVersion != kCFObjectLayoutVersion) return 0;
    return cls->typeID;
}

CFTypeRef CFRetain(CFTypeRef object)
{
    // Relaxed suffices because the caller already holds a reference, so the count cannot reach
    // zero meanwhile.
    if (object != nullptr)
        const_cast<CFObjectHeader*>(headerOf(object))->retainCount.fetch_add(1, std::memory_order_relaxed);
    return object;
}

void CFRelease(CFTypeRef object)
{
    if (object == nullptr) return;
    auto* header = const_cast<CFObjectHeader*>(headerOf(object));
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // Acquire-release makes other threads' earlier use of the object visible before the finalizer
    // frees it.
    if (header->retainCount.fetch_sub(1, std::memory_order_acq_rel) == 1) header->cls->finalize(header);
}

bool CFEqual(CFTypeRef a, CFTypeRef b)
{
    // Identity is the only way two data, dictionary or URL objects compare equal; contents are
    // compared just for strings and numbers.
    if (a == b) return true;
    const CFTypeID type = CFGetTypeID(a);
    if (type == 0 || type != CFGetTypeID(b)) return false;
    if (type == kCFStringTypeID)
    {
        auto* x = static_cast<CFStringRef>(a);
        auto* y = static_cast<CFStringRef>(b);
        return x->length == y->length && std::memcmp(x->bytes, y->bytes, static_cast<std::size_t>(x->length)) == 0;
    }
    if (type == kCFNumberTypeID)
    {
        auto* x = static_cast<CFNumberRef>(a);
        auto* y = static_cast<CFNumberRef>(b);
        // The stored type is ignored, so a 32-bit 3 equals a double 3.0. Both forms must match:
        // 2.5 and 2.0 share the integer 2, while 2^53 and 2^53 + 1 share the same double.
        return x->integer == y->integer && x->real == y->real;
    }
    return false;
}

CFStringRef CFStringCreateWithCString(const char* text, CFStringEncoding encoding)
{
    if (text == nullptr) return nullptr;
    CFIndex length = 0;
    char* bytes = toUtf8(text, encoding, length);
    if (bytes == nullptr) return nullptr;
    auto* s = allocate<CFStringObject>(kTable<CFStringObject, kCFStringTypeID>);
    if (s == nullptr)
    {
        std::free(bytes);
        return nullptr;
    }
    s->length = length;
    s->bytes = bytes;
    return s;
}

bool CFStringGetCString(CFStringRef string, char* out, CFIndex size, CFStringEncoding encoding)
{
    if (out == nullptr || size <= 0) return false;
    out[0] = 0;
    if (CFGetTypeID(string) != kCFStringTypeID || string->bytes == nullptr || string->length < 0) return false;
    if (encoding == kCFStringEncodingUTF8)
    {
        // The terminating zero needs a byte too: a length of 8 takes a size of at least 9.
        if (string->length >= size) return false;
        std::memcpy(out, string->bytes, static_cast<std::size_t>(string->length));
        out[string->length] = 0;
        return true;
    }
    if (encoding != kCFStringEncodingISOLatin1) return false;
    CFIndex o = 0;
    for (CFIndex i = 0; i < string->length; ++i)
    {
        const auto c = static_cast<unsigned char>(string->bytes[i]);
        unsigned code = c;
        if (c >= 0x80)
        {
            // Only the two-byte forms of U+0080 to U+00FF have a Latin-1 byte.
            if ((c != 0xC2 && c != 0xC3) || i + 1 >= string->length) return false;
            // Undoes the split made in toUtf8: 0xC3 0xA9 gives (3 << 6) | 0x29 = 0xE9. The
            // increment of i steps over the continuation byte.
            code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(string->bytes[++i]) & 0x3Fu);
        }
        if (o + 1 >= size) return false;
        out[o++] = static_cast<char>(code);
    }
    out[o] = 0;
    return true;
}

CFNumberRef CFNumberCreate(CFNumberType type, const void* value)
{
    if (value == nullptr) return nullptr;
    std::int64_t integer = 0;
    double real = 0;
    switch (type)
    {
    case kCFNumberSInt32Type:
    {
        std::int32_t v;
        // Copied bytewise, so the caller's pointer needs no particular alignment.
        std::memcpy(&v, value, sizeof v);
        integer = v;
        real = v;
        break;
    }
    case kCFNumberSInt64Type:
        std::memcpy(&integer, value, sizeof integer);
        real = static_cast<double>(integer);
        break;
    case kCFNumberFloat32Type:
    {
        float v;
        std::memcpy(&v, value, sizeof v);
        real = v;
        // Casting a double outside the 64-bit range is undefined, so the bound stays just below
        // 2^63 (about 9.22e18). Infinities, NaN and larger values store integer 0, which
        // CFNumberGetValue then sees as inexact; 2.5 stores 2 beside the real 2.5.
        integer = std::isfinite(real) && std::fabs(real) < 9.0e18 ? static_cast<std::int64_t>(real) : 0;
        break;
    }
    case kCFNumberFloat64Type:
        std::memcpy(&real, value, sizeof real);
        integer = std::isfinite(real) && std::fabs(real) < 9.0e18 ? static_cast<std::int64_t>(real) : 0;
        break;
    default:
        return nullptr;
    }
    auto* n = allocate<CFNumberObject>(kTable<CFNumberObject, kCFNumberTypeID>);
    if (n == nullptr) return nullptr;
    n->type = type;
    n->integer = integer;
    n->real = real;
    return n;
}

bool CFNumberGetValue(CFNumberRef number, CFNumberType type, void* out)
{
    if (out == nullptr || CFGetTypeID(number) != kCFNumberTypeID) return false;
    // True when the integer form lost nothing: 2.5 was stored with integer 2, and 2.0 != 2.5 makes
    // the integer reads return false.
    const bool exact = static_cast<double>(number->integer) == number->real;
    switch (type)
    {
    case kCFNumberSInt32Type:
    {
        const std::int64_t v = number->integer;
        const auto narrow = static_cast<std::int32_t>(v);
        // The output is written even when the result is false, so a caller gets the truncated
        // value along with the warning: 2.5 yields 2 and false.
        std::memcpy(out, &narrow, sizeof narrow);
        return exact && v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
    }
    case kCFNumberSInt64Type:
        std::memcpy(out, &number->integer, sizeof number->integer);
        return exact;
    case kCFNumberFloat32Type:
    {
        const auto v = static_cast<float>(number->real);
        std::memcpy(out, &v, sizeof v);
        // Widening back shows whether rounding occurred: 0.5 survives, a double 0.1 does not. NaN
        // compares unequal to itself and so returns false here.
        return static_cast<double>(v) == number->real;
    }
    case kCFNumberFloat64Type:
        std::memcpy(out, &number->real, sizeof number->real);
        return true;
    default:
        return false;
    }
}

CFDataRef CFDataCreate(const std::uint8_t* bytes, CFIndex length)
{
    if (length < 0 || (length > 0 && bytes == nullptr)) return nullptr;
    // Asks for one byte when the length is zero, because malloc(0) may return null and would look
    // like a failure.
    auto* copy = static_cast<std::uint8_t*>(std::malloc(length > 0 ? static_cast<std::size_t>(length) : 1));
    if (copy == nullptr) return nullptr;
    if (length > 0) std::memcpy(copy, bytes, static_cast<std::size_t>(length));
    auto* d = allocate<CFDataObject>(kTable<CFDataObject, kCFDataTypeID>);
    if (d == nullptr)
    {
        std::free(copy);
        return nullptr;
    }
    d->length = length;
    d->bytes = copy;
    return d;
}

CFIndex CFDataGetLength(CFDataRef data)
{
    return CFGetTypeID(data) == kCFDataTypeID ? data->length : 0;
}

const std::uint8_t* CFDataGetBytePtr(CFDataRef data)
{
    return CFGetTypeID(data) == kCFDataTypeID ? data->bytes : nullptr;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFIndex capacity)
{
    if (capacity < 0) return nullptr;
    auto* d = allocate<CFDictionaryObject>(kTable<CFDictionaryObject, kCFDictionaryTypeID>);
    if (d == nullptr) return nullptr;
    d->capacity = 0;
    if (capacity > 0)
    {
        d->keys = static_cast<CFTypeRef*>(std::calloc(static_cast<std::size_t>(capacity), sizeof(CFTypeRef)));
        d->values = static_cast<CFTypeRef*>(std::calloc(static_cast<std::size_t>(capacity), sizeof(CFTypeRef)));
        if (d->keys == nullptr || d->values == nullptr)
        {
            // The count is still zero, so the finalizer releases no entries and just frees
            // whichever array was obtained; free accepts the null one.
            CFRelease(d);
            return nullptr;
        }
        d->capacity = capacity;
    }
    return d;
}

bool CFDictionarySetValue(CFMutableDictionaryRef d, CFTypeRef key, CFTypeRef value)
{
    if (CFGetTypeID(d) != kCFDictionaryTypeID || key == nullptr || value == nullptr) return false;
    for (CFIndex i = 0; i < d->count; ++i)
        if (CFEqual(d->keys[i], key))
        {
            // Retained before the old value is released, because both may be the same object with
            // this dictionary holding its last reference. The existing key object stays in place.
            CFRetain(value);
            CFRelease(d->values[i]);
            d->values[i] = value;
            return true;
        }
    if (d->count == d->capacity)
    {
        // An empty dictionary grows to 8 slots, then doubles: 8 to 16 to 32.
        const CFIndex grown = d->capacity < 4 ? 8 : 2 * d->capacity;
        auto* keys = static_cast<CFTypeRef*>(std::realloc(d->keys, static_cast<std::size_t>(grown) * sizeof(CFTypeRef)));
        if (keys == nullptr) return false;
        // Stored at once, since realloc may already have freed the old block. If the values array
        // then fails to grow, capacity keeps its old figure and the entries stay intact.
        d->keys = keys;
        auto* values =
            static_cast<CFTypeRef*>(std::realloc(d->values, static_cast<std::size_t>(grown) * sizeof(CFTypeRef)));
        if (values == nullptr) return false;
        d->values = values;
        d->capacity = grown;
    }
    d->keys[d->count] = CFRetain(key);
    d->values[d->count] = CFRetain(value);
    ++d->count;
    return true;
}

CFTypeRef CFDictionaryGetValue(CFDictionaryRef d, CFTypeRef key)
{
    if (CFGetTypeID(d) != kCFDictionaryTypeID || d->count < 0 || d->keys == nullptr) return nullptr;
    // The value is returned without a retain, so it is good only while the dictionary holds it; a
    // caller keeping it longer must call CFRetain.
    for (CFIndex i = 0; i < d->count; ++i)
        if (CFEqual(d->keys[i], key)) return d->values[i];
    return nullptr;
}

CFIndex CFDictionaryGetCount(CFDictionaryRef d)
{
    return CFGetTypeID(d) == kCFDictionaryTypeID ? d->count : 0;
}

CFTypeRef CFDictionaryGetValueForText(CFDictionaryRef d, const char* key)
{
    if (CFGetTypeID(d) != kCFDictionaryTypeID || key == nullptr || d->keys == nullptr) return nullptr;
    const std::size_t n = std::strlen(key);
    for (CFIndex i = 0; i < d->count; ++i)
    {
        if (CFGetTypeID(d->keys[i]) != kCFStringTypeID) continue;
        auto* s = static_cast<CFStringRef>(d->keys[i]);
        // Compares the stored UTF-8 bytes directly, so no temporary string object is needed; the
        // key text must be UTF-8 as well.
        if (s->length == static_cast<CFIndex>(n) && s->bytes != nullptr && std::memcmp(s->bytes, key, n) == 0)
            return d->values[i];
    }
    return nullptr;
}

CFURLRef CFURLCreateWithString(CFStringRef string)
{
    if (CFGetTypeID(string) != kCFStringTypeID) return nullptr;
    auto* u = allocate<CFURLObject>(kTable<CFURLObject, kCFURLTypeID>);
    if (u == nullptr) return nullptr;
    // The string is shared rather than copied, and finalizeOf gives this reference back. Its text
    // is not parsed or checked as a URL.
    u->string = static_cast<CFStringRef>(CFRetain(string));
    return u;
}

CFStringRef CFURLGetString(CFURLRef url)
{
    return CFGetTypeID(url) == kCFURLTypeID ? url->string : nullptr;
}
