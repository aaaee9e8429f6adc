// What differs between VST 2.4 hosts, in one place, each named for the host behaviour it answers.
#pragma once

#include "dsp/SampleRates.h"

namespace Arvo::Vst2Quirks
{
// Cubase before version 7 cannot route a side-chain into a VST 2.4 plug-in's extra stereo input: it is
// offered only when the host's product string is not "cubase" or its vendor version is 7000 or more.
bool hostTakesSidechainInput(const char* productString, int vendorVersion);

// Hosts learn of the plug-in's record when the entry point returns; calls that name the record before
// (I/O changed, display updates from the instance's construction) are not sent, the record already
// holds their result when the host first reads it.
constexpr bool kHostKnowsRecordOnlyAfterEntry = true;

// Hosts that give no time info (audioMasterGetTime answered 0) get the fallback transport.
constexpr double kFallbackSampleRate = DSP::kDefaultSampleRateD;
constexpr double kFallbackTempo = DSP::kDefaultTempo;
} // namespace Arvo::Vst2Quirks
