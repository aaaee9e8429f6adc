#pragma once
// Writes float vectors to a temporary folder and runs an independent reference script of ours on
// them with Debian's Python (numpy, scipy). The script reads manifest.txt and exits non-zero on a
// mismatch, printing what differed.

#include "tests/support/TempHome.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace ZhTest
{

class PyCheck
{
public:
    PyCheck() : dir_("dsp"), path_(dir_.path().empty() ? "/tmp" : dir_.path())
    {
        manifest_.open(path_ + "/manifest.txt");
    }

    // Stores the samples under a fresh name and returns that name for the manifest line.
    std::string put(const float* data, size_t n)
    {
        // Appended piece by piece: GCC 12 misreads "d" + std::string&& as an overlapping copy.
        std::string name = "d";
        name += std::to_string(counter_++);
        name += ".f32";
        std::ofstream out(path_ + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(n * sizeof(float)));
        return name;
    }
    std::string put(const std::vector<float>& v) { return put(v.data(), v.size()); }

    void line(const std::string& text) { manifest_ << text << "\n"; }

    // Runs ZH_TEST_DIR/<script> on the folder; true when the script accepted everything.
    bool run(const std::string& script, const std::string& testDir, std::string* output = nullptr)
    {
        manifest_.flush();
        const std::string cmd = std::string("PYTHONDONTWRITEBYTECODE=1 HOME='") + path_ + "' '" + ZH_PYTHON +
                                "' '" + testDir + "/" + script + "' '" + path_ + "' 2>&1";
        FILE* pipe = popen(cmd.c_str(), "r");
        if (!pipe) return false;
        std::string text;
        char buf[512];
        while (fgets(buf, sizeof buf, pipe))
            text += buf;
        const int rc = pclose(pipe);
        if (output) *output = text;
        if (rc != 0)
        {
            dir_.keep(); // leave the files for a look
            std::fprintf(stderr, "%s\n(files kept in %s)\n", text.c_str(), path_.c_str());
        }
        return rc == 0;
    }

private:
    ScratchDir dir_;
    std::string path_;
    std::ofstream manifest_;
    int counter_ = 0;
};

} // namespace ZhTest
