#pragma once
// The Shimmera editor: five dials and the big mix dial, each bound to its parameter.
// Thread contract: main thread.

#include "widgets/editor/CFXGenericEditor.h"

class CFXChorus;

namespace Pavo
{

class CFXChorusEditor : public CFXGenericEditor
{
public:
    explicit CFXChorusEditor(CFXChorus* effect);
    CFXChorusEditor(const CFXChorusEditor& other);
    ~CFXChorusEditor() override;

    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CFXChorusEditor(*this); }
    const char* getClassName() const override { return "CFXChorusEditor"; }

private:
    void sharePanel();

    CFXChorus* fx;
};

} // namespace Pavo
