#pragma once
// Small helpers of the graphics tests: temporary folders, whole files, Debian's python3.

#include "tests/support/TempHome.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace GraphicsTest
{

inline std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool writeFile(const std::string& path, const std::vector<uint8_t>& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

// A fresh folder below the build tree, so no test writes to the home folder or the sources.
inline std::string makeTempDir(const std::string& tag)
{
    return ZhTest::buildScratchDir(tag);
}

// Runs one of our scripts with Debian's python3; the paths are ours, quoted for the shell.
inline bool runPython(const std::string& script, const std::string& argument)
{
    const std::string command = std::string("'") + ZH_PYTHON + "' '" + script + "' '" + argument + "'";
    return std::system(command.c_str()) == 0;
}

inline std::string fixturePath(const std::string& name)
{
    return std::string(ZH_TEST_DIR) + "/fixtures/" + name;
}

} // namespace GraphicsTest
