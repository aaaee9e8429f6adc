// The editor glue. It needs the GUI toolkit's editor, which has not landed yet: until it does, every
// bundle answers that it has no editor (no editor flag, effEditGetRect hands out no rectangle,
// effEditOpen answers 0, effEditIdle does nothing).
#include "hosts/vst2/ArvoVST.h"

// Main thread.
Vst2::AEffEditor* ArvoVST::getEditor()
{
    return nullptr;
}

// Main thread, from the host's effEditIdle.
void ArvoVST::editorIdleCall() {}
