#pragma once

#include <cstdint>

// Turns the sample frames of a WAV "data" or an AIFF "SSND" chunk into two float channels: the one
// decoder both impulse readers use. Main thread; allocates.
namespace FrameDecoder
{
enum class Encoding
{
    kNone,      // a sample size we do not read: the frames decode as silence
    kUnsigned8, // offset by 128 (WAV)
    kSigned8,   // (AIFF)
    kInt16,
    kInt24,     // packed in three bytes; 20-bit AIFF samples are left-justified in the same three
    kInt24In32, // 24 valid bits left-justified in a 4-byte container
    kFloat32
};

struct Layout
{
    Encoding encoding = Encoding::kNone;
    bool bigEndian = false;
    int channels = 0;
    uint64_t stride = 0;         // bytes from one frame to the next
    uint64_t declaredFrames = 0; // what the header claims; never more than the bytes hold are read
};

// Allocates out[0..1] (left, right) as the readers hand them out: mono is doubled, further channels are
// dropped. False, leaving out and frames untouched, when memory runs out or the frames exceed what an
// impulse may hold.
bool decode(const uint8_t* bytes, uint64_t size, const Layout& layout, float*** out, long& frames);
} // namespace FrameDecoder
