/*
 * Turns raw sample bytes into two float channels of equal length. decode first caps the declared
 * frame count by what the bytes can supply, then allocates, then walks the frames by stride,
 * calling sample once per frame, or twice where readsRight finds a second channel to keep. The
 * size decisions rest on sampleBytes, whose zero for an unread encoding makes decode skip the
 * conversion and leave the channels zeroed.
 */
#include "effects/convolution/FrameDecoder.h"

#include "effects/convolution/ChunkList.h"
#include "effects/convolution/ImpulseLimits.h"

#include <bit>
#include <new>

using namespace ChunkBytes;

namespace FrameDecoder
{
namespace
{
// Full scale of each integer width; 16-bit samples are divided by 32767, as the files were made for.
constexpr float kScale8 = 128.0f;
// The most negative 16-bit value, -32768, therefore comes out just below -1.0, at about -1.00003.
constexpr float kScale16 = 32767.0f;
constexpr float kScale24 = 8388608.0f;

uint64_t sampleBytes(Encoding e)
{
    switch (e)
    {
    case Encoding::kUnsigned8:
    case Encoding::kSigned8:
        return 1;
    case Encoding::kInt16:
        return 2;
    case Encoding::kInt24:
        return 3;
    case Encoding::kInt24In32:
    case Encoding::kFloat32:
        return 4;
    case Encoding::kNone:
        break;
    }
    return 0;
}

// The right channel is the second one for stereo; packed 24-bit files with more channels give their
// second too, every other layout repeats the left.
bool readsRight(const Layout& l)
{
    return l.channels == 2 || (l.encoding == Encoding::kInt24 && l.channels > 2);
}

float sample(const uint8_t* s, const Layout& l)
{
    const bool be = l.bigEndian;
    switch (l.encoding)
    {
    case Encoding::kUnsigned8:
        return float(int(s[0]) - 128) / kScale8;
    case Encoding::kSigned8:
        return float(int8_t(s[0])) / kScale8;
    case Encoding::kInt16:
        return float(int16_t(be ? be16(s) : le16(s))) / kScale16;
    case Encoding::kInt24:
    {
        const uint32_t raw =
            be ? uint32_t((s[0] << 16) | (s[1] << 8) | s[2]) : uint32_t(s[0] | (s[1] << 8) | (s[2] << 16));
        // Moving the 24 bits to the top of the word puts their sign bit at bit 31, so the shift
        // back extends it: 0xFFFFFF becomes -1, not 16777215.
        return float(int32_t(raw << 8) >> 8) / kScale24;
    }
    case Encoding::kInt24In32:
        return float(int32_t(be ? be32(s) : le32(s)) >> 8) / kScale24;
    case Encoding::kFloat32:
        return finiteOrZero(std::bit_cast<float>(be ? be32(s) : le32(s)));
    case Encoding::kNone:
        break;
    }
    return 0.0f;
}
} // namespace

bool decode(const uint8_t* bytes, uint64_t size, const Layout& layout, float*** out, long& frames)
{
    const uint64_t width = sampleBytes(layout.encoding);
    const bool right = readsRight(layout);
    // Bytes one frame's decoding reads, so that no frame reads past the end of the chunk.
    const uint64_t needed = right ? 2 * width : width;
    const uint64_t stride = layout.stride;
    uint64_t count = layout.declaredFrames;
    if (needed > 0 && stride > 0)
    {
        // The last frame needs only the bytes it reads, not a full stride: three 16-bit channels
        // (stride 6, needed 2) in 8 bytes give (8 - 2) / 6 + 1 = 2 frames.
        const uint64_t fit = size >= needed ? (size - needed) / stride + 1 : 0;
        if (fit < count) count = fit;
    }
    else if (stride > 0 && size / stride < count)
        count = size / stride;
    if (int64_t(count) > ImpulseLimits::kMaxFrames) return false;

    float** channelsOut = new (std::nothrow) float*[2];
    if (!channelsOut) return false;
    // Zero-filled because the loop below writes nothing when needed is 0; the extra element past
    // the last frame stays zero too.
    channelsOut[0] = new (std::nothrow) float[count + 1]();
    channelsOut[1] = new (std::nothrow) float[count + 1]();
    if (!channelsOut[0] || !channelsOut[1])
    {
        delete[] channelsOut[0];
        delete[] channelsOut[1];
        delete[] channelsOut;
        return false;
    }
    float* left = channelsOut[0];
    float* rightOut = channelsOut[1];
    for (uint64_t i = 0; i < count && needed > 0; ++i)
    {
        const uint8_t* s = bytes + i * stride;
        const float l = sample(s, layout);
        left[i] = l;
        rightOut[i] = right ? sample(s + width, layout) : l;
    }
    frames = long(count);
    *out = channelsOut;
    return true;
}
} // namespace FrameDecoder
