// Byte streams the host hands in for state.
#pragma once

#include "platform/vst3/FUnknown.h"

namespace Steinberg
{
// Declares the byte stream used for reading and writing state, and a separate interface for its
// total size. Reads, writes and seeks work on one current position, so their order matters.
class IBStream : public FUnknown
{
public:
    static constexpr InterfaceId iid = makeIid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
    enum IStreamSeekMode : int32
    {
        kIBSeekSet = 0,
        kIBSeekCur = 1,
        kIBSeekEnd = 2,
    };
    // The count out-pointers may be null.
    virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    virtual tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    virtual tresult seek(int64 pos, int32 mode, int64* result) = 0;
    virtual tresult tell(int64* pos) = 0;
};

// Not derived from IBStream, so a stream's holder must ask for it through queryInterface and
// handle a refusal.
class ISizeableStream : public FUnknown
{
public:
    static constexpr InterfaceId iid = makeIid(0x04F9549E, 0xE02F4E6E, 0x87E86A87, 0x47F4E17F);
    virtual tresult getStreamSize(int64& size) = 0;
    virtual tresult setStreamSize(int64 size) = 0;
};
} // namespace Steinberg
