// The exported AAX entry glue of a bundle. Main thread, one call at a time (hosts load modules so).
#include "platform/aax/ACF.h"

#include "platform/aax/AAX_CEffectGUI.h"
#include "platform/aax/AAX_CEffectParameters.h"

#include <atomic>

#define ZH_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
// Startups not yet matched by a shutdown. The two registration calls refuse to work while it is
// zero.
std::atomic<int> startups{0};
constexpr uint32_t kDescriptionComponent = 0;
const ACFPluginDefinition kDefinition = {1, kACFLayerVersion};
// Handed out by address, so it must outlive the call. A later registration overwrites
// describeResult in place, also for a host that kept the pointer.
ACFComponentDefinition described = {kDescriptionComponent, AAX_SUCCESS};
} // namespace

ZH_EXPORT ACFRESULT ACFStartup(IACFUnknown*)
{
    startups.fetch_add(1);
    return ACF_OK;
}

ZH_EXPORT ACFRESULT ACFShutdown(IACFUnknown*)
{
    int now = startups.load();
    do
    {
        // Tested again on each pass, because a failed exchange reloads now. With one startup the
        // first shutdown takes 1 to 0 and a second gets the error; the count never goes below
        // zero.
        if (now <= 0) return ACF_E_UNEXPECTED; // a shutdown without a startup
    } while (!startups.compare_exchange_weak(now, now - 1));
    return ACF_OK;
}

ZH_EXPORT ACFRESULT ACFGetSDKVersion(uint64_t* version)
{
    if (version == nullptr) return ACF_E_INVALIDARG;
    *version = kACFLayerVersion;
    return ACF_OK;
}

ZH_EXPORT ACFRESULT ACFRegisterPlugin(IACFUnknown*, const ACFPluginDefinition** definition)
{
    if (definition == nullptr) return ACF_E_INVALIDARG;
    *definition = nullptr;
    // The output is already null here, so a refused call leaves no stale pointer behind.
    if (startups.load() <= 0) return ACF_E_UNEXPECTED;
    *definition = &kDefinition;
    return ACF_OK;
}

ZH_EXPORT ACFRESULT ACFRegisterComponent(IACFUnknown* host, uint32_t index, const ACFComponentDefinition** definition)
{
    if (definition == nullptr || host == nullptr) return ACF_E_INVALIDARG;
    *definition = nullptr;
    if (startups.load() <= 0) return ACF_E_UNEXPECTED;
    if (index != kDescriptionComponent) return ACF_E_INVALIDARG;
    auto* collection = static_cast<AAX_ICollection*>(host->QueryInterface(kACFCollectionIID));
    if (collection == nullptr) return ACF_E_NOINTERFACE;
    // The descriptions are built anew on each successful lookup of the collection.
    described.describeResult = GetEffectDescriptions(collection);
    *definition = &described;
    // The definition is handed out even when describing failed, so the host can read the cause in
    // describeResult.
    return described.describeResult == AAX_SUCCESS ? ACF_OK : ACF_FALSE;
}

ZH_EXPORT ACFRESULT ACFGetClassFactory(IACFUnknown*, const char*, const char*, void** out)
{
    // Objects come from the creation procedures of the descriptions, not from class factories.
    if (out != nullptr) *out = nullptr;
    return ACF_E_CLASSNOTREG;
}

ZH_EXPORT ACFRESULT ACFCanUnloadNow(IACFUnknown*)
{
    // Only live objects decide; the startup count plays no part.
    return AAX_CEffectParameters::LiveObjects() == 0 && AAX_CEffectGUI::LiveObjects() == 0 ? ACF_OK : ACF_FALSE;
}
