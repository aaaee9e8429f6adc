#pragma once
// Shared by the parameter tests: a listener that records calls, and running the Python references.

#include "core/params/ParameterChangeListener.h"
#include "tests/support/TempHome.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace ParamsTest
{

struct RecordingListener : Arvo::ParameterChangeListener
{
    explicit RecordingListener(std::vector<const RecordingListener*>* order = nullptr) : order(order) {}
    void parameterChanged(Arvo::ParameterProperty* p) override
    {
        ++calls;
        last = p;
        if (order) order->push_back(this);
        if (onChange) onChange(p);
    }
    int calls = 0;
    Arvo::ParameterProperty* last = nullptr;
    std::vector<const RecordingListener*>* order;
    std::function<void(Arvo::ParameterProperty*)> onChange;
};

// A private scratch folder, removed by the destructor.
struct TempDir : ZhTest::ScratchDir
{
    TempDir() : ScratchDir("params") {}
};

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs one of the Python references next to the tests with the given standard input; returns its
// standard output and sets ok to whether it exited with 0.
inline std::string runReference(const char* script, const std::string& args, const std::string& input,
                                bool& ok)
{
    TempDir dir;
    writeFile(dir.file("in.txt"), input);
    std::string command = std::string("'") + ZH_PYTHON + "' '" + ZH_TEST_DIR + "/" + script + "' " + args +
                          " < '" + dir.file("in.txt") + "'";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
    {
        ok = false;
        return out;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    ok = pclose(pipe) == 0;
    return out;
}

inline std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream s(text);
    std::string line;
    while (std::getline(s, line))
        lines.push_back(line);
    return lines;
}

} // namespace ParamsTest
