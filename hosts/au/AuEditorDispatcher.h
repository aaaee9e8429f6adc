// The editor dispatcher of the bundle: what the editor view (possibly another bundle's class) does to
// this bundle's editors, through the function address the unit hands out as private property 70003.
#pragma once

namespace Arvo
{
class ArvoOS;
}

enum ArvoAUEditorOperation : int
{
    kArvoAUEditorSize = 1,     // a, b: out, the editor's width and height
    kArvoAUEditorResize = 2,   // a, b: in, the frame's new width and height
    kArvoAUEditorOpen = 3,     // pointer: the parent view (its X11 window id)
    kArvoAUEditorClose = 4,    //
    kArvoAUEditorEmbedded = 5, // a: in, 1 sets the editor's embedded-view flag
};

// The view's side of the contract: the address read from property 70003.
using ArvoAUEditorDispatcher = int (*)(void* instance, int operation, void* pointer, int* a, int* b);

// Main thread. 1 when the operation was carried out, 0 otherwise; an instance pointer that is not a live
// unit of this bundle answers 0 for every operation.
int ARVO_AU_IPluginEditorDispatcher(void* instance, int operation, void* pointer, int* a, int* b);

// Main thread: the units of this bundle enter the list the dispatcher accepts, and leave it (closing
// their editor first) before their instance goes.
void arvoAUEditorInstanceAdded(Arvo::ArvoOS* instance);
void arvoAUEditorInstanceRemoved(Arvo::ArvoOS* instance);
