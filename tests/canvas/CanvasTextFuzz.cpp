// Arbitrary bytes as text (preset names and typed texts reach the canvas unchecked): measuring and
// drawing them in every glyph kind and alignment must stay inside the buffer and the input.

#include "graphics/canvas/QuarnAGG.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{

const std::vector<char>& face()
{
    static const std::vector<char> data = []
    {
        std::ifstream in("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", std::ios::binary);
        return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    return data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static std::vector<uint8_t> pixels(64 * 32 * 4);
    static QuarnAGG canvas;
    canvas.attach(pixels.data(), 64, 32, 64 * 4);
    const int type = data[0] & 3;
    const int align = (data[0] >> 2) % 3;
    canvas.font("arial.ttf", face().data(), long(face().size()), 6.0 + (data[0] >> 4), type,
                (data[0] & 0x40) ? 0.5 : 0.0);
    canvas.textAlignment(align, (data[0] >> 4) % 3);
    // Exactly sized and NUL-terminated, so a read past the end is caught.
    std::vector<char> text(data + 1, data + size);
    text.push_back(0);
    canvas.textWidth(text.data());
    canvas.text(32.0, 16.0, text.data(), (data[0] & 0x80) != 0);
    return 0;
}
