/*
 * Builds a complete PNG in memory and writes it in one go. Pixels are reordered into filtered
 * rows, compressed by zlib as one block, and wrapped in the chunks IHDR, IDAT and IEND. The target
 * file is opened only after compression has succeeded, so earlier failures leave an existing file
 * untouched.
 */
#include "platform/ui/PngWriter.h"

#include <cstdio>
#include <vector>
#include <zlib.h>

namespace PlatformUI
{

namespace
{

// PNG stores integers with the high byte first: 258 becomes 0, 0, 1, 2.
void putBE32(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t length)
{
    // The length counts the data alone, while the checksum also covers the four type bytes; hence
    // start is taken after the length.
    putBE32(out, static_cast<uint32_t>(length));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (length) out.insert(out.end(), data, data + length);
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(length + 4));
    putBE32(out, static_cast<uint32_t>(crc));
}

} // namespace

bool writePNG(const char* path, const uint8_t* firstRow, uint32_t width, uint32_t height, int32_t stride,
              bool keepAlpha)
{
    if (!path || !firstRow || width == 0 || height == 0 || width > 0x7fffffffu / 4 || height > 0x7fffffffu)
        return false;
    // Each row carries one leading filter byte, so a width of 2 needs 9 bytes.
    const size_t rowBytes = static_cast<size_t>(width) * 4 + 1;
    // This bound keeps the sizes within zlib's and the chunks' 32-bit lengths.
    if (rowBytes * height > 0x7fffffffu) return false;
    std::vector<uint8_t> raw(rowBytes * height);
    for (uint32_t y = 0; y < height; ++y)
    {
        // The signed offset lets a negative stride walk upwards from the top row.
        const uint8_t* src = firstRow + static_cast<ptrdiff_t>(y) * stride;
        uint8_t* dst = &raw[y * rowBytes];
        *dst++ = 0; // filter type none
        for (uint32_t x = 0; x < width; ++x, src += 4, dst += 4)
        {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            dst[3] = keepAlpha ? src[3] : 255;
        }
    }
    uLongf packedLength = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedLength);
    // packedLength goes in as the buffer's capacity and comes out as the bytes used; packed itself
    // stays larger, so only packedLength bytes belong in the chunk.
    if (compress2(packed.data(), &packedLength, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
        return false;

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    putBE32(header, width);
    putBE32(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter set, no interlace
    putChunk(file, "IHDR", header.data(), header.size());
    putChunk(file, "IDAT", packed.data(), packedLength);
    putChunk(file, "IEND", nullptr, 0);

    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // Closing flushes buffered data and can fail too; it comes first in the expression so the file
    // is closed even after a short write.
    return std::fclose(f) == 0 && written;
}

} // namespace PlatformUI
