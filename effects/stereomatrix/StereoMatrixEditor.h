#pragma once
// Spreadly's own editor view: the two channel delays, the mono and stereo levels as dials and the
// matrix mix as the big dial, each with its value box and caption. The views exist only while the
// editor is in a window, so a closed editor hears no parameter change from another thread.
// Thread contract: main thread.

#include "widgets/editor/CFXGenericEditor.h"

class CFXStereoMatrix;

namespace Pavo
{

class CFXStereoMatrixEditor : public CFXGenericEditor
{
public:
    explicit CFXStereoMatrixEditor(CFXStereoMatrix* effect);
    CFXStereoMatrixEditor(const CFXStereoMatrixEditor& other);
    ~CFXStereoMatrixEditor() override;

    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CFXStereoMatrixEditor(*this); }
    const char* getClassName() const override { return "CFXStereoMatrixEditor"; }

private:
    void build();

    CFXStereoMatrix* matrix;
    bool built = false;
};

} // namespace Pavo
