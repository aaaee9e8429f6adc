#pragma once
// The window's preset-name field as the preset store reads it. The text-field class is the GUI
// toolkit's; until it lands the store holds the pointer it is given and reads no text from it.

namespace Pavo
{
class CTextEdit;
}

namespace PresetPending
{

// The field's text, or null without a field. Main thread.
const char* nameFieldText(Pavo::CTextEdit* field);

} // namespace PresetPending
