#pragma once
// The drag container of our platform views: the dropped data already converted, either one text or
// a list of file names. A text wins when both would be offered, so a drag has one kind of item.
// Thread contract: main (GUI) thread only.

#include "gui/view/CDragContainer.h"

#include <string>
#include <vector>

namespace PlatformUI
{

class DragItemContainer : public Pavo::CDragContainer
{
public:
    enum class Kind
    {
        Empty,
        Text,
        Files
    };
    // Texts keep only the first item; file names keep all.
    DragItemContainer(Kind kind, std::vector<std::string> items);

    void* next(long& size, long& type) override;
    long getType(long index) const override;
    Kind kind() const { return itemKind; }

private:
    Kind itemKind;
    std::vector<std::string> items;
};

} // namespace PlatformUI
