#include "widgets/editor/CFXWindowedEditor.h"

namespace Pavo
{

CFXWindowedEditor::CFXWindowedEditor(const CFXWindowedEditor& other) : CFXGenericEditor(other)
{
    removeAll(true);
}

bool CFXWindowedEditor::attached(CView* parent)
{
    if (getNbViews() == 0) prepareControls();
    return CFXGenericEditor::attached(parent);
}

bool CFXWindowedEditor::removed(CView* parent)
{
    const bool answer = CFXGenericEditor::removed(parent);
    controlsReleased();
    removeAll(true);
    return answer;
}

bool CFXWindowedEditor::isTypeOf(const char* name) const
{
    return sameName(name, "CFXWindowedEditor") || CFXGenericEditor::isTypeOf(name);
}

} // namespace Pavo
