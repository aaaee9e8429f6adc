/*
 * Makes the editor view a host asks for and tells the host which bundle to load it from. The
 * factory reads the instance pointer from the unit and builds a view, which reads the dispatcher
 * address and sends its size, open, resize and close requests through it. isAttached keeps open
 * and close in turn: removal from the superview or destruction closes an editor still attached.
 * For the bundle's location, GetImageNameForViewClass registers and looks up the class, and
 * GetBundleFromExecutable turns its image path into a URL.
 */
#include "hosts/au/AuCocoaView.h"

#include "hosts/au/ArvoAU.h"
#include "platform/au/ClassRuntime.h"
#include "platform/au/HostServices.h"

#include <cstring>
#include <new>

namespace
{
// The element the view reads its private properties in, as views of this design always did.
constexpr AudioUnitElement kViewElement = 1;
constexpr int kBundleDepth = 3; // executable, its folder, "Contents"

const Arvo_AUCocoaUIBaseDispatched gFactory{};

// The class stays registered until the bundle unloads.
struct FactoryRegistration
{
    // True only once registerClass has answered non-null here, so the destructor does not
    // unregister a class this bundle failed to register.
    bool registered = false;
    ~FactoryRegistration()
    {
        if (registered) AUPlatform::unregisterClass(&gFactory);
    }
} gRegistration;

// Gives true only with a non-null pointer in out; a host without the call, an error or an answer
// of another size leaves out null.
bool readPointer(AudioUnit unit, AudioUnitPropertyID id, void*& out)
{
    out = nullptr;
    auto get = AUPlatform::hostServices().audioUnitGetProperty;
    if (get == nullptr || unit == nullptr) return false;
    void* value = nullptr;
    std::uint32_t size = sizeof(value);
    if (get(unit, id, kAudioUnitScope_Global, kViewElement, &value, &size) != noErr || size != sizeof(value))
        return false;
    out = value;
    return out != nullptr;
}

// Bytes a file URL carries as they are; every other byte is escaped.
bool plainInURL(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("/-._~", c);
}
} // namespace

CFStringRef Arvo_AUCocoaUIBaseDispatched::description() const
{
    return CFStringCreateWithCString("Plug-In Editor", kCFStringEncodingUTF8);
}

AUPlatform::NSView* Arvo_AUCocoaUIBaseDispatched::uiViewForAudioUnit(AudioUnit unit, NSSize preferredSize) const
{
    void* instance = nullptr;
    if (!readPointer(unit, ArvoAU::kPrivateInstance, instance)) return nullptr;
    return Arvo_AU_NSVIEW_Dispatched::initWithArvoFX(instance, unit, preferredSize);
}

Arvo_AU_NSVIEW_Dispatched* Arvo_AU_NSVIEW_Dispatched::initWithArvoFX(void* instance, AudioUnit unit,
                                                                       NSSize preferredSize)
{
    // Called by the host directly: nothing may be thrown to it.
    auto* view = new (std::nothrow) Arvo_AU_NSVIEW_Dispatched();
    if (view == nullptr) return nullptr;
    if (!view->initWithFrame(NSRect{{0, 0}, preferredSize}))
    {
        // m_dispatcher is still null here, so the destructor sends no close for an editor that was
        // not opened.
        view->release();
        return nullptr;
    }
    view->audioUnit = unit;
    view->m_thePlugin = instance;
    void* dispatcher = nullptr;
    if (readPointer(unit, ArvoAU::kPrivateDispatcher, dispatcher))
        view->m_dispatcher = reinterpret_cast<ArvoAUEditorDispatcher>(dispatcher);
    // Without a dispatcher the view stays empty and never opens the editor.
    if (view->m_dispatcher != nullptr) view->attach();
    return view;
}

Arvo_AU_NSVIEW_Dispatched::~Arvo_AU_NSVIEW_Dispatched()
{
    if (m_dispatcher != nullptr && isAttached) dispatch(kArvoAUEditorClose);
}

int Arvo_AU_NSVIEW_Dispatched::dispatch(int operation, void* pointer, int* a, int* b)
{
    return m_dispatcher != nullptr ? m_dispatcher(m_thePlugin, operation, pointer, a, b) : 0;
}

void Arvo_AU_NSVIEW_Dispatched::attach()
{
    // Zero stays if the size request is refused, and the dispatcher then turns down the 0 by 0
    // resize as well. The open has to come before setFrame, because a resize needs the editor's
    // frame.
    int width = 0, height = 0;
    dispatch(kArvoAUEditorSize, nullptr, &width, &height);
    int embedded = 1;
    dispatch(kArvoAUEditorEmbedded, nullptr, &embedded);
    dispatch(kArvoAUEditorOpen, reinterpret_cast<void*>(window()));
    // Runs the resize with the editor's own size.
    setFrame(NSRect{{0, 0}, {static_cast<CGFloat>(width), static_cast<CGFloat>(height)}});
    isAttached = true;
}

void Arvo_AU_NSVIEW_Dispatched::setFrame(const NSRect& frame)
{
    NSView::setFrame(frame);
    if (m_thePlugin != nullptr && m_dispatcher != nullptr)
    {
        // Fractions are cut, so a width of 640.9 is sent as 640.
        int width = static_cast<int>(frame.size.width), height = static_cast<int>(frame.size.height);
        dispatch(kArvoAUEditorResize, nullptr, &width, &height);
    }
    display();
}

void Arvo_AU_NSVIEW_Dispatched::viewDidMoveToSuperview()
{
    if (superview() != 0)
    {
        // initWithArvoFX attaches when it has a dispatcher, so this opens the editor again after a
        // removal from the superview closed it.
        if (!isAttached && m_dispatcher != nullptr) attach();
    }
    else if (isAttached)
    {
        dispatch(kArvoAUEditorClose);
        isAttached = false;
    }
}

const char* ArvoAUView_getClassName()
{
    return "Arvo_AUCocoaUIBaseDispatched";
}

const Arvo_AUCocoaUIBaseDispatched& ArvoAUView_getClass()
{
    return gFactory;
}

std::string GetImageNameForViewClass()
{
    if (!gRegistration.registered)
        gRegistration.registered = AUPlatform::registerClass(ArvoAUView_getClassName(), &gFactory) != nullptr;
    // A process without a class runtime has only this bundle's class to name.
    const void* cls = AUPlatform::lookUpClass(ArvoAUView_getClassName());
    std::string path;
    if (!AUPlatform::imageNameOfClass(cls != nullptr ? cls : &gFactory, path)) path.clear();
    return path;
}

CFURLRef GetBundleFromExecutable(const char* path)
{
    if (path == nullptr) return nullptr;
    std::string folder = path;
    for (int i = 0; i < kBundleDepth; ++i)
    {
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        const std::size_t slash = folder.rfind('/');
        if (slash == std::string::npos) return nullptr;
        folder.erase(slash == 0 ? 1 : slash);
    }
    std::string url = "file://";
    static const char kHex[] = "0123456789ABCDEF";
    // Works on unsigned bytes so that c >> 4 stays within kHex: a space becomes "%20", and the
    // UTF-8 bytes C3 A9 become "%C3%A9".
    for (unsigned char c : folder)
        if (plainInURL(c))
            url += static_cast<char>(c);
        else
        {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    if (url.back() != '/') url += '/';
    CFStringRef text = CFStringCreateWithCString(url.c_str(), kCFStringEncodingUTF8);
    if (text == nullptr) return nullptr;
    CFURLRef made = CFURLCreateWithString(text);
    CFRelease(text);
    return made;
}
