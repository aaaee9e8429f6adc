#pragma once
// The checks that keep every preset write inside the folder it is meant for. Names come from the
// user's typing, from preset listings and from the bundle's resource store; none of them may turn a
// save, rename or restore into a write somewhere else.

#include <cstddef>
#include <string>

namespace Presets
{

// No path the store builds may be longer: the path helpers' buffers hold every such path whole, so
// nothing is ever cut into a shorter path that names another folder.
constexpr size_t kMaxPresetPathLength = 1024;

// A name that can stand as one file name in a preset folder: not empty, at most 127 bytes (what a
// preset header holds), no '/' or '\\', no control characters, not starting with '.' (so neither
// "." nor ".." nor a hidden file). Pure; any thread.
bool isSafePresetName(const std::string& name);

// A relative path of safe names joined by '/' (a preset, or a category and a preset). Pure.
bool isSafeRelativePath(const std::string& path);

// An absolute path that is not over-long, holds no "." or ".." component and whose last component
// is a safe name. Pure.
bool isSafePresetPath(const std::string& path);

// Every '\\' becomes '/'.
std::string forwardSlashes(std::string path);

} // namespace Presets
