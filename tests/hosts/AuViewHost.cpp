/*
 * Gives a test process a timer loop, a table of classes by name and the steps that find a unit's
 * view class. The exported C functions change two static lists, and the ZhTest functions run or
 * read those same lists. Timers fire while runAuEventLoop runs, on the thread that calls it, and
 * the lists have no lock. For a view, the result of readViewLocation feeds loadViewFactory, which
 * needs the class to be registered by then.
 */
#include "tests/hosts/AuViewHost.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#define ZH_HOST_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
using Clock = std::chrono::steady_clock;

struct HostTimer
{
    EventLoopTimerProc proc;
    void* userData;
    Clock::duration interval;
    Clock::time_point due;
    bool removed;
};

// Owned by the loop; a timer's address is its reference.
std::vector<HostTimer*>& timers()
{
    static std::vector<HostTimer*> list;
    return list;
}
int dispatching = 0;

// Deletes the timers marked as removed, but not during a pass, which still holds a pointer to its
// timer and an index into the list.
void sweep()
{
    if (dispatching > 0) return;
    auto& list = timers();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](HostTimer* t) {
                                  if (!t->removed) return false;
                                  delete t;
                                  return true;
                              }),
               list.end());
}

struct RuntimeEntry
{
    std::string name;
    const void* cls;
};
// In order of registration: the first entry of a name holds it.
std::vector<RuntimeEntry>& runtime()
{
    static std::vector<RuntimeEntry> list;
    return list;
}

Clock::duration seconds(EventTimerInterval s)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
} // namespace

ZH_HOST_EXPORT EventLoopRef GetMainEventLoop()
{
    static int mainLoop;
    return reinterpret_cast<EventLoopRef>(&mainLoop);
}

ZH_HOST_EXPORT OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval fireDelay,
                                              EventTimerInterval interval, EventLoopTimerProc proc, void* userData,
                                              EventLoopTimerRef* outTimer)
{
    // Written as a negation so that a NaN interval is refused along with zero and negative ones.
    // fireDelay is not checked: zero or less makes the timer due at once.
    if (loop != GetMainEventLoop() || proc == nullptr || outTimer == nullptr || !(interval > 0.0)) return paramErr;
    auto* t = new HostTimer{proc, userData, seconds(interval), Clock::now() + seconds(fireDelay), false};
    timers().push_back(t);
    *outTimer = reinterpret_cast<EventLoopTimerRef>(t);
    return noErr;
}

ZH_HOST_EXPORT OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer)
{
    auto& list = timers();
    // The reference is looked up before it is dereferenced, so an unknown one gives paramErr, as
    // does a timer already marked and waiting for the sweep.
    auto found = std::find(list.begin(), list.end(), reinterpret_cast<HostTimer*>(timer));
    if (found == list.end() || (*found)->removed) return paramErr;
    (*found)->removed = true;
    sweep();
    return noErr;
}

ZH_HOST_EXPORT const void* ClassRuntimeRegister(const char* name, const void* cls)
{
    auto& list = runtime();
    list.push_back(RuntimeEntry{name, cls});
    // Returns the class that holds the name now: register A and then B under one name, and both
    // calls return A. Unregistering A then lets B hold it.
    return ZhTest::auRuntimeClass(name);
}

ZH_HOST_EXPORT void ClassRuntimeUnregister(const void* cls)
{
    auto& list = runtime();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const RuntimeEntry& e) { return e.cls == cls; }),
               list.end());
}

ZH_HOST_EXPORT const void* ClassRuntimeLookUp(const char* name)
{
    return ZhTest::auRuntimeClass(name);
}

ZH_HOST_EXPORT OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                             AudioUnitElement element, void* data, std::uint32_t* size)
{
    return ZhTest::callUnit(unit, kAudioUnitGetPropertySelect, id, scope, element, data, size);
}

namespace ZhTest
{
void runAuEventLoop(int ms)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    do
    {
        // A counter rather than a flag, because a timer's callback may run this loop again, and
        // the end of the inner run must not let sweep delete the timer the outer run is calling.
        ++dispatching;
        auto& list = timers();
        // By index, with the size read anew, since a callback may install a timer and make the
        // vector reallocate; the new one is reached in the same pass.
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            HostTimer* t = list[i];
            if (t->removed || Clock::now() < t->due) continue;
            // Set before the call, so that a nested run doesn't find the timer still due. Counting
            // from now drops missed beats: with a 50 ms interval, a timer due at 100 and fired at
            // 170 is next due at 220.
            t->due = Clock::now() + t->interval;
            t->proc(reinterpret_cast<EventLoopTimerRef>(t), t->userData);
        }
        --dispatching;
        sweep();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (Clock::now() < end);
}

std::size_t auEventLoopTimerCount()
{
    const auto& list = timers();
    return static_cast<std::size_t>(std::count_if(list.begin(), list.end(), [](HostTimer* t) { return !t->removed; }));
}

std::size_t auRuntimeClassCount()
{
    return runtime().size();
}

const void* auRuntimeClass(const char* name)
{
    if (name == nullptr) return nullptr;
    for (const RuntimeEntry& e : runtime())
        if (e.name == name) return e.cls;
    return nullptr;
}

OSStatus readViewLocation(AuUnit& unit, AuViewLocation& out)
{
    AudioUnitCocoaViewInfo info{};
    const OSStatus s = unit.get(kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, info);
    if (s != noErr) return s;
    char text[4096] = {};
    CFStringGetCString(CFURLGetString(info.mCocoaAUViewBundleLocation), text, sizeof text, kCFStringEncodingUTF8);
    std::string url = text, path;
    const std::string scheme = "file://";
    if (url.compare(0, scheme.size(), scheme) == 0)
        for (std::size_t i = scheme.size(); i < url.size(); ++i)
        {
            // %20 becomes 2 * 16 + 0 = 32, a space. A percent sign without two hex digits after it
            // is copied as it is.
            if (url[i] == '%' && i + 2 < url.size() && hexDigit(url[i + 1]) >= 0 && hexDigit(url[i + 2]) >= 0)
            {
                path += static_cast<char>(hexDigit(url[i + 1]) * 16 + hexDigit(url[i + 2]));
                i += 2;
            }
            else
                path += url[i];
        }
    // loadViewFactory takes the bundle's name from after the last slash, so a trailing one would
    // leave that name empty. A lone slash stays.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    out.bundlePath = path;
    CFStringGetCString(info.mCocoaAUViewClass[0], text, sizeof text, kCFStringEncodingUTF8);
    out.className = text;
    CFRelease(info.mCocoaAUViewBundleLocation);
    CFRelease(info.mCocoaAUViewClass[0]);
    return noErr;
}

const AUPlatform::AUCocoaUIBase* loadViewFactory(const AuViewLocation& location, std::string& error)
{
    // The executable inside the bundle folder: Contents/x86_64-linux/NAME.so.
    const std::size_t slash = location.bundlePath.rfind('/');
    std::string name = location.bundlePath.substr(slash == std::string::npos ? 0 : slash + 1);
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
    const std::string binary = location.bundlePath + "/Contents/x86_64-linux/" + name + ".so";
    // With NOLOAD, dlopen gives a handle just for an object already in the process, so this checks
    // without loading anything.
    void* handle = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (handle == nullptr)
    {
        error = "the bundle " + binary + " is not loaded";
        return nullptr;
    }
    dlclose(handle); // only the reference NOLOAD took
    const void* cls = auRuntimeClass(location.className.c_str());
    if (cls == nullptr) error = "no class named " + location.className;
    return static_cast<const AUPlatform::AUCocoaUIBase*>(cls);
}
} // namespace ZhTest
