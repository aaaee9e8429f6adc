#pragma once
// A view that records the drags reaching it ("enter", "move", "leave", "drop") and, on a drop,
// every item of the container as its type and bytes.

#include "gui/view/CView.h"

#include <string>
#include <utility>
#include <vector>

namespace GuiTest
{

class DropRecorder : public Pavo::CView
{
public:
    explicit DropRecorder(const Pavo::CRect& r) : CView(r) {}

    void onDragEnter(Pavo::CDragContainer*, const Pavo::CPoint&) override { events.push_back("enter"); }
    void onDragMove(Pavo::CDragContainer*, const Pavo::CPoint&) override { events.push_back("move"); }
    void onDragLeave(Pavo::CDragContainer*, const Pavo::CPoint&) override { events.push_back("leave"); }
    bool onDrop(Pavo::CDragContainer* drag, const Pavo::CPoint&) override
    {
        events.push_back("drop");
        items.clear();
        count = drag->getCount();
        long size = 0, type = 0;
        for (void* item = drag->first(size, type); item; item = drag->next(size, type))
            items.emplace_back(type, std::string(static_cast<const char*>(item), static_cast<size_t>(size)));
        endType = type;
        return accept;
    }
    bool saw(const char* event) const
    {
        for (const std::string& e : events)
            if (e == event) return true;
        return false;
    }

    std::vector<std::string> events;
    std::vector<std::pair<long, std::string>> items;
    long count = -1;
    long endType = 0;
    bool accept = true;
};

} // namespace GuiTest
