// The plug-in state in the host's stream: chunk size, program number, then the instance's chunk.
#include "hosts/vst3/Arvo_VST3.h"

#include "core/threads/ThreadRole.h"

#include <cstring>
#include <new>
#include <vector>

using namespace Steinberg;

namespace
{
// Little-endian, as the x86-64 machines that write these streams store them.
void putInt32(unsigned char* out, int32 v)
{
    const uint32 u = static_cast<uint32>(v);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>((u >> (8 * i)) & 0xFF);
}

int32 getInt32(const unsigned char* in)
{
    uint32 u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32>(in[i]) << (8 * i);
    return static_cast<int32>(u);
}

bool writeAll(IBStream* stream, const void* data, int32 n, tresult& last)
{
    int32 written = 0;
    last = stream->write(const_cast<void*>(data), n, &written);
    return last == kResultOk && written == n;
}

// Reads exactly n bytes in pieces, so memory follows the bytes the stream really holds and a size
// claimed by the stream never decides an allocation on its own.
bool readExactly(IBStream* stream, int64 n, std::vector<char>& out)
{
    constexpr int32 kPiece = 64 * 1024;
    out.clear();
    char piece[kPiece];
    while (static_cast<int64>(out.size()) < n)
    {
        const int64 left = n - static_cast<int64>(out.size());
        const int32 want = left < kPiece ? static_cast<int32>(left) : kPiece;
        int32 got = 0;
        if (stream->read(piece, want, &got) != kResultOk || got <= 0 || got > want) return false;
        try
        {
            out.insert(out.end(), piece, piece + got);
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
    }
    return true;
}
} // namespace

tresult Arvo_VST3::getState(IBStream* stream)
{
    ZH_ASSERT_MAIN_THREAD();
    if (stream == nullptr || instance == nullptr) return kResultFalse;
    const int program = instance->getCurrentProgram();
    char* chunk = nullptr;
    const long size = instance->getDataChunk(&chunk);
    if (chunk == nullptr || size <= 0 || size > kMaxStateChunk) return kResultFalse;
    unsigned char header[8];
    putInt32(header, static_cast<int32>(size));
    putInt32(header + 4, program);
    tresult last = kResultFalse;
    if (!writeAll(stream, header, 4, last) || !writeAll(stream, header + 4, 4, last) ||
        !writeAll(stream, chunk, static_cast<int32>(size), last))
        return kResultFalse;
    return last;
}

tresult Arvo_VST3::setState(IBStream* stream)
{
    ZH_ASSERT_MAIN_THREAD();
    if (stream == nullptr) return kResultOk;
    if (instance == nullptr) return kResultFalse;
    unsigned char header[8];
    int32 got = 0;
    if (stream->read(header, 4, &got) != kResultOk || got != 4) return kResultFalse;
    got = 0;
    if (stream->read(header + 4, 4, &got) != kResultOk || got != 4) return kResultFalse;
    const int32 size = getInt32(header);
    const int32 program = getInt32(header + 4);
    if (size <= 0 || size > kMaxStateChunk) return kResultFalse;
    std::vector<char> chunk;
    if (!readExactly(stream, size, chunk)) return kResultFalse;
    // The program is taken only with a chunk the instance accepts, so a bad stream changes nothing.
    if (!instance->setDataChunk(chunk.data(), static_cast<long>(chunk.size()))) return kResultFalse;
    instance->setProgram(program);
    return kResultOk;
}
