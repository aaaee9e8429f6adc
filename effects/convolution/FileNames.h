#pragma once

#include <string>

// Path helpers the impulse loader needs: existence, extension with its dot, and the bare file name.
// Thread-safe (results are returned by value).
namespace ImpulseFiles
{
bool fileExists(const char* path);
std::string fileExt(const char* path);
std::string fileName(const char* path);
} // namespace ImpulseFiles
