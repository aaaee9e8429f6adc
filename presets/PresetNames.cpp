/*
 * Tests names and paths as plain text, without looking at the disk. Both path checks walk the
 * '/'-separated parts and share isSafeComponent with the single-name check. Callers convert
 * backslashes with forwardSlashes first, because a part holding one fails.
 */
#include "presets/PresetNames.h"

#include "presets/PresetFile.h"

namespace Presets
{

namespace
{

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

bool isSafeComponent(const std::string& name, size_t maximum)
{
    if (name.empty() || name.size() > maximum || name[0] == '.') return false;
    // c is unsigned, so UTF-8 bytes from 0x80 up pass; as negative signed values they would fail
    // the lower bound.
    for (unsigned char c : name)
        if (c < kFirstPrintable || c == kDelete || c == '/' || c == '\\') return false;
    return true;
}

} // namespace

bool isSafePresetName(const std::string& name)
{
    return isSafeComponent(name, Pavo::kPresetNameChars);
}

bool isSafeRelativePath(const std::string& path)
{
    if (path.empty() || path.size() > kMaxPresetPathLength) return false;
    size_t start = 0;
    for (;;)
    {
        const size_t slash = path.find('/', start);
        const std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // A file name holds the name and its extension: a little more than the name alone.
        if (!isSafeComponent(part, kMaxPresetPathLength)) return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

bool isSafePresetPath(const std::string& path)
{
    if (path.size() < 2 || path[0] != '/' || path.size() > kMaxPresetPathLength) return false;
    size_t start = 1;
    for (;;)
    {
        const size_t slash = path.find('/', start);
        const std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Only the last part gets the full test; hidden folders such as "/home/.data/Lead" may lie
        // on the way.
        if (slash == std::string::npos) return isSafeComponent(part, kMaxPresetPathLength);
        if (part == "." || part == "..") return false;
        start = slash + 1;
    }
}

std::string forwardSlashes(std::string path)
{
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

} // namespace Presets
