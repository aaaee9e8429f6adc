#pragma once
// Where a downloaded installer lands: a file name taken from the address but cleaned, a free
// name beside existing files (never overwriting one), and the bytes written under a temporary
// name first, so a broken write leaves no half file under the real name.

#include <cstddef>
#include <string>

namespace Ombrin
{

// The longest file name we make, in bytes.
constexpr size_t kMaxDownloadNameBytes = 128;

// The last component of an address path (query and fragment dropped, escapes decoded), with no
// '/', '\\' or control byte, no "..", no leading '.' or blank, cut to kMaxDownloadNameBytes on a
// UTF-8 boundary with its extension kept. "download" when nothing is left.
std::string cleanDownloadName(const std::string& addressPath);

// Writes the bytes to a new file at destination, or at "name (2).ext", "name (3).ext" ... in the
// same folder when it exists; through a hidden temporary file renamed into place without ever
// replacing a file. True and the final path in savedAs (when given) on success. Blocks on disk I/O.
bool saveNewFile(const char* destination, const char* data, size_t size, std::string* savedAs = nullptr);

} // namespace Ombrin
