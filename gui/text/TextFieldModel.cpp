/*
 * Holds the text, caret and selection of a one-line field as byte offsets into a UTF-8 string. The
 * selection lies between anchor and caretAt, in either order, and is empty when they are equal.
 * Edits go through eraseSelection and insert, which leave both offsets on character boundaries;
 * applyKey maps key records to these edits and tells the caller when to commit or cancel.
 */
#include "gui/text/TextFieldModel.h"

#include "gui/text/TypedText.h"

#include <cstring>

namespace Pavo
{

namespace
{
constexpr double kFieldGrowth = 5;
constexpr double kFieldBorderHidden = 2;

// Bytes of the form 10xxxxxx continue a character. The boundary searches can rely on this because
// the stored text is always cleaned UTF-8.
bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}
} // namespace

// A larger budget is cut to kMaxBytes; a null initial text leaves the field empty.
TextFieldModel::TextFieldModel(const char* initial, size_t maxBytes) : limit(maxBytes < kMaxBytes ? maxBytes : kMaxBytes)
{
    if (initial) value = cleanTypedText(initial, std::strlen(initial), limit);
    selectAll();
}

void TextFieldModel::selectAll()
{
    // The caret goes to the end, so the next typed character replaces everything.
    anchor = 0;
    caretAt = value.size();
}

void TextFieldModel::eraseSelection()
{
    const size_t first = selectionStart();
    value.erase(first, selectionEnd() - first);
    caretAt = anchor = first;
}

bool TextFieldModel::insert(const char* text, size_t length)
{
    // Erased first so that its bytes count as room: a full text of 254 bytes with 10 selected
    // accepts 10 new ones. The selection is gone even when nothing fits and false is returned.
    eraseSelection();
    const std::string clean = cleanTypedText(text, length, limit - value.size());
    if (clean.empty()) return false;
    value.insert(caretAt, clean);
    caretAt += clean.size();
    anchor = caretAt;
    return true;
}

size_t TextFieldModel::previousBoundary(size_t at) const
{
    if (at == 0) return 0;
    // Steps back over a whole character: with a one-byte and then a three-byte character, offset 4
    // leads to 1, not 3.
    --at;
    while (at > 0 && isContinuation(value[at])) --at;
    return at;
}

size_t TextFieldModel::nextBoundary(size_t at) const
{
    if (at >= value.size()) return value.size();
    ++at;
    while (at < value.size() && isContinuation(value[at])) ++at;
    return at;
}

void TextFieldModel::backspace()
{
    // Without a selection the previous character is selected and then erased; at the start this
    // selects nothing.
    if (!hasSelection()) anchor = previousBoundary(caretAt);
    eraseSelection();
}

void TextFieldModel::deleteForward()
{
    if (!hasSelection()) anchor = nextBoundary(caretAt);
    eraseSelection();
}

void TextFieldModel::moveLeft(bool extend)
{
    // A plain arrow key collapses a selection to its edge instead of moving on by one character.
    if (!extend && hasSelection())
        caretAt = selectionStart();
    else
        caretAt = previousBoundary(caretAt);
    if (!extend) anchor = caretAt;
}

void TextFieldModel::moveRight(bool extend)
{
    if (!extend && hasSelection())
        caretAt = selectionEnd();
    else
        caretAt = nextBoundary(caretAt);
    if (!extend) anchor = caretAt;
}

void TextFieldModel::moveHome(bool extend)
{
    caretAt = 0;
    if (!extend) anchor = caretAt;
}

void TextFieldModel::moveEnd(bool extend)
{
    caretAt = value.size();
    if (!extend) anchor = caretAt;
}

namespace
{
// The UTF-8 form of a code point; 0 bytes for one that is not a character.
size_t encodeUtf8(long cp, char* out)
{
    if (cp < 0 || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    if (cp < 0x80)
    {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800)
    {
        out[0] = static_cast<char>(0xc0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3f));
        return 2;
    }
    if (cp < 0x10000)
    {
        // Splits the code point into 4, 6 and 6 bits: U+20AC becomes e2 82 ac.
        out[0] = static_cast<char>(0xe0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out[2] = static_cast<char>(0x80 | (cp & 0x3f));
        return 3;
    }
    out[0] = static_cast<char>(0xf0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out[3] = static_cast<char>(0x80 | (cp & 0x3f));
    return 4;
}
} // namespace

TextFieldModel::KeyAnswer TextFieldModel::applyKey(const PavoKeyCode& key)
{
    const bool shift = key.modifier & kKeyModShift;
    // Edited means the key was consumed, not that the text changed; it is also the answer for
    // caret moves and for a backspace at the start.
    switch (key.virt)
    {
    case VKEY_RETURN:
    case VKEY_ENTER: return KeyAnswer::Commit;
    case VKEY_ESCAPE: return KeyAnswer::Cancel;
    case VKEY_BACK: backspace(); return KeyAnswer::Edited;
    case VKEY_DELETE: deleteForward(); return KeyAnswer::Edited;
    case VKEY_LEFT: moveLeft(shift); return KeyAnswer::Edited;
    case VKEY_RIGHT: moveRight(shift); return KeyAnswer::Edited;
    case VKEY_HOME: moveHome(shift); return KeyAnswer::Edited;
    case VKEY_END: moveEnd(shift); return KeyAnswer::Edited;
    case VKEY_SPACE: insert(" ", 1); return KeyAnswer::Edited;
    default: break;
    }
    // Control and Command chords are shortcuts, not text.
    if (key.virt || key.character <= 0 || (key.modifier & (kKeyModControl | kKeyModCommand))) return KeyAnswer::Ignored;
    char bytes[4];
    const size_t n = encodeUtf8(key.character, bytes);
    if (n == 0) return KeyAnswer::Ignored;
    insert(bytes, n);
    return KeyAnswer::Edited;
}

CRect TextFieldModel::fieldRect(const CRect& box)
{
    // A box from 10 to 110 gives a field from 5 to 115 and a window from 7 to 113.
    return CRect(box.left - kFieldGrowth, box.top - kFieldGrowth, box.right + kFieldGrowth, box.bottom + kFieldGrowth);
}

CRect TextFieldModel::windowRect(const CRect& box)
{
    const CRect s = fieldRect(box);
    return CRect(s.left + kFieldBorderHidden, s.top + kFieldBorderHidden, s.right - kFieldBorderHidden,
                 s.bottom - kFieldBorderHidden);
}

} // namespace Pavo
