#pragma once
// The file-type record the preset store describes its files with. The file selector's own class
// replaces this stand-in when it lands (same name, constructor and getExtension); until then the
// store uses only what is declared here.

#include "core/text/String.h"

namespace Pavo
{

class CPavoraFileType
{
public:
    CPavoraFileType(const char* name, const char* extension, const char* typeCode)
        : name_(std::string(name ? name : "")), extensions_{String(std::string(extension ? extension : ""))},
          typeCodes_{String(std::string(typeCode ? typeCode : ""))}
    {
    }

    // Extension number n without its dot; "" outside the list.
    const char* getExtension(int n) const
    {
        return n >= 0 && static_cast<size_t>(n) < extensions_.size()
                   ? extensions_[static_cast<size_t>(n)].c_str()
                   : "";
    }
    bAudio::StringList getExtensionList() const { return extensions_; }
    const char* getName() const { return name_.c_str(); }

private:
    using String = bAudio::String;
    String name_;
    bAudio::StringList extensions_;
    bAudio::StringList typeCodes_;
};

} // namespace Pavo
