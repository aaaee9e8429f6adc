// A small VST 3 host of our own: loads a bundle with dlopen and drives it through the interface only.
#pragma once

#include "platform/vst3/AudioProcessor.h"
#include "platform/vst3/Component.h"
#include "platform/vst3/EditController.h"
#include "platform/vst3/Events.h"
#include "platform/vst3/HostApplication.h"
#include "platform/vst3/ParameterChanges.h"
#include "platform/vst3/PlugView.h"
#include "platform/vst3/PluginFactory.h"
#include "platform/vst3/Stream.h"
#include "platform/vst3/Units.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ZhTest
{
using namespace Steinberg;
using namespace Steinberg::Vst;

// Host objects live on the stack or in the fixture; their counts are only checked, never freed by.
template <typename... Interfaces> class HostObject : public Interfaces...
{
public:
    uint32 addRef() override { return ++refs; }
    uint32 release() override { return --refs; }
    std::atomic<uint32> refs{1};
};

class MemoryStream : public HostObject<IBStream>
{
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<char> bytes) : data(std::move(bytes)) {}
    tresult queryInterface(const TUID iid, void** obj) override;
    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override;
    tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) override;
    tresult seek(int64 pos, int32 mode, int64* result) override;
    tresult tell(int64* pos) override;

    std::vector<char> data;
    int64 position = 0;
    int64 largestRead = 0; // the largest single read the plug-in asked for
};

class ValueQueue : public HostObject<IParamValueQueue>
{
public:
    explicit ValueQueue(ParamID id) : id(id) {}
    tresult queryInterface(const TUID iid, void** obj) override;
    ParamID getParameterId() override { return id; }
    int32 getPointCount() override { return static_cast<int32>(points.size()); }
    tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) override;
    tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) override;

    ParamID id;
    std::vector<std::pair<int32, ParamValue>> points;
};

class ParameterChanges : public HostObject<IParameterChanges>
{
public:
    tresult queryInterface(const TUID iid, void** obj) override;
    int32 getParameterCount() override { return static_cast<int32>(queues.size()) + (nullQueue ? 1 : 0); }
    IParamValueQueue* getParameterData(int32 index) override;
    IParamValueQueue* addParameterData(const ParamID& id, int32& index) override;
    void add(ParamID id, int32 offset, ParamValue value);

    std::vector<std::unique_ptr<ValueQueue>> queues;
    bool nullQueue = false; // answer one extra index with null, as hosts that flush do
};

class EventList : public HostObject<IEventList>
{
public:
    tresult queryInterface(const TUID iid, void** obj) override;
    int32 getEventCount() override { return static_cast<int32>(events.size()); }
    tresult getEvent(int32 index, Event& e) override;
    tresult addEvent(Event& e) override;
    std::vector<Event> events;
};

class ComponentHandler : public HostObject<IComponentHandler, IUnitHandler>
{
public:
    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return ++refs; }
    uint32 release() override { return --refs; }
    tresult beginEdit(ParamID id) override;
    tresult performEdit(ParamID id, ParamValue valueNormalized) override;
    tresult endEdit(ParamID id) override;
    tresult restartComponent(int32 flags) override;
    tresult notifyUnitSelection(UnitID unitId) override;
    tresult notifyProgramListChange(ProgramListID listId, int32 programIndex) override;

    std::vector<std::string> calls;
};

class HostApplication : public HostObject<IHostApplication>
{
public:
    tresult queryInterface(const TUID iid, void** obj) override;
    tresult getName(String128 name) override;
    tresult createInstance(TUID cid, TUID iid, void** obj) override;
};

// One loaded module: its factory and entry points.
class Module
{
public:
    // flags as for dlopen; RTLD_LOCAL like hosts do, RTLD_GLOBAL to provoke symbol sharing.
    bool open(const std::string& binaryPath, int flags, std::string& error);
    ~Module();
    IPluginFactory* factory = nullptr;
    GetFactoryProc getFactory = nullptr;
    void* handle = nullptr;
    bool entered = false;
};

// The binary inside a bundle folder: NAME.vst3/Contents/x86_64-linux/NAME.so.
std::string bundleBinary(const std::string& bundleDir);
// The folder where the build lays out its bundles.
std::string bundlesDir();

// A plug-in instance through its three interfaces.
class Plugin
{
public:
    bool create(IPluginFactory* factory, const char cid[16]);
    ~Plugin();
    bool initialize(FUnknown* context = nullptr);
    bool setup(double rate, int32 maxBlock);
    // Stereo in, stereo out, one bus each; channels of `frames` samples.
    tresult processStereo(float* const* in, float** out, int32 frames, IParameterChanges* changes = nullptr,
                          IEventList* events = nullptr, ProcessContext* context = nullptr);
    ParamID findParameter(const char* title);
    std::string valueText(ParamID id, ParamValue normalized);

    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
    bool initialized = false;
};

std::string toUtf8(const char16* text);
std::u16string toUtf16(const char* text);
} // namespace ZhTest
