#pragma once
// A static one-line text in a box. Its buffer grows to hold any text it is given.
// Thread contract: main thread only.

#include "gui/text/CParamDisplay.h"

#include <vector>

namespace Pavo
{

class CTextLabel : public CParamDisplay
{
public:
    explicit CTextLabel(const CRect& size, const char* text = nullptr, CBitmap* background = nullptr,
                        long style = 0);
    CTextLabel(const CTextLabel& other);

    virtual void setText(const char* text);
    virtual const char* getText() const { return buffer.data(); }

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CTextLabel(*this); }
    const char* getClassName() const override { return "CTextLabel"; }

    // The longest text the buffer holds now.
    size_t getCapacity() const { return buffer.size() - 1; }

private:
    std::vector<char> buffer;
};

} // namespace Pavo
