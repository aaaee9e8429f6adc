// How the VST 2.4 adapter answers the instance's callback operations.
#include "hosts/vst2/ArvoVST.h"

#include "hosts/vst2/Vst2HostQuirks.h"
#include "platform/vst2/TextSizes.h"

#include <algorithm>
#include <cmath>

using namespace Vst2;

namespace
{
// The instance's text buffers hold at least this much.
constexpr std::size_t kCallbackTextSize = 64;
} // namespace

void ArvoVST::CB_giveHostIdleTime()
{
    masterIdle();
}

int ArvoVST::CB_getHostVendorString(char* text)
{
    // The host's answer lands in a scratch of the full text size; only the copy that follows is
    // cut to the 64 bytes the instance's buffer is known to hold.
    char host[kTextScratchSize];
    const bool answered = getHostVendorString(host);
    copyTextToHost(text, kCallbackTextSize, host);
    return answered ? 1 : 0;
}

int ArvoVST::CB_getHostProductString(char* text)
{
    char host[kTextScratchSize];
    const bool answered = getHostProductString(host);
    copyTextToHost(text, kCallbackTextSize, host);
    return answered ? 1 : 0;
}

int ArvoVST::CB_getHostVendorVersion()
{
    return getHostVendorVersion();
}

int ArvoVST::CB_updateHostDisplay()
{
    if (Arvo::Vst2Quirks::kHostKnowsRecordOnlyAfterEntry && !constructed) return 0;
    return updateDisplay() ? 1 : 0;
}

int ArvoVST::CB_ioChanged()
{
    if (Arvo::Vst2Quirks::kHostKnowsRecordOnlyAfterEntry && !constructed) return 0;
    return ioChanged() ? 1 : 0;
}

// Counts stereo pairs, so n = 2 declares four channels. An n outside the range returns 0 with
// nothing touched. The record, the channel count and the buffers are all changed before the host
// is told, because it may read them back during the call.
int ArvoVST::CB_setNumStereoInputs(int n)
{
    if (n < 0 || n > Arvo::kMaxStereoBuses) return 0;
    stereoInputs = n;
    setNumInputs(2 * n);
    // The host's arrays shrink with the record: never read past them.
    inputChannels.store(std::min(inputChannels.load(), 2 * n));
    sizeBuffers(blockSize);
    return CB_ioChanged();
}

int ArvoVST::CB_setNumStereoOutputs(int n)
{
    if (n < 0 || n > Arvo::kMaxStereoBuses) return 0;
    stereoOutputs = n;
    setNumOutputs(2 * n);
    // The count can only fall here: with 4 channels in use, n = 1 leaves 2, while with 2 in use, n
    // = 2 still leaves 2.
    outputChannels.store(std::min(outputChannels.load(), 2 * n));
    sizeBuffers(blockSize);
    return CB_ioChanged();
}

int ArvoVST::CB_setOutputLatency(int samples)
{
    setInitialDelay(samples);
    return CB_ioChanged();
}

int ArvoVST::CB_beginEdit(int index)
{
    if (index < 0) return 0;
    beginEdit(index);
    return 1;
}

int ArvoVST::CB_endEdit(int index)
{
    if (index < 0) return 0;
    endEdit(index);
    return 1;
}

void ArvoVST::CB_performEdit(int index, float value)
{
    // Goes through report() so that reporting is marked while the host is called; setParameter
    // then ignores the value if the host echoes it back from inside that call.
    if (index >= 0 && hasHost()) report(index, value);
}

float ArvoVST::CB_getHostTempo()
{
    const VstTimeInfo* time = getTimeInfo(kVstTempoValid);
    // A missing record, NaN, infinity, zero or a negative tempo all lead to the fallback.
    if (time != nullptr && std::isfinite(time->tempo) && time->tempo > 0.0) return static_cast<float>(time->tempo);
    return static_cast<float>(Arvo::Vst2Quirks::kFallbackTempo);
}

void ArvoVST::CB_parameterInfoChanged(const char*)
{
    CB_updateHostDisplay();
    CB_ioChanged();
}
