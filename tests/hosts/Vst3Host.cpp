/*
 * Plays the host's side of VST 3 for tests: it loads a bundle's shared object, takes a plug-in
 * instance from the factory and supplies the streams, parameter queues, event lists and callbacks
 * that the plug-in sees as interfaces. The calls build on each other: Module::open, Plugin::create
 * with the module's factory, initialize, setup, then processStereo. What the plug-in writes or
 * reports stays in public containers, such as ComponentHandler's list of call strings, for a test
 * to inspect. A Plugin must be destroyed before its Module, because the module's destructor closes
 * the library whose code the plug-in's release calls run.
 */
#include "tests/hosts/Vst3Host.h"

#include <dlfcn.h>

#include <cstring>
#include <sstream>

namespace ZhTest
{
namespace
{
template <typename I, typename Self> tresult answer(Self* self, const TUID iid, void** obj)
{
    if (iidEqual(iid, FUnknown::iid) || iidEqual(iid, I::iid))
    {
        *obj = static_cast<I*>(self);
        self->addRef();
        return kResultOk;
    }
    *obj = nullptr;
    // A refused query leaves a null pointer and no added reference, so the caller has nothing to
    // release.
    return kNoInterface;
}
} // namespace

std::string toUtf8(const char16* text)
{
    // Units from 0x80 up become '?', one per UTF-16 unit, so a surrogate pair gives two. Null text
    // gives an empty string.
    std::string out;
    for (int i = 0; text != nullptr && text[i] != 0 && i < 128; ++i)
        out += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return out;
}

std::u16string toUtf16(const char* text)
{
    // Widens byte by byte without decoding, so a multi-byte UTF-8 character becomes several units.
    // The text must not be null.
    std::u16string out;
    for (; *text; ++text)
        out += static_cast<char16_t>(static_cast<unsigned char>(*text));
    return out;
}

tresult MemoryStream::queryInterface(const TUID iid, void** obj)
{
    return answer<IBStream>(this, iid, obj);
}

tresult MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    if (numBytes < 0 || buffer == nullptr) return kInvalidArgument;
    // Records the size asked for, before it is cut to what is left, so an oversized request shows
    // even when few bytes are delivered.
    if (numBytes > largestRead) largestRead = numBytes;
    int64 left = static_cast<int64>(data.size()) - position;
    // A seek may have put the position past the end; the read then yields 0 bytes and the position
    // stays.
    if (left < 0) left = 0;
    // A short read still returns kResultOk: with 10 bytes and position 8, asking for 4 copies 2,
    // and only numBytesRead tells.
    const int32 n = static_cast<int32>(numBytes < left ? numBytes : left);
    if (n > 0) std::memcpy(buffer, data.data() + position, n);
    position += n;
    if (numBytesRead) *numBytesRead = n;
    return kResultOk;
}

tresult MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0)) return kInvalidArgument;
    // Overwrites in place and grows only when the end is passed. If a seek went beyond the end,
    // resize fills the gap with zeros.
    if (position + numBytes > static_cast<int64>(data.size())) data.resize(position + numBytes);
    if (numBytes > 0) std::memcpy(data.data() + position, buffer, numBytes);
    position += numBytes;
    if (numBytesWritten) *numBytesWritten = numBytes;
    return kResultOk;
}

tresult MemoryStream::seek(int64 pos, int32 mode, int64* result)
{
    // Any mode other than set or current takes the end as its base here; the range check on the
    // next line then refuses unknown modes.
    int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : static_cast<int64>(data.size());
    // A refused seek leaves the position alone. There is no upper limit: with 10 bytes, -4 from
    // the end gives 6, and +5 from the end gives 15.
    if (mode < 0 || mode > 2 || base + pos < 0) return kInvalidArgument;
    position = base + pos;
    if (result) *result = position;
    return kResultOk;
}

tresult MemoryStream::tell(int64* pos)
{
    if (pos == nullptr) return kInvalidArgument;
    *pos = position;
    return kResultOk;
}

tresult ValueQueue::queryInterface(const TUID iid, void** obj)
{
    return answer<IParamValueQueue>(this, iid, obj);
}

tresult ValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
    if (index < 0 || index >= getPointCount()) return kInvalidArgument;
    sampleOffset = points[index].first;
    value = points[index].second;
    return kResultOk;
}

tresult ValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
    // Points keep the order of the calls; nothing sorts them by offset or merges equal offsets.
    points.emplace_back(sampleOffset, value);
    index = getPointCount() - 1;
    return kResultOk;
}

tresult ParameterChanges::queryInterface(const TUID iid, void** obj)
{
    return answer<IParameterChanges>(this, iid, obj);
}

IParamValueQueue* ParameterChanges::getParameterData(int32 index)
{
    // With nullQueue set, getParameterCount is one above queues.size(), so the last index it
    // announces lands in this null return.
    if (index < 0 || index >= static_cast<int32>(queues.size())) return nullptr;
    return queues[index].get();
}

IParamValueQueue* ParameterChanges::addParameterData(const ParamID&, int32&)
{
    // The plug-in cannot add queues through the interface, and index is left unwritten; tests fill
    // the object with add() instead.
    return nullptr;
}

void ParameterChanges::add(ParamID id, int32 offset, ParamValue value)
{
    // Keeps one queue per id: add(7, 0, 0.2) followed by add(7, 32, 0.8) gives a single queue with
    // two points.
    for (auto& q : queues)
        if (q->id == id)
        {
            q->points.emplace_back(offset, value);
            return;
        }
    // Each queue is allocated separately, so pointers handed out by getParameterData stay valid
    // when the vector grows.
    queues.push_back(std::make_unique<ValueQueue>(id));
    queues.back()->points.emplace_back(offset, value);
}

tresult EventList::queryInterface(const TUID iid, void** obj)
{
    return answer<IEventList>(this, iid, obj);
}

tresult EventList::getEvent(int32 index, Event& e)
{
    if (index < 0 || index >= getEventCount()) return kInvalidArgument;
    e = events[index];
    return kResultOk;
}

tresult EventList::addEvent(Event& e)
{
    events.push_back(e);
    return kResultOk;
}

tresult ComponentHandler::queryInterface(const TUID iid, void** obj)
{
    // answer() knows one interface besides FUnknown, so the second base is handled first. FUnknown
    // itself falls through and is answered from the IComponentHandler side.
    if (iidEqual(iid, IUnitHandler::iid))
    {
        *obj = static_cast<IUnitHandler*>(this);
        addRef();
        return kResultOk;
    }
    return answer<IComponentHandler>(this, iid, obj);
}

tresult ComponentHandler::beginEdit(ParamID id)
{
    calls.push_back("begin " + std::to_string(id));
    return kResultOk;
}

tresult ComponentHandler::performEdit(ParamID id, ParamValue v)
{
    // The stream prints 0.5 as "0.5", where std::to_string would give "0.500000". Tests that
    // compare these strings depend on the format, which keeps six significant digits by default.
    std::ostringstream s;
    s << "perform " << id << " " << v;
    calls.push_back(s.str());
    return kResultOk;
}

tresult ComponentHandler::endEdit(ParamID id)
{
    calls.push_back("end " + std::to_string(id));
    return kResultOk;
}

tresult ComponentHandler::restartComponent(int32 flags)
{
    calls.push_back("restart " + std::to_string(flags));
    return kResultOk;
}

tresult ComponentHandler::notifyUnitSelection(UnitID unitId)
{
    calls.push_back("unit " + std::to_string(unitId));
    return kResultOk;
}

tresult ComponentHandler::notifyProgramListChange(ProgramListID listId, int32 programIndex)
{
    calls.push_back("programs " + std::to_string(listId) + " " + std::to_string(programIndex));
    return kResultOk;
}

tresult HostApplication::queryInterface(const TUID iid, void** obj)
{
    return answer<IHostApplication>(this, iid, obj);
}

tresult HostApplication::getName(String128 name)
{
    const char* text = "ZhTestHost";
    int i = 0;
    // Copies ten characters and then the terminator, well inside the 128 units of a String128.
    for (; text[i]; ++i)
        name[i] = static_cast<char16>(text[i]);
    name[i] = 0;
    return kResultOk;
}

tresult HostApplication::createInstance(TUID, TUID, void** obj)
{
    *obj = nullptr;
    return kNoInterface;
}

bool Module::open(const std::string& path, int flags, std::string& error)
{
    // The handle is kept even when a later step fails, so the destructor closes the library after
    // a failed open too.
    handle = dlopen(path.c_str(), flags);
    if (handle == nullptr)
    {
        const char* e = dlerror();
        error = e ? e : "dlopen failed";
        return false;
    }
    auto entry = reinterpret_cast<ModuleEntryProc>(dlsym(handle, "ModuleEntry"));
    getFactory = reinterpret_cast<GetFactoryProc>(dlsym(handle, "GetPluginFactory"));
    // ModuleExit is only checked for here; the destructor looks it up again when it needs it.
    if (entry == nullptr || getFactory == nullptr || dlsym(handle, "ModuleExit") == nullptr)
    {
        error = "missing entry point";
        return false;
    }
    // The entry function runs before the factory is asked for, and its answer decides whether the
    // destructor calls ModuleExit.
    entered = entry(handle);
    factory = getFactory();
    if (factory == nullptr)
    {
        error = "no factory";
        return false;
    }
    return true;
}

Module::~Module()
{
    // The order matters: the factory's release and ModuleExit both run code inside the library, so
    // dlclose comes last.
    if (factory != nullptr) factory->release();
    if (handle != nullptr)
    {
        if (entered)
            if (auto exitProc = reinterpret_cast<ModuleExitProc>(dlsym(handle, "ModuleExit"))) exitProc();
        dlclose(handle);
    }
}

std::string bundleBinary(const std::string& bundleDir)
{
    std::string dir = bundleDir;
    // Trailing slashes go first, or the name after the last slash would be empty:
    // "/b/Testpass.vst3/" gives "/b/Testpass.vst3/Contents/x86_64-linux/Testpass.so".
    while (!dir.empty() && dir.back() == '/')
        dir.pop_back();
    const std::size_t slash = dir.rfind('/');
    std::string name = dir.substr(slash == std::string::npos ? 0 : slash + 1);
    // Needs more than five characters, so a folder called just ".vst3" keeps its name instead of
    // ending up empty.
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".vst3") == 0) name.resize(name.size() - 5);
    return dir + "/Contents/x86_64-linux/" + name + ".so";
}

std::string bundlesDir()
{
    return std::string(ZH_BINARY_DIR) + "/bundles";
}

bool Plugin::create(IPluginFactory* factory, const char cid[16])
{
    void* obj = nullptr;
    // The instance arrives with one reference and each query below adds another, which is why the
    // destructor releases three pointers. After a failure, those already obtained stay set for it
    // to release.
    if (factory->createInstance(cid, IComponent::iid.bytes, &obj) != kResultOk || obj == nullptr)
        return false;
    component = static_cast<IComponent*>(obj);
    obj = nullptr;
    if (component->queryInterface(IAudioProcessor::iid.bytes, &obj) != kResultOk) return false;
    processor = static_cast<IAudioProcessor*>(obj);
    obj = nullptr;
    // The controller is queried from the component itself, so a plug-in whose controller is a
    // separate class makes create fail.
    if (component->queryInterface(IEditController::iid.bytes, &obj) != kResultOk) return false;
    controller = static_cast<IEditController*>(obj);
    return true;
}

Plugin::~Plugin()
{
    // terminate answers only a successful initialize, and must run while the references are still
    // held.
    if (initialized && component != nullptr) component->terminate();
    if (controller) controller->release();
    if (processor) processor->release();
    if (component) component->release();
}

bool Plugin::initialize(FUnknown* context)
{
    initialized = component->initialize(context) == kResultOk;
    return initialized;
}

bool Plugin::setup(double rate, int32 maxBlock)
{
    // Realtime mode and 32-bit samples match what processStereo passes with each block; frames
    // there should not exceed maxBlock. create must have succeeded, as processor is not checked.
    ProcessSetup s{kRealtime, kSample32, maxBlock, rate};
    return processor->setupProcessing(s) == kResultOk;
}

tresult Plugin::processStereo(float* const* in, float** out, int32 frames, IParameterChanges* changes,
                              IEventList* events, ProcessContext* context)
{
    AudioBusBuffers inBus{};
    inBus.numChannels = 2;
    // The bus structure has no const form for its channels, so the cast serves only to fit the
    // type.
    inBus.channelBuffers32 = const_cast<float**>(in);
    AudioBusBuffers outBus{};
    outBus.numChannels = 2;
    outBus.channelBuffers32 = out;
    // Starts out empty, so what is not set below, such as output events and output parameter
    // changes, is not offered to the plug-in. The buses live on this stack frame and are valid
    // only during process.
    ProcessData d{};
    d.processMode = kRealtime;
    d.symbolicSampleSize = kSample32;
    d.numSamples = frames;
    d.numInputs = 1;
    d.numOutputs = 1;
    d.inputs = &inBus;
    d.outputs = &outBus;
    d.inputParameterChanges = changes;
    d.inputEvents = events;
    d.processContext = context;
    return processor->process(d);
}

ParamID Plugin::findParameter(const char* title)
{
    const int32 n = controller->getParameterCount();
    for (int32 i = 0; i < n; ++i)
    {
        ParameterInfo info{};
        // The first exact match wins. Titles are compared after toUtf8, so a title with non-ASCII
        // characters must be searched with '?' in their place.
        if (controller->getParameterInfo(i, info) == kResultOk && toUtf8(info.title) == title) return info.id;
    }
    return kNoParamId;
}

std::string Plugin::valueText(ParamID id, ParamValue normalized)
{
    String128 text{};
    if (controller->getParamStringByValue(id, normalized, text) != kResultOk) return "<none>";
    return toUtf8(text);
}
} // namespace ZhTest
