#include "effects/convolution/FileNames.h"

#include <cstring>
#include <sys/stat.h>

namespace ImpulseFiles
{
bool fileExists(const char* path)
{
    struct stat st;
    return path && ::stat(path, &st) == 0;
}

namespace
{
// The last path component; both separators count, as impulse paths may come from saved Windows states.
const char* lastComponent(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    return name;
}
} // namespace

std::string fileExt(const char* path)
{
    if (!path)
        return {};
    const char* name = lastComponent(path);
    const char* dot = std::strrchr(name, '.');
    return dot ? std::string(dot) : std::string();
}

std::string fileName(const char* path)
{
    if (!path)
        return {};
    const char* name = lastComponent(path);
    const char* dot = std::strrchr(name, '.');
    return dot ? std::string(name, size_t(dot - name)) : std::string(name);
}
} // namespace ImpulseFiles
