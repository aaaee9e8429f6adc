#pragma once
// The editing state of a one-line platform text field, whatever window system shows it: the text
// (UTF-8, bounded), the caret and the selection, and the edits a user makes with keys and pastes.
// Every insertion is cleaned (control characters, invalid UTF-8) and cut on a character boundary so
// the text never exceeds its budget. Also the field's place over its box.
// Thread contract: main thread only.

#include "graphics/base/CRect.h"
#include "gui/view/ViewTypes.h"

#include <cstddef>
#include <string>

namespace Pavo
{

class TextFieldModel
{
public:
    // The field returns its text through a 256-byte buffer with room for 254 bytes and the zero.
    static constexpr size_t kMaxBytes = 254;

    explicit TextFieldModel(const char* initial = nullptr, size_t maxBytes = kMaxBytes);

    const std::string& text() const { return value; }
    size_t caret() const { return caretAt; }
    // The selection as [first, last) in bytes; empty when first == last.
    size_t selectionStart() const { return anchor < caretAt ? anchor : caretAt; }
    size_t selectionEnd() const { return anchor < caretAt ? caretAt : anchor; }
    bool hasSelection() const { return anchor != caretAt; }

    void selectAll();
    // Typed or pasted text replaces the selection; returns false when nothing of it fitted.
    bool insert(const char* text, size_t length);
    void backspace();
    void deleteForward();
    // Moves by one character (left / right) or to an end; extend keeps the anchor (Shift).
    void moveLeft(bool extend);
    void moveRight(bool extend);
    void moveHome(bool extend);
    void moveEnd(bool extend);

    // A key of the toolkit's key record: editing and caret keys act here; Return and Enter ask to
    // commit, Escape to cancel.
    enum class KeyAnswer
    {
        Edited,
        Commit,
        Cancel,
        Ignored
    };
    KeyAnswer applyKey(const PavoKeyCode& key);

    // Where the field goes for a box (both in the same coordinates): the window is the box grown
    // by 3, and the drawn field, 2 pixels larger on each side, is clipped by it.
    static CRect windowRect(const CRect& box);
    static CRect fieldRect(const CRect& box);

private:
    void eraseSelection();
    size_t previousBoundary(size_t at) const;
    size_t nextBoundary(size_t at) const;

    std::string value;
    size_t limit;
    size_t caretAt = 0;
    size_t anchor = 0;
};

} // namespace Pavo
