/*
 * Walks the chunks of a RIFF/WAVE stream, copies them into chunkList and derives a decoding layout
 * from the "fmt " and "data" copies. Both fmt and data refer to entries of chunkList, so each load
 * clears all three together before reading. A load has to succeed before getAudioData can deliver
 * anything; the tags are optional and do not affect the result of the load.
 */
#include "effects/convolution/WavFile.h"

#include "core/files/FileIO.h"
#include "effects/convolution/FrameDecoder.h"

#include <cstring>

using namespace ChunkBytes;

namespace
{
// The "fmt " fields we read end with bits per sample at offset 14.
constexpr uint32_t kFmtBytesUsed = 16;
} // namespace

bool CWavFile::loadFromFile(const char* path)
{
    // Cleared here as well as in loadFromStream, because a failed open never gets that far and the
    // previous file's format and tags would otherwise remain readable.
    chunkList.clear();
    fmt = nullptr;
    data = nullptr;
    tags.clear();
    FileCloser file{openImpulseFile(path, errorCode)};
    return file.f && loadFromStream(file.f);
}

bool CWavFile::loadFromStream(FILE* file)
{
    chunkList.clear();
    fmt = nullptr;
    data = nullptr;
    tags.clear();
    if (!file) return false;
    uint8_t header[12];
    if (std::fread(header, 1, 12, file) != 12 || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0)
        return false;

    int64_t fileLeft = remainingInFile(file);
    if (fileLeft < 0) return false;
    // 64-bit: a payload size of 0xFFFFFFFF (streamed files) must not wrap.
    int64_t remaining = int64_t(le32(header + 4)) - 4;
    // Two budgets run side by side: remaining follows the size declared in the RIFF header,
    // fileLeft the bytes really there. The walk ends when the first is used up or the second
    // cannot hold another 8-byte chunk header.
    while (remaining >= 1 && fileLeft >= 8)
    {
        uint8_t chunkHeader[8];
        if (std::fread(chunkHeader, 1, 8, file) != 8) break;
        fileLeft -= 8;
        const uint64_t size = le32(chunkHeader + 4);
        const int64_t got =
            chunkList.readChunk(file, reinterpret_cast<const char*>(chunkHeader), size, uint64_t(fileLeft));
        const int64_t consumed = got >= 0 ? got : int64_t(size < uint64_t(fileLeft) ? size : fileLeft);
        fileLeft -= consumed;
        int64_t pad = 0;
        // RIFF chunks are aligned to even sizes, so an odd one is followed by a pad byte that its
        // size does not count. A chunk of size 5 takes 8 + 5 + 1 = 14 from remaining; a pad byte
        // absent at the end of the file is tolerated.
        if ((size & 1) && fileLeft > 0 && std::fgetc(file) != EOF)
        {
            pad = 1;
            fileLeft -= 1;
        }
        remaining -= 8 + int64_t(size) + pad;
    }

    const CChunkCopy* f = chunkList.find("fmt ");
    fmt = (f && f->size >= kFmtBytesUsed) ? f : nullptr; // a short "fmt " counts as none
    data = chunkList.find("data");
    if (!fmt || !data) return false;
    readTags();
    return true;
}

void CWavFile::readTags()
{
    const CChunkCopy* list = chunkList.find("LIST");
    if (!list || list->size < 4 || std::memcmp(list->data.get(), "INFO", 4) != 0) return;
    const uint8_t* p = list->data.get();
    uint64_t pos = 4;
    // An entry needs its 8-byte header and at least one byte of text. In a list of 20 bytes, an
    // entry at 4 with size 5 has its text at 12, and the next position is 12 + 5 + 1 = 18, which
    // ends the loop.
    while (uint64_t(list->size) >= pos + 9)
    {
        const uint32_t id = le32(p + pos);
        const uint64_t size = le32(p + pos + 4);
        const uint64_t textStart = pos + 8;
        // The text never reaches beyond its entry nor beyond the list.
        const uint64_t avail = list->size - textStart;
        const uint64_t textMax = size < avail ? size : avail;
        const void* nul = std::memchr(p + textStart, 0, size_t(textMax));
        const size_t textLen =
            nul ? size_t(static_cast<const uint8_t*>(nul) - (p + textStart)) : size_t(textMax);
        CDecodedTag tag;
        tag.id = id;
        tag.text.assign(reinterpret_cast<const char*>(p + textStart), textLen);
        tags.push_back(std::move(tag));
        pos = textStart + size + (size & 1);
    }
}

float CWavFile::getSampleRate() const
{
    if (!fmt) return -1.0f;
    return float(le32(fmt->data.get() + 4));
}

bool CWavFile::getAudioData(float*** out, long& frames) const
{
    if (!fmt || !data || !out) return false;
    const uint8_t* f = fmt->data.get();
    const int bits = le16(f + 14);
    FrameDecoder::Layout layout;
    layout.channels = le16(f + 2);
    layout.stride = le16(f + 12); // the block align
    layout.declaredFrames = layout.stride > 0 ? data->size / layout.stride : 0;
    using FrameDecoder::Encoding;
    if (bits == 8)
        layout.encoding = Encoding::kUnsigned8;
    else if (bits == 16)
        layout.encoding = Encoding::kInt16;
    else if (bits == 24)
        layout.encoding = layout.stride == 8 ? Encoding::kInt24In32 : Encoding::kInt24;
    else if (bits == 32)
        layout.encoding = Encoding::kFloat32; // whatever the format tag says
    return FrameDecoder::decode(data->data.get(), data->size, layout, out, frames);
}
