#pragma once

#include "effects/convolution/ChunkList.h"

#include <cstdint>

namespace AIFF
{
extern const char FORMID[5];
extern const char AIFFID[5];
extern const char AIFCID[5];
extern const char CommonID[5];
extern const char SoundDataID[5];
} // namespace AIFF

// Reads AIFF and AIFC ("fl32") impulse files into two float channels. Main thread; allocates, does I/O.
class CAIFFReader
{
public:
    CAIFFReader() = default;
    virtual ~CAIFFReader() = default;

    // Copies every chunk; true when a usable "COMM" and "SSND" were found.
    bool loadFromFile(const char* path);
    // The same from an open stream positioned at the file's start (the caller keeps and closes it).
    bool loadFromStream(FILE* file);
    // From the 80-bit extended rate of "COMM"; -1 without one.
    float getSampleRate() const;
    // As CWavFile::getAudioData.
    bool getAudioData(float*** out, long& frames) const;

    int64_t getErrorCode() const { return errorCode; }

private:
    CChunkList chunkList;
    int64_t errorCode = 0;
    uint8_t header[12] = {};
    // Host-order copies of the "COMM" fields we use.
    int channels = 0;
    uint32_t frameCount = 0;
    int sampleSize = 0;
    const CChunkCopy* comm = nullptr;
    const CChunkCopy* ssnd = nullptr;
};
