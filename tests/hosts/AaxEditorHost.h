// The editor side of our AAX test host: the host's view container (an X11 window of ours, or another
// container type) and the host interface a GUI object is initialised with.
#pragma once

#include "tests/hosts/AaxHost.h"

#include "platform/aax/AAX_IEffectGUI.h"

#include <cstring>
#include <vector>

namespace ZhAaxTest
{
class ViewContainer final : public AAX_IViewContainer
{
public:
    ViewContainer(int32_t type, void* pointer) : type(type), pointer(pointer) {}
    int32_t GetType() override { return type; }
    void* GetPtr() override { return pointer; }
    AAX_Result SetViewSize(const AAX_Point& size) override
    {
        sizes.push_back(size);
        return AAX_SUCCESS;
    }
    int32_t type;
    void* pointer;
    std::vector<AAX_Point> sizes; // every size the plug-in set, in order
};

// Gives the instance's controller and effect-parameters object, or nothing where told so.
class GuiHost final : public IACFUnknown
{
public:
    explicit GuiHost(Instance* instance) : instance(instance) {}
    void* QueryInterface(const char* iid) override
    {
        if (iid == nullptr || instance == nullptr) return nullptr;
        if (std::strcmp(iid, kAAXControllerIID) == 0) return static_cast<AAX_IController*>(instance);
        if (std::strcmp(iid, kAAXEffectParametersIID) == 0 && offerEffect) return instance->effect;
        return nullptr;
    }
    Instance* instance;
    bool offerEffect = true;
};

// The effect's GUI through its creation procedure, initialised with the host interface; null when the
// effect registers none.
inline AAX_IEffectGUI* createGui(const EffectDescriptor& effect, IACFUnknown* host)
{
    auto found = effect.procedures.find(AAX_eProcPtrID_Create_EffectGUI);
    if (found == effect.procedures.end() || found->second == nullptr) return nullptr;
    AAX_IEffectGUI* gui = reinterpret_cast<AAX_CreateEffectGUIProc>(found->second)();
    if (gui != nullptr && host != nullptr && gui->Initialize(host) != AAX_SUCCESS)
    {
        delete gui;
        return nullptr;
    }
    return gui;
}
} // namespace ZhAaxTest
