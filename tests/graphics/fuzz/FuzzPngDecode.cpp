// Any bytes as a PNG: a decode either succeeds completely or leaves an empty bitmap.

#include "graphics/png/CBitmap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

class FuzzStream : public Pavo::IPavoPNGStream
{
public:
    FuzzStream(const uint8_t* d, size_t n) : data(d, d + n) {}
    bool read(uint8_t* dest, size_t length) override
    {
        if (length > data.size() - position) return false;
        std::memcpy(dest, data.data() + position, length);
        position += length;
        return true;
    }

private:
    std::vector<uint8_t> data;
    size_t position = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Pavo::CBitmap bitmap;
    FuzzStream stream(data, size);
    const bool ok = bitmap.loadFromStream(&stream);
    const QuarnAGG::Image& img = bitmap.getImage();
    if (ok != (img.pixels != nullptr) || (!ok && (bitmap.getWidth() != 0.0 || bitmap.getHeight() != 0.0)))
        std::abort();
    if (ok)
    {
        // Touch the last pixel and draw the picture once, as an editor would.
        volatile uint8_t last = img.pixels[static_cast<size_t>(img.height) * img.stride - 1];
        (void)last;
        Pavo::CBitmap target;
        target.setSize(64, 64);
        bitmap.draw(target.getDrawContext(), Pavo::CRect(0, 0, 64, 64));
    }
    return 0;
}
