/*
 * Builds the plug-in factory through which a host lists and creates the bundle's plug-ins. On
 * first demand getFactory walks the plug-in list and registers one class per entry, pairing it
 * with the create function of the same index. That function makes an Arvo_VST3 for its entry, so
 * list position, class table slot and template argument must agree. A mutex covers the shared
 * factory pointer and the factory information.
 */
#include "hosts/vst3/Vst3Factory.h"

#include "core/plugin/PluginList.h"
#include "core/threads/ThreadRole.h"
#include "hosts/vst3/Arvo_VST3.h"
#include "platform/vst3/UString.h"

#include <cstring>
#include <mutex>
#include <new>

#ifndef ZH_VST3_VENDOR
// Used only when the build defines no value of its own; the same goes for the two below.
#define ZH_VST3_VENDOR "Tollan"
#endif
#ifndef ZH_VST3_URL
#define ZH_VST3_URL ""
#endif
#ifndef ZH_VST3_EMAIL
#define ZH_VST3_EMAIL ""
#endif

using namespace Steinberg;

namespace
{
PClassInfo2 componentClass[Arvo::Vst3::kMaxClasses];

// Zeroes the class table when the module is loaded.
struct ClassTableReset
{
    ClassTableReset() { std::memset(componentClass, 0, sizeof(componentClass)); }
} classTableReset;

std::mutex factoryLock;
PFactoryInfo factoryInfo;
bool factoryInfoBuilt = false;

// The factory takes plain function pointers, so the entry index is fixed at compile time through
// N. Returns null when memory runs out.
template <int N> FUnknown* createFor(void*)
{
    ZH_MARK_MAIN_THREAD();
    auto* component = new (std::nothrow) Arvo_VST3(N);
    if (component == nullptr) return nullptr;
    // The component inherits several interfaces, so the cast names the one whose address is handed
    // out as FUnknown.
    return static_cast<Vst::IAudioProcessor*>(component);
}
} // namespace

// One create function per plug-in list entry; they differ only in the entry they serve.
FUnknown* createInstance0(void* context)
{
    return createFor<0>(context);
}
FUnknown* createInstance1(void* context)
{
    return createFor<1>(context);
}
FUnknown* createInstance2(void* context)
{
    return createFor<2>(context);
}
FUnknown* createInstance3(void* context)
{
    return createFor<3>(context);
}
FUnknown* createInstance4(void* context)
{
    return createFor<4>(context);
}
FUnknown* createInstance5(void* context)
{
    return createFor<5>(context);
}
FUnknown* createInstance6(void* context)
{
    return createFor<6>(context);
}
FUnknown* createInstance7(void* context)
{
    return createFor<7>(context);
}
FUnknown* createInstance8(void* context)
{
    return createFor<8>(context);
}
FUnknown* createInstance9(void* context)
{
    return createFor<9>(context);
}

namespace Arvo::Vst3
{
// Appends the low 32 bits of the id, highest byte first, to the 12-byte prefix: 0x41424344 ends in
// 41 42 43 44. Ids must therefore differ in those bits, and hosts find a plug-in in saved projects
// by this value, so the layout has to stay stable.
void makeClassId(long long pluginId, char out[16])
{
    std::memcpy(out, kClassIdPrefix, 12);
    for (int i = 0; i < 4; ++i)
        out[12 + i] = static_cast<char>((static_cast<unsigned long long>(pluginId) >> (24 - 8 * i)) & 0xFF);
}

IPluginFactory* getFactory()
{
    // Position j must hold the function for list entry j, since the registration loop uses one
    // index for both.
    static CPluginFactory::CreateFunction const creators[kMaxClasses] = {
        createInstance0, createInstance1, createInstance2, createInstance3, createInstance4,
        createInstance5, createInstance6, createInstance7, createInstance8, createInstance9};

    std::lock_guard<std::mutex> guard(factoryLock);
    if (gPluginFactory != nullptr)
    {
        // A repeated request shares the existing factory, and each caller owes a release for the
        // reference added here.
        gPluginFactory->addRef();
        return gPluginFactory;
    }
    Arvo::ArvoPluginList list = getArvoPluginList();
    if (!factoryInfoBuilt)
    {
        std::memset(&factoryInfo, 0, sizeof(factoryInfo));
        copyField(factoryInfo.vendor, sizeof(factoryInfo.vendor), ZH_VST3_VENDOR);
        copyField(factoryInfo.url, sizeof(factoryInfo.url), ZH_VST3_URL);
        copyField(factoryInfo.email, sizeof(factoryInfo.email), ZH_VST3_EMAIL);
        factoryInfo.flags = PFactoryInfo::kUnicode;
        factoryInfoBuilt = true;
    }
    auto* factory = new (std::nothrow) CPluginFactory(factoryInfo);
    if (factory == nullptr) return nullptr;
    // Published before the classes are registered, but the lock is still held, so another
    // getFactory call cannot return a half-filled factory.
    gPluginFactory = factory;
    // Entries beyond kMaxClasses are not registered, because the table and the create functions
    // end there.
    for (int j = 0; j < list.size() && j < kMaxClasses; ++j)
    {
        const Arvo::ArvoFX_Description& d = list[j];
        PClassInfo2& c = componentClass[j];
        std::memset(&c, 0, sizeof(c));
        makeClassId(d.pluginID, c.cid);
        c.cardinality = PClassInfo::kManyInstances;
        copyField(c.category, sizeof(c.category), kVstAudioEffectClass);
        copyField(c.name, sizeof(c.name), d.name);
        c.classFlags = 0;
        copyField(c.subCategories, sizeof(c.subCategories),
                  d.kind == Arvo::kKindInstrument ? "Instrument" : "Fx|Tollan");
        copyField(c.vendor, sizeof(c.vendor), d.vendor);
        copyField(c.version, sizeof(c.version), d.versionString);
        copyField(c.sdkVersion, sizeof(c.sdkVersion), "VST 3.1.0");
        factory->registerClass(&c, creators[j], nullptr);
    }
    return factory;
}

// Nothing to prepare here: the factory is built when getFactory is first called.
bool InitModule()
{
    return true;
}

bool DeinitModule()
{
    return true;
}
} // namespace Arvo::Vst3
