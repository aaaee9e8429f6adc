#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ConvTest
{
// A fresh folder under the build tree; HOME and XDG_* point into it so nothing touches the real home.
std::string makeTempDir(const char* tag);
// Runs a command given as an argument vector, without a shell; true on exit status 0.
bool run(const std::vector<std::string>& argv);
std::vector<float> readFloats(const std::string& path);
bool writeFloats(const std::string& path, const std::vector<float>& values);
// A float WAV (format 3) of two planar channels at the given rate.
bool writeFloatWav(const std::string& path, const std::vector<float>& left, const std::vector<float>& right,
                   uint32_t rate);
// The pieces of a hand-made RIFF file, for damaged headers.
std::vector<uint8_t> riffChunk(const char id[4], const std::vector<uint8_t>& payload,
                               int64_t sizeOverride = -1);
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
} // namespace ConvTest
