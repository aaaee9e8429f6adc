#pragma once
// The editor base now comes from the GUI toolkit; this name stays for the stand-ins beside it.

#include "gui/editor/CPavoraEditor.h"
