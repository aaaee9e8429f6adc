/*
 * Builds the texts of a file type from C strings, taking null as an empty text.
 */
#include "gui/file/CPavoraFileType.h"

#include <cstdarg>

namespace Pavo
{

namespace
{
bAudio::String text(const char* s)
{
    return bAudio::String(std::string(s ? s : ""));
}
} // namespace

CPavoraFileType::CPavoraFileType(const char* n, const char* extension, const char* typeCode)
    : name(text(n)), extensions{text(extension)}, typeCodes{text(typeCode)}
{
}

CPavoraFileType::CPavoraFileType(const char* n, int count, ...) : name(text(n))
{
    // The arguments are read unchecked: the caller must pass exactly count values of type const
    // char*, or the reads are undefined.
    va_list args;
    va_start(args, count);
    for (int i = 0; i < count; ++i) extensions.push_back(text(va_arg(args, const char*)));
    va_end(args);
    typeCodes = extensions;
}

const char* CPavoraFileType::getExtension(int n) const
{
    return n >= 0 && static_cast<size_t>(n) < extensions.size() ? extensions[static_cast<size_t>(n)].c_str() : "";
}

} // namespace Pavo
