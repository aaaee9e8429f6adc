// How the AAX adapter answers the instance's callback operations.
#include "hosts/aax/Arvo_AAX_Wrapper.h"

#include "platform/aax/AAX_Host.h"

namespace
{
constexpr int kHostTextCapacity = 64; // the callback's text buffers hold at least this much
}

// Leaves an empty string when there is no controller, and answers 0 only for a null buffer.
int Arvo_AAX_Wrapper::CB_getHostProductString(char* text)
{
    if (text == nullptr) return 0;
    text[0] = 0;
    if (Controller() != nullptr) Controller()->GetHostName(text, kHostTextCapacity);
    // Terminates the text even if the host name filled all 64 bytes; the caller's buffer must
    // really be that long.
    text[kHostTextCapacity - 1] = 0;
    return 1;
}

int Arvo_AAX_Wrapper::CB_setOutputLatency(int samples)
{
    if (Controller() != nullptr) Controller()->SetSignalLatency(samples);
    return 1;
}

int Arvo_AAX_Wrapper::CB_beginEdit(int index)
{
    if (editIndexValid(index)) TouchParameter(parameterIds[index].c_str());
    return 0;
}

int Arvo_AAX_Wrapper::CB_endEdit(int index)
{
    if (editIndexValid(index)) ReleaseParameter(parameterIds[index].c_str());
    return 0;
}

void Arvo_AAX_Wrapper::CB_performEdit(int index, float value)
{
    if (!editIndexValid(index)) return;
    // Must stand before the set: the mark covers whatever SetParameterNormalizedValue calls back
    // into, and ends with this method.
    Arvo::HostCommon::MarkScope mark(forwardingEdit);
    SetParameterNormalizedValue(parameterIds[index].c_str(), value);
}

float Arvo_AAX_Wrapper::CB_getHostTempo()
{
    double bpm = 0.0;
    const AAX_ITransport* transport = Transport();
    // No transport or a failed query answers 10.0, the same fallback the process code uses.
    if (transport == nullptr || transport->GetCurrentTempo(&bpm) != AAX_SUCCESS) return 10.0f;
    return static_cast<float>(bpm);
}

int Arvo_AAX_Wrapper::CB_getHostedPluginType() const
{
    return Arvo::kHostedAAX;
}
