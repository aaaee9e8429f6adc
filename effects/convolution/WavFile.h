#pragma once

#include "effects/convolution/ChunkList.h"

#include <cstdint>
#include <string>
#include <vector>

// One entry of a RIFF INFO list.
struct CDecodedTag
{
    uint32_t id = 0; // the four characters as stored in the file
    std::string text;
};

// Reads RIFF/WAVE impulse files into two float channels. Main thread; allocates, does file I/O.
class CWavFile
{
public:
    CWavFile() = default;

    // Copies every chunk of the file; true when "fmt " and "data" were found.
    bool loadFromFile(const char* path);
    // The same from an open stream positioned at the file's start (the caller keeps and closes it).
    bool loadFromStream(FILE* file);
    // The "fmt " sample rate; -1 when no usable "fmt " was read.
    float getSampleRate() const;
    // Allocates out[0..1] (left, right) of `frames` samples each; the caller frees out[0], out[1] with
    // delete[] and out itself with delete[]. False, leaving both untouched, when there is nothing to read.
    bool getAudioData(float*** out, long& frames) const;

    int64_t getErrorCode() const { return errorCode; }
    const std::vector<CDecodedTag>& getTags() const { return tags; }

private:
    void readTags();

    CChunkList chunkList;
    int64_t errorCode = 0;
    const CChunkCopy* fmt = nullptr;
    const CChunkCopy* data = nullptr;
    std::vector<CDecodedTag> tags;
};
