/*
 * Feeds libpng from a file or from a resource entry held in memory. libpng calls readCallback,
 * which finds the stream through the I/O pointer and turns a false read() into a libpng error.
 */
#include "graphics/png/PNGStreams.h"

#include "graphics/resources/Resources.h"

#include <cstring>
#include <png.h>

namespace Pavo
{

void IPavoPNGStream::readCallback(void* pngPointer, uint8_t* dest, size_t length)
{
    // Runs inside libpng: nothing here may own a destructor, png_error leaves by longjmp.
    auto png = static_cast<png_structp>(pngPointer);
    auto* stream = static_cast<IPavoPNGStream*>(png_get_io_ptr(png));
    if (!stream || !stream->read(dest, length)) png_error(png, "read past the end of the image data");
}

PNGFileStream::~PNGFileStream()
{
    if (file) std::fclose(file);
}

bool PNGFileStream::open(const char* path)
{
    // Reopening closes the previous file first, so one stream can serve several paths in turn.
    if (file)
    {
        std::fclose(file);
        file = nullptr;
    }
    if (path) file = std::fopen(path, "rb");
    return file != nullptr;
}

bool PNGFileStream::read(uint8_t* dest, size_t n)
{
    return file && std::fread(dest, 1, n, file) == n;
}

PNGNewResourceStream::~PNGNewResourceStream()
{
    if (buffer) closeResource(buffer);
}

// The buffer belongs to this stream until closeResource, called on reopening or destruction.
bool PNGNewResourceStream::open(const char* name)
{
    if (buffer) closeResource(buffer);
    position = 0;
    length = 0;
    buffer = GetResource(name, length);
    if (buffer && length == 0)
    {
        closeResource(buffer);
        buffer = nullptr;
    }
    return buffer != nullptr;
}

bool PNGNewResourceStream::read(uint8_t* dest, size_t n)
{
    // position never exceeds length, so the subtraction cannot wrap, whereas position + n could.
    if (!buffer || n > length - position) return false;
    std::memcpy(dest, buffer + position, n);
    position += n;
    return true;
}

} // namespace Pavo
