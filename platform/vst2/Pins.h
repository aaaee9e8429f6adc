// Audio pins and speaker arrangements: effGetInputProperties, effGetOutputProperties and
// effSetSpeakerArrangement.
#pragma once

#include "platform/vst2/AEffect.h"

namespace Vst2
{
enum PinFlags : int32
{
    kVstPinIsActive = 1,
    kVstPinIsStereo = 2,
    kVstPinUseSpeaker = 4,
};

enum SpeakerArrangementType : int32
{
    kSpeakerArrUserDefined = -2,
    kSpeakerArrEmpty = -1,
    kSpeakerArrMono = 0,
    kSpeakerArrStereo = 1,
};

struct VstPinProperties
{
    char label[64];
    int32 flags;
    int32 arrangementType;
    char shortLabel[8];
    char future[48];
};

static_assert(sizeof(VstPinProperties) == 128);
static_assert(offsetof(VstPinProperties, label) == 0);
static_assert(offsetof(VstPinProperties, flags) == 64);
static_assert(offsetof(VstPinProperties, arrangementType) == 68);
static_assert(offsetof(VstPinProperties, shortLabel) == 72);
static_assert(offsetof(VstPinProperties, future) == 80);

// Only the head of the host's arrangement is read: its type and channel count. The per-speaker
// records that follow it are not.
struct VstSpeakerArrangementHead
{
    int32 type;
    int32 numChannels;
};

static_assert(sizeof(VstSpeakerArrangementHead) == 8);
static_assert(offsetof(VstSpeakerArrangementHead, type) == 0);
static_assert(offsetof(VstSpeakerArrangementHead, numChannels) == 4);
} // namespace Vst2
