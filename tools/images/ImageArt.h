#pragma once
// The suite's own pictures, drawn with our canvas: one dark look for every bundle, the bundle's accent
// colour on what the user moves or reads. Every picture is a pure function of its name and the accent,
// so a build renders the same bytes each time.

#include <cstdint>
#include <string>
#include <vector>

namespace ZhImages
{

struct Accent
{
    unsigned r, g, b;
};

// A straight-alpha RGBA picture, rows top first.
struct Picture
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};

struct PictureSpec
{
    const char* name;   // entry name in the bundle's resource store
    uint32_t width;     // of one frame
    uint32_t height;    // of one frame
    uint32_t frames;    // stacked vertically
};

// Every picture the editors load by name, with its frame size and count.
const std::vector<PictureSpec>& pictureSpecs();

// The accent of a bundle; unknown names get a stable colour of their own.
Accent accentFor(const std::string& bundle);

// Renders one picture; fontData is a TrueType face for the labels (empty: no labels).
Picture render(const PictureSpec& spec, const Accent& accent, const std::string& title,
               const std::vector<char>& fontData);

} // namespace ZhImages
