#pragma once
// A kind of file a file selector accepts: a display name, its extensions without the dot ("*" for
// any file) and a second list of type codes kept beside them. A value type.
// Thread contract: any thread; the object is not shared.

#include "core/text/String.h"

namespace Pavo
{

class CPavoraFileType
{
public:
    CPavoraFileType(const char* name, const char* extension, const char* typeCode);
    // count extensions as C strings; the type codes are the same texts.
    CPavoraFileType(const char* name, int count, ...);

    // Extension number n; "" when n is outside the list.
    const char* getExtension(int n) const;
    bAudio::StringList getExtensionList() const { return extensions; }
    const bAudio::StringList& getTypeCodes() const { return typeCodes; }
    const char* getName() const { return name.c_str(); }

private:
    bAudio::String name;
    bAudio::StringList extensions;
    bAudio::StringList typeCodes;
};

} // namespace Pavo
