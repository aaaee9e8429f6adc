/*
 * Gives the convolution tests their temporary folders, child processes and small files. Raw float
 * files carry samples to and from outside programs in the machine's own byte order, while the WAV
 * writer builds its bytes in memory, nesting "fmt " and "data" chunks in a RIFF chunk, and saves
 * them in one call. Failures come back as false or an empty vector rather than as exceptions, so
 * callers have to check the results.
 */
#include "tests/convolution/TestSupport.h"
#include "tests/support/TempHome.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ConvTest
{
std::string makeTempDir(const char* tag)
{
    const std::string home = ZhTest::freshHome(tag);
    return home.empty() ? "/tmp" : home;
}

// posix_spawn does not search PATH, so argv[0] must be a path to the program. The pointers in args
// refer to the caller's strings, which outlive the call. A child ended by a signal counts as
// failure.
bool run(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file that cannot be opened gives an empty vector, just like an empty file, so compare the size
// before indexing.
std::vector<float> readFloats(const std::string& path)
{
    std::vector<float> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    float v;
    while (std::fread(&v, sizeof v, 1, f) == 1)
        out.push_back(v);
    std::fclose(f);
    return out;
}

bool writeFloats(const std::string& path, const std::vector<float>& values)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(values.data(), sizeof(float), values.size(), f) == values.size();
    // fclose comes first in the condition so that the file is closed even after a short write, and
    // an error while flushing also counts.
    return std::fclose(f) == 0 && ok;
}
std::vector<uint8_t> riffChunk(const char id[4], const std::vector<uint8_t>& payload, int64_t sizeOverride)
{
    std::vector<uint8_t> out(id, id + 4);
    // The override changes the size field alone; payload and padding follow the real length. Three
    // payload bytes give 12 in all: id 4, size 4, payload 3 and one pad byte that the size leaves
    // out.
    const uint32_t size = sizeOverride >= 0 ? uint32_t(sizeOverride) : uint32_t(payload.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(size >> (8 * i)));
    out.insert(out.end(), payload.begin(), payload.end());
    if (payload.size() & 1) out.push_back(0);
    return out;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// right must be at least as long as left, whose length sets the frame count. A frame takes 8
// bytes, two channels of 4, so a rate of 48000 gives 384000 bytes per second.
bool writeFloatWav(const std::string& path, const std::vector<float>& left, const std::vector<float>& right,
                   uint32_t rate)
{
    auto le = [](std::vector<uint8_t>& v, uint32_t x, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            v.push_back(uint8_t(x >> (8 * i)));
    };
    std::vector<uint8_t> fmt;
    le(fmt, 3, 2);
    le(fmt, 2, 2);
    le(fmt, rate, 4);
    le(fmt, rate * 8, 4);
    le(fmt, 8, 2);
    le(fmt, 32, 2);
    std::vector<uint8_t> data;
    for (size_t i = 0; i < left.size(); ++i)
    {
        uint32_t l, r;
        std::memcpy(&l, &left[i], 4);
        std::memcpy(&r, &right[i], 4);
        le(data, l, 4);
        le(data, r, 4);
    }
    std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
    const std::vector<uint8_t> f = riffChunk("fmt ", fmt), d = riffChunk("data", data);
    body.insert(body.end(), f.begin(), f.end());
    body.insert(body.end(), d.begin(), d.end());
    return writeBytes(path, riffChunk("RIFF", body));
}
} // namespace ConvTest
