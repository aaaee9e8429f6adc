// What a host gives the plug-in: the controller of one instance, the transport, and the MIDI nodes
// whose buffers the algorithm reads. The host implements these; the plug-in only calls them.
#pragma once

#include "platform/aax/AAX.h"

class AAX_ITransport
{
public:
    // Audio or main thread; never block.
    virtual AAX_Result GetCurrentTempo(double* bpm) const = 0;
    virtual AAX_Result GetCurrentMeter(int32_t* numerator, int32_t* denominator) const = 0;
    virtual AAX_Result IsTransportPlaying(bool* playing) const = 0;
    virtual AAX_Result GetCurrentNativeSampleLocation(int64_t* location) const = 0;

protected:
    ~AAX_ITransport() = default;
};

class AAX_IController
{
public:
    // Main thread.
    virtual AAX_Result GetSampleRate(float* rate) const = 0;
    virtual AAX_Result SetSignalLatency(int32_t samples) = 0;
    virtual AAX_Result GetHostName(char* name, int32_t capacity) const = 0;
    // The packet of a context field, copied by the host before the call returns.
    virtual AAX_Result PostPacket(AAX_CFieldIndex field, const void* data, uint32_t size) = 0;
    // Automation requests; the host answers a set-value request with UpdateParameterNormalizedValue.
    virtual AAX_Result PostTouchRequest(AAX_CParamID id) = 0;
    virtual AAX_Result PostReleaseRequest(AAX_CParamID id) = 0;
    virtual AAX_Result PostSetValueRequest(AAX_CParamID id, double normalized) = 0;
    // Null when the host has no transport.
    virtual const AAX_ITransport* GetTransport() const = 0;

protected:
    ~AAX_IController() = default;
};

struct AAX_CMidiPacket
{
    uint32_t timestamp; // frames into the buffer
    uint32_t length;
    unsigned char data[4];
    bool isImmediate;
};

struct AAX_CMidiStream
{
    uint32_t bufferSize; // packets in buffer
    AAX_CMidiPacket* buffer;
};

static_assert(sizeof(AAX_CMidiPacket) == 16);
static_assert(sizeof(AAX_CMidiStream) == 16);

class AAX_IMIDINode
{
public:
    // Audio thread.
    virtual AAX_CMidiStream* GetNodeBuffer() = 0;
    virtual const AAX_ITransport* GetTransport() = 0;

protected:
    ~AAX_IMIDINode() = default;
};
