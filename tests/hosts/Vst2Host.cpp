/*
 * Plays a VST 2 host for tests: opens a plug-in object, calls its entry and drives the record that
 * returns. The order is Module::open, Plugin::create, start, process, close, and the Module must
 * outlive the Plugin, whose calls run code inside the loaded object. Calls from the plug-in arrive
 * at Host::callback, which finds the Host; answer then records the call before replying, for count
 * and automated to read.
 */
#include "tests/hosts/Vst2Host.h"

#include "platform/vst2/TextSizes.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace ZhTest::Vst2Host
{
namespace
{
constexpr char kGuard = 0x7F;
constexpr std::size_t kTextBuffer = 256;

// The capacity includes the terminating null: with 8, a text of ten characters is cut to 7.
void copyOut(void* ptr, const std::string& text, std::size_t capacity)
{
    if (ptr == nullptr) return;
    const std::size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(ptr, text.data(), n);
    static_cast<char*>(ptr)[n] = 0;
}
} // namespace

Host*& constructingHost()
{
    static thread_local Host* host = nullptr;
    return host;
}

intptr_t Host::callback(AEffect* effect, int32 opcode, int32 index, intptr_t value, void* ptr, float opt)
{
    // While the entry runs, the record is not linked to a host yet, so create leaves the host in a
    // thread-local slot; plug-ins made on different threads don't mix up their hosts.
    Host* host = effect != nullptr && effect->user != nullptr ? static_cast<Host*>(effect->user) : constructingHost();
    // Unknown records are answered like a host that has never heard of them.
    if (host == nullptr) return opcode == audioMasterVersion ? kVstVersion : 0;
    return host->answer(opcode, index, value, ptr, opt);
}

intptr_t Host::answer(int32 opcode, int32 index, intptr_t value, void* ptr, float opt)
{
    {
        // The lock covers just the record and is let go before onAutomate runs, because that
        // function may call count or automated, which take the same non-recursive mutex.
        std::lock_guard<std::mutex> hold(lock_);
        calls_.push_back({opcode, index, value, opt});
    }
    switch (opcode)
    {
    case audioMasterVersion:
        return version;
    case audioMasterCurrentId:
        return currentId;
    case audioMasterCanDo:
        return ptr != nullptr && std::strcmp(static_cast<const char*>(ptr), "shellCategory") == 0 && shellCategory
                   ? 1
                   : 0;
    case audioMasterGetProductString:
        copyOut(ptr, product, kVstMaxProductStrLen);
        return 1;
    case audioMasterGetVendorString:
        copyOut(ptr, vendor, kVstMaxVendorStrLen);
        return 1;
    case audioMasterGetVendorVersion:
        return vendorVersion;
    case audioMasterGetTime:
        return reinterpret_cast<intptr_t>(time);
    case audioMasterAutomate:
        if (onAutomate) onAutomate(index, opt);
        return 1;
    case audioMasterIOChanged:
    case audioMasterUpdateDisplay:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
        return 1;
    default:
        return 0;
    }
}

int Host::count(int32 opcode)
{
    std::lock_guard<std::mutex> hold(lock_);
    return static_cast<int>(
        std::count_if(calls_.begin(), calls_.end(), [opcode](const HostCall& c) { return c.opcode == opcode; }));
}

std::vector<std::pair<int32, float>> Host::automated()
{
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<std::pair<int32, float>> out;
    for (const HostCall& c : calls_)
        if (c.opcode == audioMasterAutomate) out.emplace_back(c.index, c.opt);
    return out;
}

void Host::forget()
{
    std::lock_guard<std::mutex> hold(lock_);
    calls_.clear();
}

bool Module::open(const std::string& path, int flags, std::string& error)
{
    handle = dlopen(path.c_str(), flags);
    if (handle == nullptr)
    {
        const char* e = dlerror();
        error = e ? e : "dlopen failed";
        return false;
    }
    pluginMain = reinterpret_cast<EntryProc>(dlsym(handle, "VSTPluginMain"));
    legacyMain = reinterpret_cast<EntryProc>(dlsym(handle, "main"));
    // Both names must be there. On failure the handle stays set, and the destructor closes it.
    if (pluginMain == nullptr || legacyMain == nullptr)
    {
        error = "entry points missing";
        return false;
    }
    return true;
}

Module::~Module()
{
    if (handle != nullptr) dlclose(handle);
}

bool Plugin::create(EntryProc entry, Host& host)
{
    constructingHost() = &host;
    effect = entry(&Host::callback);
    constructingHost() = nullptr;
    if (effect == nullptr) return false;
    // From here on callback finds the host through the record, as the slot is empty again.
    effect->user = &host;
    return effect->magic == kEffectMagic;
}

Plugin::~Plugin()
{
    close();
}

void Plugin::close()
{
    // effClose makes the plug-in give up its record, so the pointer is cleared afterwards and a
    // second close, such as the destructor's, does nothing.
    if (effect != nullptr) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    effect = nullptr;
}

intptr_t Plugin::dispatch(int32 opcode, int32 index, intptr_t value, void* ptr, float opt)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

void Plugin::start(float rate, int32 block)
{
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    dispatch(effSetBlockSize, 0, block);
    // Resuming comes last, so that the plug-in already knows its rate and block size.
    dispatch(effMainsChanged, 0, 1);
}

std::string Plugin::text(int32 opcode, int32 index, int* touched)
{
    char buffer[kTextBuffer];
    std::memset(buffer, kGuard, sizeof(buffer));
    dispatch(opcode, index, 0, buffer);
    // Finds the last byte that no longer holds the guard: "Gain" and its null give last = 4, so 5
    // touched. A plug-in that writes nothing gives 0, and the text returned is then 255 guard
    // characters.
    if (touched != nullptr)
    {
        int last = -1;
        for (int i = 0; i < static_cast<int>(sizeof(buffer)); ++i)
            if (buffer[i] != kGuard) last = i;
        *touched = last + 1;
    }
    buffer[sizeof(buffer) - 1] = 0;
    return std::string(buffer, strnlen(buffer, sizeof(buffer)));
}

int32 Plugin::findParameter(const std::string& longName)
{
    for (int32 i = 0; i < effect->numParams; ++i)
    {
        VstParameterProperties p{};
        if (dispatch(effGetParameterProperties, i, 0, &p) == 1 && longName == p.label) return i;
    }
    return -1;
}

void Plugin::process(float** in, float** out, int32 frames)
{
    effect->processReplacing(effect, in, out, frames);
}

std::string bundleObject(const std::string& name)
{
    return std::string(ZH_BINARY_DIR) + "/bundles/" + name + ".vst3/Contents/x86_64-linux/" + name + ".so";
}
} // namespace ZhTest::Vst2Host
