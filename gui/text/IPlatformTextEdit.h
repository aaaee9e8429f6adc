#pragma once
// The platform text field over a text box, and what it asks of the box. The frame's platform view
// makes the field (createPlatformTextEdit); the box owns it and deletes it when the field closes.
// Return commits, Escape cancels and a focus change closes without applying, each through
// textEditLooseFocus. Thread contract: main thread only.

#include "graphics/base/CColor.h"
#include "graphics/base/CPoint.h"
#include "graphics/base/CRect.h"
#include "graphics/context/CDrawContext.h"
#include "gui/view/ViewTypes.h"

namespace Pavo
{

class IPlatformTextEditCallback
{
public:
    virtual CColor textEditGetBackColor() const = 0;
    virtual CColor textEditGetFontColor() const = 0;
    virtual double textEditGetEditFontSize() const = 0;
    virtual CHoriTxtAlign textEditGetHoriTxtAlign() const = 0;
    virtual const char* textEditGetText() const = 0;
    // The box in frame coordinates.
    virtual CRect textEditGetSize() const = 0;
    virtual CRect textEditGetVisibleSize() const = 0;
    virtual CPoint textEditGetTextInset() const = 0;
    // The field closes: commit true applies the typed text. The field may be deleted inside.
    virtual void textEditLooseFocus(bool commit) = 0;
    virtual bool textEditOnKeyDown(PavoKeyCode& key) = 0;
    virtual void convertPluginToWorld(CRect& rect) = 0;

protected:
    ~IPlatformTextEditCallback() = default;
};

class IPlatformTextEdit
{
public:
    virtual ~IPlatformTextEdit() = default;
    // The typed text, at most 254 bytes, valid until the next call.
    virtual const char* getText() = 0;
    virtual void setText(const char*) {}
    virtual void updateSize() {}
    virtual long onKeyDown(const PavoKeyCode&) { return 1; }
    virtual long onKeyUp(const PavoKeyCode&) { return 1; }
};

using IOSTextEdit = IPlatformTextEdit;
using ITextEditCallback = IPlatformTextEditCallback;

} // namespace Pavo
