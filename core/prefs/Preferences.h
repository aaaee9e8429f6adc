#pragma once
// The suite's preferences: text values in one domain of the current user, shared by every bundle
// and process. Nothing is cached: every read goes to the file, every write reaches it at once.

#include <cstddef>

namespace Core::Prefs
{

// The longest value a reader takes, its terminator included.
constexpr size_t kValueBufferSize = 260;
constexpr size_t kDomainSize = 272;

// "com.<brand>.plugins.<family>" into domain; empty when it does not fit or a word is missing.
constexpr void buildDomain(char (&domain)[kDomainSize], const char* brand, const char* family)
{
    domain[0] = 0;
    if (!brand || !family) return;
    const char* parts[] = {"com.", brand, ".plugins.", family};
    size_t at = 0;
    for (const char* part : parts)
    {
        for (; *part; ++part)
        {
            if (at + 1 >= kDomainSize)
            {
                domain[0] = 0;
                return;
            }
            domain[at++] = *part;
        }
    }
    domain[at] = 0;
}

bool getValue(const char* domain, const char* key, char* buf, size_t capacity, const char* defaultValue);
bool setValue(const char* domain, const char* key, const char* value);

} // namespace Core::Prefs

// The preferences of the loaded bundle; refuses to store empty values.
class COSPreferences
{
public:
    constexpr COSPreferences(const char* brand, const char* family) : domain_{}
    {
        Core::Prefs::buildDomain(domain_, brand, family);
    }

    // Stores the value and writes the file; false for an empty, null or non-UTF-8 value or when the
    // file could not be written. Any thread; disk I/O under the domain's file lock.
    bool setString(const char* key, const char* value);
    // The default (or "") into buf, then the stored value when there is one that fits 260 bytes
    // and buf; true only then. Any thread; reads the file.
    bool getString(const char* key, char* buf, size_t capacity, const char* defaultValue) const
    {
        return Core::Prefs::getValue(domain_, key, buf, capacity, defaultValue);
    }
    template <size_t N> bool getString(const char* key, char (&buf)[N], const char* defaultValue) const
    {
        return getString(key, buf, N, defaultValue);
    }
    const char* domain() const { return domain_; }

private:
    char domain_[Core::Prefs::kDomainSize];
};

// On ("TOLLAN", "Zuvo Holm"); constant-initialised, so usable from any load-time initialiser.
extern COSPreferences gRegistryHandler;

namespace Core
{

// As COSPreferences, but an empty value is stored like any other.
class CRegistryHandler
{
public:
    constexpr CRegistryHandler(const char* brand, const char* family) : domain_{}
    {
        Prefs::buildDomain(domain_, brand, family);
    }

    bool setString(const char* key, const char* value) { return Prefs::setValue(domain_, key, value); }
    bool getString(const char* key, char* buf, size_t capacity, const char* defaultValue) const
    {
        return Prefs::getValue(domain_, key, buf, capacity, defaultValue);
    }
    template <size_t N> bool getString(const char* key, char (&buf)[N], const char* defaultValue) const
    {
        return getString(key, buf, N, defaultValue);
    }
    const char* domain() const { return domain_; }

private:
    char domain_[Prefs::kDomainSize];
};

} // namespace Core
