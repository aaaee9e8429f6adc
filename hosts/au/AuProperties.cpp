// The properties the adapter answers itself; every other id goes to the base.
#include "hosts/au/ArvoAU.h"

#include "hosts/au/AuCocoaView.h"

#include <cstring>

namespace
{
constexpr std::uint32_t kInstrumentCount = 1;

// GetPropertyInfo, GetProperty and SetProperty all consult this record first, so they agree on
// which ids and scopes the adapter handles and which go to the base.
struct PropertyShape
{
    std::uint32_t size;
    bool writable;
    bool globalOnly; // other scopes go to the base
};

// The adapter's own properties, by id; size 0 marks an id it leaves to the base.
PropertyShape shapeOf(AudioUnitPropertyID id)
{
    switch (id)
    {
    // Only size and access are answered here; the list itself comes from the base, through the
    // default case of GetProperty. Reads of the host identifier take the same way.
    case kAudioUnitProperty_GetUIComponentList:
        return {sizeof(ComponentDescription), false, false};
    case kAudioUnitProperty_BypassEffect:
    case kAudioUnitProperty_RenderQuality:
    case kAudioUnitProperty_OfflineRender:
        return {sizeof(std::uint32_t), true, true};
    case kAudioUnitProperty_ParameterStringFromValue:
        return {sizeof(AudioUnitParameterStringFromValue), false, true};
    case kAudioUnitProperty_AUHostIdentifier:
        return {sizeof(AUHostIdentifier), true, false};
    case kMusicDeviceProperty_InstrumentCount:
        return {sizeof(std::uint32_t), false, true};
    case kAudioUnitProperty_CocoaUI:
        return {sizeof(AudioUnitCocoaViewInfo), false, false};
    // Not bound to the global scope, and the element is not checked, so the view's read in element
    // 1 is answered.
    case ArvoAU::kPrivateInstance:
    case ArvoAU::kPrivateDispatcher:
        return {sizeof(void*), false, false};
    case ArvoAU::kPrivateStored:
        return {sizeof(void*), true, false};
    default:
        return {0, false, false};
    }
}

// Copies bytes because a void pointer promises no alignment for T. T has to be as large as the
// size shapeOf gives for the id, since that is the size the host is told.
template <typename T> void put(void* data, const T& value)
{
    std::memcpy(data, &value, sizeof(T));
}
} // namespace

OSStatus ArvoAU::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                 std::uint32_t& size, Boolean& writable)
{
    const PropertyShape shape = shapeOf(id);
    if (shape.size == 0 || (shape.globalOnly && scope != kAudioUnitScope_Global))
        return MusicDeviceBase::GetPropertyInfo(id, scope, element, size, writable);
    // The platform's base answers the component list only when there is a component to list.
    if (id == kAudioUnitProperty_GetUIComponentList && GetNumCustomUIComponents() == 0)
        return kAudioUnitErr_InvalidProperty;
    size = shape.size;
    writable = shape.writable;
    return noErr;
}

OSStatus ArvoAU::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data)
{
    const PropertyShape shape = shapeOf(id);
    if (shape.size == 0 || (shape.globalOnly && scope != kAudioUnitScope_Global))
        return MusicDeviceBase::GetProperty(id, scope, element, data);
    switch (id)
    {
    case kAudioUnitProperty_BypassEffect:
        put(data, bypass);
        return noErr;
    case kAudioUnitProperty_RenderQuality:
        put(data, renderQuality);
        return noErr;
    case kAudioUnitProperty_OfflineRender:
        put(data, offlineRender);
        return noErr;
    case kAudioUnitProperty_ParameterStringFromValue:
    {
        // The buffer holds both question and answer: the id and value pointer are read from it,
        // and it is written back only on success, so a failed request leaves it unchanged.
        AudioUnitParameterStringFromValue request;
        std::memcpy(&request, data, sizeof request);
        const OSStatus s = parameterText(request);
        if (s == noErr) put(data, request);
        return s;
    }
    case kMusicDeviceProperty_InstrumentCount:
        put(data, kInstrumentCount);
        return noErr;
    // The view passes this pointer back with its dispatcher calls, and the dispatcher acts only
    // when it finds it among the live instances.
    case kPrivateInstance:
        put(data, static_cast<void*>(instance));
        return noErr;
    case kPrivateStored:
        put(data, storedPointer);
        return noErr;
    case kPrivateDispatcher:
        put(data, reinterpret_cast<void*>(&ARVO_AU_IPluginEditorDispatcher));
        return noErr;
    case kAudioUnitProperty_CocoaUI:
    {
        // The host releases both.
        AudioUnitCocoaViewInfo info{};
        // Names the bundle whose image defines the class, which can be another than this one. The
        // lookup also tries to register the class, so that comes before the host receives its
        // name.
        info.mCocoaAUViewBundleLocation = GetBundleFromExecutable(GetImageNameForViewClass().c_str());
        info.mCocoaAUViewClass[0] = CFStringCreateWithCString(ArvoAUView_getClassName(), kCFStringEncodingUTF8);
        if (info.mCocoaAUViewBundleLocation == nullptr || info.mCocoaAUViewClass[0] == nullptr)
        {
            CFRelease(info.mCocoaAUViewBundleLocation);
            CFRelease(info.mCocoaAUViewClass[0]);
            return kAudioUnitErr_InvalidProperty;
        }
        put(data, info);
        return noErr;
    }
    default:
        return MusicDeviceBase::GetProperty(id, scope, element, data);
    }
}

OSStatus ArvoAU::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                             const void* data, std::uint32_t size)
{
    const PropertyShape shape = shapeOf(id);
    if (shape.size == 0 || (shape.globalOnly && scope != kAudioUnitScope_Global))
        return MusicDeviceBase::SetProperty(id, scope, element, data, size);
    // Read-only ids are refused before data or size is looked at.
    if (!shape.writable) return kAudioUnitErr_PropertyNotWritable;
    if (data == nullptr) return kAudioUnitErr_InvalidPropertyValue;
    switch (id)
    {
    case kAudioUnitProperty_BypassEffect:
    case kAudioUnitProperty_RenderQuality:
    case kAudioUnitProperty_OfflineRender:
    {
        // A longer buffer is accepted, and only its first four bytes count.
        if (size < sizeof(std::uint32_t)) return kAudioUnitErr_InvalidPropertyValue;
        std::uint32_t value;
        std::memcpy(&value, data, sizeof value);
        if (id == kAudioUnitProperty_BypassEffect)
        {
            bypass = value;
            // The instance learns only on or off, so 2 bypasses just as 1 does; the member set
            // above is what GetProperty gives back.
            if (instance != nullptr) instance->setBypass(value != 0);
        }
        else if (id == kAudioUnitProperty_RenderQuality)
            renderQuality = value;
        else
            offlineRender = value;
        return noErr;
    }
    case kAudioUnitProperty_AUHostIdentifier:
    {
        // Only the bytes the host gave, at most the record; the name must be a string to be kept.
        AUHostIdentifier given{};
        // The record starts zeroed, so when size covers only the name, the version stays zero.
        std::memcpy(&given, data, size < sizeof given ? size : sizeof given);
        // Size is tested first: with fewer bytes than a pointer, hostName would be only part of an
        // address, and CFGetTypeID would follow it.
        if (size < sizeof(CFStringRef) || CFGetTypeID(given.hostName) != kCFStringTypeID)
            return kAudioUnitErr_InvalidPropertyValue;
        // The new name is retained before the old one is released, because both may be the same
        // string and releasing first could free it.
        CFRetain(given.hostName);
        CFRelease(hostIdentifier.hostName);
        hostIdentifier = given;
        return noErr;
    }
    case kPrivateStored:
        // The address of what the host passed, not the bytes behind it.
        storedPointer = data;
        return noErr;
    default:
        return kAudioUnitErr_PropertyNotWritable;
    }
}
