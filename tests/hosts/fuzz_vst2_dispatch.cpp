// Random dispatcher calls, parameter writes and chunks fed to the built test bundle's VST 2.4 entry, as
// a careless or hostile host would make them. Each record of the input is one call: opcode, index and
// value from its first bytes, the rest the data its pointer shows.
#include "tests/hosts/Vst2Host.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace ZhTest::Vst2Host;

namespace
{
constexpr std::size_t kRecord = 64;
constexpr int32 kHighestOpcode = 80;

struct Fixture
{
    Module module;
    Host host;
    Plugin plugin;
    Fixture()
    {
        std::string error;
        if (!module.open(bundleObject("Testpass"), RTLD_NOW | RTLD_LOCAL, error)) std::abort();
        if (!plugin.create(module.pluginMain, host)) std::abort();
        plugin.start(44100.0f, 256);
    }
};

void call(Plugin& p, const uint8_t* r, std::size_t n, std::vector<char>& data)
{
    const int32 opcode = r[0] % kHighestOpcode;
    int32 index = static_cast<int8_t>(r[1]);
    intptr_t value = static_cast<int16_t>(r[2] | (r[3] << 8));
    float opt = static_cast<float>(static_cast<int8_t>(r[4])) / 16.0f;
    // What the pointer shows: the record's remaining bytes, zero-padded to a generous buffer.
    data.assign(4096, 0);
    std::memcpy(data.data(), r + 5, n - 5);
    void* ptr = data.data();
    switch (opcode)
    {
    case effClose:
        return; // ends the plug-in; the host does that once, at the end
    case effSetSpeakerArrangement:
        value = reinterpret_cast<intptr_t>(data.data() + 1024);
        break;
    case effProcessEvents:
    {
        // A well-formed list whose events carry random bytes.
        auto* events = reinterpret_cast<VstEvents*>(data.data() + 2048);
        events->numEvents = n > 5 ? r[5] % 3 : 0;
        events->events[0] = reinterpret_cast<VstEvent*>(data.data());
        events->events[1] = reinterpret_cast<VstEvent*>(data.data() + 32);
        ptr = events;
        break;
    }
    case effSetChunk:
        value = static_cast<intptr_t>(n - 5);
        break;
    case effSetBlockSize:
        value = value & 2047; // hosts set block sizes they can process with
        break;
    default:
        break;
    }
    p.dispatch(opcode, index, value, ptr, opt);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static Fixture f;
    std::vector<char> data;
    AEffect* e = f.plugin.effect;
    for (std::size_t at = 0; at + 5 <= size; at += kRecord)
    {
        const std::size_t n = size - at < kRecord ? size - at : kRecord;
        const uint8_t* r = bytes + at;
        if (r[0] == 0xFF)
        {
            e->setParameter(e, static_cast<int8_t>(r[1]), static_cast<float>(r[2]) / 127.0f);
            continue;
        }
        call(f.plugin, r, n, data);
    }
    // Whatever came in, the plug-in still processes, saves a chunk and reads it back.
    std::vector<float> left(300, 0.1f), right(300, 0.1f);
    float* ch[2] = {left.data(), right.data()};
    f.plugin.process(ch, ch, 300);
    void* chunk = nullptr;
    const intptr_t n = f.plugin.dispatch(effGetChunk, kChunkProgram, 0, &chunk);
    if (n <= 0 || chunk == nullptr) std::abort();
    std::vector<char> copy(static_cast<char*>(chunk), static_cast<char*>(chunk) + n);
    if (f.plugin.dispatch(effSetChunk, kChunkProgram, n, copy.data()) != n) std::abort();
    return 0;
}
