// Programs and the state as program and bank chunks: the instance's own chunk, the same bytes the
// VST 3 side keeps after its size and program words.
#include "hosts/vst2/ArvoVST.h"

#include "core/threads/ThreadRole.h"

#include <climits>

using namespace Vst2;

int32 ArvoVST::getProgram()
{
    return instance != nullptr ? instance->getCurrentProgram() : 0;
}

void ArvoVST::setProgram(int32 program)
{
    ZH_ASSERT_MAIN_THREAD();
    if (instance != nullptr) instance->setProgram(program);
}

void ArvoVST::setProgramName(char* name)
{
    if (instance != nullptr) instance->setProgramName(name);
}

void ArvoVST::getProgramName(char* name)
{
    name[0] = 0;
    if (instance != nullptr) instance->getProgramName(name);
}

bool ArvoVST::getProgramNameIndexed(int32, int32 index, char* text)
{
    text[0] = 0;
    return instance != nullptr && instance->getProgramNameIndexed(index, text) != 0;
}

int32 ArvoVST::getChunk(void** data, bool isPreset)
{
    ZH_ASSERT_MAIN_THREAD();
    *data = nullptr;
    if (instance == nullptr) return 0;
    char* chunk = nullptr;
    const long size = isPreset ? instance->getDataChunk(&chunk) : instance->getBankDataChunk(&chunk);
    if (chunk == nullptr || size <= 0 || size > INT_MAX) return 0;
    *data = chunk;
    return static_cast<int32>(size);
}

int32 ArvoVST::setChunk(void* data, int32 size, bool isPreset)
{
    ZH_ASSERT_MAIN_THREAD();
    if (instance == nullptr) return 0;
    char* bytes = static_cast<char*>(data);
    // The instance refuses what is not a chunk of ours and then keeps its settings.
    const bool taken = isPreset ? instance->setDataChunk(bytes, size) : instance->setBankDataChunk(bytes, size);
    if (!taken) return 0;
    // Host values queued before the load must not overwrite it; the audio thread drops them.
    dropQueuedEvents.store(true, std::memory_order_release);
    CB_updateHostDisplay();
    return size;
}
