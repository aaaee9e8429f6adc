// Sizes of the text buffers hosts hand the dispatcher, each with its terminating zero. Hosts often
// pass more; a plug-in writes no more than these.
#pragma once

#include <cstddef>

namespace Vst2
{
constexpr std::size_t kVstMaxParamStrLen = 8;    // parameter name, label and display
constexpr std::size_t kVstMaxProgNameLen = 24;   // program names
constexpr std::size_t kVstMaxEffectNameLen = 32; // effect name
constexpr std::size_t kVstMaxVendorStrLen = 64;  // vendor string
constexpr std::size_t kVstMaxProductStrLen = 64; // product string, shell plug-in names
constexpr std::size_t kVstMaxLabelLen = 64;      // labels (pins, parameter properties)
constexpr std::size_t kVstMaxShortLabelLen = 8;  // short labels
constexpr std::size_t kVstMaxNameLen = 64;       // names
} // namespace Vst2
