#pragma once
// The one way the instance reaches its host adapter. Every operation has a harmless default so an
// adapter overrides only what its format offers.

namespace Arvo
{

struct ArvoMidiEvent;

// Codes of CB_getHostedPluginType.
enum HostedPluginType
{
    kHostedNone = 0,
    kHostedVST2 = 1,
    kHostedVST3 = 2,
    kHostedRTAS = 3,
    kHostedAU = 4,
    kHostedAAX = 5,
    kHostedArvo = 6
};

// The text of a hosted-type code; "" for an unknown code.
const char* hostedPluginTypeText(int code);

// Implemented by the adapter, which outlives the instance. No virtual destructor: the instance never
// deletes its callback.
class ArvoCallback
{
public:
    // Main thread.
    virtual void initCallback() {}
    // Main thread.
    virtual void CB_giveHostIdleTime() {}
    // Audio thread.
    virtual int CB_sendMidiEventToHost(ArvoMidiEvent*) { return 0; }
    // Main thread; out holds at least 64 bytes.
    virtual int CB_getHostVendorString(char*) { return 0; }
    virtual int CB_getHostProductString(char*) { return 0; }
    // Main thread.
    virtual int CB_getHostVendorVersion() { return -1; }
    virtual int CB_updateHostDisplay() { return 0; }
    virtual int CB_ioChanged() { return 0; }
    virtual int CB_setNumStereoInputs(int) { return 0; }
    virtual int CB_setNumStereoOutputs(int) { return 0; }
    // Main thread, during construction, sample-rate changes and state restores.
    virtual int CB_setOutputLatency(int) { return 0; }
    // Main (GUI) thread: edit gestures by automation index.
    virtual int CB_beginEdit(int) { return 0; }
    virtual int CB_endEdit(int) { return 0; }
    virtual void CB_performEdit(int, float) {}
    // Any thread; must not block.
    virtual float CB_getHostTempo() { return 10.0f; }
    virtual int CB_getHostedPluginType() const { return kHostedNone; }
    // Main thread: parameter titles or ranges changed.
    virtual void CB_parameterInfoChanged(const char*) {}

    const char* CB_getHostedPluginTypeString() const
    {
        return hostedPluginTypeText(CB_getHostedPluginType());
    }

protected:
    ~ArvoCallback() = default;
};

} // namespace Arvo
