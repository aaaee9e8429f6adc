/*
 * Stands in for a native text field: the constructor fills the editing model from the callback and
 * reports a record to the window, and the destructor signs off there. Typed and pasted text goes
 * straight into the model, while keys pass through onKeyDown, which hands a commit or cancel back
 * to the callback.
 */
#include "platform/ui/headless/HeadlessTextField.h"

#include "platform/ui/headless/HeadlessWindow.h"

#include <cstring>

namespace PlatformUI
{

HeadlessTextField::HeadlessTextField(HeadlessWindow* w, Pavo::IPlatformTextEditCallback* c)
    : window(w), callback(c), edit(c ? c->textEditGetText() : nullptr)
{
    if (window && callback)
    {
        Pavo::CRect box = callback->textEditGetSize();
        callback->convertPluginToWorld(box);
        TextFieldRecord record{Pavo::TextFieldModel::windowRect(box), Pavo::TextFieldModel::fieldRect(box),
                               edit.text(), callback->textEditGetEditFontSize() + 1, callback->textEditGetHoriTxtAlign()};
        window->fieldOpened(this, record);
    }
}

HeadlessTextField::~HeadlessTextField()
{
    if (window) window->fieldClosed(this);
}

const char* HeadlessTextField::getText()
{
    // The pointer lasts as long as the field, but the next call overwrites the text; size() + 1
    // takes the terminator along.
    std::memcpy(returned, edit.text().c_str(), edit.text().size() + 1);
    return returned;
}

long HeadlessTextField::onKeyDown(const Pavo::PavoKeyCode& key)
{
    // The callback may delete this field while it handles the lost focus, so both cases return a
    // constant and touch no member afterwards.
    switch (edit.applyKey(key))
    {
    case Pavo::TextFieldModel::KeyAnswer::Commit: callback->textEditLooseFocus(true); return Pavo::kKeyHandled;
    case Pavo::TextFieldModel::KeyAnswer::Cancel: callback->textEditLooseFocus(false); return Pavo::kKeyHandled;
    case Pavo::TextFieldModel::KeyAnswer::Edited: return Pavo::kKeyHandled;
    case Pavo::TextFieldModel::KeyAnswer::Ignored: break;
    }
    return Pavo::kKeyNotHandled;
}

void HeadlessTextField::type(const char* utf8)
{
    if (utf8) edit.insert(utf8, std::strlen(utf8));
}

void HeadlessTextField::paste(const char* bytes, size_t length)
{
    edit.insert(bytes, length);
}

void HeadlessTextField::press(unsigned char virt, unsigned char modifiers)
{
    Pavo::PavoKeyCode key;
    key.virt = virt;
    key.modifier = modifiers;
    onKeyDown(key);
}

} // namespace PlatformUI
