/*
 * Gives canvas tests an in-memory drawing surface and the means to judge it from outside. A
 * Surface owns its pixel bytes and attaches its canvas to them, so drawing appears there at once
 * and the accessors read it back. Whole images leave through the PNG writer, either for a Python
 * script whose printed output comes back as a string or for comparison with a stored golden image.
 * Scripts and failure images go to a single scratch directory, and the font bytes are loaded once
 * and shared. Failures are reported by return value, so the calling test has to check it.
 */
#include "tests/canvas/CanvasTestSupport.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace canvastest
{

// The buffer starts zeroed, that is, fully transparent, and strideExtra adds padding bytes to each
// row. The canvas is given a raw pointer to the vector's data, so pixels must not be resized
// afterwards.
Surface::Surface(int w, int h, int strideExtra)
    : width(w), height(h), stride(w * 4 + strideExtra), pixels(size_t(h) * size_t(w * 4 + strideExtra), 0)
{
    canvas.attach(pixels.data(), uint32_t(w), uint32_t(h), stride);
}

// Builds the value by shifts, so it does not depend on the machine's byte order: the bytes 0, 0,
// 255, 255 give 0xFFFF0000, opaque red.
uint32_t Surface::argb(int x, int y) const
{
    const uint8_t* p = pixel(x, y);
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Writes the bytes directly, past the clip box, blend mode and master alpha. The caller passes
// values already premultiplied, and row padding is left alone.
void Surface::fill(uint8_t b, uint8_t g, uint8_t r, uint8_t a)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = pixel(x, y);
            p[0] = b;
            p[1] = g;
            p[2] = r;
            p[3] = a;
        }
}

bool Surface::allEqual(uint8_t b, uint8_t g, uint8_t r, uint8_t a) const
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* p = pixel(x, y);
            if (p[0] != b || p[1] != g || p[2] != r || p[3] != a) return false;
        }
    return true;
}

namespace
{

// A file that cannot be opened yields an empty vector and no error.
std::vector<char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

std::string regularFacePath()
{
    return "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
}

std::string boldFacePath()
{
    return "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf";
}

const std::vector<char>& regularFace()
{
    // Read on the first call and kept until the program ends, so the returned reference and its
    // data pointer stay valid.
    static const std::vector<char> face = readFile(regularFacePath());
    return face;
}

const std::vector<char>& boldFace()
{
    static const std::vector<char> face = readFile(boldFacePath());
    return face;
}

void useRegular(QuarnAGG& canvas, double height, QuarnAGG::FontCacheType type)
{
    const std::vector<char>& face = regularFace();
    canvas.font("arial.ttf", face.data(), long(face.size()), height, type);
}

bool writePng(const std::string& path, const uint8_t* bgra, int w, int h, int stride)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Any libpng error in the calls below jumps back here with a nonzero setjmp result, so this
    // one branch cleans up after failed creation and failed writing alike.
    if (!png || !info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(size_t(w) * 4);
    for (int y = 0; y < h; ++y)
    {
        const uint8_t* src = bgra + size_t(y) * size_t(stride);
        for (int x = 0; x < w; ++x)
        {
            // Swaps blue and red, since PNG stores RGBA. The colours are not divided by alpha, so
            // the file keeps the premultiplied values of the surface.
            row[x * 4 + 0] = src[x * 4 + 2];
            row[x * 4 + 1] = src[x * 4 + 1];
            row[x * 4 + 2] = src[x * 4 + 0];
            row[x * 4 + 3] = src[x * 4 + 3];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

bool readPng(const std::string& path, std::vector<uint8_t>& bgra, int& w, int& h)
{
    png_image image;
    // libpng requires the structure to be zeroed and the version set before reading begins.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // The format has to be chosen before PNG_IMAGE_SIZE, which uses it to work out the buffer
    // size: width * height * 4 here.
    image.format = PNG_FORMAT_BGRA;
    w = int(image.width);
    h = int(image.height);
    bgra.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, bgra.data(), 0, nullptr))
    {
        png_image_free(&image);
        return false;
    }
    return true;
}

// Can be called repeatedly, because mkdir simply fails when the directory exists. It creates one
// level, so the build directory must already be there.
std::string scratchDir()
{
    std::string dir = std::string(ZH_BINARY_DIR) + "/canvas-tests";
    ::mkdir(dir.c_str(), 0755);
    return dir;
}

std::string runPython(const std::string& script, const std::vector<std::string>& args)
{
    static int counter = 0;
    // The process id separates test programs running at the same time, and the counter separates
    // calls within one of them.
    const std::string path =
        scratchDir() + "/script" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".py";
    {
        // The scope closes the file, so the script is complete on disk before Python starts.
        std::ofstream out(path);
        out << script;
    }
    std::string command = std::string(ZH_PYTHON) + " '" + path + "'";
    for (const std::string& a : args)
        command += " '" + a + "'";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return "";
    std::string output;
    char buf[4096];
    size_t n;
    // Reads to the end of the output before pclose(), which waits for the script to exit. Only
    // standard output is captured.
    while ((n = std::fread(buf, 1, sizeof(buf), p)) > 0)
        output.append(buf, n);
    const int status = ::pclose(p);
    std::remove(path.c_str());
    // A script that fails and one that prints nothing both give an empty string, so a useful
    // script has to print something.
    return (WIFEXITED(status) && WEXITSTATUS(status) == 0) ? output : "";
}

// Returns an empty string on a match and otherwise a message for the test to show. With
// ZH_UPDATE_GOLDEN set to 1 it rewrites the golden image and compares nothing.
std::string compareGolden(const std::string& name, const Surface& s, int tolerance)
{
    const std::string golden = std::string(ZH_TEST_DIR) + "/golden/" + name + ".png";
    const char* update = std::getenv("ZH_UPDATE_GOLDEN");
    if (update && std::strcmp(update, "1") == 0)
    {
        writePng(golden, s.pixels.data(), s.width, s.height, s.stride);
        return "";
    }
    std::vector<uint8_t> expected;
    int w = 0, h = 0;
    const std::string actualPath = scratchDir() + "/" + name + ".actual.png";
    if (!readPng(golden, expected, w, h))
    {
        writePng(actualPath, s.pixels.data(), s.width, s.height, s.stride);
        return "cannot read " + golden + "; actual image written to " + actualPath;
    }
    // The loops below use the golden image's size to index the surface, so the sizes must agree
    // first.
    if (w != s.width || h != s.height) return "golden size differs for " + name;
    std::vector<uint8_t> diff(size_t(w) * size_t(h) * 4, 0);
    int worst = 0;
    long differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const uint8_t* a = s.pixel(x, y);
            const uint8_t* e = expected.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            int d = 0;
            for (int c = 0; c < 4; ++c)
                d = std::max(d, std::abs(int(a[c]) - int(e[c])));
            worst = std::max(worst, d);
            // d is the largest difference among the four channels, so a pixel counts once, and a
            // difference equal to the tolerance still matches.
            if (d > tolerance) ++differing;
            uint8_t* o = diff.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            // Magnifies small differences for the eye: 4 becomes grey 32, and anything from 32
            // upwards is white.
            const uint8_t v = uint8_t(std::min(255, d * 8));
            o[0] = o[1] = o[2] = v;
            o[3] = 255;
        }
    if (differing == 0) return "";
    writePng(actualPath, s.pixels.data(), s.width, s.height, s.stride);
    const std::string diffPath = scratchDir() + "/" + name + ".diff.png";
    writePng(diffPath, diff.data(), w, h, w * 4);
    std::ostringstream msg;
    msg << name << ": " << differing << " pixels differ by more than " << tolerance << " (worst " << worst
        << "); see " << actualPath << " and " << diffPath;
    return msg.str();
}

} // namespace canvastest
