// zh_images: renders the suite's pictures for one bundle into a folder, one PNG per entry name.
// Usage: zh_images --bundle <Name> --title <text> --output <dir> [--font <ttf>] <entry name>...

#include "platform/ui/PngWriter.h"
#include "tools/images/ImageArt.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Handles the names in the order given and stops at the first failure, so pictures already written
// stay in the folder. The exit status is 2 for a bad option, a missing bundle or output, or an
// unknown picture name, and 1 when a PNG cannot be written.
int main(int argc, char** argv)
{
    std::string bundle, title, output, fontPath;
    std::vector<std::string> wanted;
    for (int i = 1; i < argc; ++i)
    {
        const std::string key = argv[i];
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // leading "--"; a name with dashes further in still counts as a picture.
        if (key.rfind("--", 0) != 0)
        {
            wanted.push_back(key);
            continue;
        }
        if (i + 1 >= argc) break;
        if (key == "--bundle") bundle = argv[i + 1];
        else if (key == "--title") title = argv[i + 1];
        else if (key == "--output") output = argv[i + 1];
        else if (key == "--font") fontPath = argv[i + 1];
        else
        {
            std::fprintf(stderr, "zh_images: unknown option %s\n", argv[i]);
            return 2;
        }
        // Steps over the option's value; the loop's own increment then steps over the option.
        ++i;
    }
    if (bundle.empty() || output.empty())
    {
        std::fprintf(stderr, "usage: zh_images --bundle <Name> --title <text> --output <dir> [--font <ttf>]\n");
        return 2;
    }
    std::vector<char> font;
    if (!fontPath.empty())
    {
        std::ifstream in(fontPath, std::ios::binary);
        font.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (font.empty()) std::fprintf(stderr, "zh_images: no font at %s; pictures without labels\n", fontPath.c_str());
    }
    const ZhImages::Accent accent = ZhImages::accentFor(bundle);
    for (const std::string& name : wanted)
    {
        const ZhImages::PictureSpec* found = nullptr;
        // The search runs on after a match, so of two specs with the same name the later one is
        // used.
        for (const ZhImages::PictureSpec& s : ZhImages::pictureSpecs())
            if (name == s.name) found = &s;
        if (!found)
        {
            std::fprintf(stderr, "zh_images: no picture is called %s\n", name.c_str());
            return 2;
        }
        const ZhImages::PictureSpec& spec = *found;
        const ZhImages::Picture p = ZhImages::render(spec, accent, title.empty() ? bundle : title, font);
        // The writer takes BGRA; swap the picture's RGBA back.
        std::vector<uint8_t> bgra(p.rgba);
        // Swaps bytes 0 and 2 of each pixel in the copy: 10, 20, 30, 255 becomes 30, 20, 10, 255,
        // with green and alpha left in place.
        for (size_t i = 0; i < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
        const std::string path = output + "/" + spec.name;
        if (!PlatformUI::writePNG(path.c_str(), bgra.data(), p.width, p.height, int32_t(p.width * 4), true))
        {
            std::fprintf(stderr, "zh_images: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
