/*
 * Holds the memory and position work behind one block of audio. A stereo bus either owns two
 * buffers it allocated or borrows two host channel pointers, and its ownership field decides which
 * operations may free, regrow or move those pointers. The block record wraps the host's flat
 * channel array into borrowed buses, and the advance calls then step these and the time record
 * forward between sub-blocks without copying samples.
 */
#include "core/plugin/AudioBus.h"

#include "core/plugin/AudioMemory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Arvo
{

double CHostTimeInfo::musicalStepPerSample(double tempo, double sampleRate)
{
    // The comparisons are negated so that NaN fails them too; infinity needs the separate test.
    if (!(tempo > 0.0) || !(sampleRate > 0.0) || !std::isfinite(tempo) || !std::isfinite(sampleRate)) return 0.0;
    // At 120 beats per minute and 48000 Hz this is 120 / 2880000, so 24000 samples make one
    // quarter note.
    return tempo / (60.0 * sampleRate);
}

void CHostTimeInfo::advanceSteps(int n, double step)
{
    samplePosition += n;
    samplesToNextBeat -= n;
    musicalPosition += n * step;
}

void AudioStereoBus::release()
{
    // Borrowed channels belong to the lender, so they are only forgotten here.
    if (ownership == kBusOwn)
    {
        freeAudio(left);
        freeAudio(right);
    }
    left = right = nullptr;
    frames = bytes = 0;
    ownership = kBusEmpty;
}

void AudioStereoBus::createBusWithOwnBuffer(long n)
{
    release();
    if (n <= 0) return;
    left = allocAudio(n);
    right = allocAudio(n);
    // A bus gets both channels or neither: if one allocation fails the other is given back, and
    // the bus stays empty with frames at 0.
    if (!left || !right)
    {
        freeAudio(left);
        freeAudio(right);
        left = right = nullptr;
        return;
    }
    frames = static_cast<int>(n);
    bytes = frames * 4;
    ownership = kBusOwn;
}

void AudioStereoBus::createBusWithExternalBuffer(float** pair, long n)
{
    release();
    if (!pair) return;
    left = pair[0];
    right = pair[1];
    frames = static_cast<int>(n);
    bytes = frames * 4;
    ownership = kBusExternal;
}

void AudioStereoBus::copyTo(float** pair, long n) const
{
    if (!pair || n <= 0 || !left || !right) return;
    n = std::min<long>(n, frames);
    if (pair[0]) std::memcpy(pair[0], left, n * sizeof(float));
    if (pair[1]) std::memcpy(pair[1], right, n * sizeof(float));
}

void AudioStereoBus::copyFrom(float** pair, long n)
{
    if (!pair || n <= 0) return;
    if (frames < n)
    {
        if (ownership != kBusOwn) return;
        createBusWithOwnBuffer(n);
        // Still too short means the allocation failed and left the bus empty.
        if (frames < n) return;
    }
    if (!left || !right) return;
    // memmove, because a borrowed bus may overlap the source channels.
    if (pair[0]) std::memmove(left, pair[0], n * sizeof(float));
    if (pair[1]) std::memmove(right, pair[1], n * sizeof(float));
}

void AudioStereoBus::clear(long n)
{
    if (n <= 0 || n > frames) n = frames;
    if (left) std::memset(left, 0, n * sizeof(float));
    if (right) std::memset(right, 0, n * sizeof(float));
}

void AudioStereoBus::advanceBuffer(long n)
{
    // An own bus must keep its start pointers, since release() frees exactly those. For a borrowed
    // one frames is not reduced, so the caller keeps count of what is left.
    if (ownership != kBusExternal) return;
    if (left) left += n;
    if (right) right += n;
}

bool AudioStereoBus::isBusEmpty(long n) const
{
    // A bus shorter than n or lacking a channel counts as not empty.
    if (frames < n || !left || !right) return false;
    for (long i = 0; i < n; ++i)
    {
        const float l = left[i] * left[i];
        const float r = right[i] * right[i];
        // The limit applies to the squared sample: 1e-11 is an amplitude of about 3.2e-6, near
        // -110 dB.
        if (static_cast<double>(l) > 1e-11 || static_cast<double>(r) > 1e-11) return false;
    }
    return true;
}

AudioBusInformation::AudioBusInformation(float** inputChannels, int inputBusCount, float** outputChannels,
                                         int outputBusCount, int frameCount)
{
    numInputs = std::clamp(inputBusCount, 0, kMaxStereoBuses);
    numOutputs = std::clamp(outputBusCount, 0, kMaxStereoBuses);
    frames = std::max(frameCount, 0);
    if (!inputChannels) numInputs = 0;
    if (!outputChannels) numOutputs = 0;
    for (int i = 0; i < numInputs; ++i)
        inputs[i].createBusWithExternalBuffer(inputChannels + 2 * i, frames);
    for (int i = 0; i < numOutputs; ++i)
        outputs[i].createBusWithExternalBuffer(outputChannels + 2 * i, frames);
}

AudioBusInformation::~AudioBusInformation()
{
    for (int i = kMaxStereoBuses - 1; i >= 0; --i)
        outputs[i].release();
    for (int i = kMaxStereoBuses - 1; i >= 0; --i)
        inputs[i].release();
}

void AudioBusInformation::advanceInput(long n)
{
    for (int i = 0; i < numInputs; ++i)
        inputs[i].advanceBuffer(n);
}

void AudioBusInformation::advanceOutput(long n)
{
    for (int i = 0; i < numOutputs; ++i)
        outputs[i].advanceBuffer(n);
}

} // namespace Arvo
