#pragma once
// The flanger state of the older parameter layout, written by our own chunk codec (legacy_state.py);
// empty when it could not be made.
#include "tests/fxcommon/FxTestSupport.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::vector<char> legacyFlangerChunk(const char* tag)
{
    const std::string dir = FxTest::makeTempDir(tag);
    if (dir.empty()) return {};
    const std::string file = dir + "/legacy.ppch";
    if (!FxTest::runPython(std::string(ZH_TEST_DIR) + "/legacy_state.py", {file})) return {};
    std::ifstream in(file, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
