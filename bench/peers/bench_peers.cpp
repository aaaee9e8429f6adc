// What a plug-in costs as a host sees it: each binary loaded through its VST 2.4 entry into a lean
// host of our own, stereo (or the plug-in's own channel count) at 44.1 kHz, default parameters, 30 s of
// the same noise per run, processor time of the calling thread per second of audio. Runs interleave
// every plug-in round by round, so machine load falls on all alike; the median of the rounds is shown.
// Our bundles and, where Debian's zam-plugins are installed, their closest peers.
//   bench_peers [--seconds S] [--rounds R] [BINARY...]
#include "platform/vst2/AEffect.h"
#include "platform/vst2/Opcodes.h"

#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace Vst2;

namespace
{
constexpr float kRate = 44100.0f;
constexpr int kBlocks[] = {64, 256, 1024};
constexpr const char* kPeers[] = {"ZamDelay", "ZamEQ2", "ZamComp", "ZamCompX2", "ZaMultiCompX2", "ZaMaximX2"};
constexpr const char* kOurs[] = {"Testpass", "Echora", "Tonalis", "Squeezel", "Bandgrit", "Capstop"};

intptr_t leanHost(AEffect*, int32 opcode, int32, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

struct Subject
{
    Subject(std::string n, std::string p) : name(std::move(n)), path(std::move(p)) {}
    std::string name, path;
    int ins = 0, outs = 0;
    std::vector<double> msPerSecond[std::size(kBlocks)];
};

// One run: a fresh instance, the whole signal in blocks of n. Milliseconds of processor time per second
// of audio, or a negative value when the plug-in did not load.
double runOnce(Subject& s, int n, const std::vector<float>& noise)
{
    void* handle = dlopen(s.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return -1.0;
    // Older plug-ins export only "main".
    void* symbol = dlsym(handle, "VSTPluginMain");
    if (!symbol) symbol = dlsym(handle, "main");
    auto entry = reinterpret_cast<EntryProc>(symbol);
    AEffect* fx = entry ? entry(&leanHost) : nullptr;
    if (!fx || fx->magic != kEffectMagic || !fx->processReplacing)
    {
        dlclose(handle);
        return -1.0;
    }
    fx->dispatcher(fx, effOpen, 0, 0, nullptr, 0.0f);
    fx->dispatcher(fx, effSetSampleRate, 0, 0, nullptr, kRate);
    fx->dispatcher(fx, effSetBlockSize, 0, n, nullptr, 0.0f);
    fx->dispatcher(fx, effMainsChanged, 0, 1, nullptr, 0.0f);
    const int ins = std::max(1, fx->numInputs), outs = std::max(1, fx->numOutputs);
    s.ins = fx->numInputs;
    s.outs = fx->numOutputs;
    std::vector<std::vector<float>> inBuf(size_t(ins), std::vector<float>(static_cast<size_t>(n)));
    std::vector<std::vector<float>> outBuf(size_t(outs), std::vector<float>(static_cast<size_t>(n)));
    std::vector<float*> in, out;
    for (auto& b : inBuf) in.push_back(b.data());
    for (auto& b : outBuf) out.push_back(b.data());
    const size_t frames = noise.size() / 2;
    double spent = 0.0;
    for (size_t at = 0; at + size_t(n) <= frames; at += size_t(n))
    {
        for (int c = 0; c < ins; ++c)
            for (int i = 0; i < n; ++i)
                inBuf[size_t(c)][size_t(i)] = noise[2 * (at + size_t(i)) + size_t(c & 1)];
        const double start = threadSeconds();
        fx->processReplacing(fx, in.data(), out.data(), n);
        spent += threadSeconds() - start;
    }
    fx->dispatcher(fx, effMainsChanged, 0, 0, nullptr, 0.0f);
    fx->dispatcher(fx, effClose, 0, 0, nullptr, 0.0f);
    dlclose(handle);
    return 1000.0 * spent / (double(frames) / kRate);
}

double median(std::vector<double> v)
{
    if (v.empty()) return -1.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    double seconds = 30.0;
    int rounds = 3;
    std::vector<Subject> subjects;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (a == "--rounds" && i + 1 < argc) rounds = std::atoi(argv[++i]);
        else subjects.push_back(Subject(std::filesystem::path(a).stem().string(), a));
    }
    if (subjects.empty())
    {
        for (const char* name : kOurs)
            subjects.push_back(
                Subject(name, std::string(ZH_BINARY_DIR) + "/bundles/" + name + ".vst3/Contents/x86_64-linux/" + name + ".so"));
        for (const char* name : kPeers)
        {
            const std::string path = std::string("/usr/lib/vst/") + name + "-vst.so";
            if (std::filesystem::exists(path)) subjects.push_back(Subject(name, path));
            else std::printf("(%s not installed: apt-get install zam-plugins)\n", name);
        }
    }
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    std::vector<float> noise(size_t(2 * seconds * kRate));
    for (float& v : noise) v = uniform(random);
    for (int r = 0; r < rounds; ++r)
        for (Subject& s : subjects)
            for (size_t b = 0; b < std::size(kBlocks); ++b)
                s.msPerSecond[b].push_back(runOnce(s, kBlocks[b], noise));
    std::printf("%-14s %-6s", "ms per s", "in/out");
    for (int n : kBlocks) std::printf("  block %-5d", n);
    std::printf("\n");
    for (const Subject& s : subjects)
    {
        std::printf("%-14s %d/%-4d", s.name.c_str(), s.ins, s.outs);
        for (size_t b = 0; b < std::size(kBlocks); ++b)
        {
            const double m = median(s.msPerSecond[b]);
            if (m < 0) std::printf("  %-11s", "no load");
            else std::printf("  %-11.2f", m);
        }
        std::printf("\n");
    }
    return 0;
}
