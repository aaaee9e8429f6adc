/*
 * Lets a test work in a scratch folder, run a Python script to completion, and swap arrays of
 * doubles with it through headerless binary files.
 */
#include "tests/fxcommon/FxTestSupport.h"
#include "tests/support/TempHome.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace FxTest
{

std::string makeTempDir(const char* tag)
{
    return ZhTest::freshHome(tag);
}

bool runPython(const std::string& script, const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {ZH_PYTHON, script};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    // These pointers refer into the strings of argv, so argv must not change until the spawn.
    for (std::string& a : argv)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    pid_t pid = 0;
    // No PATH search happens here, so ZH_PYTHON has to be a path.
    if (::posix_spawn(&pid, raw[0], nullptr, nullptr, raw.data(), environ) != 0) return false;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<double> readDoubles(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<double> values;
    double v;
    // A trailing partial value is dropped: 20 bytes give two doubles. A file that cannot be opened
    // gives an empty vector.
    while (in.read(reinterpret_cast<char*>(&v), sizeof(v)))
        values.push_back(v);
    return values;
}

bool writeDoubles(const std::string& path, const std::vector<double>& values)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(values.data()),
              static_cast<std::streamsize>(values.size() * sizeof(double)));
    return bool(out);
}

} // namespace FxTest
