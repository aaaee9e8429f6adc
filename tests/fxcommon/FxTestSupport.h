#pragma once
// Helpers of the shared-block and delay tests: a temp folder, the reference interpreter run without a
// shell, and raw little-endian double files exchanged with it.

#include <string>
#include <vector>

namespace FxTest
{
// A fresh folder under the build tree; HOME and XDG_* point into it.
std::string makeTempDir(const char* tag);
// Runs Debian's python3 on a script of the test folder with the arguments; true on exit status 0.
bool runPython(const std::string& script, const std::vector<std::string>& args);
std::vector<double> readDoubles(const std::string& path);
bool writeDoubles(const std::string& path, const std::vector<double>& values);
} // namespace FxTest
