/*
 * Hands back null for any field, without reading it.
 */
#include "presets/pending/NameField.h"

namespace PresetPending
{

const char* nameFieldText(Pavo::CTextEdit*)
{
    return nullptr;
}

} // namespace PresetPending
