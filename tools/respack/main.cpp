// zh_respack: packs resource files into a "RESOURCE2" blob and writes it as a C++ source file.
//
//   zh_respack --symbol kResource --output out.cpp [--blob out.bin] [--packing auto|compress|store]
//              [--folder DIR]... [--file ENTRY=PATH]...
//
// Folders contribute every regular file under their relative name; --file adds one file under the
// given entry name.

#include "tools/respack/ResourcePacker.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

// Returns the exit status so that callers can report and leave in one statement. Failed reads,
// packing and writes come through here too, so they also end with status 2.
int usage(const char* why)
{
    std::fprintf(stderr, "zh_respack: %s\n", why);
    std::fprintf(stderr, "usage: zh_respack --symbol NAME --output FILE.cpp [--blob FILE] "
                         "[--packing auto|compress|store] [--folder DIR]... [--file ENTRY=PATH]...\n");
    return 2;
}

// The name is pasted into generated C++, so only ASCII letters, digits and underscores pass, with
// no digit first: "kResource" is accepted, "2nd" and "my-data" are not. The ranges are spelled out
// so that the locale has no say.
bool validSymbol(const std::string& s)
{
    if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// Through a temporary file, so an interrupted build never leaves half a source behind.
bool writeFile(const std::string& path, const std::string& content)
{
    // The temporary file lies beside the target, which keeps the rename within one folder; a
    // rename across file systems would fail.
    const std::string temp = path + ".tmp";
    {
        // The inner block closes the stream, flushing its buffer, before the file is renamed.
        // Truncating discards what an earlier interrupted run left under this name.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        if (!out) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string symbol, output, blobPath;
    ResPack::Packing packing = ResPack::Packing::Automatic;
    std::vector<ResPack::Entry> entries;
    std::string error;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Each option takes a value, so a lone last word is refused before it is even looked up.
        // From here on the arguments are consumed in pairs.
        if (i + 1 >= argc) return usage(("missing value after " + arg).c_str());
        const std::string value = argv[++i];
        if (arg == "--symbol")
            symbol = value;
        else if (arg == "--output")
            output = value;
        else if (arg == "--blob")
            blobPath = value;
        else if (arg == "--packing")
        {
            if (value == "auto")
                packing = ResPack::Packing::Automatic;
            else if (value == "compress")
                packing = ResPack::Packing::Compress;
            else if (value == "store")
                packing = ResPack::Packing::Store;
            else
                return usage("packing is auto, compress or store");
        }
        else if (arg == "--folder")
        {
            if (!ResPack::collectFolder(value, entries, error)) return usage(error.c_str());
        }
        else if (arg == "--file")
        {
            // The first '=' divides the argument, so an entry name cannot contain one but a path
            // can: "a.png=/tmp/x=1.png" gives entry "a.png" and path "/tmp/x=1.png". An empty
            // entry name is refused.
            const size_t eq = value.find('=');
            if (eq == std::string::npos || eq == 0) return usage("--file takes ENTRY=PATH");
            std::ifstream in(value.substr(eq + 1), std::ios::binary);
            if (!in) return usage(("cannot read " + value.substr(eq + 1)).c_str());
            ResPack::Entry e;
            e.name = value.substr(0, eq);
            e.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            entries.push_back(std::move(e));
        }
        else
            return usage(("unknown option " + arg).c_str());
    }
    // Checked after the loop because the options may come in any order.
    if (!validSymbol(symbol) || output.empty())
        return usage("--symbol (a C++ identifier) and --output are required");

    std::vector<uint8_t> blob;
    // Nothing above compares entry names, so a name given twice, say by a folder and a --file, is
    // first refused here, before any output is written.
    if (!ResPack::packBlob(std::move(entries), packing, blob, error)) return usage(error.c_str());
    // The explicit length keeps zero bytes in the blob from ending the string early. If this
    // optional file cannot be written, the run stops and the C++ source is left as it was.
    if (!blobPath.empty() &&
        !writeFile(blobPath, std::string(reinterpret_cast<const char*>(blob.data()), blob.size())))
        return usage(("cannot write " + blobPath).c_str());
    if (!writeFile(output, ResPack::emitSource(blob, symbol)))
        return usage(("cannot write " + output).c_str());
    return 0;
}
