// Random chunk records fed to SetChunk of the built test bundle through its exported entry glue.
#include "tests/hosts/AaxHost.h"

#include <cstdlib>
#include <cstring>

using namespace ZhAaxTest;

namespace
{
struct Fixture
{
    Module module;
    Instance instance;
    Fixture()
    {
        std::string error;
        if (!module.open(bundleBinary("Testpass"), error) || module.effect() == nullptr) std::abort();
        if (!instance.create(*module.effect())) std::abort();
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture f;
    // The input is the data; the size field says what the record holds, as an honest host's would.
    std::vector<char> record(aaxChunkRecordSize(size), 0);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
    chunk->size = static_cast<int32_t>(size);
    chunk->version = 1;
    if (size > 0) std::memcpy(chunk->data, data, size);
    f.instance.restoreChunk(record);
    // Whatever came in, the plug-in still saves a chunk it reads back.
    AAX_Result r = AAX_ERROR_NULL_OBJECT;
    const std::vector<char> saved = f.instance.saveChunk(&r);
    if (r != AAX_SUCCESS || f.instance.restoreChunk(saved) != AAX_SUCCESS) std::abort();
    return 0;
}
