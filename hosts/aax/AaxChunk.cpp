// The plug-in state as one AAX chunk 'bAUD' "ArvoOSChunk": the instance's data chunk, whole.
#include "hosts/aax/Arvo_AAX_Wrapper.h"

#include "core/threads/ThreadRole.h"

#include <cstring>

// Our chunk comes after those of the base class: with baseChunkCount 1 the count is 2 and index 1
// is ours.
AAX_Result Arvo_AAX_Wrapper::GetNumberOfChunks(int32_t* count) const
{
    if (count == nullptr) return AAX_ERROR_NULL_OBJECT;
    *count = baseChunkCount + 1;
    return AAX_SUCCESS;
}

AAX_Result Arvo_AAX_Wrapper::GetChunkIDFromIndex(int32_t index, AAX_CTypeID* id) const
{
    if (index != baseChunkCount) return AAX_CEffectParameters::GetChunkIDFromIndex(index, id);
    if (id == nullptr) return AAX_ERROR_NULL_OBJECT;
    *id = kChunkID;
    return AAX_SUCCESS;
}

// Asks the instance for its data and keeps pointer and length for the GetChunk that follows. The
// host must therefore ask for the size first; the bytes are not copied here, so they have to stay
// valid until GetChunk reads them.
AAX_Result Arvo_AAX_Wrapper::GetChunkSize(AAX_CTypeID id, uint32_t* size)
{
    ZH_ASSERT_MAIN_THREAD();
    if (id != kChunkID) return AAX_CEffectParameters::GetChunkSize(id, size);
    if (instance == nullptr || size == nullptr) return AAX_ERROR_NULL_OBJECT;
    char* data = nullptr;
    const long n = instance->getDataChunk(&data);
    if (data == nullptr || n <= 0 || n > kMaxChunkBytes)
    {
        // Forget any earlier chunk, so that GetChunk refuses instead of handing out old data.
        chunkSize = 0;
        chunkData = nullptr;
        *size = 0;
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    }
    chunkSize = n;
    chunkData = data;
    *size = static_cast<uint32_t>(n);
    return AAX_SUCCESS;
}

AAX_Result Arvo_AAX_Wrapper::GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const
{
    ZH_ASSERT_MAIN_THREAD();
    if (id != kChunkID) return AAX_CEffectParameters::GetChunk(id, chunk);
    if (chunkSize <= 0 || chunkData == nullptr) return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    if (chunk == nullptr) return AAX_ERROR_NULL_OBJECT;
    chunk->version = kChunkVersion;
    // Zeroing first clears the tail behind the name, since the copy below leaves out the
    // terminator.
    std::memset(chunk->name, 0, sizeof(chunk->name));
    std::memcpy(chunk->name, kChunkName, std::strlen(kChunkName));
    chunk->size = static_cast<int32_t>(chunkSize);
    // The host must have allocated the record for the size GetChunkSize reported; nothing here can
    // check it.
    std::memcpy(chunk->data, chunkData, static_cast<std::size_t>(chunkSize));
    return AAX_SUCCESS;
}

AAX_Result Arvo_AAX_Wrapper::SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk)
{
    ZH_ASSERT_MAIN_THREAD();
    if (id != kChunkID) return AAX_CEffectParameters::SetChunk(id, chunk);
    if (instance == nullptr) return AAX_SUCCESS;
    if (chunk == nullptr) return AAX_ERROR_NULL_OBJECT;
    // The record comes from the host: its size is checked before a byte of data is read.
    if (chunk->size <= 0 || chunk->size > kMaxChunkBytes) return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    // The instance reads the data without changing it; a chunk it refuses leaves the settings as they were.
    if (!instance->setDataChunk(const_cast<char*>(chunk->data), chunk->size)) return AAX_ERROR_MALFORMED_CHUNK;
    // Reached only when the instance took the chunk, as its parameter values may now differ from
    // those shown before.
    refreshParameters();
    return AAX_SUCCESS;
}

AAX_Result Arvo_AAX_Wrapper::CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* isEqual) const
{
    ZH_ASSERT_MAIN_THREAD();
    return AAX_CEffectParameters::CompareActiveChunk(chunk, isEqual);
}

// Every successful query counts up, so two queries in a row differ even if no parameter moved.
AAX_Result Arvo_AAX_Wrapper::GetNumberOfChanges(int32_t* count)
{
    if (count == nullptr) return AAX_ERROR_NULL_OBJECT;
    *count = ++changeCount;
    return AAX_SUCCESS;
}
