#pragma once
// The Shimmera editor: five dials and the big mix dial, each bound to its parameter. The controls exist
// while the editor is in a window.
// Thread contract: main thread.

#include "widgets/editor/CFXWindowedEditor.h"

class CFXChorus;

namespace Pavo
{

class CFXChorusEditor : public CFXWindowedEditor
{
public:
    explicit CFXChorusEditor(CFXChorus* effect);
    CFXChorusEditor(const CFXChorusEditor& other);
    ~CFXChorusEditor() override;

    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CFXChorusEditor(*this); }
    const char* getClassName() const override { return "CFXChorusEditor"; }

protected:
    void prepareControls() override;

private:
    void sharePanel();

    CFXChorus* fx;
};

} // namespace Pavo
