#pragma once
// One MIDI event: the adapter fills offset and raw bytes, ArvoOS::processMidiEventList the rest.

#include <cstdint>

namespace Arvo
{

enum MidiEventType
{
    kMidiNoteOff = 128,
    kMidiNoteOn = 144,
    kMidiController = 176,
    kMidiPitchBend = 224,
    kMidiAllNotesOff = 65281,
    kMidiAllSoundOff = 65282
};

// Controller numbers of the MIDI standard the core acts on.
enum MidiControllerNumber
{
    kMidiAllSoundOffController = 120,
    kMidiAllNotesOffController = 123
};

struct ArvoMidiEvent
{
    int32_t sampleOffset = 0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    uint8_t reserved = 0;
    int32_t note = 0;
    int32_t type = 0;
    float velocity = 0.0f;
    float value = 0.0f;
    int32_t controller = 0;
    uint8_t channel = 0;
};

static_assert(sizeof(ArvoMidiEvent) == 32, "the adapters' queues hold 32-byte events");

} // namespace Arvo
