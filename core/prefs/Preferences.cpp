/*
 * Moves text values between callers and the preferences file of a domain, through a
 * PreferencesFile object built anew for each call, and lets text that is not UTF-8 through in
 * neither direction.
 */
#include "core/prefs/Preferences.h"

#include "core/text/Format.h"
#include "platform/os/PreferencesFile.h"

#include <cstring>
#include <string>

constinit COSPreferences gRegistryHandler("TOLLAN", "Zuvo Holm");

namespace Core::Prefs
{

bool getValue(const char* domain, const char* key, char* buf, size_t capacity, const char* defaultValue)
{
    if (!buf || capacity == 0) return false;
    // The default goes in before the stored value is looked up, so every false return below leaves
    // it in buf.
    Core::copyText(buf, capacity, defaultValue ? defaultValue : "");
    if (!domain || !domain[0] || !key) return false;
    std::string value;
    if (!Platform::OS::PreferencesFile(domain).get(key, value)) return false;
    // The terminator counts too: a capacity of 64 takes values up to 63 bytes, and one of 1000
    // still stops at 259.
    size_t limit = capacity < kValueBufferSize ? capacity : kValueBufferSize;
    // A value the platform could not take as UTF-8 text, or one too long, is not returned.
    if (value.size() >= limit || value.find('\0') != std::string::npos ||
        !Platform::OS::isValidUtf8(value.data(), value.size()))
        return false;
    std::memcpy(buf, value.c_str(), value.size() + 1);
    return true;
}

bool setValue(const char* domain, const char* key, const char* value)
{
    if (!domain || !domain[0] || !key || !value) return false;
    if (!Platform::OS::isValidUtf8(key, std::strlen(key)) ||
        !Platform::OS::isValidUtf8(value, std::strlen(value)))
        return false;
    return Platform::OS::PreferencesFile(domain).set(key, value);
}

} // namespace Core::Prefs

bool COSPreferences::setString(const char* key, const char* value)
{
    if (!value || !value[0]) return false;
    return Core::Prefs::setValue(domain_, key, value);
}
