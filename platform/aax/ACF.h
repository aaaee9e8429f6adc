// The module entry glue a host calls after dlopen, and what it hands back. Our own small form: the
// host reaches its services through one query by name; the descriptions are filled into the host's
// own collection, and every object comes from the procedures those descriptions register.
#pragma once

#include "platform/aax/AAX_Descriptions.h"

#include <cstdint>

using ACFRESULT = int32_t;

constexpr ACFRESULT ACF_OK = 0;
constexpr ACFRESULT ACF_FALSE = 1;
constexpr ACFRESULT ACF_E_NOINTERFACE = static_cast<ACFRESULT>(0x80004002u);
constexpr ACFRESULT ACF_E_UNEXPECTED = static_cast<ACFRESULT>(0x8000FFFFu);
constexpr ACFRESULT ACF_E_INVALIDARG = static_cast<ACFRESULT>(0x80070057u);
constexpr ACFRESULT ACF_E_CLASSNOTREG = static_cast<ACFRESULT>(0x80040154u);

// Version of this layer that ACFGetSDKVersion answers.
constexpr uint64_t kACFLayerVersion = 0x0001000000000000ull;

// The host: gives its services by name, null for one it does not offer.
class IACFUnknown
{
public:
    virtual void* QueryInterface(const char* iid) = 0;

protected:
    ~IACFUnknown() = default;
};

// Service names a host may be asked for.
constexpr const char* kACFCollectionIID = "AAX_ICollection";

struct ACFPluginDefinition
{
    uint32_t componentCount; // components ACFRegisterComponent describes, from index 0
    uint64_t layerVersion;
};

struct ACFComponentDefinition
{
    uint32_t index;
    AAX_Result describeResult; // what filling the host's collection answered
};

using ACFStartupProc = ACFRESULT (*)(IACFUnknown* host);
using ACFShutdownProc = ACFRESULT (*)(IACFUnknown* host);
using ACFGetSDKVersionProc = ACFRESULT (*)(uint64_t* version);
using ACFRegisterPluginProc = ACFRESULT (*)(IACFUnknown* host, const ACFPluginDefinition** definition);
using ACFRegisterComponentProc = ACFRESULT (*)(IACFUnknown* host, uint32_t index,
                                               const ACFComponentDefinition** definition);
using ACFGetClassFactoryProc = ACFRESULT (*)(IACFUnknown* host, const char* classId, const char* iid, void** out);
using ACFCanUnloadNowProc = ACFRESULT (*)(IACFUnknown* host);
