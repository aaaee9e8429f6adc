#pragma once
// Value texts of parameters: the current or a given value, optionally with the long name before it
// and the unit after it. Main thread (GUI readouts) or the host's parameter-text calls; no allocation.

#include "core/params/ParameterProperty.h"

namespace Arvo
{

// text holds kParameterTextSize bytes; a null property leaves it untouched.
void renderPropertyText(const ParameterProperty* property, char* text, bool valueOnly, bool appendUnit,
                        bool decimals);
void renderPropertyTextValue(const ParameterProperty* property, float value, char* text, bool valueOnly,
                             bool appendUnit, bool decimals);

// Two parameters in one line, "first / second", each with name and unit; text holds
// kDualParameterTextSize bytes.
constexpr size_t kDualParameterTextSize = 2 * kParameterTextSize;
void renderDualPropertyText(const ParameterProperty* first, const ParameterProperty* second, char* text);

} // namespace Arvo
