#pragma once

// Shared pieces of the canvas tests: a pixel surface, the Liberation faces in memory, PNG files
// through libpng, Debian's Python for independent references, and golden-image comparison.

#include "graphics/canvas/QuarnAGG.h"

#include <cstdint>
#include <string>
#include <vector>

namespace canvastest
{

// A BGRA buffer with a canvas attached to it.
struct Surface
{
    Surface(int w, int h, int strideExtra = 0);
    uint8_t* pixel(int x, int y) { return pixels.data() + size_t(y) * size_t(stride) + size_t(x) * 4; }
    const uint8_t* pixel(int x, int y) const
    {
        return pixels.data() + size_t(y) * size_t(stride) + size_t(x) * 4;
    }
    // Blue, green, red, alpha of one pixel as 0xAARRGGBB for readable expectations.
    uint32_t argb(int x, int y) const;
    void fill(uint8_t b, uint8_t g, uint8_t r, uint8_t a);
    bool allEqual(uint8_t b, uint8_t g, uint8_t r, uint8_t a) const;
    QuarnAGG::Image image() { return QuarnAGG::Image(pixels.data(), width, height, stride); }

    int width;
    int height;
    int stride;
    std::vector<uint8_t> pixels;
    QuarnAGG canvas;
};

// The faces as the fonts store holds them: whole files in memory, kept alive for the process.
const std::vector<char>& regularFace();
const std::vector<char>& boldFace();
std::string regularFacePath();
std::string boldFacePath();

// Selects the regular face (entry name "arial.ttf") at a height and glyph kind.
void useRegular(QuarnAGG& canvas, double height, QuarnAGG::FontCacheType type);

// PNG of a BGRA buffer (channels written as red, green, blue, alpha) and reading one back.
bool writePng(const std::string& path, const uint8_t* bgra, int w, int h, int stride);
bool readPng(const std::string& path, std::vector<uint8_t>& bgra, int& w, int& h);

// Runs Debian's Python on a script with arguments; returns its standard output, or "" on failure.
std::string runPython(const std::string& script, const std::vector<std::string>& args = {});

// A scratch folder in the build tree for files handed to Python and for mismatch images.
std::string scratchDir();

// Compares a surface with tests/canvas/golden/<name>.png; on mismatch writes <name>.actual.png and
// <name>.diff.png into the build folder and returns a message (empty when they match). With
// ZH_UPDATE_GOLDEN=1 in the environment the golden file is written instead.
std::string compareGolden(const std::string& name, const Surface& s, int tolerance = 2);

} // namespace canvastest
