// The algorithm context record the descriptions declare and the process procedures read: nine
// pointer-sized fields, each field's position its AAX field index.
#pragma once

#include "platform/aax/AAX.h"

#include <cstddef>

class AAX_IMIDINode;

struct ARVO_AAX_PROCESS_CONTEXT
{
    const float* bypass;         // data-in port: the master bypass, not read by the processing
    float* const* audioInputs;   // input channels
    float* const* audioOutputs;  // output channels
    const int32_t* sideChain;    // side-chain channel index among the inputs, 0: not connected
    const int32_t* bufferLength; // frames of this call
    const float* sampleRate;
    void* midiInput;             // MIDI node for MIDI kinds, else 4 bytes of private data
    AAX_IMIDINode* transport;    // transport node
    void* instance;              // 8 bytes of private data holding the wrapper's address
};

namespace ArvoAax
{
enum Field : AAX_CFieldIndex
{
    kFieldBypass = aaxFieldIndex(offsetof(ARVO_AAX_PROCESS_CONTEXT, bypass)),
    kFieldAudioIn = aaxFieldIndex(offsetof(ARVO_AAX_PROCESS_CONTEXT, audioInputs)),
    kFieldAudioOut = aaxFieldIndex(offsetof(ARVO_AAX_PROCESS_CONTEXT, audioOutputs)),
    kFieldSideChain = aaxFieldIndex(offsetof(ARVO_AAX_PROCESS_CONTEXT, sideChain)),
    kFieldBufferLength = aaxFieldIndex(offsetof(ARVO_AAX_PROCESS_CONTEXT, bufferLength)),
    kFieldSampleRate = aaxFieldIndex(offsetof(ARVO_AAX_PROCESS_CONTEXT, sampleRate)),
    kFieldMidiIn = aaxFieldIndex(offsetof(ARVO_AAX_PROCESS_CONTEXT, midiInput)),
    kFieldTransport = aaxFieldIndex(offsetof(ARVO_AAX_PROCESS_CONTEXT, transport)),
    kFieldInstance = aaxFieldIndex(offsetof(ARVO_AAX_PROCESS_CONTEXT, instance))
};

static_assert(sizeof(ARVO_AAX_PROCESS_CONTEXT) == 9 * sizeof(void*));
static_assert(kFieldBypass == 0 && kFieldAudioIn == 1 && kFieldAudioOut == 2 && kFieldSideChain == 3);
static_assert(kFieldBufferLength == 4 && kFieldSampleRate == 5 && kFieldMidiIn == 6);
static_assert(kFieldTransport == 7 && kFieldInstance == 8);

// Bytes of the private fields.
constexpr int32_t kPlaceholderBytes = 4;
constexpr int32_t kInstanceBytes = 8;
constexpr uint32_t kBypassPacketBytes = 4;
constexpr uint32_t kAllMidiChannels = 0xFFFF;
} // namespace ArvoAax

// The process procedures the components register; audio thread, no allocation, no lock.
void static_process(void* const begin[], const void* end);
void static_process_mono_to_stereo(void* const begin[], const void* end);
void static_process_mono_to_mono(void* const begin[], const void* end);
