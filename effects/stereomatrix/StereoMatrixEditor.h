#pragma once
// Spreadly's own editor view: the two channel delays, the mono and stereo levels as dials and the
// matrix mix as the big dial, each with its value box and caption.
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

    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CFXStereoMatrixEditor(*this); }
    const char* getClassName() const override { return "CFXStereoMatrixEditor"; }

private:
    void build();

    CFXStereoMatrix* matrix;
};

} // namespace Pavo
