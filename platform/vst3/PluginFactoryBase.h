// The process's plug-in factory, in place of the SDK's factory class.
#pragma once

#include "platform/vst3/PluginFactory.h"

#include <atomic>
#include <vector>

namespace Steinberg
{
class CPluginFactory : public IPluginFactory2
{
public:
    using CreateFunction = FUnknown* (*)(void* context);

    explicit CPluginFactory(const PFactoryInfo& info);
    virtual ~CPluginFactory();
    CPluginFactory(const CPluginFactory&) = delete;
    CPluginFactory& operator=(const CPluginFactory&) = delete;

    // Main thread. Refuses a null record or function and a class id that is already registered.
    bool registerClass(const PClassInfo2* info, CreateFunction create, void* context = nullptr);
    bool isClassRegistered(const char* cid) const;

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;
    tresult getFactoryInfo(PFactoryInfo* info) override;
    int32 countClasses() override;
    tresult getClassInfo(int32 index, PClassInfo* info) override;
    tresult createInstance(FIDString cid, FIDString iid, void** obj) override;
    tresult getClassInfo2(int32 index, PClassInfo2* info) override;

private:
    struct Entry
    {
        PClassInfo2 info;
        CreateFunction create;
        void* context;
    };
    std::atomic<uint32> refCount{1};
    PFactoryInfo factoryInfo;
    std::vector<Entry> classes;
};

// The factory of this loaded module, null until built and again after its last release.
extern CPluginFactory* gPluginFactory;
} // namespace Steinberg
