// A small VST 2.4 host of our own: loads a bundle's object with dlopen and drives its AEffect through
// our interface declarations only, answering the plug-in's callbacks as the test sets them up.
#pragma once

#include "platform/vst2/AEffect.h"
#include "platform/vst2/Events.h"
#include "platform/vst2/Opcodes.h"
#include "platform/vst2/ParameterProperties.h"
#include "platform/vst2/Pins.h"
#include "platform/vst2/TimeInfo.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace ZhTest::Vst2Host
{
using namespace ::Vst2;

struct HostCall
{
    int32 opcode;
    int32 index;
    intptr_t value;
    float opt;
};

// The host side of one or more plug-ins. Any thread may call back; the record is kept under a lock.
class Host
{
public:
    // What the host answers.
    int32 version = kVstVersion;
    int32 currentId = 0;
    bool shellCategory = false;
    std::string product = "ZhTestHost";
    std::string vendor = "Zuvo";
    int32 vendorVersion = 1000;
    VstTimeInfo* time = nullptr; // null: audioMasterGetTime answers 0
    std::function<void(int32 index, float value)> onAutomate;

    // What the plug-ins asked.
    int count(int32 opcode);
    std::vector<std::pair<int32, float>> automated();
    void forget();

    static intptr_t callback(AEffect* effect, int32 opcode, int32 index, intptr_t value, void* ptr, float opt);

private:
    intptr_t answer(int32 opcode, int32 index, intptr_t value, void* ptr, float opt);
    std::mutex lock_;
    std::vector<HostCall> calls_;
};

// One loaded object with its two entry names.
class Module
{
public:
    bool open(const std::string& path, int flags, std::string& error);
    ~Module();
    EntryProc pluginMain = nullptr; // VSTPluginMain
    EntryProc legacyMain = nullptr; // main
    void* handle = nullptr;
};

// One plug-in: its record, closed when the object goes.
class Plugin
{
public:
    // Calls the entry with the host's callback; false when it gives no record.
    bool create(EntryProc entry, Host& host);
    ~Plugin();
    intptr_t dispatch(int32 opcode, int32 index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    // effOpen, rate, block size and resume, as Ardour does it.
    void start(float rate, int32 block);
    // A text opcode into a 256-byte buffer pre-filled with a guard byte: the text and how many bytes
    // the plug-in touched.
    std::string text(int32 opcode, int32 index, int* touched = nullptr);
    // The automation index of the parameter whose long name is given, -1 when none.
    int32 findParameter(const std::string& longName);
    void process(float** in, float** out, int32 frames);
    void close();

    AEffect* effect = nullptr;
};

// Records the host's answer to the entry before the plug-in knows its record.
Host*& constructingHost();

// The object inside a bundle folder of the build: bundles/NAME.vst3/Contents/x86_64-linux/NAME.so.
std::string bundleObject(const std::string& name);
} // namespace ZhTest::Vst2Host
