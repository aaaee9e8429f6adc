// Run: build/bench/widgets/editor_shell_bench. Every built bundle's editor through our VST 3 test host
// in an X window of an Xvfb server of its own: the time from attached() to the first pixels in the
// window, the CPU the host's GUI thread spends on an open editor whose meters move with audio (audio
// on a thread of its own in real time, the 25 ms idle), and the memory an open editor adds.
// Every case is skipped without Xvfb.

#include <benchmark/benchmark.h>

#include "tests/hosts/Vst3EditorHost.h"
#include "tests/hosts/Vst3Host.h"

#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "tests/gui/x11/XvfbHost.h"

namespace
{
using namespace ZhTest;

constexpr int kBlock = 512;
constexpr double kRate = 44100.0;
constexpr int kMeasureMs = 2000;

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double residentMiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

std::vector<std::pair<std::string, std::string>> bundles()
{
    std::vector<std::pair<std::string, std::string>> out;
    std::ifstream list(bundlesDir() + "/bundles.txt");
    std::string name, id;
    while (list >> name >> id)
    {
        bool seen = false;
        for (auto& b : out) seen = seen || b.first == name;
        if (!seen) out.emplace_back(name, id);
    }
    return out;
}

bool showsAPicture(X11Test::Host& host, Window w)
{
    unsigned width = 0, height = 0;
    const std::vector<uint8_t> pixels = host.grab(w, width, height);
    for (size_t i = 4; i < pixels.size(); i += 4)
        if (std::memcmp(&pixels[i], &pixels[0], 3) != 0) return true;
    return false;
}

void EditorOfBundle(benchmark::State& state, std::string name, std::string id)
{
    static X11Test::XvfbServer server;
    if (!server.available())
    {
        state.SkipWithError("no Xvfb");
        return;
    }
    X11Test::Host host;
    HostRunLoop loop;
    PlugFrame frame(&loop);
    for (auto _ : state)
    {
        Module module;
        HostApplication app;
        ComponentHandler handler;
        Plugin plugin;
        std::string error;
        char cid[16];
        std::memcpy(cid, "bAudTLLNWRPR", 12);
        std::memcpy(cid + 12, id.c_str(), 4);
        if (!module.open(bundleBinary(bundlesDir() + "/" + name + ".vst3"), RTLD_NOW | RTLD_LOCAL, error) ||
            !plugin.create(module.factory, cid) || !plugin.initialize(&app) || !plugin.setup(kRate, kBlock) ||
            plugin.component->setActive(1) != kResultOk)
        {
            state.SkipWithError("bundle does not load");
            return;
        }
        plugin.controller->setComponentHandler(&handler);
        IPlugView* view = plugin.controller->createView("editor");
        ViewRect r{};
        if (!view || view->getSize(&r) != kResultOk)
        {
            state.SkipWithError("no editor view");
            return;
        }
        view->setFrame(&frame);
        const Window window = host.makeWindow(0, 0, unsigned(r.getWidth()), unsigned(r.getHeight()));
        const double before = residentMiB();
        const auto start = std::chrono::steady_clock::now();
        view->attached(reinterpret_cast<void*>(window), kPlatformTypeX11EmbedWindowID);
        while (!showsAPicture(host, window) && std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
            loop.run(1);
        const double firstPixelsMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        loop.run(200);
        const double added = residentMiB() - before;

        // Audio in real time on its own thread, a loud sine so the meters move; the GUI thread's CPU
        // over the measuring time is the editor's.
        std::atomic<bool> running{true};
        std::thread audio([&] {
            std::vector<float> l(kBlock), rr(kBlock), ol(kBlock), orr(kBlock);
            float* in[2] = {l.data(), rr.data()};
            float* out[2] = {ol.data(), orr.data()};
            long n = 0;
            auto due = std::chrono::steady_clock::now();
            while (running.load())
            {
                for (int i = 0; i < kBlock; ++i, ++n)
                    l[size_t(i)] = rr[size_t(i)] =
                        float(0.8 * std::sin(n * 2 * M_PI * 220 / kRate) * (0.5 + 0.5 * std::sin(n * 2 * M_PI / kRate)));
                plugin.processStereo(in, out, kBlock);
                due += std::chrono::microseconds(long(1e6 * kBlock / kRate));
                std::this_thread::sleep_until(due);
            }
        });
        const double cpu0 = threadCpuSeconds();
        loop.run(kMeasureMs);
        const double cpu = threadCpuSeconds() - cpu0;
        running = false;
        audio.join();

        view->removed();
        view->release();
        host.destroyWindow(window);
        state.counters["first_pixels_ms"] = firstPixelsMs;
        state.counters["gui_cpu_percent"] = 100.0 * cpu / (kMeasureMs / 1000.0);
        state.counters["editor_MiB"] = added;
    }
}

const int registered = [] {
    for (const auto& b : bundles())
        benchmark::RegisterBenchmark(("Editor/" + b.first).c_str(), EditorOfBundle, b.first, b.second)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    return 0;
}();

} // namespace

BENCHMARK_MAIN();
