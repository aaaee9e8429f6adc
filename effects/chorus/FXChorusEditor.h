#pragma once
// The Shimmera editor: five dials and the big mix dial, each bound to its parameter, over a panel with
// their names. The controls exist while the editor is in a window.
// Thread contract: main thread.

#include "widgets/editor/CFXWindowedEditor.h"

class CFXChorus;

namespace Pavo
{

class CFXChorusEditor : public CFXWindowedEditor
{
public:
    static constexpr const char* kPanelName = "ShimmeraPanel.png";

    explicit CFXChorusEditor(CFXChorus* effect);
    CFXChorusEditor(const CFXChorusEditor& other) = default;

    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CFXChorusEditor(*this); }
    const char* getClassName() const override { return "CFXChorusEditor"; }

protected:
    void buildControls() override;

private:
    CFXChorus* fx;
};

} // namespace Pavo
