// A unit of the component's unit tree.
#pragma once

#include "platform/vst3/UString.h"
#include "platform/vst3/Units.h"

#include <cstring>

namespace Steinberg::Vst
{
// Fills one UnitInfo in the constructor and afterwards only hands it out by const reference; the
// record is zeroed first, and the name is cut to 127 units plus terminator.
class Unit
{
public:
    Unit(const char* name, UnitID id, UnitID parentId = kRootUnitId,
         ProgramListID programListId = kNoProgramListId)
    {
        std::memset(&info, 0, sizeof(info));
        info.id = id;
        info.parentUnitId = parentId;
        info.programListId = programListId;
        copyToString16(name, info.name, 128);
    }
    const UnitInfo& getInfo() const { return info; }

private:
    UnitInfo info;
};
} // namespace Steinberg::Vst
